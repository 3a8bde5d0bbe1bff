# Shared by the run and test scripts: installs what is missing and builds.
set -euo pipefail
KELVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KELVO_BUILD=${KELVO_BUILD:-$KELVO_ROOT/build}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$KELVO_BUILD/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

kelvo_packages=(cmake ninja-build g++ googletest libgtest-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-x86-64
  wine wine64 fonts-wine xvfb x11-utils xdotool imagemagick faketime icoutils alsa-utils libasound2-plugins
  python3 zip clang lld libclang-rt-14-dev locales openbox tint2 icewm xfwm4 xfconf dbus-daemon debootstrap
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# Node and npm for the checks of the Windows runner's workflow (tests/ci): Debian's, unless a Node
# is there already (one from elsewhere brings its own npm, and Debian's npm package conflicts with it).
command -v npm >/dev/null 2>&1 || kelvo_packages+=(nodejs npm)

# Locales the end-to-end tests start the clock in.
kelvo_locales=(de_DE en_US en_GB fr_FR ja_JP ko_KR zh_CN ar_SA)

kelvo_install_missing() {
  local missing=()
  for p in "${kelvo_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

kelvo_generate_locales() {
  local have wanted=()
  have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z')
  for l in "${kelvo_locales[@]}"; do
    grep -qx "$(echo "$l.utf8" | tr 'A-Z' 'a-z')" <<<"$have" || wanted+=("$l.UTF-8 UTF-8")
  done
  [ ${#wanted[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  for w in "${wanted[@]}"; do
    grep -qx "$w" /etc/locale.gen 2>/dev/null || echo "$w" | $sudo tee -a /etc/locale.gen >/dev/null
  done
  $sudo locale-gen >/dev/null
}

kelvo_build() {  # kelvo_build PRESET...
  cd "$KELVO_ROOT"
  for preset in "$@"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
  done
}

kelvo_wineprefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  # Debian's Wine does not put its own fonts into a new prefix; without Marlett the title-bar
  # buttons show letters, and "MS Sans Serif" falls back to another face.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -d /usr/share/wine/fonts ] && [ ! -f "$fonts/marlett.ttf" ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/* "$fonts/"
  fi
}
