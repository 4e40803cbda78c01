# Shared by the desktop tests: sourced, not run.

# need TOOL...: a missing tool skips the test (exit 77), or fails it under CI=true, where
# every tool must have been installed by scripts/install-deps.sh --test.
need() {
    local missing=()
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "${CI:-}" = true ]; then
            echo "FAIL: missing ${missing[*]} (scripts/install-deps.sh --test installs them)"
            exit 1
        fi
        echo "SKIP: missing ${missing[*]} (scripts/install-deps.sh --test installs them)"
        exit 77
    fi
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# expect_file PATH: the file exists and is not empty.
expect_file() {
    [ -s "$1" ] || fail "missing or empty: $1"
}

# png_size FILE: "WIDTHxHEIGHT" from the PNG header.
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

# end_test: the EXIT trap of a test that starts processes: ends those in the array pids, only
# what this test started and newest first, then removes the test's folder work.
end_test() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}

# start_x_display WORK: a free X display of its own (Xvfb, so that tests can run side by side)
# with the openbox window manager; exports DISPLAY and appends the processes to the array
# pids, which the caller ends. Logs go to WORK.
start_x_display() {
    local work=$1
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    local xvfb_pid=$!
    pids+=("$xvfb_pid")
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$work/display")"
    # On a busy CI machine openbox once did not come up within ten seconds, and the log was
    # gone with the test's folder: now it has thirty, is started again if it exits, and a
    # failure shows both logs and whether Xvfb still runs.
    local attempt
    for attempt in 1 2 3; do
        openbox >>"$work/openbox.log" 2>&1 &
        local openbox_pid=$!
        pids+=("$openbox_pid")
        for _ in $(seq 300); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            kill -0 "$openbox_pid" 2>/dev/null || break
            sleep 0.1
        done
        echo "openbox attempt $attempt did not start" >>"$work/openbox.log"
        kill "$openbox_pid" 2>/dev/null || true
        wait "$openbox_pid" 2>/dev/null || true
    done
    local xvfb_state="Xvfb runs"
    kill -0 "$xvfb_pid" 2>/dev/null || xvfb_state="Xvfb has exited"
    fail "openbox did not start ($xvfb_state): $(cat "$work/openbox.log"); Xvfb: $(cat "$work/xvfb.log")"
}

# find_window TITLE INSTANCE: the id of the visible window with exactly this title whose
# WM_CLASS instance is INSTANCE, once it is the active one (tests type into it).
find_window() {
    for _ in $(seq 200); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            if xprop -id "$id" WM_CLASS 2>/dev/null | grep -q "= \"$2\","; then
                xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
                sleep 0.3
                echo "$id"
                return
            fi
        done
        sleep 0.1
    done
    fail "no window \"$1\" appeared"
}
