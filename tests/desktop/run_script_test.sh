#!/usr/bin/env bash
# scripts/run.sh COMMAND ... runs vembra-cli in the caller's working directory, so that the
# file names it is given are found where they were typed. Checked on a copy of the script in
# a stand-in checkout whose install and build steps do nothing and whose vembra-cli reports
# where it runs.
# Usage: run_script_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
. "$source_dir/tests/desktop/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
checkout=$work/checkout
mkdir -p "$checkout/scripts" "$checkout/build-run/cli" "$work/caller"
cp "$source_dir/scripts/run.sh" "$checkout/scripts/"
for step in install-deps.sh build.sh; do
    printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/$step"
done
printf '#!/bin/sh\necho "$PWD" "$@"\n' >"$checkout/build-run/cli/vembra-cli"
chmod +x "$checkout"/scripts/*.sh "$checkout/build-run/cli/vembra-cli"

said=$(cd "$work/caller" && "$checkout/scripts/run.sh" encrypt --to CODE report.txt)
[ "$said" = "$(cd "$work/caller" && pwd) encrypt --to CODE report.txt" ] ||
    fail "vembra-cli ran as '$said', not in the caller's directory"
# A relative path to the script works the same.
said=$(cd "$work/caller" && ../checkout/scripts/run.sh code)
[ "$said" = "$(cd "$work/caller" && pwd) code" ] || fail "through a relative path: '$said'"
echo "PASS"
