#!/usr/bin/env bash
# cmake --install puts the programs, a valid desktop entry "Morvik" and the icon in the
# freedesktop icon theme's layout under the prefix.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
. "$source_dir/tests/desktop/common.sh"
need desktop-file-validate cmake

desktop-file-validate "$source_dir/desktop/org.morvik.Morvik.desktop" || fail "the source entry is invalid"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in vembra vembra-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
done
entry="$prefix/share/applications/org.morvik.Morvik.desktop"
expect_file "$entry"
desktop-file-validate "$entry" || fail "the installed entry is invalid"
grep -qx 'Name=Morvik' "$entry" || fail "the entry is not called Morvik"
grep -qx 'Exec=vembra' "$entry" || fail "the entry does not start vembra"
icon=$(sed -n 's/^Icon=//p' "$entry")

for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    expect_file "$png"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
expect_file "$svg"
grep -q '<svg ' "$svg" || fail "$svg is no SVG drawing"
echo "PASS"
