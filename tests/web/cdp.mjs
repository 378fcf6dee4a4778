// A small Chrome DevTools Protocol client over --remote-debugging-pipe (no WebSocket, no npm
// package): starts Debian's Chromium headless with a fresh profile folder and speaks to it.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export async function launch({ profile, width = 360, height = 640, extraArgs = [] } = {}) {
  const userDataDir = profile || mkdtempSync(join(tmpdir(), "anvil-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-pipe", `--user-data-dir=${userDataDir}`, `--window-size=${width},${height}`,
    ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const exe = process.env.CHROMIUM || "chromium";
  const proc = spawn(exe, [...args, "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  proc.stderr.on("data", () => {});
  const out = proc.stdio[3], inp = proc.stdio[4];
  let nextId = 1, buf = Buffer.alloc(0);
  const waiting = new Map(), listeners = [];
  inp.on("data", (chunk) => {
    buf = Buffer.concat([buf, chunk]);
    let at;
    while ((at = buf.indexOf(0)) >= 0) {
      const msg = JSON.parse(buf.subarray(0, at).toString("utf8"));
      buf = buf.subarray(at + 1);
      if (msg.id && waiting.has(msg.id)) {
        const { resolve, reject } = waiting.get(msg.id);
        waiting.delete(msg.id);
        msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
      } else if (msg.method) {
        for (const l of listeners) l(msg);
      }
    }
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject });
    out.write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + "\0");
  });
  const browser = {
    userDataDir, send, on: (f) => listeners.push(f),
    async page() {
      const { targetInfos } = await send("Target.getTargets");
      const t = targetInfos.find((x) => x.type === "page");
      const { sessionId } = await send("Target.attachToTarget", { targetId: t.targetId, flatten: true });
      const s = (m, p) => send(m, p, sessionId);
      const console = [];
      const waiters = [];
      listeners.push((msg) => {
        if (msg.sessionId !== sessionId) return;
        if (msg.method === "Runtime.consoleAPICalled") {
          const text = msg.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
          console.push(text);
          if (process.env.ANVIL_WEB_VERBOSE) process.stderr.write(`[console] ${text}\n`);
          for (const w of [...waiters]) if (w.test(text)) { waiters.splice(waiters.indexOf(w), 1); w.resolve(text); }
        }
      });
      await s("Runtime.enable");
      await s("Page.enable");
      return {
        send: s, console,
        // Resolves with the first console line (already seen or to come) that `test` accepts.
        waitConsole(test, ms = 30000, from = 0) {
          const seen = console.slice(from).find(test);
          if (seen) return Promise.resolve(seen);
          return new Promise((resolve, reject) => {
            const w = { test, resolve };
            waiters.push(w);
            setTimeout(() => { const i = waiters.indexOf(w); if (i >= 0) { waiters.splice(i, 1); reject(new Error(`timed out waiting for a console line (${ms} ms)`)); } }, ms);
          });
        },
        async eval(expr) {
          const r = await s("Runtime.evaluate", { expression: expr, awaitPromise: true, returnByValue: true });
          if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception?.description || r.exceptionDetails.text);
          return r.result.value;
        },
        async goto(url) { await s("Page.navigate", { url }); },
        async screenshot() { const { data } = await s("Page.captureScreenshot", { format: "png" }); return Buffer.from(data, "base64"); },
      };
    },
    async close(keepProfile) {
      try { await send("Browser.close"); } catch { /* already gone */ }
      await new Promise((r) => { if (proc.exitCode !== null) r(); else proc.on("exit", r); setTimeout(r, 3000); });
      if (!keepProfile && !profile) rmSync(userDataDir, { recursive: true, force: true });
    },
  };
  return browser;
}
