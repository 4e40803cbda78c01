#!/usr/bin/env bash
# Installs what is needed, builds, and starts Morvik's command-line companion. Arguments go to
# the program; without any it explains its commands.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-run -DCMAKE_BUILD_TYPE=Release -DMORVIK_BUILD_TESTS=OFF \
    -DMORVIK_BUILD_BENCH=OFF >/dev/null
if [ $# -eq 0 ]; then
    set -- --help
fi
exec build-run/cli/vembra-cli "$@"
