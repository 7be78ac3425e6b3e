#!/usr/bin/env bash
# Builds the Debian package from this build folder and checks it as a
# clean machine would meet it: its control data, its contents, and the
# programs run from the extracted tree (dpkg -i needs a root of its own).
# Usage: verifica_pacchetto.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FALLITO: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
version="$(sed -n 's/^project(vartem VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")"
deb="$work/out/vartem_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out" >&2; fail "manca $deb"; }

# control data: name, version, architecture, the libraries' packages and
# the run-time pieces, no build package
[ "$(dpkg-deb -f "$deb" Package)" = vartem ] || fail "nome del pacchetto"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "versione"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architettura"
depends="$(dpkg-deb -f "$deb" Depends)"
for needed in libqt6widgets6 libqt6core6 libqt6charts6 libfbclient2 firebird3.0-server-core qt6-qpa-plugins \
              libxlsxwriter libzxing libqrencode; do
  grep -q "$needed" <<<"$depends" || fail "dipendenza mancante $needed in: $depends"
done
if grep -Eq -- '-dev\b|cmake|g\+\+|libgtest' <<<"$depends"; then fail "dipendenza di compilazione in: $depends"; fi

# contents
dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contenuto"
for path in ./usr/bin/vartem ./usr/bin/vartem-host ./usr/lib/vartem/bin/vartem ./usr/lib/vartem/bin/vartem-host \
            ./usr/lib/vartem/bin/Sentor/sentor ./usr/lib/vartem/lib/libvartem.so ./usr/lib/vartem/lib/libPraxet.so \
            ./usr/lib/vartem/lib/libPyrel.so ./usr/lib/vartem/lib/libMarvex.so ./usr/lib/vartem/lib/libDunmar.so \
            ./usr/share/applications/vartem.desktop ./usr/share/icons/hicolor/scalable/apps/vartem.svg \
            ./usr/share/man/man1/vartem.1.gz ./usr/share/man/man1/vartem-host.1.gz ./usr/share/doc/vartem/copyright \
            ./usr/share/doc/vartem/changelog.gz; do
  grep -qx -- "$path" "$work/contenuto" || fail "manca $path"
done
if grep -q 'test_\|libvartem_test\|finto' "$work/contenuto"; then fail "file di prova nel pacchetto"; fi

# the programs, run from the extracted tree with a home of their own
root="$work/radice"
dpkg-deb -x "$deb" "$root"
grep -qx 'Name=Vartem — clienti e fornitori' "$root/usr/share/applications/vartem.desktop" || fail "voce del menu"
[ "$("$root/usr/bin/vartem" --version)" = "vartem $version" ] || fail "vartem --version"
man -l "$root/usr/share/man/man1/vartem.1.gz" 2>/dev/null | grep -q "vartem" || fail "man vartem"
man -l "$root/usr/share/man/man1/vartem-host.1.gz" 2>/dev/null | grep -q "programma ospite" || fail "man vartem-host"
# the archive's own checker of Debian packages, when the machine has it
if command -v lintian > /dev/null; then
  lintian --fail-on error "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
fi
find "$root" | sort > "$work/prima"
mkdir -p "$work/casa"
# the command line run first makes the user database alone; the host run
# after it completes the folder
env -u VARTEM_CARTELLA_PROGRAMMA -u VARTEM_CARTELLA_LIBRERIE -u XDG_DATA_HOME HOME="$work/casa" \
  "$root/usr/bin/vartem" impostazioni mostra > "$work/cli.log" 2>&1 || true
[ -f "$work/casa/.local/share/vartem/user/user.fdb" ] || { cat "$work/cli.log" >&2; fail "utenti dalla riga di comando"; }
[ ! -f "$work/casa/.local/share/vartem/dati/archivio.fdb" ] || fail "archivio dalla riga di comando"
env -u VARTEM_CARTELLA_PROGRAMMA -u VARTEM_CARTELLA_LIBRERIE -u XDG_DATA_HOME HOME="$work/casa" QT_QPA_PLATFORM=offscreen \
  timeout 120 "$root/usr/bin/vartem-host" --schermata "$work/avvio.png" > "$work/host.log" 2>&1 \
  || { cat "$work/host.log" >&2; fail "vartem-host"; }
[ -f "$work/casa/.local/share/vartem/dati/archivio.fdb" ] || { cat "$work/host.log" >&2; fail "archivio dimostrativo nella casa"; }
[ -f "$work/casa/.local/share/vartem/user/user.fdb" ] || fail "utenti nella casa"
[ -s "$work/avvio.png" ] || fail "la finestra non si è aperta"
find "$root" | sort > "$work/dopo"
cmp -s "$work/prima" "$work/dopo" || { diff "$work/prima" "$work/dopo" >&2; fail "scritto accanto ai programmi"; }
echo "pacchetto verificato: $(basename "$deb")"
