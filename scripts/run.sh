#!/usr/bin/env bash
# Installs what is needed, builds, and starts Morvik. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_BUILD_TESTS=OFF >/dev/null
exec build/cli/vembra-cli "$@"
