#!/usr/bin/env bash
# Builds the fuzz targets (in build-fuzz, with clang) and runs them over their seed corpora.
#
#   scripts/fuzz.sh TARGET|all SECONDS      run each target for SECONDS, two workers each
#   scripts/fuzz.sh --runs N TARGET|all     run each target once over its seeds plus N inputs
#
# Targets: restore_step lha_header lha_add lha_extract ini_file lh5_decoder. New corpus entries, findings
# (crash-*, timeout-*, oom-*) and logs go to a scratch directory, never into the repository:
# $MORVIK_FUZZ_OUT, by default morvik-fuzz under $TMPDIR. The targets make their own
# temporary directories under $TMPDIR. Replay a finding with build-fuzz/fuzz/TARGET_fuzzer FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

usage() {
    echo "usage: scripts/fuzz.sh TARGET|all SECONDS | scripts/fuzz.sh --runs N TARGET|all" >&2
    exit 2
}

runs=""
if [ "${1:-}" = "--runs" ]; then
    [ $# -eq 3 ] || usage
    runs=$2
    target=$3
else
    [ $# -eq 2 ] || usage
    target=$1
    seconds=$2
fi

all_targets=(restore_step lha_header lha_add lha_extract ini_file lh5_decoder)
if [ "$target" = all ]; then
    targets=("${all_targets[@]}")
elif [[ " ${all_targets[*]} " == *" $target "* ]]; then
    targets=("$target")
else
    echo "unknown target $target (one of: ${all_targets[*]}, all)" >&2
    exit 2
fi

# The build is quiet when it succeeds; when it fails, what the compiler said is shown (ninja
# writes it to standard output).
build_log=$(mktemp)
trap 'rm -f "$build_log"' EXIT
if ! { cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVIK_FUZZ=ON -DMORVIK_BUILD_GUI=OFF \
    -DMORVIK_BUILD_TESTS=OFF -DMORVIK_BUILD_BENCH=OFF -DMORVIK_WERROR=ON &&
    cmake --build build-fuzz --parallel "${MORVIK_FUZZ_BUILD_JOBS:-6}" \
        --target "${targets[@]/%/_fuzzer}"; } >"$build_log" 2>&1; then
    cat "$build_log" >&2
    echo "fuzz: the fuzz targets did not build" >&2
    exit 1
fi

out=${MORVIK_FUZZ_OUT:-${TMPDIR:-/tmp}/morvik-fuzz}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Seconds one input may take before it counts as a hang; memory one process may use (MiB).
common=(-timeout=30 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1)

failed=()
for t in "${targets[@]}"; do
    work="$out/$t"
    mkdir -p "$work/corpus" "$work/findings"
    binary="build-fuzz/fuzz/${t}_fuzzer"
    options=("${common[@]}" -artifact_prefix="$work/findings/")
    if [ -n "$runs" ]; then
        # One process, the seeds then N generated inputs. New inputs go to a fresh scratch
        # corpus (the first directory), so the seeds in the repository are only read.
        echo "== $t: seeds + $runs runs"
        rm -rf "$work/corpus-runs"
        mkdir "$work/corpus-runs"
        if ! "$binary" "${options[@]}" -runs="$runs" -seed=1 "$work/corpus-runs" \
            "fuzz/corpus/$t" >"$work/ci.log" 2>&1; then
            tail -n 40 "$work/ci.log" >&2
            failed+=("$t")
        fi
        grep -E '^(stat::number_of_executed_units|Done)' "$work/ci.log" || true
    else
        # New inputs land in the scratch corpus (the first directory); the seeds are only read.
        echo "== $t: $seconds s, 2 workers, logs in $work"
        rm -f "$work"/fuzz-*.log
        if ! (cd "$work" && "$repo/$binary" "${options[@]}" -max_total_time="$seconds" \
            -jobs=2 -workers=2 "$work/corpus" "$repo/fuzz/corpus/$t" >"$work/run.log" 2>&1); then
            failed+=("$t")
        fi
        for log in "$work"/fuzz-*.log; do
            grep -a -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE)' "$log" | tr '\n' ' ' || true
            echo "($(basename "$log"))"
        done
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "findings in: ${failed[*]} (see $out/TARGET/findings)" >&2
    exit 1
fi
