#!/usr/bin/env bash
# Replays the merge commits of a repository file by file: every file both parents
# changed from their merge base is merged three ways by merge3_bench, text-oriented and
# code-oriented (read as C++ whatever its name), and wherever "git merge-file -p" merges
# it without a conflict the merged results must be git's bytes; each file is merged both
# ways round (the first parent as mine and their in turn). Prints the counts and each
# file that differs.
#   bench/merge3-replay.sh [binary folder, default build/release/bin] [repository, default this one]
# Build first: DYVEX_PRESET=release scripts/build --target merge3_bench
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/release/bin}
repo=${2:-$here}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

clean=0 text_same=0 code_same=0
while read -r merge first second; do
    base=$(git -C "$repo" merge-base "$first" "$second" 2>/dev/null) || continue
    # Files both sides changed.
    comm -12 <(git -C "$repo" diff --name-only "$base" "$first" | sort) \
             <(git -C "$repo" diff --name-only "$base" "$second" | sort) >"$work/files"
    while IFS= read -r path; do
        git -C "$repo" cat-file -e "$base:$path" 2>/dev/null || continue
        git -C "$repo" cat-file -e "$first:$path" 2>/dev/null || continue
        git -C "$repo" cat-file -e "$second:$path" 2>/dev/null || continue
        git -C "$repo" show "$base:$path" >"$work/base"
        git -C "$repo" show "$first:$path" >"$work/mine"
        git -C "$repo" show "$second:$path" >"$work/their"
        for way in "first parent as mine" "first parent as their"; do
            if [[ $way == "first parent as their" ]]; then
                mv -- "$work/mine" "$work/swap"
                mv -- "$work/their" "$work/mine"
                mv -- "$work/swap" "$work/their"
            fi
            git merge-file -p -- "$work/mine" "$work/base" "$work/their" >"$work/git" 2>/dev/null || continue
            clean=$((clean + 1))
            rm -f -- "$work/ours"
            "$bin/merge3_bench" "$work/their" "$work/base" "$work/mine" "$work/ours" </dev/null >/dev/null 2>&1 || true
            if cmp -s "$work/ours" "$work/git"; then
                text_same=$((text_same + 1))
            else
                echo "text-oriented differs: ${merge:0:7} $path, $way"
            fi
            rm -f -- "$work/ours"
            "$bin/merge3_bench" --code "$work/their" "$work/base" "$work/mine" "$work/ours" </dev/null >/dev/null 2>&1 ||
                true
            if cmp -s "$work/ours" "$work/git"; then
                code_same=$((code_same + 1))
            else
                echo "code-oriented differs: ${merge:0:7} $path, $way"
            fi
        done
    done <"$work/files"
done < <(git -C "$repo" log --merges --format='%H %P' | awk 'NF == 3')
echo "clean merges: $clean; the same as git: $text_same text-oriented, $code_same code-oriented"
