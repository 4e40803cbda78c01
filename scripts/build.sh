#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh DIR [cmake options...]. Warnings are
# errors here (MORVIK_WERROR), as in CI.
set -euo pipefail
dir=$1
shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja -DMORVIK_WERROR=ON "$@"
cmake --build "$dir" --parallel "$(nproc)"
