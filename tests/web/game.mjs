// The game in a page, driven as a player would: touches through the browser's own input (CDP's
// Input.dispatchTouchEvent), and the automation hook for what to look at and check.
export function game(page) {
  let seen = 0;  // console lines already answered
  const metrics = { width: 360, height: 640, scale: 2 };
  async function command(line) {
    const from = page.console.length;
    const ok = await page.eval(`Module.ccall("anvil_web_command", "number", ["string"], [${JSON.stringify(line)}])`);
    const answers = page.console.slice(from).filter((t) => t.startsWith("anvil: ")).map((t) => t.slice(7));
    seen = page.console.length;
    if (!ok) throw new Error(`"${line}" failed: ${answers.join(" / ")}`);
    return answers;
  }
  // The page's point of a canvas point (the canvas is letterboxed in the viewport, y up).
  function toPage(x, y) {
    const s = Math.min(metrics.width / 720, metrics.height / 1280);
    return { x: metrics.width / 2 + x * s, y: metrics.height / 2 - y * s };
  }
  async function where(path) {
    const [line] = await command(`where ${path}`);
    const [x, y, w, h] = line.split(" ").map(Number);
    return { x, y, w, h };
  }
  const frame = () => page.eval("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  return {
    command, where, frame, toPage, metrics,
    async setViewport() {
      await page.send("Emulation.setDeviceMetricsOverride",
        { width: metrics.width, height: metrics.height, deviceScaleFactor: metrics.scale, mobile: true });
      await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 2 });
    },
    // A finger down and up on the widget at `path`, a frame apart.
    async touch(path) {
      const r = await where(path);
      const p = toPage(r.x, r.y);
      await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: p.x, y: p.y, id: 1 }] });
      await frame();
      await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await frame();
      await frame();
    },
    // A drag from one canvas point to another, in steps.
    async drag(from, to, steps = 8) {
      const a = toPage(from.x, from.y), b = toPage(to.x, to.y);
      await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
      for (let i = 1; i <= steps; ++i) {
        const x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
        await page.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x, y, id: 1 }] });
        await frame();
      }
      await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await frame();
    },
  };
}
