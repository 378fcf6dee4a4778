#!/usr/bin/env bash
# Server benchmarks beside their anchors, in one run. For each store, each number of players
# (10,000 and 1,000,000) and each shape of grades ("even": spread over 0..3000; "tied": nine in ten
# at grade 1), a fresh database and the same players in Redis (a sorted set, its append-only file
# synced every second, as redis-server from Debian), then:
#   - top ten with the caller's own place: wrk with 1 and 32 connections, and the same through the
#     same number of Redis connections (ZREVRANGE, ZREVRANK and ZCARD in one round trip);
#   - score reports, each a raise, from 32 connections: the server (wrk), Redis (ZADD GT) and the
#     raw store (SQLite: a plain upsert loop; PostgreSQL: pgbench upserts from 32 clients);
#   - on PostgreSQL, the top ten from 32 connections on one server, then on two servers on the same
#     database at once (32 connections each);
# and once a store, at the first size and shape, on a database of its own seeded the same:
#   - registrations (each a UserID never seen before) from 32 connections, beside the server's
#     password hash alone (server_bench_tool hash-alone) on as many threads as the server has hash
#     slots: 200 replies count, 503 (every slot busy) are refusals;
#   - /healthz latency from 4 connections of their own while BENCH_IDLE (10,000) idle kept-alive
#     connections stay open (reopened when the server closes them) and the score reports run.
# The PostgreSQL cluster keeps synchronous_commit on, as a real one should. Prints every ratio at
# the end; figures only, nothing is asserted. Builds into this checkout's build/release.
#   bench/server/run.sh [sqlite] [postgresql]     (both by default)
# BENCH_SECONDS (10) per measurement, BENCH_SIZES ("10000 1000000"), BENCH_SHAPES ("even tied"),
# BENCH_ONLY (some of "board score two signin healthz"; all by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${BENCH_SECONDS:-10}
sizes=${BENCH_SIZES:-"10000 1000000"}
shapes=${BENCH_SHAPES:-"even tied"}
only=${BENCH_ONLY:-"board score two signin healthz"}
idle=${BENCH_IDLE:-10000}
stores=("$@")
[ ${#stores[@]} -gt 0 ] || stores=(sqlite postgresql)
wants() { [[ " $only " == *" $1 "* ]]; }
# The idle connections are this script's open files too (the server raises its own limit).
if wants healthz && [ "$(ulimit -Sn)" != unlimited ] && [ "$(ulimit -Sn)" -lt $((idle + 500)) ]; then
    ulimit -Sn "$(ulimit -Hn)"
fi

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
second_pid=""
idle_pid=""
redis_pid=""
cleanup() {
    for pid in "$idle_pid" "$second_pid" "$server_pid"; do
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    done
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

# A server on database $1, its log in $2 (server.log): sets server_pid and port.
start_server() {
    local log=${2:-$work/server.log}
    "$server_exe" --listen 127.0.0.1:0 --database "$1" --rate-limit 0 --sign-in-rate 0 --threads 64 \
        --db-connections 32 ${BENCH_SERVER_ARGS:-} >"$log" 2>&1 &
    server_pid=$!
    for _ in $(seq 600); do
        port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$log")
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    cat "$log" >&2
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
tool_word() { sed -n "s/.*[ :]$1=\([0-9.]*\).*/\1/p" "$2"; }
# A gauge from the server's /metrics.
metric() {
    python3 -c 'import sys, urllib.request
for line in urllib.request.urlopen("http://127.0.0.1:%s/metrics" % sys.argv[1]).read().decode().splitlines():
    if line.split(" ")[0] == sys.argv[2]: print(line.split(" ")[1])' "$port" "$1"
}
# The score reports of run.sh's own measurement: 32 connections, each report a raise.
score_load() {
    BENCH_PLAYERS=$raised BENCH_SHAPE=$shape BENCH_WRK_THREADS=4 wrk -t4 -c32 -d"${seconds}s" --latency \
        -s bench/server/score.lua "http://127.0.0.1:$port/" >"$1"
}

for store in "${stores[@]}"; do
    case "$store" in
        sqlite) db="sqlite:$work/leaderboard.db" ;;
        postgresql) db=$(server/scripts/pg-cluster start "$pg_dir" synchronous_commit=on) ;;
        *) echo "unknown store $store" >&2; exit 2 ;;
    esac
    first=1
    for size in $sizes; do
        raised=$((size < 100000 ? size : 100000))
        for shape in $shapes; do
            tag="$store/$size/$shape"
            if wants board || wants score || { [ "$store" = postgresql ] && wants two; }; then
                echo "== $tag"
                "$tool" --database "$db" seed --players "$size" --shape "$shape"
                if wants board || wants score; then
                    "$tool" redis-seed --port "$redis_port" --players "$size" --shape "$shape"
                fi
                start_server "$db"
            fi
            if wants board; then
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
            fi
            if [ "$store" = postgresql ] && wants two; then
                # The same reads on one server, then on two servers on the one database at once.
                BENCH_PLAYERS=$size wrk -t4 -c32 -d"${seconds}s" -s bench/server/leaderboard.lua \
                    "http://127.0.0.1:$port/" >"$work/wrk"
                record "$tag/two/one/rate" "$(wrk_rate "$work/wrk")"
                one_pid=$server_pid
                one_port=$port
                start_server "$db" "$work/server2.log"
                second_pid=$server_pid
                second_port=$port
                server_pid=$one_pid
                port=$one_port
                loads=()
                for p in "$one_port" "$second_port"; do
                    BENCH_PLAYERS=$size wrk -t4 -c32 -d"${seconds}s" -s bench/server/leaderboard.lua \
                        "http://127.0.0.1:$p/" >"$work/wrk.$p" &
                    loads+=($!)
                done
                wait "${loads[@]}"
                kill -TERM "$second_pid"
                wait "$second_pid" || true
                second_pid=""
                a=$(wrk_rate "$work/wrk.$one_port")
                b=$(wrk_rate "$work/wrk.$second_port")
                record "$tag/two/first/rate" "$a"
                record "$tag/two/second/rate" "$b"
                record "$tag/two/sum/rate" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a + b }')"
                echo "top ten + own place, 32 connections a server: one server $(value "$tag/two/one/rate")/s;" \
                    "two on one database $a/s + $b/s = $(value "$tag/two/sum/rate")/s"
            fi
            if wants score; then
                score_load "$work/wrk"
                grep -h 'Non-2xx' "$work/wrk" || true
                record "$tag/score/anvil/rate" "$(wrk_rate "$work/wrk")"
                record "$tag/score/anvil/p99" "$(wrk_ms 99% "$work/wrk")"
            fi
            [ -z "$server_pid" ] || stop_server
            if wants score; then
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
            fi

            # Once a store: sign-ins and the idle connections, on a database seeded afresh (the
            # reports above raised its players already).
            if [ "$first" = 1 ] && { wants signin || wants healthz; }; then
                echo "== $tag: sign-ins, idle connections"
                "$tool" --database "$db" seed --players "$size" --shape "$shape"
                start_server "$db"
                if wants signin; then
                    slots=$(metric anvil_hash_slots)
                    [ -n "$slots" ] || slots=$(nproc)
                    # What the slots can do: as many connections as slots, each asking again once
                    # answered, so that every slot hashes and none is refused. Then a flood of 32
                    # that ask again at once, refused while every slot is busy. (One wrk thread: wrk
                    # opens connections / threads on each, rounded down.)
                    BENCH_RUN=$store wrk -t1 -c"$slots" -d"${seconds}s" \
                        -s bench/server/signin.lua "http://127.0.0.1:$port/" >"$work/wrk"
                    record "$store/signin/rate" "$(tool_word rate "$work/wrk")"
                    record "$store/signin/busy" "$(tool_word busy "$work/wrk")"
                    record "$store/signin/other" "$(tool_word other "$work/wrk")"
                    BENCH_RUN=$store-flood wrk -t4 -c32 -d"${seconds}s" -s bench/server/signin.lua \
                        "http://127.0.0.1:$port/" >"$work/wrk"
                    record "$store/signin-flood/rate" "$(tool_word rate "$work/wrk")"
                    record "$store/signin-flood/busy" "$(tool_word busy "$work/wrk")"
                    "$tool" hash-alone --threads "$slots" --seconds "$seconds" >"$work/hash"
                    record "$store/hash/rate" "$(tool_word rate "$work/hash")"
                    record "$store/hash/slots" "$slots"
                    echo "sign-ins (new players), $slots connections: $(value "$store/signin/rate")/s," \
                        "$(value "$store/signin/busy") refused busy (503), $(value "$store/signin/other") other;" \
                        "a flood from 32 connections: $(value "$store/signin-flood/rate")/s," \
                        "$(value "$store/signin-flood/busy") refused busy;" \
                        "the hash alone on $slots threads $(value "$store/hash/rate")/s"
                fi
                if wants healthz; then
                    "$tool" idle-health --port "$port" --connections "$idle" --per-address 200 --probes 4 \
                        --seconds "$seconds" >"$work/idle" 2>&1 &
                    idle_pid=$!
                    until grep -q '^ready' "$work/idle"; do
                        if ! kill -0 "$idle_pid" 2>/dev/null; then
                            cat "$work/idle" >&2
                            exit 1
                        fi
                        sleep 0.05
                    done
                    score_load "$work/wrk"
                    wait "$idle_pid"
                    idle_pid=""
                    for k in p50_ms p99_ms max_ms idle_start idle_min idle_end server_open_start server_open_end reopened failed; do
                        record "$store/healthz/$k" "$(tool_word "$k" "$work/idle")"
                    done
                    record "$store/healthz/score" "$(wrk_rate "$work/wrk")"
                    echo "/healthz from 4 connections beside $idle idle ones and score reports" \
                        "($(value "$store/healthz/score")/s): p50_ms=$(value "$store/healthz/p50_ms")" \
                        "p99_ms=$(value "$store/healthz/p99_ms") max_ms=$(value "$store/healthz/max_ms");" \
                        "idle open at the start $(value "$store/healthz/idle_start"), at the end" \
                        "$(value "$store/healthz/idle_end"), at the fewest $(value "$store/healthz/idle_min") (server's open connections $(value "$store/healthz/server_open_start")" \
                        "and $(value "$store/healthz/server_open_end")); reopened after the idle timeout" \
                        "$(value "$store/healthz/reopened"); failed $(value "$store/healthz/failed")"
                fi
                stop_server
            fi
            first=0
        done
    done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
echo
echo "== ratios (goals: reports >= 1.0x Redis, p99 <= 10 ms; top ten >= 1.0x Redis, one connection p50 <= 0.150 ms, flat from 10k to 1M;"
echo "   sign-ins >= 0.9x the hash slots alone; /healthz p99 <= 20 ms beside $idle idle connections; two servers on one PostgreSQL >= 1.6x one for reads)"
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
    echo "$store sign-ins: $(value "$store/signin/rate")/s / the hash alone on $(value "$store/hash/slots") threads" \
        "$(value "$store/hash/rate")/s = $(ratio "$(value "$store/signin/rate")" "$(value "$store/hash/rate")")x" \
        "($(value "$store/signin/busy") refused busy; a flood from 32 connections" \
        "$(ratio "$(value "$store/signin-flood/rate")" "$(value "$store/hash/rate")")x)"
    echo "$store /healthz beside $idle idle connections and score reports: p99 $(value "$store/healthz/p99_ms") ms" \
        "(p50 $(value "$store/healthz/p50_ms") ms, max $(value "$store/healthz/max_ms") ms; idle open" \
        "$(value "$store/healthz/idle_start") at the start, $(value "$store/healthz/idle_end") at the end," \
        "$(value "$store/healthz/idle_min") at the fewest)"
    if [ "$store" = postgresql ]; then
        for size in $sizes; do
            for shape in $shapes; do
                t="$store/$size/$shape"
                echo "$t: top ten on two servers on one database $(ratio "$(value "$t/two/sum/rate")" "$(value "$t/two/one/rate")")x one"
            done
        done
    fi
done
