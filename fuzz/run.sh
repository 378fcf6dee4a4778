#!/usr/bin/env bash
# Builds every fuzz target with clang-14 (libFuzzer, ASan, UBSan) and fuzzes each for SECONDS
# (default 30), starting from its corpus. A crash stops the run with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build=build/fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DANVIL_FUZZ=ON -DANVIL_SANITIZE=ON -DANVIL_TESTS=OFF -DANVIL_BENCH=OFF >/dev/null
targets=$(cd fuzz && ls *_fuzz.cpp 2>/dev/null | sed 's/\.cpp$//')
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" --target $targets
for t in $targets; do
    name=${t%_fuzz}
    work=build/fuzz/corpus-$name
    mkdir -p "$work"
    echo "fuzzing $name for ${seconds}s"
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        "$work" "fuzz/corpus/$name" 2>&1 | tail -n 3
done
