#!/usr/bin/env bash
# The web build's checks: ./run web's build, served at /play/ by anvil-server --web-root and
# played by touch in Debian's headless
# Chromium (tests/web/play.mjs), beside the desktop build's headless picture of the same forge.
# Prints "N passed, N failed" last; exits 1 on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v chromium >/dev/null || { echo "tests/web/run.sh: chromium is not on PATH (apt-get install chromium)" >&2; exit 1; }
# The build, as ./run web makes it; ANVIL_WEB_HOST names the desktop build whose tools make the
# resources and which draws the desktop's picture (default release).
host="${ANVIL_WEB_HOST:-release}"
./run web-build

work=$(mktemp -d /tmp/anvil-web-ci.XXXXXX)
server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

# The desktop's forge after the same first start and attempt, headless at the canvas's size.
cat > "$work/forge.txt" <<SCRIPT
frames 3
tap */UILanguageDlg/btnEng
frames 1
tap */UIDayCheckDlg/btnClose
tap */btnStart
frames 30
tap */strengthenDlg/btnStrengthen
frames 120
screenshot $work/desktop-forge.png
SCRIPT
"./build/$host/anvil" --headless --data-dir "$work/desktop-data" --script "$work/forge.txt" >/dev/null

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"./build/$host/server/anvil-server" --listen "127.0.0.1:$port" --data-dir "$work/server" \
    --web-root "$PWD/build/web/page" > "$work/server.log" 2>&1 &
server_pid=$!
node -e 'const u = process.argv[1]; let n = 0;
  (function poll() { fetch(u).then((r) => process.exit(r.ok ? 0 : 1), () => ++n < 100 ? setTimeout(poll, 100) : process.exit(1)); })();' \
  "http://127.0.0.1:$port/play/" || { echo "tests/web/run.sh: the server did not answer" >&2; cat "$work/server.log" >&2; exit 1; }

mkdir -p build/web/checks
ANVIL_WEB_SERVER_PID=$server_pid ANVIL_DESKTOP="./build/$host/anvil" node tests/web/play.mjs "http://127.0.0.1:$port/play/" \
    "$work/desktop-forge.png" build/web/checks
