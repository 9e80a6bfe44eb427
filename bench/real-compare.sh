#!/usr/bin/env bash
# Times the engine's compare paths on real input, whole process against whole process,
# beside GNU diff, diff -u and git merge-file -p on the same files:
#   - the concatenated C++ sources of two revisions of a repository (a large real pair),
#     and prefixes of it at a quarter, half, all and twice its length (how the cost grows,
#     for the whole-file pair and for the code-oriented compare);
#   - a file of blank lines and lone braces with 1% of its lines edited (the worst case
#     for a diff that anchors on common runs);
#   - the three versions of the sources at a merge commit (base and both parents).
# It also checks that each unified diff rebuilds its file with patch and prints the
# changed-line counts beside diff -u's.
#   bench/real-compare.sh [repository, default this one] [old revision] [new revision]
# Build first: DYVEX_PRESET=release scripts/build --target diff_run
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
old_rev=${2:-HEAD~100}
new_rev=${3:-HEAD}
run="$here/build/release/bin/diff_run"
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

concat() { # revision, output file
    git -C "$repo" ls-tree -r --name-only "$1" | grep -E '\.(cpp|h)$' | sort |
        while IFS= read -r path; do git -C "$repo" show "$1:$path"; done >"$2"
}

# Best wall seconds and peak KiB of a few runs of a command (output thrown away).
measure() {
    local best="" peak=""
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
        read -r seconds kib < <(tail -n 1 "$work/time")
        if [[ -z $best ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
        if [[ -z $peak || $kib -gt $peak ]]; then peak=$kib; fi
    done
    echo "$best $peak"
}

row() { # label, our command..., -- , their command...
    local label=$1
    shift
    local ours=() theirs=()
    while [[ $1 != -- ]]; do ours+=("$1"); shift; done
    shift
    theirs=("$@")
    read -r a am < <(measure "${ours[@]}")
    read -r b bm < <(measure "${theirs[@]}")
    printf '%-34s %8s %8s %7s %9s %9s\n' "$label" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
        "$((am / 1024))" "$((bm / 1024))"
}

changed() { # unified diff on stdin: changed lines
    grep -c -E '^[-+]([^-+]|$)' || true
}

concat "$old_rev" "$work/old"
concat "$new_rev" "$work/new"
# Blank lines and lone braces; one line in a hundred deleted, changed or given a line
# in front on the second side.
awk -v a="$work/rep1" -v b="$work/rep2" 'BEGIN {
    srand(5); split(",{,},    {,    },", c, ",")
    for (i = 0; i < 100000; i++) {
        line = c[int(rand() * 6) + 1]; print line > a
        if (rand() >= 0.01) { print line > b; continue }
        k = int(rand() * 3)
        if (k == 1) { print c[int(rand() * 6) + 1] > b; print line > b }
        if (k == 2) print c[int(rand() * 6) + 1] > b
    } }'
lines=$(wc -l <"$work/old")
for fraction in 4 2; do
    head -n $((lines / fraction)) "$work/old" >"$work/old.$fraction"
    head -n $(($(wc -l <"$work/new") / fraction)) "$work/new" >"$work/new.$fraction"
done
cat "$work/old" "$work/old" >"$work/old.x2"
cat "$work/new" "$work/new" >"$work/new.x2"

echo "Inputs: $old_rev against $new_rev of $repo ($(wc -l <"$work/old") and $(wc -l <"$work/new") lines)"
printf '%-34s %8s %8s %7s %9s %9s\n' case "ours s" "theirs s" ratio "ours MiB" "theirs MiB"
row "pair / diff" "$run" pair "$work/old" "$work/new" -- diff "$work/old" "$work/new"
row "pair -u / diff -u" "$run" pair "$work/old" "$work/new" -u -- diff -u "$work/old" "$work/new"
row "sequence diff / diff" "$run" seq "$work/old" "$work/new" -- diff "$work/old" "$work/new"
row "code-oriented / diff" "$run" code "$work/old" "$work/new" -- diff "$work/old" "$work/new"
row "repetitive pair / diff" "$run" pair "$work/rep1" "$work/rep2" -- diff "$work/rep1" "$work/rep2"
row "repetitive pair -u / diff -u" "$run" pair "$work/rep1" "$work/rep2" -u -- diff -u "$work/rep1" "$work/rep2"
for size in 4 2 1 x2; do
    suffix=".$size"
    [[ $size == 1 ]] && suffix=""
    row "pair at $(wc -l <"$work/old$suffix") lines / diff" "$run" pair "$work/old$suffix" "$work/new$suffix" -- \
        diff "$work/old$suffix" "$work/new$suffix"
done
for size in 4 2 1 x2; do
    suffix=".$size"
    [[ $size == 1 ]] && suffix=""
    row "code at $(wc -l <"$work/old$suffix") lines / diff" "$run" code "$work/old$suffix" "$work/new$suffix" -- \
        diff "$work/old$suffix" "$work/new$suffix"
done

merge=$(git -C "$repo" log --merges -1 --format=%H "$new_rev")
if [[ -n $merge ]]; then
    base=$(git -C "$repo" merge-base "$merge^1" "$merge^2")
    concat "$base" "$work/base"
    concat "$merge^1" "$work/their"
    concat "$merge^2" "$work/mine"
    row "three-way / git merge-file -p" "$run" merge "$work/their" "$work/base" "$work/mine" -- \
        git merge-file -p "$work/mine" "$work/base" "$work/their"
fi

echo
echo "Changed lines (ours, diff -u) and whether patch rebuilds the new file"
# The code-oriented compare pairs sections by name, so its count may stand a little
# above diff's; the sources, where a file added among files of the same sections could
# shift every later pairing, are counted in both modes.
for pair in "pair old new" "code old new" "pair rep1 rep2"; do
    read -r mode a b <<<"$pair"
    "$run" "$mode" "$work/$a" "$work/$b" -u >"$work/ours.diff"
    ours=$(changed <"$work/ours.diff")
    theirs=$({ diff -u "$work/$a" "$work/$b" || true; } | changed)
    cp "$work/$a" "$work/patched"
    rebuilt=no
    if patch -s "$work/patched" <"$work/ours.diff" && cmp -s "$work/patched" "$work/$b"; then rebuilt=yes; fi
    printf '%-4s %-10s %8s %8s  rebuilt: %s\n' "$mode" "$a" "$ours" "$theirs" "$rebuilt"
done
