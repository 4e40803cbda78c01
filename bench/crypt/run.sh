#!/usr/bin/env bash
# Builds vembra-cli and the benchmark in Release and runs it:
#   bench/crypt/run.sh [crypt_bench options...]
# The build tree is build-release in the repository unless BUILD_DIR names another.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$repo/build-release}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMORVIK_BUILD_GUI=OFF -DMORVIK_BUILD_TESTS=OFF -DMORVIK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-4}" --target crypt_bench vembra-cli
exec "$build/bench/crypt/crypt_bench" "$@"
