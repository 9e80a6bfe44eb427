#!/usr/bin/env bash
# Times the three-way merge of a generated 100 000-line file with scattered changes on
# both sides, whole process against whole process, beside "git merge-file -p" on the
# same inputs, and checks that both give the same merged bytes.
#   bench/merge3-compare.sh [binary folder, default build/release/bin]
# Build first: cmake --preset release && cmake --build build/release --target merge3_bench
set -euo pipefail

bin=${1:-build/release/bin}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$bin/merge3_bench" --generate "$work" 100000
"$bin/merge3_bench" --phases "$work/their" "$work/base" "$work/mine" "$work/ours"
git merge-file -p -- "$work/mine" "$work/base" "$work/their" >"$work/git"
cmp -- "$work/ours" "$work/git"
echo "the merged result is git's"

farm-bench -n 9 --vs "sh -c 'git merge-file -p -- $work/mine $work/base $work/their >$work/git'" -- \
    "$bin/merge3_bench" "$work/their" "$work/base" "$work/mine" "$work/ours"
