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
