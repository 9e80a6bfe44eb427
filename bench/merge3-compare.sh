#!/usr/bin/env bash
# Times the three-way merge, whole process against whole process, beside
# "git merge-file -p" on the same inputs, and checks that both give the same merged bytes
# where git merges without a conflict. The inputs:
#   generated  a generated 100 000-line file with scattered changes on both sides
#   real       this repository's C++ sources concatenated at HEAD~100 (base) and HEAD
#              (their), and mine: the base with a line inserted before every 997th
#              line and every 1409th line changed, where their left the lines around
#              alone
#   bench/merge3-compare.sh [binary folder, default build/release/bin] [runs, default 9]
#                           [generated | real, default generated] [--code]
# Build first: cmake --preset release && cmake --build build/release --target merge3_bench
# The two commands run in turn, one of each per round, so that a drift of the machine's
# speed moves both; the medians of wall and processor seconds (user + system) of each
# and the median of the per-round ratios are printed. --code merges code-oriented.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-build/release/bin}
runs=${2:-9}
inputs=${3:-generated}
code=()
[[ ${4:-} == --code ]] && code=(--code)
# MERGE3_KEEP names a folder whose inputs and outputs are kept after the run.
if [[ -n ${MERGE3_KEEP:-} ]]; then
    work=$MERGE3_KEEP
    mkdir -p -- "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf -- "$work"' EXIT
fi

concat() { # revision, output file
    git -C "$here" ls-tree -r --name-only "$1" | grep -E '\.(cpp|h)$' | sort |
        while IFS= read -r path; do git -C "$here" show "$1:$path"; done >"$2"
}

if [[ $inputs == real ]]; then
    concat HEAD~100 "$work/base"
    concat HEAD "$work/their"
    # One mark per base line, U kept or C changed by their, and I where their inserted;
    # mine edits only lines that their left alone three lines around, so the merge is
    # clean.
    diff --unchanged-line-format='U%c'\''\012'\' --old-line-format='C%c'\''\012'\' \
        --new-line-format='I%c'\''\012'\' "$work/base" "$work/their" >"$work/marks" || true
    awk -v marks="$work/marks" 'BEGIN {
            n = 0
            while ((getline m < marks) > 0) {
                if (m == "I") { near[n] = 1; near[n + 1] = 1; continue }
                ++n
                if (m == "C") near[n] = 1
            }
        }
        function alone(k,   j) { for (j = k - 3; j <= k + 3; ++j) if (j in near) return 0; return 1 }
        NR % 997 == 0 && alone(NR) { print "// an edit of mine " NR }
        NR % 1409 == 0 && alone(NR) { print $0 " // mine"; next }
        { print }' "$work/base" >"$work/mine"
else
    "$bin/merge3_bench" --generate "$work" 100000
fi
echo "inputs: $inputs, $(wc -l <"$work/base") base lines"
"$bin/merge3_bench" --phases "${code[@]}" "$work/their" "$work/base" "$work/mine" "$work/ours" </dev/null || true
if git merge-file -p -- "$work/mine" "$work/base" "$work/their" >"$work/git"; then
    cmp -- "$work/ours" "$work/git"
    echo "the merged result is git's"
else
    echo "git found conflicts: the merged bytes are not compared"
fi

# One timed run: "wall cpu" seconds on one line.
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

: >"$work/rounds"
for ((round = 0; round <= runs; ++round)); do
    ours=$(timed "$bin/merge3_bench" "${code[@]}" "$work/their" "$work/base" "$work/mine" "$work/ours")
    theirs=$(timed sh -c "git merge-file -p -- '$work/mine' '$work/base' '$work/their' >'$work/git' || true")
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
