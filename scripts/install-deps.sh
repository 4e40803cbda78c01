#!/usr/bin/env bash
# Installs what Morvik needs on Debian 12 or later.
#   scripts/install-deps.sh          what building and running the programs need
#   scripts/install-deps.sh --test   that, and what the tests, benchmarks and packaging add
set -euo pipefail

with_tests=false
case "${1:-}" in
    "") ;;
    --test) with_tests=true ;;
    *)
        echo "usage: scripts/install-deps.sh [--test]" >&2
        exit 2
        ;;
esac

# Building and running.
packages=(
    build-essential cmake ninja-build pkg-config
    # liblhasa reads archives for extraction.
    liblhasa-dev zlib1g-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # The main window asks an X11 window manager to keep it in front.
    libxcb1-dev
    fonts-ipafont-gothic qt6-translations-l10n
    # Qt's Wayland plugin, for a Wayland session without XWayland.
    qt6-wayland
)

# Tests, benchmarks and packaging.
test_packages=(
    git libgtest-dev libgmock-dev libbenchmark-dev
    # libarchive checks the LHA encoder's output in its tests.
    libarchive-dev
    # Independent LHA tools that the archiver's compatibility tests and benchmarks compare with.
    lhasa jlha-utils p7zip-full libarchive-tools
    # Tools used by the benchmarks.
    openssl time
    # gdb takes the core of a running vembra-cli that the memory test searches for a password.
    gdb
    clang-format
    # The desktop tests: a real X display with a window manager, driven from outside, and the
    # checks of the desktop entry and the Debian package.
    xvfb openbox xdotool x11-utils imagemagick desktop-file-utils dpkg-dev file
    # The checks of the packages, the AppStream description and the MIME type.
    lintian appstream libxml2-utils shared-mime-info man-db
    # --- fuzzing (fuzz/, scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes ---
    clang libclang-rt-dev
    # --- end of fuzzing ---
)

if [ "$with_tests" = true ]; then
    packages+=("${test_packages[@]}")
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
