#!/usr/bin/env bash
# vembra on a real X display: Xvfb with the openbox window manager, driven by xdotool. The
# first start registers a password (its windows carry the icon, stand in the middle and are not
# transient for a hidden window), the second passes the gate, drag-and-drop mode changes the
# title and makes the window stay above others (_NET_WM_STATE_ABOVE), an owned dialog opens
# above it, and closing stores the window's outer size as WX and WY. The third goes through the
# processing modes after a dialog: the view shows each mode's colour on the screen, and the
# window keeps its X window and the focus; the window shrinks back after growing, and comes
# back from a maximize. The fourth starts with sizes no screen shows, and gets one that fits;
# the fifth with a folder on a volume that cannot be read, whose message stands on its own. Every window is captured
# into SHOTS_DIR for looking at.
# Usage: real_display_test.sh VEMBRA VEMBRA_CLI SOURCE_DIR SHOTS_DIR
set -euo pipefail
vembra=$1
vembra_cli=$2
source_dir=$3
shots=$4
. "$source_dir/tests/desktop/common.sh"
need Xvfb openbox xdotool xprop xwininfo import timeout

work=$(mktemp -d)
pids=()
trap end_test EXIT
mkdir -p "$work/config" "$work/home" "$work/files" "$shots"
rm -f "$shots"/*.png
export HOME=$work/home XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
export QT_QPA_PLATFORM=xcb
settings=$XDG_CONFIG_HOME/vembra.ini
password='swordfish'

start_x_display "$work"
instance=$(basename "$vembra")

shot_number=0
# shot NAME: the whole screen as SHOTS_DIR/NN-NAME.png.
shot() {
    shot_number=$((shot_number + 1))
    sleep 0.3  # let the last repaint reach the server
    import -window root "$shots/$(printf '%02d' "$shot_number")-$1.png"
}

# outer_size WINDOW: "WIDTH HEIGHT" of the window with the frame openbox gave it.
outer_size() {
    local width height extents
    width=$(xwininfo -id "$1" | awk '/^  Width:/ {print $2}')
    height=$(xwininfo -id "$1" | awk '/^  Height:/ {print $2}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<<"$extents"
    echo "$((width + left + right)) $((height + top + bottom))"
}

# tint_count WINDOW TINT: how many pixels of the window lean clearly towards blue, red or green
# (TINT), as a text of that colour does, antialiased on the view's gray.
tint_count() {
    local expression
    case $2 in
    blue) expression='b - max(r, g) > 0.12' ;;
    red) expression='r - max(g, b) > 0.12' ;;
    green) expression='g - max(r, b) > 0.12' ;;
    esac
    sleep 0.3  # let the last repaint reach the server
    import -window "$1" "$work/tints.png"
    convert "$work/tints.png" -alpha off -fx "$expression" -format '%[fx:round(mean * w * h)]' info:
}

# take_baseline WINDOW: the tinted pixels while the view is black (the toolbar's images and
# the frame hold some of them).
declare -A baseline
baseline_text=""
take_baseline() {
    local tint
    baseline_text=""
    for tint in blue red green; do
        baseline[$tint]=$(tint_count "$1" "$tint")
        baseline_text+=" $tint=${baseline[$tint]}"
    done
}

# expect_view_tint WINDOW TINT WHAT: the view's texts show in this tint on the screen, and in
# no other of the processing modes' tints (TINT "black": in none of them).
expect_view_tint() {
    local tint n counts=""
    for tint in blue red green; do
        n=$(tint_count "$1" "$tint")
        counts+=" $tint=$n"
        if [ "$tint" = "$2" ]; then
            [ "$n" -gt $((baseline[$tint] + 400)) ] ||
                fail "$3: the view does not show $tint ($counts; in black:$baseline_text)"
        else
            [ "$n" -le $((baseline[$tint] + 100)) ] ||
                fail "$3: the view still shows $tint ($counts; in black:$baseline_text)"
        fi
    done
}

# expect_startup_window WINDOW WHAT: a window of the start, before the main window exists: it
# carries the program's icon, stands in the middle of the screen (1280 x 1024), and is not
# transient for a window that is not shown (a taskbar would leave it out).
expect_startup_window() {
    # Read whole before matching: grep -q would stop reading early, and under pipefail the
    # writer's broken pipe would fail the check.
    local icon
    icon=$(xprop -id "$1" _NET_WM_ICON)
    [[ "$icon" == *'_NET_WM_ICON(CARDINAL) = '* ]] || fail "$2 has no icon: ${icon:0:200}"
    local transient
    transient=$(xprop -id "$1" WM_TRANSIENT_FOR)
    if ! grep -q 'not found' <<<"$transient"; then
        local owner=${transient##*# }
        xwininfo -id "$owner" | grep -q 'Map State: IsViewable' ||
            fail "$2 is transient for $owner, which is not shown"
    fi
    # A window is centred again once it has its final size, which on a busy machine can come
    # a moment after it is shown: give it up to 5 s.
    local info x y width height dx dy
    for _ in $(seq 50); do
        info=$(xwininfo -id "$1")
        x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
        y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
        width=$(awk '/^  Width:/ {print $2}' <<<"$info")
        height=$(awk '/^  Height:/ {print $2}' <<<"$info")
        dx=$((x + width / 2 - 640)) dy=$((y + height / 2 - 512))
        [ "${dx#-}" -le 40 ] && [ "${dy#-}" -le 40 ] && return
        sleep 0.1
    done
    fail "$2 is not in the middle of the screen: ${width}x${height} at $x,$y"
}

# active_window: the window that _NET_ACTIVE_WINDOW names, as 0x-hex.
active_window() {
    xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'
}

# wait_title WINDOW TITLE: waits until this very window has the title, without activating it.
wait_title() {
    for _ in $(seq 100); do
        xwininfo -id "$1" >/dev/null 2>&1 || fail "window $1 is gone while waiting for \"$2\""
        xprop -id "$1" _NET_WM_NAME 2>/dev/null | grep -q "= \"$2\"\$" && return
        sleep 0.1
    done
    fail "window $1 did not get the title \"$2\": $(xprop -id "$1" _NET_WM_NAME 2>&1)"
}

setting() {
    sed -n "s/^$1=//p" "$settings"
}

start_vembra() {
    (cd "$work/files" && exec "$vembra" >>"$work/vembra.log" 2>&1) &
    vembra_pid=$!
    pids+=("$vembra_pid")
}

# close_vembra WINDOW: closes the main window as the window manager does (Alt+F4) and waits
# for the program to end by itself.
close_vembra() {
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
    timeout 20 tail --pid="$vembra_pid" -f /dev/null || fail "vembra did not end after closing"
    wait "$vembra_pid" || fail "vembra ended with status $?: $(cat "$work/vembra.log")"
}

# First start: no code registered. The notice, then the registration dialog.
start_vembra
notice=$(find_window 'Morvik' "$instance")
shot first-start-notice
expect_startup_window "$notice" 'the first start notice'
xdotool key --clearmodifiers Return
register=$(find_window 'パスワード登録' "$instance")
expect_startup_window "$register" 'the registration dialog'
xdotool type --delay 20 "$password"
shot registration
xdotool key --clearmodifiers Return
main=$(find_window 'Morvik' "$instance")
shot main-window-after-registration
expected_code=$(printf '%s\n' "$password" | "$vembra_cli" code)
[ "$(setting OWNER)" = "$expected_code" ] || fail "OWNER is '$(setting OWNER)', not the code"
close_vembra "$main"

# Second start: the gate asks for the password and lets the right one in.
start_vembra
gate=$(find_window 'Morvikの起動' "$instance")
expect_startup_window "$gate" 'the password prompt'
xdotool type --delay 20 "$password"
shot startup-password
xdotool key --clearmodifiers Return
main=$(find_window 'Morvik' "$instance")
shot main-window
xprop -id "$main" _NET_WM_STATE | grep -q ABOVE && fail "the window stays above before drop mode"

# Drag-and-drop mode on, from the keyboard: View menu, "show in front".
xdotool key --clearmodifiers alt+v
sleep 0.5
shot view-menu
xdotool key --clearmodifiers f
main=$(find_window '復元' "$instance")
shot drop-mode-restore
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "drop mode did not make the window stay above: $(xprop -id "$main" _NET_WM_STATE)"

# A dialog of the main window opens above it and belongs to it.
xdotool key --clearmodifiers alt+s
sleep 0.5
xdotool key --clearmodifiers a
about=$(find_window 'Morvik のバージョン情報' "$instance")
shot about-over-drop-mode
xprop -id "$about" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" ||
    fail "the About box does not belong to the main window"
xprop -id "$about" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "the About box is not above like its owner"
xdotool key --clearmodifiers Escape
sleep 0.5

# Closing stores the outer size.
read -r width height <<<"$(outer_size "$main")"
close_vembra "$main"
[ "$(setting WX)" = "$width" ] || fail "WX is '$(setting WX)', the window was $width wide"
[ "$(setting WY)" = "$height" ] || fail "WY is '$(setting WY)', the window was $height high"

# Third start: a dialog first, then drag-and-drop mode through its processing modes, from the
# keyboard. After each change the view shows the mode's colour on the screen, and the window
# stays the same X window with the focus, so that the next key reaches it.
start_vembra
find_window 'Morvikの起動' "$instance" >/dev/null
xdotool type --delay 20 "$password"
xdotool key --clearmodifiers Return
main=$(find_window 'Morvik' "$instance")
main_hex=$(printf '0x%x' "$main")
take_baseline "$main"
xdotool key --clearmodifiers alt+s
sleep 0.5
xdotool key --clearmodifiers a
find_window 'Morvik のバージョン情報' "$instance" >/dev/null
xdotool key --clearmodifiers Escape
sleep 0.5
[ "$(active_window)" = "$main_hex" ] || fail "the main window is not active after the About box"

# menu_key MENU ITEM TITLE: chooses the item by its mnemonics and waits for the title.
menu_key() {
    xdotool key --clearmodifiers "alt+$1"
    sleep 0.5
    xdotool key --clearmodifiers "$2"
    wait_title "$main" "$3"
    sleep 0.3
    [ "$(active_window)" = "$main_hex" ] ||
        fail "after \"$3\" the active window is $(active_window), not the main window $main_hex"
    xdotool search --onlyvisible --name "^$3\$" | grep -qx "$main" ||
        fail "after \"$3\" the main window is no longer window $main_hex"
}
menu_key v f '復元'
expect_view_tint "$main" blue 'restore mode after a dialog'
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE ||
    fail "drop mode did not make the window stay above: $(xprop -id "$main" _NET_WM_STATE)"
menu_key f l '暗号化'
expect_view_tint "$main" red 'encryption mode'
shot drop-mode-encrypt
menu_key f e '簡易暗号化'
expect_view_tint "$main" green 'simple encryption mode'
menu_key f r '復元'
expect_view_tint "$main" blue 'restore mode again'
menu_key v f 'Morvik'
expect_view_tint "$main" black 'drag-and-drop mode off'
xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE &&
    fail "the window still stays above after drop mode: $(xprop -id "$main" _NET_WM_STATE)"
menu_key v f '復元'
menu_key f l '暗号化'
expect_view_tint "$main" red 'encryption mode after two toggles'

# client_width WINDOW: the width of the window without its frame.
client_width() {
    xwininfo -id "$1" | awk '/^  Width:/ {print $2}'
}
# The window can be made wide and narrow again: the status pane follows, it does not hold it.
xdotool windowsize "$main" 600 300
sleep 0.5
[ "$(client_width "$main")" = 600 ] || fail "the window did not grow to 600: $(client_width "$main")"
xdotool windowsize "$main" 150 300
sleep 0.5
[ "$(client_width "$main")" = 150 ] ||
    fail "the window did not shrink back to 150: $(client_width "$main") wide"
shot shrunk
read -r width height <<<"$(outer_size "$main")"

# toggle_maximized WINDOW: a double click on the title bar, as a person maximizes and restores.
toggle_maximized() {
    local x y client_width top
    x=$(xwininfo -id "$1" | awk '/Absolute upper-left X:/ {print $4}')
    y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y:/ {print $4}')
    client_width=$(client_width "$1")
    top=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' | awk '{print $3}')
    xdotool mousemove $((x + client_width / 2)) $((y - top / 2)) click --repeat 2 --delay 80 1
    sleep 0.8
}
# Maximized and restored, the window comes back at its size; closed while maximized, it
# stores that size, not the screen's.
toggle_maximized "$main"
[ "$(client_width "$main")" -gt 600 ] || fail "the window did not maximize: $(client_width "$main")"
toggle_maximized "$main"
[ "$(client_width "$main")" = 150 ] ||
    fail "maximized and restored, the window is $(client_width "$main") wide, not 150"
toggle_maximized "$main"
[ "$(client_width "$main")" -gt 600 ] || fail "the window did not maximize again"
close_vembra "$main"
[ "$(setting WX)" = "$width" ] || fail "WX is '$(setting WX)', the window was $width wide"
[ "$(setting WY)" = "$height" ] || fail "WY is '$(setting WY)', the window was $height high"

# Fourth start: sizes from the settings file that no screen shows. The window fits the screen
# (1280 x 1024) and shows the view whole, and closing stores what was shown.
sed -i 's/^WX=.*/WX=0/; s/^WY=.*/WY=70000/' "$settings"
start_vembra
find_window 'Morvikの起動' "$instance" >/dev/null
xdotool type --delay 20 "$password"
xdotool key --clearmodifiers Return
main=$(find_window 'Morvik' "$instance")
sleep 0.5
read -r width height <<<"$(outer_size "$main")"
[ "$height" -le 1024 ] || fail "WY=70000 gave a window $height high on a 1024-pixel screen"
[ "$width" -ge 190 ] && [ "$height" -ge 280 ] ||
    fail "WX=0 gave a window of $width x $height, too small for the view"
shot fitted-size
close_vembra "$main"
[ "$(setting WX)" = "$width" ] || fail "WX is '$(setting WX)', the window was $width wide"
[ "$(setting WY)" = "$height" ] || fail "WY is '$(setting WY)', the window was $height high"

# Fifth start: the stored folder lies on a volume that cannot be read (a home that is gone).
# The message comes while the main window is still on its way: it stands on its own, in the
# middle of the screen, with the icon; Cancel goes on to the main window.
gone=$work/gone
if grep -q '^PATH=' "$settings"; then
    sed -i "s|^PATH=.*|PATH=$gone/sub|" "$settings"
elif grep -q '^\[DEFAULT\]' "$settings"; then
    sed -i "s|^\[DEFAULT\]|[DEFAULT]\nPATH=$gone/sub|" "$settings"
else
    printf '[DEFAULT]\nPATH=%s/sub\n' "$gone" >>"$settings"
fi
HOME=$gone start_vembra
find_window 'Morvikの起動' "$instance" >/dev/null
xdotool type --delay 20 "$password"
xdotool key --clearmodifiers Return
drive=$(find_window 'Morvik' "$instance")
shot drive-message
expect_startup_window "$drive" 'the message about the volume'
xdotool key --clearmodifiers Escape
main=$(find_window 'Morvik' "$instance")
[ "$main" != "$drive" ] || fail "the volume message did not close"
close_vembra "$main"

echo "PASS (window $width x $height; screenshots in $shots)"
