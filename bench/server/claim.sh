#!/usr/bin/env bash
# The cost of a transfer claim, its argon2id hash included, on each store: a fresh server, then
# BENCH_CLAIMS (200) claims one after another on one connection, each moving a player to an
# install that has a player of its own (so the claim checks that install's Pass and releases its
# player), beside the same installs' sign-ins (one argon2id check and a write: the anchor). Once at
# the real password cost and once with --cheap-password-hashes. The PostgreSQL cluster keeps
# synchronous_commit on. Builds into this checkout's build/release.
#   bench/server/claim.sh [sqlite] [postgresql]     (both by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
claims=${BENCH_CLAIMS:-200}
stores=("$@")
[ ${#stores[@]} -gt 0 ] || stores=(sqlite postgresql)
cmake --preset release >/dev/null
cmake --build --preset release -j 6 --target anvil-server server_bench_tool >/dev/null
server_exe=$root/build/release/server/anvil-server
tool=$root/build/release/bench/server_bench_tool

work=$(mktemp -d "$root/build/release/anvil-claim-bench.XXXXXX")
pg_dir=$(mktemp -d /tmp/anvil-claim-bench-pg.XXXXXX)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
    server/scripts/pg-cluster stop "$pg_dir"
    rm -rf "$work"
}
trap cleanup EXIT

start_server() {
    "$server_exe" --listen 127.0.0.1:0 --database "$1" --rate-limit 0 --sign-in-rate 0 "${@:2}" \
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
word() { sed -n "s/^$1: .*$2=\([0-9.]*\).*/\1/p" "$3" | head -n 1; }

summary=()
for store in "${stores[@]}"; do
    case "$store" in
        sqlite) db="sqlite:$work/claims.db" ;;
        postgresql) db=$(server/scripts/pg-cluster start "$pg_dir" synchronous_commit=on) ;;
        *) echo "unknown store $store" >&2; exit 2 ;;
    esac
    for cost in interactive cheap; do
        flags=()
        [ "$cost" = cheap ] && flags=(--cheap-password-hashes)
        start_server "$db" "${flags[@]}"
        "$tool" claims --port "$port" --claims "$claims" >"$work/out"
        stop_server
        cat "$work/out"
        claim_us=$(word claims mean_us "$work/out")
        p50=$(word claims p50_ms "$work/out")
        p99=$(word claims p99_ms "$work/out")
        sign_us=$(word sign-ins mean_us "$work/out")
        summary+=("$(printf '%-10s %-11s claim %7s us/claim (p50 %s ms, p99 %s ms), sign-in %7s us, claim/sign-in %s' \
            "$store" "$cost" "$claim_us" "$p50" "$p99" "$sign_us" \
            "$(awk -v a="$claim_us" -v b="$sign_us" 'BEGIN { printf "%.2fx", a / b }')")")
    done
done
echo
echo "== transfer claims, $claims one after another"
printf '%s\n' "${summary[@]}"
