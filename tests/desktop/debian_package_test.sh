#!/usr/bin/env bash
# cpack -G DEB builds a package that installs both programs, the desktop entry and the icons,
# and depends on the libraries they link and on the Japanese font.
# Usage: debian_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source_dir=$2
. "$source_dir/tests/desktop/common.sh"
need cpack dpkg-deb dpkg-shlibdeps

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log"; fail "cpack failed"; }
deb=$(find "$out" -maxdepth 1 -name 'morvik_*.deb' | head -n 1)
[ -n "$deb" ] || fail "no package was built"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/vembra ./usr/bin/vembra-cli ./usr/share/applications/org.morvik.Morvik.desktop \
    ./usr/share/icons/hicolor/48x48/apps/morvik.png \
    ./usr/share/icons/hicolor/scalable/apps/morvik.svg; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 liblhasa0 fonts-ipafont-gothic; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = morvik ] || fail "the package is not called morvik"
echo "PASS"
