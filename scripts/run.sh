#!/usr/bin/env bash
# Installs what building and running need (not the test tools), builds, and starts Morvik's
# desktop program. With arguments it runs the command-line companion with them instead
# (scripts/run.sh --help explains its commands), in the caller's working directory, so that
# file names mean what they mean where the command was typed.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
(
    cd "$repo"
    scripts/install-deps.sh
    scripts/build.sh build-run -DCMAKE_BUILD_TYPE=Release -DMORVIK_BUILD_TESTS=OFF \
        -DMORVIK_BUILD_BENCH=OFF >/dev/null
)
if [ $# -gt 0 ]; then
    exec "$repo/build-run/cli/vembra-cli" "$@"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display for the desktop program (DISPLAY and WAYLAND_DISPLAY are unset): use the" \
        "command-line companion, build-run/cli/vembra-cli or scripts/run.sh COMMAND ...:"
    exec "$repo/build-run/cli/vembra-cli" --help
fi
exec "$repo/build-run/shell/vembra"
