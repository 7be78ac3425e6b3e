# Shared by the project's scripts: where things are and how to get them.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD_DIR="$ROOT/build"

# Debian 12 packages the module needs to build, run and test.
PACKAGES=(
  cmake make g++ pkg-config clang ccache
  firebird3.0-server firebird3.0-server-core firebird3.0-utils libfbclient2 firebird-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  libxlsxwriter-dev pxlib-dev libzxing-dev libqrencode-dev nlohmann-json3-dev
  xvfb xauth poppler-utils unzip man-db dpkg-dev file lintian python3-dbfread
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing_packages() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installazione pacchetti mancanti: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Configures the build folder and builds the targets named (all of them,
# tests included, when none is).
build_project() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$BUILD_DIR.cmake.log" 2>&1 \
    || { cat "$BUILD_DIR.cmake.log"; return 1; }
  if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$@"
  else
    cmake --build "$BUILD_DIR" -j"$(nproc)"
  fi
}
