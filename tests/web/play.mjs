// The web build in Debian's headless Chromium, played by touch:
//   node tests/web/play.mjs BASE_URL DESKTOP_FORGE.png OUT_DIR [--server-checks]
// The first start and one strengthening attempt by touches through the browser's input; a purse
// kept from one visit to the next of the same profile; the player moved from the browser to the
// desktop build by a transfer code; a reload right after a save point losing
// nothing; the page's first frame, download sizes and idle CPU; the forge beside the desktop's.
// Each check prints one line; the last says how many passed and failed.
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import http from "node:http";
import { spawnSync } from "node:child_process";
import { launch } from "./cdp.mjs";
import { game } from "./game.mjs";
import { readPng, differingShare } from "./png.mjs";

const [base, desktopForge, outDir] = process.argv.slice(2);
const url = base.replace(/\/?$/, "/");
let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  ok ? ++passed : ++failed;
  console.log(`${ok ? "ok" : "FAILED"}: ${name}${detail ? ` (${detail})` : ""}`);
}

// Asks `test` every 100 ms until it answers something true (which it returns) or `ms` pass.
async function until(test, ms) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    const v = await test();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

const profile = mkdtempSync(join(tmpdir(), "anvil-web-profile-"));
async function visit(path = "") {
  const browser = await launch({ profile });
  const page = await browser.page();
  const g = game(page);
  await g.setViewport();
  let bytes = 0;
  await page.send("Network.enable");
  browser.on((m) => { if (m.method === "Network.loadingFinished") bytes += m.params.encodedDataLength; });
  const started = Date.now();
  await page.goto(url + path);
  await page.waitConsole((t) => t.includes("first frame drawn"), 30000);
  return { browser, page, g, firstFrameMs: Date.now() - started, bytes: () => bytes };
}
// Bytes a first visit takes from this server: the page and every file the service worker keeps,
// as a browser asks for them (Brotli or gzip when the server has them). The page's own counters
// miss what the service worker fetched for it.
async function firstVisitBytes() {
  const sw = await (await fetch(url + "sw.js")).text();
  const files = ["sw.js", ...JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1])];
  let total = 0;
  for (const f of files) {
    total += await new Promise((resolve, reject) => {
      http.get(new URL(f, url), { headers: { "accept-encoding": "br, gzip" } }, (res) => {
        let n = 0;
        res.on("data", (c) => { n += c.length; });
        res.on("end", () => resolve(n));
      }).on("error", reject);
    });
  }
  return total;
}
// Bytes the page and its files took from the network (the service worker's copies take none).
const transferred = (page) => page.eval(
  "performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource')).reduce((n, e) => n + (e.transferSize || 0), 0)");
// The purse as the game saved it.
async function purse(g) {
  const [json] = await g.command("state gameData");
  return JSON.parse(json);
}
try {
  // ---- first visit: cold cache, first start by touch, one strengthening attempt
  // WebGL, as a phone's GPU draws it, for the picture of the forge below.
  let v = await visit("?renderer=webgl");
  // Speeds are measured and quoted, not held to in a check (a loaded CI machine is not a phone).
  console.log(`measure: first frame ${v.firstFrameMs} ms after the navigation, cold cache (goal 3000 ms)`);
  // The browser holds the sound until the player touches the page; the first touch starts it.
  const sound = () => v.page.eval("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
  const soundBefore = await sound();
  await v.g.touch("*/UILanguageDlg/btnEng");
  const soundAfter = await until(async () => (await sound()) === "running" && "running", 2000) || await sound();
  check("the sound starts at the first touch", soundBefore === "suspended" && soundAfter === "running",
        `${soundBefore} -> ${soundAfter}`);
  await v.g.touch("*/UIDayCheckDlg/btnClose");
  // The game signs in to the page's own server at start; after the first sign-in it offers the
  // name once. A name typed as an input method commits it, then OK by touch.
  const named = await until(async () => (await v.g.command("exists */UINickNameDlg"))[0] === "true", 10000);
  check("the game signs in to the serving anvil-server (the name is offered)", named);
  if (named) {
    await v.g.command("type WebSmith");
    await v.g.touch("*/UINickNameDlg/btnOk");
  }
  await v.g.touch("*/btnStart");
  await v.g.command("frames 30");
  const [scene] = await v.g.command("scene");
  check("the first start reaches the forge by touch", scene === "MainScene", scene);
  const before = await purse(v.g);
  await v.g.touch("*/strengthenDlg/btnStrengthen");
  await v.g.command("frames 120");
  const after = await purse(v.g);
  check("a strengthening attempt by touch", after.gold !== before.gold || after.strengthenGrade !== before.strengthenGrade,
        `grade ${before.strengthenGrade} -> ${after.strengthenGrade}, gold ${before.gold} -> ${after.gold}`);
  // The new best grade goes to the leaderboard some seconds of play later.
  await v.g.command("frames 720");
  const board = await until(async () => {
    const top = (await (await fetch(url.replace(/play\/$/, "") + "leaderboard?top=10")).json()).top;
    return top.find((e) => e.displayName === "WebSmith" && e.value === Number(after.strengthenGrade)) ? top : null;
  }, 15000);
  check("the score report reaches anvil-server under the name typed", !!board,
        board ? `${board.length} on the board` : "not on the board");
  // Moving the player: a code made in the browser and copied to the page's clipboard, claimed
  // by the desktop build on a data folder of its own (the same grade and purse there); the
  // browser's next request finds its key retired, and it signs in as a new player and says so.
  if (process.env.ANVIL_DESKTOP) {
    await v.g.touch("*/topBar/btnOption");
    await v.g.command("frames 20");
    await v.g.touch("*/UIOptionDlg/btnMove");
    const shown = await until(async () => (await v.g.command("exists */UITransferCodeDlg"))[0] === "true", 10000);
    const [code] = shown ? await v.g.command("print */UITransferCodeDlg/textCode") : [""];
    check("the browser shows a transfer code", /^[2-9A-HJKMNP-Z]{4}(-[2-9A-HJKMNP-Z]{4}){2}$/.test(code), code);
    await v.g.touch("*/UITransferCodeDlg/btnCopy");
    const copied = await v.page.eval("Module.anvilClipboard");
    check("its copy button gives it to the page's clipboard", copied === code, copied);
    const moving = await purse(v.g);
    await v.g.touch("*/UITransferCodeDlg/btnClose");
    await v.g.touch("*/UIOptionDlg/btnClose");
    const dir = mkdtempSync(join(tmpdir(), "anvil-web-desktop-"));
    const desktop = spawnSync(process.env.ANVIL_DESKTOP,
      ["--headless", "--data-dir", dir, "--language", "en", "--scene", "MainScene", "--server",
       url.replace(/\/play\/$/, ""), "--script", "-"],
      { input: ["frames 2", "net-wait", "frames 2", "tap */UINickNameDlg/btnClose", "tap */topBar/btnOption",
                "frames 20", "tap */UIOptionDlg/btnContinue", "frames 2", `type ${code.toLowerCase()}`,
                "tap */UITransferClaimDlg/btnOk", "frames 1", "tap */MsgBox/btnOk", "net-wait", "frames 30",
                "net-wait", "state gameData", "quit", ""].join("\n"), encoding: "utf8" });
    rmSync(dir, { recursive: true, force: true });
    let there = {};
    try { there = JSON.parse(desktop.stdout.trim()); } catch { /* checked below */ }
    check("the desktop continues with the browser's grade and purse",
          desktop.status === 0 && there.strengthenGrade === moving.strengthenGrade && there.gold === moving.gold,
          `grade ${moving.strengthenGrade} -> ${there.strengthenGrade}, gold ${moving.gold} -> ${there.gold}` +
          (desktop.status ? `; ${desktop.stderr.trim().split("\n").pop()}` : ""));
    await v.g.command("show-achievements");
    const told = await until(async () => (await v.g.command("exists */MsgBox"))[0] === "true", 10000);
    const [line] = told ? await v.g.command("print */MsgBox/text") : [""];
    check("the browser then signs in as a new player and says so",
          line === "Your player moved to another device. This device signed in as a new player.", line);
    if (told) await v.g.touch("*/MsgBox/btnCenterOk");
  }

  // A home screen takes the manifest's pictures: PNGs at 192 and 512 pixels beside the SVG.
  const manifest = await (await fetch(url + "manifest.webmanifest")).json();
  const pngIcons = [];
  for (const icon of manifest.icons.filter((i) => i.type === "image/png")) {
    const res = await fetch(new URL(icon.src, url));
    const bytes = new Uint8Array(await res.arrayBuffer());
    const [w, h] = [new DataView(bytes.buffer).getUint32(16), new DataView(bytes.buffer).getUint32(20)];
    if (res.ok && res.headers.get("content-type") === "image/png" && icon.sizes === `${w}x${h}`) pngIcons.push(icon.sizes);
  }
  check("the manifest names PNG icons of 192 and 512 pixels", pngIcons.includes("192x192") && pngIcons.includes("512x512"),
        pngIcons.join(", ") || "none");
  const firstBytes = await firstVisitBytes();
  console.log(`measure: first visit ${(firstBytes / 1048576).toFixed(2)} MB from this server (goal 15 MB compressed)`);
  check("a first visit downloads at most 15 MB", firstBytes <= 15 * 1048576, `${(firstBytes / 1048576).toFixed(2)} MB`);

  // The forge beside the desktop build's headless picture of the same screen, drawn at the
  // device's pixels (WebGL, as on a phone's GPU).
  const shot = await v.page.screenshot();
  writeFileSync(join(outDir, "web-forge.png"), shot);
  if (desktopForge) {
    const share = differingShare(readPng(shot), readPng(desktopForge));
    check("the forge matches the desktop's picture closely", share <= 0.05, `${(share * 100).toFixed(2)} % of pixels differ`);
  }

  // A purse set now is there on the next visit of the same profile.
  await v.g.command('setstate gameData {"gold":"123456789"}');
  await v.g.command("quit");
  await v.page.waitConsole((t) => t === "anvil: quit", 10000);
  await v.browser.close(true);

  v = await visit();
  const repeatBytes = await transferred(v.page);
  console.log(`measure: repeat visit ${(repeatBytes / 1024).toFixed(1)} KB over the network`);
  check("a repeat visit downloads only the page", repeatBytes <= 64 * 1024, `${(repeatBytes / 1024).toFixed(1)} KB`);
  check("the purse of the last visit is there", (await purse(v.g)).gold === "123456789", (await purse(v.g)).gold);

  // Idle on the main screen (the renderer the page picks: no GPU here): its CPU time over five seconds.
  await v.g.touch("*/btnStart");
  await v.g.command("frames 30");
  await v.page.send("Performance.enable");
  const m0 = Object.fromEntries((await v.page.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  await new Promise((r) => setTimeout(r, 5000));
  const m1 = Object.fromEntries((await v.page.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const busy = (m1.TaskDuration - m0.TaskDuration) / (m1.Timestamp - m0.Timestamp);
  console.log(`measure: idle main screen ${(busy * 100).toFixed(1)} % of a core (the page's main thread, goal 5 %)`);

  // A hidden tab stops the game's turns; shown again, they go on.
  const hide = (hidden) => v.page.eval(`Object.defineProperty(document, "hidden", { value: ${hidden}, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"))`);
  await hide(true);
  await v.g.command("frame-times");
  await new Promise((r) => setTimeout(r, 1000));
  const hiddenTurns = (await v.g.command("frame-times"))[0];
  await hide(false);
  await new Promise((r) => setTimeout(r, 1000));
  const shownTurns = (await v.g.command("frame-times"))[0];
  check("a hidden tab pauses and a shown one goes on", /^frames 0 /.test(hiddenTurns) && !/^frames 0 /.test(shownTurns),
        `hidden: ${hiddenTurns}; shown: ${shownTurns}`);

  // A reload right after a save point keeps it.
  await v.g.command('setstate gameData {"gold":"555"}');
  await v.page.send("Page.reload");
  await v.page.waitConsole((t) => t.includes("first frame drawn"), 30000, v.page.console.length);
  await new Promise((r) => setTimeout(r, 500));
  const kept = (await purse(v.g)).gold;
  check("a reload right after a save point loses nothing", kept === "555", kept);

  // A second tab of the same profile says so and writes nothing.
  const { targetId } = await v.browser.send("Target.createTarget", { url });
  await new Promise((r) => setTimeout(r, 3000));
  const { sessionId } = await v.browser.send("Target.attachToTarget", { targetId, flatten: true });
  const r = await v.browser.send("Runtime.evaluate", { expression: "document.getElementById('status').textContent", returnByValue: true }, sessionId);
  check("a second tab says the game is open elsewhere", /already open/.test(r.result.value), r.result.value);
  await v.browser.close(true);

  // Without the server the page still starts: the service worker kept every file.
  if (process.env.ANVIL_WEB_SERVER_PID) {
    process.kill(Number(process.env.ANVIL_WEB_SERVER_PID));
    await new Promise((r) => setTimeout(r, 500));
    v = await visit();
    check("the page starts without a network after a first visit", true, `first frame after ${v.firstFrameMs} ms`);
    await v.browser.close(true);
  }
} catch (e) {
  check("the run finished", false, e.message);
}
rmSync(profile, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
