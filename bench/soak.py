#!/usr/bin/env python3
"""Soak of the forge: a bot plays `anvil --headless --script -` through a pipe and watches the
game's resident memory.

The bot strengthens, sells once the weapon reaches a grade it picked at random (2 to 20),
answers the break dialog (revival when the shields allow it, giving up otherwise) and every 500
actions reads the purse (never below zero; topped up before it could run short, so the shop never
opens over the forge) and checks that the grade it followed matches the screen.

It looks before it taps: a tap that fails ends the script with status 1 and the game with it, so
every tap goes to a control the bot has just seen shown and enabled, and nothing but the break
dialog can cover the forge in this loop. When the game knows `exists PATH`, the bot also closes
any message box before it acts. Should the game end anyway, the bot prints the game's last error
line and keeps the data folder.

It stops after --actions actions or --seconds seconds, whichever comes first, and prints the
resident memory once play has begun and at the end (and every --every actions), then the memory
mappings that grew.

    bench/soak.py                                   # 60 s on build/release/anvil
    bench/soak.py --actions 200000 --every 20000 --max-growth-kb 1024

Every attempt writes two save files, each synced: on a disk the syncs bound the run (about 120
actions a second here, against 2,800 in memory), so the data folder is a temporary one in
/dev/shm when there is one; --data-dir picks another (and keeps it).

The growth that counts is the anonymous memory's (heap and private mappings): the resident pages
of the program's files come and go as the kernel pleases.

Exit status: 0 when the game held (and its anonymous memory grew by no more than --max-growth-kb,
when given), 1 otherwise.
"""

import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

PAGE = "*/strengthenDlg"
BREAK = PAGE + "/destoryDlg"
BOX = "*/MsgBox/panel"
CLOCK = 638_000_000_000_000_000  # a fixed date: the daily check does the same on every run
CHECK_EVERY = 500
TOP_UP_BELOW = 10**10  # more than CHECK_EVERY attempts can spend below grade 20
TOP_UP_TO = 10**12
SELL_FROM, SELL_TO = 2, 20


class Lost(Exception):
    """The game stopped answering, answered what the bot did not expect, or broke a rule."""


class Game:
    def __init__(self, anvil, data_dir, seed, stderr_file):
        self.stderr_file = stderr_file
        self.log = open(stderr_file, "w")
        self.proc = subprocess.Popen(
            [anvil, "--headless", "--data-dir", data_dir, "--seed", str(seed), "--clock", str(CLOCK),
             "--language", "en", "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, text=True, bufsize=1)

    def ended(self, where):
        status = self.proc.wait(timeout=30)
        with open(self.stderr_file) as f:
            lines = [line.rstrip("\n") for line in f if line.strip()]
        said = f": {lines[-1]}" if lines else ""
        return Lost(f"the game ended with status {status} {where}{said}")

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError as e:
            raise self.ended(f"before '{line}'") from e

    def ask(self, line):
        """Sends a printing command and returns its one line of output."""
        self.send(line)
        out = self.proc.stdout.readline()
        if not out:
            raise self.ended(f"at '{line}'")
        return out.rstrip("\n")

    def flag(self, line):
        answer = self.ask(line)
        if answer not in ("true", "false"):
            raise Lost(f"'{line}' answered '{answer}'")
        return answer == "true"

    def shown(self, path):
        return self.flag("visible " + path)

    def usable(self, path):
        return self.shown(path) and self.flag("interactable " + path)

    def tap(self, path):
        self.send("tap " + path)

    def close(self):
        if self.proc.poll() is None:
            try:
                self.send("quit")
                self.proc.stdin.close()
            except Lost:
                pass
        status = self.proc.wait(timeout=30)
        self.log.close()
        return status


def knows_exists(anvil):
    """Whether this build has `exists PATH` (an unknown command would end the soak's game)."""
    with tempfile.TemporaryDirectory(prefix="anvil-soak-probe-") as d:
        r = subprocess.run([anvil, "--headless", "--data-dir", d, "--script", "-"], input="exists UIRoot\n",
                           capture_output=True, text=True, timeout=60)
    return r.returncode == 0 and r.stdout.strip() in ("true", "false")


def status_kb(pid):
    out = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "RssAnon", "RssFile"):
                out[key] = int(value.split()[0])
    return out


def mappings_kb(pid):
    """Resident kB of each mapping, by address range and what is mapped there."""
    out, current = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if re.fullmatch(r"[0-9a-f]+-[0-9a-f]+", head[0]):
                # By where it starts: a mapping that grows in place keeps its start.
                current = (head[0].split("-")[0], head[5] if len(head) > 5 else "[anonymous]")
            elif head[0] == "Rss:" and current:
                out[current] = int(head[1])
    return out


def fmt(kb):
    return f"{kb['VmRSS'] / 1024:.1f} MB (anonymous {kb['RssAnon'] / 1024:.1f}, files {kb['RssFile'] / 1024:.1f})"


def grade_on_screen(game):
    label = game.ask(f"print {PAGE}/textGrade")
    m = re.match(r"\+(\d+) ", label)
    if not m:
        raise Lost(f"the grade label reads '{label}'")
    return int(m.group(1))


def purse(game):
    """The purse's saved form, checked: gold and cash never below zero."""
    data = json.loads(game.ask("state gameData"))
    if int(data["gold"]) < 0 or int(data["cash"]) < 0:
        raise Lost(f"the purse went below zero: {data}")
    return data


def top_up(game, data):
    data = dict(data, gold=str(TOP_UP_TO))
    game.send("setstate gameData " + json.dumps(data, separators=(",", ":")))
    if int(purse(game)["gold"]) != TOP_UP_TO:
        raise Lost("setstate did not fill the purse")


def start(game):
    """From the intro to the forge: answer what the first start asks (the language, in front of
    the daily check), close the daily check when a day has passed, press start."""
    game.send("frames 2")
    for dialog, button in (("*/UILanguageDlg", "btnEng"), ("*/UIDayCheckDlg", "btnClose")):
        if game.flag(f"exists {dialog}") and game.usable(f"{dialog}/panel/{button}"):
            game.tap(f"{dialog}/panel/{button}")
            game.send("frames 30")
    game.tap("*/introDlg/btnStart")
    game.send("frames 30")
    if (scene := game.ask("scene")) != "MainScene":
        raise Lost(f"start: on {scene}, not MainScene")


def close_box(game):
    """With `exists`: answers a message box, if one is open; refuses when it asks."""
    if not game.flag(f"exists {BOX}"):
        return False
    for button in ("btnCancel", "btnCenterOk", "btnOk"):
        if game.usable(f"{BOX}/{button}"):
            game.tap(f"{BOX}/{button}")
            game.send("frames 1")
            return True
    raise Lost("a message box without a button to press")


def play(game, args, counts, has_exists):
    rng = random.Random(args.seed)
    if int((data := purse(game))["gold"]) < TOP_UP_BELOW:
        top_up(game, data)
    grade = grade_on_screen(game)
    broken = game.shown(BREAK)
    target = rng.randint(SELL_FROM, SELL_TO)
    before = status_kb(game.proc.pid)
    maps_before = mappings_kb(game.proc.pid)
    began = time.monotonic()
    print(f"start: {fmt(before)}", flush=True)
    actions = 0
    while actions < args.actions and time.monotonic() - began < args.seconds:
        if has_exists and close_box(game):
            counts["message box"] += 1
        elif broken:
            if game.usable(BREAK + "/panel/btnRevival"):
                game.tap(BREAK + "/panel/btnRevival")
                counts["revival"] += 1
            else:
                game.tap(BREAK + "/panel/btnClose")
                counts["give up"] += 1
                grade, target = 1, rng.randint(SELL_FROM, SELL_TO)
            broken = game.shown(BREAK)
            if broken:
                raise Lost("the break dialog stayed open after its answer")
        elif grade >= target:
            if not game.usable(PAGE + "/btnSell"):
                raise Lost(f"Sell is not offered at grade {grade}")
            game.tap(PAGE + "/btnSell")
            counts["sell"] += 1
            grade, target = 1, rng.randint(SELL_FROM, SELL_TO)
        else:
            game.tap(PAGE + "/btnStrengthen")
            counts["strengthen"] += 1
            # Without protection a failure always asks: no dialog means the grade went up.
            broken = game.shown(BREAK)
            if not broken:
                grade += 1
        actions += 1
        if actions % CHECK_EVERY == 0:
            if int((data := purse(game))["gold"]) < TOP_UP_BELOW:
                top_up(game, data)
                counts["top up"] += 1
            if (seen := grade_on_screen(game)) != grade:
                raise Lost(f"after {actions} actions the screen shows grade {seen}, the bot followed {grade}")
        if args.every and actions % args.every == 0:
            print(f"{actions:>9} actions, {time.monotonic() - began:6.1f} s: {fmt(status_kb(game.proc.pid))}",
                  flush=True)
    purse(game)
    took = time.monotonic() - began
    after = status_kb(game.proc.pid)
    maps_after = mappings_kb(game.proc.pid)
    grew = after["RssAnon"] - before["RssAnon"]
    print(f"end:   {fmt(after)}")
    print(f"{actions} actions in {took:.1f} s ({actions / took:.0f}/s): "
          + ", ".join(f"{k} {v}" for k, v in counts.items()))
    print(f"resident memory grew by {after['VmRSS'] - before['VmRSS']} kB, the anonymous part by {grew} kB "
          f"({grew * 1024 / max(actions, 1):.1f} bytes per action)")
    for key, kb in sorted(maps_after.items(), key=lambda kv: maps_before.get(kv[0], 0) - kv[1]):
        if kb - maps_before.get(key, 0) >= 64:
            print(f"  grew: {key[1]} at {key[0]}: {maps_before.get(key, 0)} -> {kb} kB")
    return grew


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--anvil", default=os.path.join(here, "..", "build", "release", "anvil"))
    ap.add_argument("--actions", type=int, default=10**9, help="stop after this many actions")
    ap.add_argument("--seconds", type=float, default=60, help="stop after this much wall time (default 60)")
    ap.add_argument("--every", type=int, default=0, help="print the memory every N actions")
    ap.add_argument("--seed", type=int, default=1, help="seed of the game and of the bot's choices")
    ap.add_argument("--max-growth-kb", type=int, default=None,
                    help="fail when the anonymous resident memory grew by more")
    ap.add_argument("--data-dir", default=None, help="data folder to use and keep (default: a temporary one)")
    args = ap.parse_args()

    has_exists = knows_exists(args.anvil)
    in_memory = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    data_dir = args.data_dir or tempfile.mkdtemp(prefix="anvil-soak-", dir=in_memory)
    os.makedirs(data_dir, exist_ok=True)
    keep = bool(args.data_dir)
    counts = {"strengthen": 0, "sell": 0, "revival": 0, "give up": 0, "top up": 0, "message box": 0}
    status = 0
    game = Game(args.anvil, data_dir, args.seed, os.path.join(data_dir, "soak-stderr.txt"))
    try:
        start(game)
        grew = play(game, args, counts, has_exists)
        if args.max_growth_kb is not None and grew > args.max_growth_kb:
            print(f"soak: anonymous memory grew by more than {args.max_growth_kb} kB", file=sys.stderr)
            status = 1
    except Lost as e:
        print(f"soak: {e} (data folder kept: {data_dir})", file=sys.stderr)
        status, keep = 1, True
    finally:
        code = game.close()
    if code != 0 and status == 0:
        print(f"soak: the game ended with status {code} (data folder kept: {data_dir})", file=sys.stderr)
        status, keep = 1, True
    if not keep:
        shutil.rmtree(data_dir, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
