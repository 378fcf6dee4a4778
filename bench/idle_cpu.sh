#!/usr/bin/env bash
# CPU of the game left idle in its window, per screen: the intro, the main screen (the forge with
# its weapon's glow), the main screen with the shop or the options open, its castle, events, work
# and shop tabs, and the dice table. Runs the release build under Xvfb with SDL's software renderer
# (the case of a machine without a GPU) for SECONDS (default 10) after a 5 s settle (past the
# slower pace that follows 2 s without input), and prints the share of one core the process
# used. Goal: at most 10 % on every screen. Needs xvfb (and xdotool for the taps), installed if
# missing.
#   bench/idle_cpu.sh [SECONDS [SCREEN...]]   (ANVIL_BENCH_DISPLAY picks the X display, default :93)
# ANVIL_BENCH_SHOTS=DIR keeps a picture of each measured screen as DIR/SCREEN.png, to see that the
# taps opened what the names say (needs xwd and netpbm).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift $(($# > 0 ? 1 : 0))
display=${ANVIL_BENCH_DISPLAY:-:93}
exe=./build/release/anvil
[ -x "$exe" ] || { echo "build the release configuration first (./run play --help)" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo;
        $sudo apt-get install -y -qq --no-install-recommends xvfb xdotool >/dev/null; }
done
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb $display -screen 0 720x1280x24 >/dev/null 2>&1 &
xvfb=$!
sleep 1
"$exe" --headless --data-dir "$work/data" --frames 5 >/dev/null 2>&1  # first start: the daily check paid
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # name scene [click x y]
    local name=$1 scene=$2
    DISPLAY=$display SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
        "$exe" --data-dir "$work/data" --scene "$scene" --quit-after $((seconds + 8)) >/dev/null 2>&1 &
    local pid=$!
    sleep 2
    if [ $# -ge 5 ]; then  # a canvas point, mapped into the letterboxed window
        local win geo
        win=$(DISPLAY=$display xdotool search --sync --pid $pid | head -1)
        eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$win")"
        geo=$(awk -v W="$WIDTH" -v H="$HEIGHT" -v cx="$4" -v cy="$5" 'BEGIN { k = W / 720 < H / 1280 ? W / 720 : H / 1280;
            printf "%d %d", (W - 720 * k) / 2 + (cx + 360) * k, (H - 1280 * k) / 2 + (640 - cy) * k }')
        DISPLAY=$display xdotool mousemove --window "$win" $geo click 1
    fi
    sleep 3
    if [ -n "${ANVIL_BENCH_SHOTS:-}" ]; then
        mkdir -p "$ANVIL_BENCH_SHOTS"
        DISPLAY=$display xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$ANVIL_BENCH_SHOTS/$name.png"
    fi
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(ticks $pid)
    sleep "$seconds"
    after=$(ticks $pid)
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    awk -v n="$name" -v b="$before" -v a="$after" -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%-12s %5.1f %% of a core\n", n, 100 * (a - b) / hz / s }'
}
# Canvas points (x right, y up from the centre): the top bar's shop and options buttons, and the
# centres of the tab strip's tabs (src/scenes/MainScene.cpp: 116 wide, 120 apart from x = -298,
# in the order forge, castle, events, work, shop; the forge is the main screen itself).
declare -A screens=(
    [intro]="IntroScene" [main]="MainScene" [shop]="MainScene click 212 520" [options]="MainScene click 310 520"
    [castle]="MainScene click -178 -582" [events]="MainScene click -58 -582"
    [work]="MainScene click 62 -582" [shoptab]="MainScene click 182 -582" [dice]="DiceScene"
)
for name in "${@:-intro main shop options castle events work shoptab dice}"; do
    for one in $name; do
        [ -n "${screens[$one]:-}" ] || { echo "unknown screen $one (${!screens[*]})" >&2; exit 2; }
        # shellcheck disable=SC2086
        measure "$one" ${screens[$one]}
    done
done
