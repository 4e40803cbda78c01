#!/usr/bin/env bash
# The bash completion of vembra-cli offers the commands, each command's options, and file or
# directory names where a command takes them.
# Usage: bash_completion_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
. "$source_dir/tests/desktop/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
: >"$work/report.txt"
cd "$work"
. "$source_dir/cli/vembra-cli.bash-completion"

# complete WORD...: what completing the last word of "vembra-cli WORD..." offers, sorted.
complete_words() {
    COMP_WORDS=(vembra-cli "$@")
    COMP_CWORD=$#
    _vembra_cli
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$want" ] || fail "vembra-cli $*: offered '$got', not '$want'"
}

expect "code encrypt help register restore" ""
expect "encrypt" "en"
expect "-- --help --settings --version" "--"
expect "--settings" "--s"
expect "encrypt" --settings x.ini en
expect "--compress --compress-all" encrypt --com
expect "--extract" restore --e
expect "--force" register --f
expect "folder" encrypt --out-dir ""
expect "folder report.txt" encrypt --self ""
expect "folder report.txt" --settings ""
expect "" encrypt --to ""
expect "register restore" help re
echo "PASS"
