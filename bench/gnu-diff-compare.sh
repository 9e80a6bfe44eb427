#!/usr/bin/env bash
# Times GNU diff on the benchmarks' generated pairs beside our line diff and our section
# matching (matching alone, and matching with the line comparison of every pair), and
# the whole unattended run on the repetitive pair (blank lines and lone braces, 1% of
# them edited) against diff -u, whole process against whole process.
#   bench/gnu-diff-compare.sh [binary folder, default build/release/bin]
# Build first: cmake --preset release && cmake --build --preset release
set -euo pipefail

bin=${1:-build/release/bin}
runs=5
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$bin/diff_pair_gen" "$work"
# One run per benchmark family: the CSV output wants the same counters on every row.
"$bin/bench_diff" --benchmark_filter='^BM_LineDiff/' --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
"$bin/bench_diff" --benchmark_filter='^BM_SectionMatch/' --benchmark_format=csv 2>/dev/null >>"$work/ours.csv"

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

# Our time for a benchmark name, in milliseconds.
ours_ms() {
    awk -F, -v n="\"$1\"" '$1 == n { printf "%.1f", $3 }' "$work/ours.csv"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

echo "Line diff"
printf '%-12s %12s %12s %10s\n' scenario "dyvex (ms)" "diff (ms)" "ours/diff"
for name in scattered many duplicates repetitive; do
    ours=$(ours_ms "BM_LineDiff/$name")
    gnu=$(time_gnu_diff "$work/$name.1" "$work/$name.2")
    printf '%-12s %12s %12s %10s\n' "$name" "$ours" "$gnu" "$(ratio "$ours" "$gnu")"
done

echo
echo "Section matching (C++-like functions)"
printf '%-12s %12s %14s %12s %10s %12s\n' scenario "match (ms)" "compare (ms)" "diff (ms)" "match/diff" "compare/diff"
for name in scattered many duplicates; do
    match=$(ours_ms "BM_SectionMatch/$name")
    compare=$(ours_ms "BM_SectionMatch/compare_$name")
    gnu=$(time_gnu_diff "$work/sections-$name.1" "$work/sections-$name.2")
    printf '%-12s %12s %14s %12s %10s %12s\n' "$name" "$match" "$compare" "$gnu" "$(ratio "$match" "$gnu")" \
        "$(ratio "$compare" "$gnu")"
done

# The program itself on the repetitive pair, when the folder has it.
if [[ -x $bin/Dyvex ]]; then
    export QT_QPA_PLATFORM=offscreen
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
    export XDG_DATA_HOME=$work/data
    mkdir -p -- "$XDG_DATA_HOME/Dyvex"
    echo
    echo "Unattended unified diff of the repetitive pair against diff -u"
    farm-bench -n 9 --vs "sh -c 'diff -u -- $work/repetitive.1 $work/repetitive.2 >/dev/null; test \$? -le 1'" -- \
        "$bin/Dyvex" -automation -output_unified_diff -unified_diff_file "$work/repetitive.diff" "$work/repetitive.1" \
        "$work/repetitive.2"
fi
