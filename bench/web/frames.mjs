// Frame times of the web build in headless Chromium, during a dice throw and a battle on the work
// tab, with touches through the browser's input. Each line quotes what one turn of the game's
// loop took (the engine's frame and its drawing), which is what must stay under 16 ms.
//   node bench/web/frames.mjs http://127.0.0.1:8088/play/ [software]
import { launch } from "../../tests/web/cdp.mjs";
import { game } from "../../tests/web/game.mjs";

const [base, renderer] = process.argv.slice(2);
const url = base.replace(/\/?$/, "/") + "?language=en" + (renderer ? `&renderer=${renderer}` : "");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function open(scene) {
  const browser = await launch({});
  const page = await browser.page();
  const g = game(page);
  await g.setViewport();
  await page.goto(`${url}&scene=${scene}`);
  await page.waitConsole((t) => t.includes("first frame drawn"), 30000);
  await g.command("frames 5");
  return { browser, page, g };
}

let v = await open("DiceScene");
await v.g.command('setstate gameData {"gold":"900000000000"}');
await v.g.touch("*/uiStart/toggleSelect");
await v.g.command("frame-times");
await v.g.touch("*/uiStart/btnStart");
const throwing = (await v.g.command("visible */uiPlay"))[0];
await sleep(4000);
console.log(`dice throw (playing: ${throwing}): ${(await v.g.command("frame-times"))[0]}`);
await v.browser.close();

v = await open("MainScene");
// A weapon in the first slot, chosen for the battle (the work tab fights with a stored weapon).
await v.g.command('setstate invenData {"inven_itemIdx_0":"3","inven_count_0":"1","inven_strengthenGrade_0":"50"}');
await v.g.command('setstate workData {"selectWeapon_slot":"0"}');
await v.g.touch("*/toggleTabList/tabWork");
await sleep(500);
await v.g.command("frame-times");
await v.g.touch("*/workDlg/btnClick");
const fighting = (await v.g.command("visible */workDlg/btnClick"))[0] === "false";
for (let i = 0; i < 30; ++i) await v.g.touch("*/workDlg/btnAction");
await sleep(1000);
console.log(`battle (fighting: ${fighting}): ${(await v.g.command("frame-times"))[0]}`);
await v.browser.close();
