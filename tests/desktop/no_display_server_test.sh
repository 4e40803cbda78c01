#!/usr/bin/env bash
# vembra in a Wayland session that nobody serves, with no X display: it says so in one line
# and exits with status 1, instead of Qt's abort. Also `vembra --version` answers with no
# display at all.
# Usage: no_display_server_test.sh VEMBRA
set -euo pipefail
vembra=$1

fail() {
    echo "FAIL: $*"
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/home"
# Only WAYLAND_DISPLAY names a display, a socket in a runtime directory that holds none.
status=0
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    WAYLAND_DISPLAY=morvik-nobody-serves "$vembra" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "not one line: $(cat "$work/err")"
grep -qi '^vembra: .*wayland' "$work/err" || fail "the line says nothing of Wayland: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "wrote to standard output: $(cat "$work/out")"
[ ! -e "$work/home/.config/vembra.ini" ] || fail "wrote a settings file"

version=$(env -i PATH="$PATH" HOME="$work/home" "$vembra" --version) ||
    fail "--version failed without a display"
[[ "$version" =~ ^vembra\ \(Morvik\)\ [0-9]+\.[0-9]+ ]] || fail "--version printed '$version'"
echo "PASS"
