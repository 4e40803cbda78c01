#!/usr/bin/env bash
# Extraction of 1,000 small files: our ExtractAll (lha_bench_tool e) against bsdtar -xf, over
# two archives made by jlha a2o5: base64 files and text files of 0.1-3 KB each.
#   bench/archiver/small_files.sh BUILD_DIR [RUNS]
# Prints wall-clock milliseconds (best of RUNS, default 9, with the median), the ratio and
# PASS or FAIL for the goal: at most 2x bsdtar's time. Exit status 0 only when both pass.
set -euo pipefail
build=$1
runs=${2:-9}
tool=$build/bench/archiver/lha_bench_tool
for t in "$tool" jlha bsdtar base64; do
    command -v "$t" > /dev/null || { echo "missing: $t (scripts/install-deps.sh)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RANDOM=7  # the same sizes every run
mkdir "$work/base64" "$work/text"
mapfile -t headers < <(find /usr/include -name '*.h' -size +4k | sort | head -n 1000)
[ "${#headers[@]}" -ge 100 ] || { echo "too few headers in /usr/include for the text set" >&2; exit 2; }
for i in $(seq -w 0 999); do
    size=$((100 + RANDOM % 2900))  # bytes
    head -c $((size * 3 / 4)) /dev/urandom | base64 -w 76 > "$work/base64/f$i.txt"
    head -c "$size" "${headers[$((10#$i % ${#headers[@]}))]}" > "$work/text/f$i.txt"
done
for set in base64 text; do
    (cd "$work/$set" && jlha a2o5 "../$set.lzh" ./*.txt > /dev/null)
done

# Milliseconds of one run of "$@" into a fresh directory $work/out.
time_once() {
    rm -rf "$work/out" && mkdir "$work/out"
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

# "best median" of RUNS runs, ours and bsdtar's taking turns.
status=0
printf '%-8s %10s %16s %16s %8s\n' set "packed KB" "ours ms" "bsdtar ms" ratio
for set in base64 text; do
    archive=$work/$set.lzh
    ours=() theirs=()
    for _ in $(seq "$runs"); do
        ours+=("$(time_once "$tool" e "$archive" "$work/out")")
        [ "$(find "$work/out" -type f | wc -l)" -eq 1000 ] || { echo "ours extracted wrong" >&2; exit 1; }
        theirs+=("$(time_once bsdtar -xf "$archive" -C "$work/out")")
    done
    mapfile -t ours < <(printf '%s\n' "${ours[@]}" | sort -n)
    mapfile -t theirs < <(printf '%s\n' "${theirs[@]}" | sort -n)
    mid=$((runs / 2))
    ratio=$(awk -v a="${ours[0]}" -v b="${theirs[0]}" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
    printf '%-8s %10d %9d (%4d) %9d (%4d) %7sx\n' "$set" $(($(stat -c %s "$archive") / 1000)) \
        "${ours[0]}" "${ours[$mid]}" "${theirs[0]}" "${theirs[$mid]}" "$ratio"
    verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 2.0 ? "PASS" : "FAIL") }')
    results+=("  $verdict  $set: 1,000 small files extracted in at most 2x bsdtar -xf's time")
    [ "$verdict" = PASS ] || status=1
done
echo
echo Goals
printf '%s\n' "${results[@]}"
exit $status
