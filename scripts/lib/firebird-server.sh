# A Firebird server on 127.0.0.1 for the multi-user tests, with a password
# made for this run. It runs on a configuration and a security database of
# its own in its temporary folder: the machine's Firebird (its users, its
# SYSDBA password, its configuration) is read, never changed.
# start_test_server exports what the tests read; stop_test_server ends it
# by its PID and removes the folder.
FB_SERVER_PID=""
FB_SYSTEM_SECURITY_DB=/var/lib/firebird/3.0/system/security3.fdb
FB_SYSTEM_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0

# A Firebird root folder for the test server: the system's files linked,
# its own firebird.conf naming its own security database, and the character
# sets' module copied (the engine does not load it through a link).
make_test_server_root() {
  local root="$1" security="$2"
  mkdir -p "$root"
  local entry name
  for entry in "$FB_SYSTEM_ROOT"/*; do
    name=$(basename "$entry")
    case "$name" in
      firebird.conf|intl) ;;
      *) ln -s "$(readlink -f "$entry")" "$root/$name" ;;
    esac
  done
  mkdir -p "$root/intl"
  cp "$(readlink -f "$FB_SYSTEM_ROOT/intl/libfbintl.so")" "$root/intl/"
  cp "$(readlink -f "$FB_SYSTEM_ROOT/intl/fbintl.conf")" "$root/intl/"
  { cat "$(readlink -f "$FB_SYSTEM_ROOT/firebird.conf")"
    echo "SecurityDatabase = $security"
  } > "$root/firebird.conf"
}

fb_port_open() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

# The machine's security database as it is now, to be compared after the
# tests: they must leave the system's Firebird exactly as they found it.
system_security_fingerprint() {
  as_root sha256sum "$FB_SYSTEM_SECURITY_DB" 2>/dev/null | cut -d' ' -f1
}

start_test_server() {
  if fb_port_open; then
    echo "Errore: la porta 3050 è già occupata da un altro server Firebird; fermarlo prima dei test." >&2
    return 1
  fi
  local password
  password=$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)
  FB_TEST_DIR=$(mktemp -d /tmp/vartem-fbserver.XXXXXX)
  mkdir -p "$FB_TEST_DIR/lock" "$FB_TEST_DIR/db"
  local security="$FB_TEST_DIR/security3.fdb"
  make_test_server_root "$FB_TEST_DIR/root" "$security"
  # a copy of the system's security database, read only, with this run's
  # password for SYSDBA
  as_root cp "$FB_SYSTEM_SECURITY_DB" "$security"
  echo "create or alter user SYSDBA password '$password';" \
    | as_root env FIREBIRD="$FB_TEST_DIR/root" FIREBIRD_LOCK="$FB_TEST_DIR/lock" \
        timeout -k 5 60 isql-fb -q -user SYSDBA "$security" > /dev/null
  as_root mkdir -p /var/run/firebird3.0
  as_root chown firebird:firebird /var/run/firebird3.0
  as_root chown -R firebird:firebird "$FB_TEST_DIR"
  chmod 755 "$FB_TEST_DIR"
  as_root setpriv --reuid=firebird --regid=firebird --init-groups \
    env FIREBIRD="$FB_TEST_DIR/root" FIREBIRD_LOCK="$FB_TEST_DIR/lock" /usr/sbin/firebird > "$FB_TEST_DIR/server.log" 2>&1 &
  FB_SERVER_PID=$!
  for _ in $(seq 1 100); do
    fb_port_open && break
    sleep 0.1
  done
  if ! fb_port_open; then
    echo "Errore: il server Firebird di prova non si è avviato." >&2
    cat "$FB_TEST_DIR/server.log" >&2
    return 1
  fi
  export VARTEM_TEST_FB_SERVER=127.0.0.1
  export VARTEM_TEST_FB_DIR="$FB_TEST_DIR/db"
  export VARTEM_REQUIRE_SERVER=1
  export ISC_USER=SYSDBA
  export ISC_PASSWORD="$password"
  echo "Server Firebird di prova avviato (PID $FB_SERVER_PID) su 127.0.0.1:3050"
}

stop_test_server() {
  [ -n "$FB_SERVER_PID" ] || return 0
  local pids
  pids="$FB_SERVER_PID $(pgrep -f "^/usr/sbin/firebird" -P "$FB_SERVER_PID" 2>/dev/null || true)"
  as_root kill -TERM $pids 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$FB_SERVER_PID" 2>/dev/null || break
    sleep 0.1
  done
  as_root kill -KILL $pids 2>/dev/null || true
  wait "$FB_SERVER_PID" 2>/dev/null || true
  as_root rm -rf "$FB_TEST_DIR"
  FB_SERVER_PID=""
  echo "Server Firebird di prova fermato"
}
