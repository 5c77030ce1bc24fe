# Shared by the play and test scripts: installs what is missing from Debian's packages.

# Packages the game needs to build and run (debian/control's Build-Depends name the same
# libraries).
GAME_PACKAGES=(g++ cmake make pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libglew-dev libdevil-dev
               libglut-dev libglu1-mesa-dev libgl1-mesa-dri libinih-dev libarchive-dev)
# Packages the test suite needs on top: the test frameworks, an X server and the
# tools that drive and photograph the real program; zlib for the crafted test images and
# clang with its runtime for the fuzz harnesses. The install and package tests build the
# Debian package and check it as Debian would (lintian, the AppStream validator, man for the
# man pages, the menu entry's validator), so they need the packaging tools too.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xauth xfonts-base xdotool imagemagick x11-utils zlib1g-dev
               clang libclang-rt-14-dev desktop-file-utils dpkg-dev debhelper lintian appstream man-db
               git file shared-mime-info)
# Packages that making the Debian package needs on top of the game's: dpkg-buildpackage
# (dpkg-dev) and debhelper.
PACKAGE_PACKAGES=(dpkg-dev debhelper)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -q
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    fi
}

# Starts a private Xvfb when there is no display; sets DISPLAY and XVFB_PID.
start_xvfb_if_needed() {
    XVFB_PID=""
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return 0
    fi
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
            # -noreset: SDL closes its first display connection and reconnects at once;
            # a server that resets when its last client leaves refuses that reconnection.
            Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
            XVFB_PID=$!
            export DISPLAY=":${n}"
            local i
            for i in $(seq 1 50); do
                if xdpyinfo >/dev/null 2>&1; then
                    return 0
                fi
                sleep 0.1
            done
            kill "$XVFB_PID" 2>/dev/null || true
            XVFB_PID=""
        fi
    done
    echo "Could not start Xvfb" >&2
    return 1
}
