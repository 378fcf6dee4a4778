#!/usr/bin/env bash
# Server benchmarks, on each store: score reports per second from 32 clients through the server
# (wrk), beside the store's own rate of the same raises measured in the same run; then the top
# ten with the caller's own place among 1,000,000 players, at the store and through the server.
# Figures only; nothing is asserted. Takes several minutes (seeding a million players).
#   bench/server/run.sh [sqlite] [postgresql]     (both by default)
# BENCH_SECONDS (10) per measurement, BENCH_LEADERBOARD_PLAYERS (1000000).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${BENCH_SECONDS:-10}
million=${BENCH_LEADERBOARD_PLAYERS:-1000000}
stores=("$@")
[ ${#stores[@]} -gt 0 ] || stores=(sqlite postgresql)

if ! command -v wrk >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends wrk
fi
cmake --preset release >/dev/null
cmake --build --preset release --target anvil-server server_bench_tool >/dev/null
server_exe=build/release/server/anvil-server
tool=build/release/bench/server_bench_tool

# The SQLite store's file lies in the build folder, on real storage: a memory-backed /tmp would
# make its commits free.
work=$(mktemp -d "$PWD/build/release/anvil-server-bench.XXXXXX")
# The cluster's folder stands apart: as root it belongs to the postgres user, who cannot enter $work.
pg_dir=$(mktemp -d /tmp/anvil-server-bench-pg.XXXXXX)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    server/scripts/pg-cluster stop "$pg_dir"
    rm -rf "$work"
}
trap cleanup EXIT
summary="$work/summary"
: >"$summary"

start_server() {
    "$server_exe" --listen 127.0.0.1:0 --database "$1" --rate-limit 0 --threads 64 --db-connections 32 \
        >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 200); do
        port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.log")
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    cat "$work/server.log" >&2
    return 1
}
stop_server() {
    kill -TERM "$server_pid"
    wait "$server_pid" || true
    server_pid=""
}

for store in "${stores[@]}"; do
    case "$store" in
        sqlite) db="sqlite:$work/leaderboard.db" ;;
        postgresql) db=$(server/scripts/pg-cluster start "$pg_dir") ;;
        *) echo "unknown store $store" >&2; exit 2 ;;
    esac
    echo "== $store"
    "$tool" --database "$db" seed --to 20000 --threads 16
    # Players 0..9999 for the store's own rate, 10000..19999 for the server's.
    "$tool" --database "$db" upserts --first 0 --players 10000 --threads 32 --seconds "$seconds" | tee -a "$summary"
    start_server "$db"
    BENCH_FIRST=10000 BENCH_PLAYERS=10000 BENCH_WRK_THREADS=4 \
        wrk -t4 -c32 -d"${seconds}s" -s bench/server/score.lua "http://127.0.0.1:$port/" | tee "$work/wrk"
    echo "server $store: score reports with 32 clients: $(awk '/Requests\/sec/ {print $2}' "$work/wrk")/s" \
        "$(grep -h 'Non-2xx' "$work/wrk" || true)" | tee -a "$summary"

    "$tool" --database "$db" seed --from 20000 --to "$million" --threads 16
    "$tool" --database "$db" places --players "$million" --samples 2000 | tee -a "$summary"
    for clients in 1 32; do
        threads=$((clients < 4 ? clients : 4))
        BENCH_PLAYERS=$million wrk -t"$threads" -c"$clients" -d"${seconds}s" --latency -s bench/server/leaderboard.lua \
            "http://127.0.0.1:$port/" >"$work/wrk"
        echo "server $store: top ten + own place, $clients clients: $(awk '/Requests\/sec/ {print $2}' "$work/wrk")/s," \
            "p50 $(awk '$1 == "50%" {print $2}' "$work/wrk"), p99 $(awk '$1 == "99%" {print $2}' "$work/wrk")" | tee -a "$summary"
    done
    stop_server
done
echo "== summary"
cat "$summary"
