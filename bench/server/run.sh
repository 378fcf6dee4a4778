#!/usr/bin/env bash
# Server benchmarks beside their anchors, in one run. For each store, each number of players
# (10,000 and 1,000,000) and each shape of grades ("even": spread over 0..3000; "tied": nine in ten
# at grade 1), a fresh database and the same players in Redis (a sorted set, its append-only file
# synced every second, as redis-server from Debian), then:
#   - top ten with the caller's own place: wrk with 1 and 32 connections, and the same through the
#     same number of Redis connections (ZREVRANGE, ZREVRANK and ZCARD in one round trip);
#   - score reports, each a raise, from 32 connections: the server (wrk), Redis (ZADD GT) and the
#     raw store (SQLite: a plain upsert loop; PostgreSQL: pgbench upserts from 32 clients).
# The PostgreSQL cluster keeps synchronous_commit on, as a real one should. Prints every ratio at
# the end; figures only, nothing is asserted. Builds into this checkout's build/release.
#   bench/server/run.sh [sqlite] [postgresql]     (both by default)
# BENCH_SECONDS (10) per measurement, BENCH_SIZES ("10000 1000000"), BENCH_SHAPES ("even tied").
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${BENCH_SECONDS:-10}
sizes=${BENCH_SIZES:-"10000 1000000"}
shapes=${BENCH_SHAPES:-"even tied"}
stores=("$@")
[ ${#stores[@]} -gt 0 ] || stores=(sqlite postgresql)

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v redis-server >/dev/null || missing+=(redis-server)
command -v pgbench >/dev/null || missing+=(postgresql-client)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The server's and the benchmark tool's libraries (the release configuration leaves them out when
# they are missing), then this checkout's release build: its own build/release, never another's.
"$root/run" deps
build=$root/build/release
cmake --preset release -DANVIL_SERVER=ON -DANVIL_BENCH=ON >/dev/null
made_from=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
if [ "$(realpath "$made_from")" != "$(realpath "$root")" ] || [[ "$(realpath "$build")" != "$(realpath "$root")"/* ]]; then
    echo "bench/server/run.sh: $build is not this checkout's build folder (made from $made_from)" >&2
    exit 2
fi
cmake --build "$build" -j 6 --target anvil-server server_bench_tool >/dev/null
server_exe=$build/server/anvil-server
tool=$build/bench/server_bench_tool
echo "== built in $build"

# The SQLite files lie in the build folder, on real storage: a memory-backed /tmp would make their
# commits free.
work=$(mktemp -d "$build/anvil-server-bench.XXXXXX")
# The cluster's folder stands apart: as root it belongs to the postgres user, who cannot enter $work.
pg_dir=$(mktemp -d /tmp/anvil-server-bench-pg.XXXXXX)
server_pid=""
redis_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    if [ -n "$redis_pid" ]; then kill "$redis_pid" 2>/dev/null || true; wait "$redis_pid" 2>/dev/null || true; fi
    server/scripts/pg-cluster stop "$pg_dir"
    rm -rf "$work"
}
trap cleanup EXIT
results="$work/results"
: >"$results"
record() { echo "$1 $2" >>"$results"; }
value() { awk -v k="$1" '$1 == k {v = $2} END {print (v == "" ? "nan" : v)}' "$results"; }

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
redis_port=$(free_port)
redis-server --bind 127.0.0.1 --port "$redis_port" --dir "$work" --appendonly yes --appendfsync everysec \
    --save "" --daemonize no --logfile "$work/redis.log" &
redis_pid=$!
for _ in $(seq 100); do
    redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break
    sleep 0.05
done

start_server() {
    "$server_exe" --listen 127.0.0.1:0 --database "$1" --rate-limit 0 --threads 64 --db-connections 32 \
        >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 600); do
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

# wrk's latency column in milliseconds.
wrk_ms() {
    awk -v q="$1" '$1 == q {
        v = $2; u = v; sub(/[0-9.]+/, "", u); sub(/[a-z]+$/, "", v)
        if (u == "us") v /= 1000; else if (u == "s") v *= 1000; else if (u == "m") v *= 60000
        print v }' "$2"
}
wrk_rate() { awk '/Requests\/sec/ {print $2}' "$1"; }
tool_word() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$2"; }

for store in "${stores[@]}"; do
    case "$store" in
        sqlite) db="sqlite:$work/leaderboard.db" ;;
        postgresql) db=$(server/scripts/pg-cluster start "$pg_dir" synchronous_commit=on) ;;
        *) echo "unknown store $store" >&2; exit 2 ;;
    esac
    for size in $sizes; do
        for shape in $shapes; do
            tag="$store/$size/$shape"
            echo "== $tag"
            "$tool" --database "$db" seed --players "$size" --shape "$shape"
            "$tool" redis-seed --port "$redis_port" --players "$size" --shape "$shape"
            start_server "$db"
            for clients in 1 32; do
                threads=$((clients < 4 ? clients : 4))
                BENCH_PLAYERS=$size wrk -t"$threads" -c"$clients" -d"${seconds}s" --latency \
                    -s bench/server/leaderboard.lua "http://127.0.0.1:$port/" >"$work/wrk"
                record "$tag/board$clients/anvil/rate" "$(wrk_rate "$work/wrk")"
                record "$tag/board$clients/anvil/p50" "$(wrk_ms 50% "$work/wrk")"
                record "$tag/board$clients/anvil/p99" "$(wrk_ms 99% "$work/wrk")"
                "$tool" redis-load --port "$redis_port" --kind board --players "$size" --threads "$clients" \
                    --seconds "$seconds" >"$work/redis"
                record "$tag/board$clients/redis/rate" "$(tool_word rate "$work/redis")"
                record "$tag/board$clients/redis/p50" "$(tool_word p50_ms "$work/redis")"
                echo "top ten + own place, $clients connections: anvil $(value "$tag/board$clients/anvil/rate")/s" \
                    "p50 $(value "$tag/board$clients/anvil/p50") ms; redis $(value "$tag/board$clients/redis/rate")/s" \
                    "p50 $(value "$tag/board$clients/redis/p50") ms"
            done
            raised=$((size < 100000 ? size : 100000))
            BENCH_PLAYERS=$raised BENCH_SHAPE=$shape BENCH_WRK_THREADS=4 wrk -t4 -c32 -d"${seconds}s" --latency \
                -s bench/server/score.lua "http://127.0.0.1:$port/" >"$work/wrk"
            grep -h 'Non-2xx' "$work/wrk" || true
            record "$tag/score/anvil/rate" "$(wrk_rate "$work/wrk")"
            record "$tag/score/anvil/p99" "$(wrk_ms 99% "$work/wrk")"
            stop_server
            "$tool" redis-load --port "$redis_port" --kind score --players "$size" --shape "$shape" --threads 32 \
                --seconds "$seconds" >"$work/redis"
            record "$tag/score/redis/rate" "$(tool_word rate "$work/redis")"
            record "$tag/score/redis/p99" "$(tool_word p99_ms "$work/redis")"
            if [ "$store" = sqlite ]; then
                "$tool" raw-sqlite --file "$work/raw.db" --players "$size" --seconds "$seconds" >"$work/raw"
                record "$tag/score/raw/rate" "$(tool_word rate "$work/raw")"
            else
                "$tool" --database "$db" raw-pg-seed --players "$size"
                printf '\\set id random(0, %d)\n\\set g random(1, 3900)\n%s\n' "$((size - 1))" \
                    "INSERT INTO raw_scores(id, grade) VALUES (:id, :g) ON CONFLICT (id) DO UPDATE SET grade = GREATEST(raw_scores.grade, EXCLUDED.grade);" \
                    >"$work/upsert.sql"
                pgbench -n -c 32 -j 4 -T "$seconds" -M prepared -f "$work/upsert.sql" "$db" >"$work/raw" 2>&1
                record "$tag/score/raw/rate" "$(awk '/^tps/ {print $3; exit}' "$work/raw")"
            fi
            echo "score reports, 32 connections: anvil $(value "$tag/score/anvil/rate")/s" \
                "p99 $(value "$tag/score/anvil/p99") ms; redis $(value "$tag/score/redis/rate")/s;" \
                "raw $store $(value "$tag/score/raw/rate")/s"
        done
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
echo
echo "== ratios (goals: reports >= 1.0x Redis, p99 <= 10 ms; top ten >= 1.0x Redis, one connection p50 <= 0.150 ms, flat from 10k to 1M)"
for store in "${stores[@]}"; do
    for size in $sizes; do
        for shape in $shapes; do
            t="$store/$size/$shape"
            printf '%-26s reports %sx Redis, %sx raw %s, p99 %s ms | top ten 32 conn %sx Redis | 1 conn p50 %s ms (Redis %s ms, %sx)\n' \
                "$t" "$(ratio "$(value "$t/score/anvil/rate")" "$(value "$t/score/redis/rate")")" \
                "$(ratio "$(value "$t/score/anvil/rate")" "$(value "$t/score/raw/rate")")" "$store" \
                "$(value "$t/score/anvil/p99")" \
                "$(ratio "$(value "$t/board32/anvil/rate")" "$(value "$t/board32/redis/rate")")" \
                "$(value "$t/board1/anvil/p50")" "$(value "$t/board1/redis/p50")" \
                "$(ratio "$(value "$t/board1/anvil/p50")" "$(value "$t/board1/redis/p50")")"
        done
    done
    set -- $sizes
    small=$1
    large=${!#}
    for shape in $shapes; do
        echo "$store $shape: one connection p50 at $large / at $small players:" \
            "$(ratio "$(value "$store/$large/$shape/board1/anvil/p50")" "$(value "$store/$small/$shape/board1/anvil/p50")")x"
    done
    set -- $shapes
    if [ $# -ge 2 ]; then
        echo "$store at $large players: one connection p50 $2 / $1:" \
            "$(ratio "$(value "$store/$large/$2/board1/anvil/p50")" "$(value "$store/$large/$1/board1/anvil/p50")")x"
    fi
done
