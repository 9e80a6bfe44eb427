#!/usr/bin/env bash
# Times the three-way merge of a generated 100 000-line file with scattered changes on
# both sides, whole process against whole process, beside "git merge-file -p" on the
# same inputs, and checks that both give the same merged bytes.
#   bench/merge3-compare.sh [binary folder, default build/release/bin] [runs, default 9]
# Build first: cmake --preset release && cmake --build build/release --target merge3_bench
# The two commands run in turn, one of each per round, so that a drift of the machine's
# speed moves both; the medians of wall and processor seconds (user + system) of each
# and the median of the per-round ratios are printed.
set -euo pipefail

bin=${1:-build/release/bin}
runs=${2:-9}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$bin/merge3_bench" --generate "$work" 100000
"$bin/merge3_bench" --phases "$work/their" "$work/base" "$work/mine" "$work/ours"
git merge-file -p -- "$work/mine" "$work/base" "$work/their" >"$work/git"
cmp -- "$work/ours" "$work/git"
echo "the merged result is git's"

# One timed run: "wall cpu" seconds on one line.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null
    awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: >"$work/rounds"
for ((round = 0; round <= runs; ++round)); do
    ours=$(timed "$bin/merge3_bench" "$work/their" "$work/base" "$work/mine" "$work/ours")
    theirs=$(timed sh -c "git merge-file -p -- '$work/mine' '$work/base' '$work/their' >'$work/git'")
    # The first round warms the caches and is not counted.
    ((round == 0)) || echo "$ours $theirs" >>"$work/rounds"
done

show() {
    printf '%-28s %s\n' "$1" "$(awk "{ print $2 }" "$work/rounds" | median)"
}
echo "medians of $runs rounds, whole process:"
show "merge3_bench wall s" '$1'
show "merge3_bench cpu s" '$2'
show "git merge-file wall s" '$3'
show "git merge-file cpu s" '$4'
show "ratio wall" '($3 > 0 ? $1 / $3 : 0)'
show "ratio cpu" '($4 > 0 ? $2 / $4 : 0)'
