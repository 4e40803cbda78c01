#!/usr/bin/env bash
# Installs everything Morvik needs to build, run and test on Debian 12 or later.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtest-dev libgmock-dev libbenchmark-dev
    # liblhasa reads archives for extraction; libarchive only checks the encoder in its tests.
    liblhasa-dev libarchive-dev zlib1g-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-ipafont-gothic qt6-translations-l10n
    # Independent LHA tools that the archiver's compatibility tests and benchmarks compare with.
    lhasa jlha-utils p7zip-full libarchive-tools
    # Tools used by the benchmarks.
    openssl time
    clang-format
    # --- fuzzing (fuzz/, scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes ---
    clang libclang-rt-14-dev
    # --- end of fuzzing ---
)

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
