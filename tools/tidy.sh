#!/usr/bin/env bash
# clang-tidy over src/, server/ and tools/ with the checks of .clang-tidy, at zero warnings, on the
# compile commands of a build folder (default build/dev; ./run test makes it). The GCC-only
# warning flags of that build mean nothing to clang: they are not reported.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure it first)" >&2; exit 2; }
# What the checked files include that the build generates (the web line breaker's classes, when
# Unicode's LineBreak.txt is there to make them from) is made first; configuring alone does not.
targets=$(ninja -C "$build" -t targets all 2>/dev/null || true)
if grep -q '^generated/LineBreakTable.inc:' <<<"$targets"; then
    ninja -C "$build" generated/LineBreakTable.inc >/dev/null
fi
run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" -extra-arg=-Wno-unknown-warning-option \
    "$(pwd)/(src|server|tools)/" > "$build/tidy.log" 2>&1 || true
if grep -q "error:" "$build/tidy.log"; then
    sed 's/\x1b\[[0-9;]*m//g' "$build/tidy.log" | grep -E "error:" -A3
    echo "tidy: $(grep -c 'error:' "$build/tidy.log") findings (full log: $build/tidy.log)" >&2
    exit 1
fi
echo "tidy: clean"
