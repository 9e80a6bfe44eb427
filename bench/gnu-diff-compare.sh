#!/usr/bin/env bash
# Times GNU diff on the line-diff benchmark's generated pairs beside our line diff.
#   bench/gnu-diff-compare.sh [binary folder, default build/release/bin]
# Build first: cmake --preset release && cmake --build --preset release
set -euo pipefail

bin=${1:-build/release/bin}
runs=5
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$bin/diff_pair_gen" "$work"
"$bin/bench_diff" --benchmark_filter='^BM_LineDiff/' --benchmark_format=csv 2>/dev/null >"$work/ours.csv"

# Best of a few runs, in milliseconds.
time_gnu_diff() {
    local best=""
    for _ in $(seq "$runs"); do
        local start end ms
        start=$(date +%s%N)
        diff -- "$1" "$2" >/dev/null || true
        end=$(date +%s%N)
        ms=$(( (end - start) / 1000 ))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

printf '%-12s %12s %12s %10s\n' scenario "dyvex (ms)" "diff (ms)" "ours/diff"
for name in scattered many duplicates; do
    ours=$(awk -F, -v n="\"BM_LineDiff/$name\"" '$1 == n { printf "%.1f", $3 }' "$work/ours.csv")
    gnu=$(time_gnu_diff "$work/$name.1" "$work/$name.2")
    ratio=$(awk -v a="$ours" -v b="$gnu" 'BEGIN { printf "%.2f", a / b }')
    printf '%-12s %12s %12s %10s\n' "$name" "$ours" "$gnu" "$ratio"
done
