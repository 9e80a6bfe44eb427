#!/usr/bin/env bash
# Times the code-oriented compare on one very large leaf full of brace blocks, at doubling
# sizes, to show how its cost grows: the brace alignment walks every row of the leaf and
# joins brace rows as it goes. The second side deletes, inserts, rewrites and wraps blocks.
#   bench/brace-leaf-compare.sh [binary folder, default build/release/bin] [sizes...]
# Build first: cmake --preset release && cmake --build build/release --target diff_run
set -euo pipefail

bin=${1:-build/release/bin}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(40000 80000 160000 320000)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

# One function of n lines; the same seed gives the same pair.
generate() {
    awk -v n="$1" -v left="$2" -v right="$3" 'BEGIN {
        srand(7)
        print "int big(void)\n{" > left; print "int big(void)\n{" > right
        nl = 2
        for (i = 1; nl < n; ++i) {
            b = "    if (v" i ")\n    {\n        x = " i ";\n        y = x + " 3 * i ";\n    }"
            c = rand()
            if (c < 0.05) { print b > left }
            else if (c < 0.10) { print b > right }
            else if (c < 0.15) { print b > left; print "    if (w" i ")\n    {\n        x = " i + 1 ";\n    }" > right }
            else if (c < 0.20) { print b > left; print "    if (v" i ")\n    {\n        {\n        x = " i ";\n        }\n        y = x + " 3 * i ";\n    }" > right }
            else { print b > left; print b > right }
            nl += 5
        }
        print "}" > left; print "}" > right
    }'
}

printf '%-8s %-10s %-8s %s\n' lines seconds growth result
previous=""
for n in "${sizes[@]}"; do
    generate "$n" "$work/$n.1" "$work/$n.2"
    start=$(date +%s%N)
    result=$("$bin/diff_run" code "$work/$n.1" "$work/$n.2")
    end=$(date +%s%N)
    seconds=$(awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }')
    growth=$([[ -n $previous ]] && awk -v a="$seconds" -v b="$previous" 'BEGIN { printf "%.2fx", a / b }' || echo -)
    printf '%-8s %-10s %-8s %s\n' "$n" "$seconds" "$growth" "$result"
    previous=$seconds
done
