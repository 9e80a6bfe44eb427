#!/usr/bin/env bash
# Times the unattended unified diff of a generated 130 000-line pair with scattered
# changes, whole process against whole process, beside "diff -u" with the same number
# of context lines (8, the default of GeneralAmountSameLines), and checks that GNU patch
# rebuilds the right file from our diff.
#   bench/unified-diff-compare.sh [binary folder, default build/release/bin]
# Build first: cmake --preset release && cmake --build build/release --target report_bench Dyvex dyvex_data
set -euo pipefail

bin=${1:-build/release/bin}
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$bin/report_bench" --generate "$work" 130000
"$bin/report_bench" --phases "$work/report.1" "$work/report.2" "$work/ours.diff"
cp -- "$work/report.1" "$work/patched"
patch --batch --silent "$work/patched" -i "$work/ours.diff"
cmp -- "$work/patched" "$work/report.2"
echo "GNU patch rebuilds the right file from the diff"

# diff exits 1 when the files differ; the shell makes that 0 so that only failures show.
farm-bench -n 9 --vs "sh -c 'diff -U8 -- $work/report.1 $work/report.2 >$work/gnu.diff; test \$? -le 1'" -- \
    "$bin/report_bench" "$work/report.1" "$work/report.2" "$work/ours.diff"

# The program itself in its unattended run, when the folder has it: its start, the
# options and language settings, the compare document and the report writer, with no
# window library loaded (the offscreen platform only matters should a run ever reach
# the windowed program).
if [[ -x $bin/Dyvex ]]; then
    export QT_QPA_PLATFORM=offscreen
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
    # The run reads the options file a user's program leaves (every option, the styles,
    # the keys), from a folder of its own rather than the home folder's.
    export XDG_DATA_HOME=$work/data
    mkdir -p -- "$XDG_DATA_HOME/Dyvex"
    "$bin/report_bench" --write-options "$XDG_DATA_HOME/Dyvex/Dyvex_2_0.ini"
    "$bin/report_bench" --read-options "$XDG_DATA_HOME/Dyvex/Dyvex_2_0.ini"
    "$bin/Dyvex" -automation -output_unified_diff -unified_diff_file "$work/dyvex.diff" "$work/report.1" "$work/report.2"
    cp -- "$work/report.1" "$work/patched"
    patch --batch --silent "$work/patched" -i "$work/dyvex.diff"
    cmp -- "$work/patched" "$work/report.2"
    echo "GNU patch rebuilds the right file from the unattended run's diff"
    farm-bench -n 9 --vs "sh -c 'diff -U8 -- $work/report.1 $work/report.2 >$work/gnu.diff; test \$? -le 1'" -- \
        "$bin/Dyvex" -automation -output_unified_diff -unified_diff_file "$work/dyvex.diff" "$work/report.1" \
        "$work/report.2"
fi
