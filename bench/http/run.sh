#!/usr/bin/env bash
# /healthz latency of anvil-server under wrk, with many idle keep-alive connections held open
# beside it and without them.
#   bench/http/run.sh [SERVER_EXE] [IDLE_CONNECTIONS] [-- SERVER_OPTIONS...]
# Defaults: the release build's server, 10000 idle connections. Prints wrk's p50/p99 and errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=${1:-build/release/server/anvil-server}
idle=${2:-10000}
shift $(( $# > 2 ? 2 : $# )); [ "${1:-}" = "--" ] && shift
if [ "$exe" = build/release/server/anvil-server ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target anvil-server >/dev/null
fi
ulimit -n "$(ulimit -Hn)"
work=$(mktemp -d /tmp/anvil-http-bench.XXXXXX)
trap 'kill $hold $server 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
"$exe" --listen 127.0.0.1:0 --data-dir "$work" --rate-limit 0 "$@" >"$work/out" 2>&1 &
server=$!
hold=""
for _ in $(seq 100); do
    port=$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$work/out" | grep -o '[0-9]*$' || true)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$work/out"; exit 1; }
measure() {
    wrk -t4 -c"$1" -d10s --timeout 5s --latency "http://127.0.0.1:$port/healthz" |
        awk -v what="$2" '/ 50%/{p50=$2} / 99%/{p99=$2} /Requests\/sec/{rps=$2} /Socket errors|Non-2xx/{err=err" "$0}
             END{printf "%-44s p50 %8s  p99 %8s  %10s req/s %s\n", what, p50, p99, rps, err}'
}
measure 200 "200 connections"
python3 bench/http/hold.py "$port" "$idle" >"$work/hold" 2>&1 &
hold=$!
sleep 8
measure 200 "200 connections + $idle idle keep-alive"
measure 32 "32 connections + $idle idle keep-alive"
tail -n1 "$work/hold"
