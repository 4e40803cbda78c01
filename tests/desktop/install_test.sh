#!/usr/bin/env bash
# cmake --install puts the programs with their manual pages and vembra-cli's bash completion,
# a valid desktop entry "Morvik" under the program's desktop ID, the icon in the freedesktop
# icon theme's layout, a valid AppStream description and the MIME type of encrypted files,
# whose magic is the start of a real one, under the prefix.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
. "$source_dir/tests/desktop/common.sh"
need desktop-file-validate cmake appstreamcli xmllint update-mime-database man

id=org.morvik.Morvik
desktop-file-validate "$source_dir/desktop/$id.desktop" || fail "the source entry is invalid"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in vembra vembra-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
done
entry="$prefix/share/applications/$id.desktop"
expect_file "$entry"
desktop-file-validate "$entry" || fail "the installed entry is invalid"
grep -qx 'Name=Morvik' "$entry" || fail "the entry is not called Morvik"
grep -qx 'Exec=vembra' "$entry" || fail "the entry does not start vembra"
grep -qx "StartupWMClass=$id" "$entry" || fail "StartupWMClass is not the desktop ID $id"
# The command line is ignored, so the entry offers to open no file.
grep -q '^MimeType=' "$entry" && fail "the entry claims file types"
icon=$(sed -n 's/^Icon=//p' "$entry")

for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    expect_file "$png"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
expect_file "$svg"
grep -q '<svg ' "$svg" || fail "$svg is no SVG drawing"
# Manual pages that man reads without a warning, and the completion where bash-completion
# looks for it.
for page in vembra vembra-cli; do
    manual="$prefix/share/man/man1/$page.1.gz"
    expect_file "$manual"
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page(1): $warnings"
    zcat "$manual" | grep -q "^\.TH $(tr a-z A-Z <<<"$page") 1 " || fail "$page(1) has no title line"
done
expect_file "$prefix/share/bash-completion/completions/vembra-cli"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
expect_file "$metainfo"
# No network in the test: the screenshot's address is not fetched.
appstreamcli validate --no-net "$metainfo" || fail "the AppStream description is invalid"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream description does not name the desktop entry"
grep -q '<screenshot type="default">' "$metainfo" || fail "the AppStream description has no screenshot"

mime="$prefix/share/mime/packages/$id.xml"
expect_file "$mime"
xmllint --noout "$mime" || fail "the MIME type is no well-formed XML"
mkdir -p "$prefix/mime-db/packages"
cp "$mime" "$prefix/mime-db/packages/"
update-mime-database "$prefix/mime-db" >"$prefix/mime.log" 2>&1 ||
    fail "update-mime-database refuses the MIME type: $(cat "$prefix/mime.log")"
type_file="$prefix/mime-db/application/x-morvik-encrypted.xml"
expect_file "$type_file"
grep -q '<comment>Morvik encrypted file</comment>' "$type_file" || fail "the type's comment is wrong"
grep -q "<icon name=\"$icon\"/>" "$type_file" || fail "the type does not show the program's icon"
grep -q '<glob pattern="\*.AN"/>' "$type_file" || fail "the type does not match *.AN"
# The magic is the first 13 bytes of an encrypted file that vembra-cli writes. In the compiled
# magic file, the match is "offset=" then a 2-byte length and the bytes.
mkdir "$prefix/sample"
printf 'text' >"$prefix/sample/a.txt"
"$prefix/bin/vembra-cli" --settings "$prefix/sample/vembra.ini" encrypt --to ABCDEFGH \
    --out-dir "$prefix/sample" "$prefix/sample/a.txt" || fail "vembra-cli could not encrypt"
want=$(head -c 13 "$prefix/sample/a.AN" | od -An -tx1 | tr -d ' \n')
got=$(od -An -tx1 -v "$prefix/mime-db/magic" | tr -d ' \n' |
    sed -n 's/.*3e303d000d\(.\{26\}\).*/\1/p')
[ "$got" = "$want" ] || fail "the MIME magic is '$got', an encrypted file starts with '$want'"
echo "PASS"
