#!/usr/bin/env bash
# On a real X display (Xvfb with openbox, driven by xdotool), every window of vembra names the
# desktop entry and carries the program's icon: the class of WM_CLASS is the entry's
# StartupWMClass, and _NET_WM_ICON holds the icon in the icon theme's sizes, on the start-up
# dialogs of the password gate as on the main window. (Qt leaves out the 256 pixel one: with
# it the property would pass the size X allows one request; desktops take that size from the
# icon theme through the desktop entry.)
# Usage: window_identity_test.sh VEMBRA SOURCE_DIR
set -euo pipefail
vembra=$1
source_dir=$2
. "$source_dir/tests/desktop/common.sh"
need Xvfb openbox xdotool xprop timeout

work=$(mktemp -d)
pids=()
trap end_test EXIT
mkdir -p "$work/config" "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
start_x_display "$work"

entry=$source_dir/desktop/org.morvik.Morvik.desktop
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "the desktop entry has no StartupWMClass"
instance=$(basename "$vembra")

# check_window ID WHAT: the window's WM_CLASS is (program file, StartupWMClass) and its icon
# comes in the icon theme's sizes up to 128 pixels.
check_window() {
    local class icons
    class=$(xprop -id "$1" WM_CLASS)
    [ "$class" = "WM_CLASS(STRING) = \"$instance\", \"$wm_class\"" ] ||
        fail "$2: $class, the desktop entry says StartupWMClass=$wm_class"
    icons=$(xprop -id "$1" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u)
    for size in 16 22 24 32 48 64 128; do
        grep -qx "Icon ($size x $size)" <<<"$icons" ||
            fail "$2: no $size pixel icon in _NET_WM_ICON (has: $(tr '\n' ' ' <<<"$icons"))"
    done
}

start_vembra() {
    "$vembra" >>"$work/vembra.log" 2>&1 &
    vembra_pid=$!
    pids+=("$vembra_pid")
}

# First start: the notice, then the registration dialog, then the main window.
start_vembra
check_window "$(find_window Morvik "$instance")" "the first-start notice"
xdotool key --clearmodifiers Return
check_window "$(find_window 'パスワード登録' "$instance")" "the registration dialog"
xdotool type --delay 20 swordfish
xdotool key --clearmodifiers Return
main=$(find_window Morvik "$instance")
check_window "$main" "the main window"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4
timeout 20 tail --pid="$vembra_pid" -f /dev/null || fail "vembra did not end after closing"

# Second start: the start-up password dialog.
start_vembra
check_window "$(find_window 'Morvikの起動' "$instance")" "the start-up password dialog"
xdotool key --clearmodifiers Escape
timeout 20 tail --pid="$vembra_pid" -f /dev/null || fail "vembra did not end after Escape"
echo "PASS"
