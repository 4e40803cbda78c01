#!/usr/bin/env bash
# cpack -G DEB builds two packages: morvik-cli with vembra-cli alone (no Qt, no font), and
# morvik with the desktop program and its desktop integration, which depends on morvik-cli,
# the libraries it links, the Japanese font and Qt's Japanese texts, and recommends Qt's
# Wayland plugin. Both carry their copyright and Debian changelog, have hardened programs
# and pass lintian without errors and with only the warnings the README explains.
# Usage: debian_package_test.sh BUILD_DIR SOURCE_DIR [unshipped]
# A sanitized or debug build ("unshipped") makes no package to ship: its programs are neither
# hardened nor checked by lintian there.
set -euo pipefail
build=$1
source_dir=$2
unshipped=${3:-}
. "$source_dir/tests/desktop/common.sh"
need cpack dpkg-deb dpkg-shlibdeps lintian readelf

# The lintian warnings left, each explained in the README's section on the packages.
allowed_warnings=(
    initial-upload-closes-no-bugs
)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log"; fail "cpack failed"; }
desktop_deb=$(find "$out" -maxdepth 1 -name 'morvik_*.deb' | head -n 1)
cli_deb=$(find "$out" -maxdepth 1 -name 'morvik-cli_*.deb' | head -n 1)
[ -n "$desktop_deb" ] || fail "no package morvik was built"
[ -n "$cli_deb" ] || fail "no package morvik-cli was built"

# has_paths DEB PATH...: the package holds every path.
has_paths() {
    local deb=$1
    shift
    local contents
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for path in "$@"; do
        grep -qx "$path" <<<"$contents" || fail "$(basename "$deb") lacks $path"
    done
}
has_paths "$cli_deb" ./usr/bin/vembra-cli ./usr/share/man/man1/vembra-cli.1.gz \
    ./usr/share/bash-completion/completions/vembra-cli \
    ./usr/share/doc/morvik-cli/copyright ./usr/share/doc/morvik-cli/changelog.Debian.gz
has_paths "$desktop_deb" ./usr/bin/vembra ./usr/share/man/man1/vembra.1.gz \
    ./usr/share/applications/org.morvik.Morvik.desktop \
    ./usr/share/metainfo/org.morvik.Morvik.metainfo.xml \
    ./usr/share/mime/packages/org.morvik.Morvik.xml \
    ./usr/share/icons/hicolor/48x48/apps/morvik.png \
    ./usr/share/icons/hicolor/scalable/apps/morvik.svg \
    ./usr/share/doc/morvik/copyright ./usr/share/doc/morvik/changelog.Debian.gz
dpkg-deb -c "$desktop_deb" | grep -q 'usr/bin/vembra-cli$' && fail "morvik holds vembra-cli too"

[ "$(dpkg-deb -f "$desktop_deb" Package)" = morvik ] || fail "the desktop package is not morvik"
[ "$(dpkg-deb -f "$cli_deb" Package)" = morvik-cli ] || fail "the other package is not morvik-cli"
version=$(dpkg-deb -f "$cli_deb" Version)
depends=$(dpkg-deb -f "$desktop_deb" Depends)
for package in "morvik-cli (= $version)" libqt6widgets6 libqt6gui6 liblhasa0 \
    fonts-ipafont-gothic qt6-translations-l10n; do
    grep -qF "$package" <<<"$depends" || fail "morvik's Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$desktop_deb" Recommends)" = qt6-wayland ] ||
    fail "morvik does not recommend qt6-wayland: $(dpkg-deb -f "$desktop_deb" Recommends)"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
grep -q liblhasa0 <<<"$cli_depends" || fail "morvik-cli's Depends lacks liblhasa0: $cli_depends"
grep -qiE 'qt|font' <<<"$cli_depends" && fail "morvik-cli depends on Qt or a font: $cli_depends"
for deb in "$cli_deb" "$desktop_deb"; do
    maintainer=$(dpkg-deb -f "$deb" Maintainer)
    [[ "$maintainer" =~ ^Morvik\ developers\ \<[^@]+@[^@]+\>$ ]] ||
        fail "$(basename "$deb"): Maintainer is '$maintainer'"
    dpkg-deb -f "$deb" Description | awk -v deb="$(basename "$deb")" \
        'length($0) > 80 { print "FAIL: " deb ": description line over 80 columns: " $0; exit 1 }'
done

if [ "$unshipped" = unshipped ]; then
    echo "PASS (a sanitized or debug build: hardening and lintian not checked)"
    exit 0
fi

# Hardened programs: position-independent, relocations read-only and bound at start, and
# every source compiled with the checked variants of the C library's buffer functions.
mkdir "$out/root"
dpkg-deb -x "$cli_deb" "$out/root"
dpkg-deb -x "$desktop_deb" "$out/root"
for program in "$out/root/usr/bin/vembra-cli" "$out/root/usr/bin/vembra"; do
    name=$(basename "$program")
    readelf -h "$program" | grep -q 'Type:.*DYN' || fail "$name is not position-independent"
    readelf -l "$program" | grep -q GNU_RELRO || fail "$name has no read-only relocations"
    readelf -d "$program" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$name is not bound at start"
done
unfortified=$(grep '"command"' "$build/compile_commands.json" | grep -vc -- '-D_FORTIFY_SOURCE=2' || true)
[ "$unfortified" -eq 0 ] || fail "$unfortified sources compiled without -D_FORTIFY_SOURCE=2"

# lintian: no errors, and no warnings but the explained ones.
lintian --fail-on none --suppress-tags-from-file /dev/null "$cli_deb" "$desktop_deb" \
    >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log"; fail "lintian did not run"; }
if grep -q '^E: ' "$out/lintian.log"; then
    cat "$out/lintian.log"
    fail "lintian reports errors"
fi
while read -r tag; do
    [[ " ${allowed_warnings[*]} " == *" $tag "* ]] || {
        cat "$out/lintian.log"
        fail "lintian warns of $tag, which the README does not explain"
    }
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$out/lintian.log" | sort -u)
echo "PASS"
