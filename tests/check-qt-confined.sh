#!/bin/sh
# Only platform/ui may include Qt headers: everything else is written against the
# platform vocabulary and builds without a display.
cd "$(dirname "$0")/.." || exit 2
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)' \
    --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' . 2>/dev/null \
    | grep -v '^\./platform/ui/' | grep -v '^\./tests/platform/ui/' | grep -v '^\./build/')
if [ -n "$hits" ]; then
    echo "Qt headers outside platform/ui:"
    echo "$hits"
    exit 1
fi
exit 0
