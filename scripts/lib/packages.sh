# Debian packages the program and its tests need, and a quiet installer for the missing ones.
# shellcheck shell=bash

RUN_PACKAGES="cmake g++ make pkg-config libglut-dev libx11-dev libgl-dev libgl1-mesa-dri libglu1-mesa-dev
  libegl-dev libopenal-dev libsndfile1-dev libopenmpt-dev libfreetype-dev fonts-dejavu-core
  libjpeg-dev libpng-dev libwebp-dev libgif-dev libexif-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev"
TEST_PACKAGES="googletest libgtest-dev libbenchmark-dev libxmp-dev xvfb xdotool x11-apps x11-utils imagemagick
  sox libasound2 clang libclang-rt-14-dev xscreensaver xscreensaver-gl dpkg-dev build-essential
  debhelper lintian desktop-file-utils xsecurelock x11-xserver-utils
  mate-screensaver dbus-daemon libglib2.0-bin sway grim wtype swayidle weston xkb-data"
# The whole-program benchmarks compare with glxgears and XScreenSaver's GL hacks.
BENCH_PACKAGES="mesa-utils xscreensaver-gl"

# ensure_packages PKG... : installs whatever is missing (as root directly, else through sudo),
# or prints the exact command to run and fails.
ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local cmd="apt-get install -y --no-install-recommends ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo="sudo"
        else
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them with: sudo apt-get update && sudo $cmd" >&2
            return 1
        fi
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive $sudo $cmd >/dev/null
}
