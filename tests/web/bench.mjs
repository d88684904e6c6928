// Figures of the web build in headless Chromium on loopback (never asserted):
// download size, time to the first frame and to the first accepted click,
// and the frame's own work in a room.
//
//   node tests/web/bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM
import { chromium } from "playwright-core";
import { spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import { join, resolve, extname } from "node:path";

const buildDir = resolve(process.argv[2] || "build-web");
const program = resolve(process.argv[3] || "build/escape-room");
const files = ["index.html", "escape-room.js", "escape-room.wasm", "escape-room.data"];
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

let total = 0;
for (const f of files) {
  const bytes = readFileSync(join(buildDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  total += gz;
  console.log(`${f}: ${bytes.length} bytes, ${gz} gzip`);
}
const code = gzipSync(readFileSync(join(buildDir, "escape-room.js")), { level: 9 }).length +
  gzipSync(readFileSync(join(buildDir, "escape-room.wasm")), { level: 9 }).length;
console.log(`download, gzip: ${(total / 1048576).toFixed(2)} MiB in all, code alone ${(code / 1048576).toFixed(2)} MiB`);

const server = createServer((req, res) => {
  const p = join(buildDir, new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html"));
  if (!existsSync(p)) return res.writeHead(404).end();
  res.writeHead(200, { "content-type": types[extname(p)] || "application/octet-stream", "cache-control": "no-store" });
  res.end(readFileSync(p));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}/index.html?verbose=1`;

// Where Play and Start are, from the headless game.
const data = mkdtempSync(join(tmpdir(), "escape-room-bench-"));
writeFileSync(join(data, "s.txt"), "wait 0.5\nwhere Canvas/Title/Play_Page/Play\nclick Canvas/Title/Play_Page/Play\nwait 0.4\nwhere Canvas/Title/inst/Start\n");
const where = {};
spawnSync(program, ["--headless", "--verbose", "--data-dir", data, "--script", join(data, "s.txt")], { encoding: "utf8" })
  .stderr.split("\n").forEach((l) => {
    const m = /^where \S+\/(\w+) (\d+) (\d+)$/.exec(l);
    if (m) where[m[1]] = [Number(m[2]), Number(m[3])];
  });

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", args: ["--no-sandbox"] });
const firstFrame = [], firstClick = [];
for (let run = 0; run < 5; ++run) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
  firstFrame.push(await page.evaluate(() => window.escapeRoom.firstFrameAt));
  // Click Play until the game takes it: the title's first page gives way to
  // the instructions, so the pixel under the button changes.
  const pixel = () => page.evaluate(([x, y]) => {
    const c = document.getElementById("game");
    const d = c.getContext("2d").getImageData(Math.round(x * c.width / 1280), Math.round(y * c.height / 720), 1, 1).data;
    return d[0] * 65536 + d[1] * 256 + d[2];
  }, where.Play);
  await page.waitForTimeout(50);
  const before = await pixel();
  for (let i = 0; i < 400; ++i) {
    await page.mouse.click(where.Play[0], where.Play[1]);
    await page.waitForTimeout(16);
    if ((await pixel()) !== before) {
      firstClick.push(await page.evaluate(() => performance.now()));
      break;
    }
  }
  if (run === 4) {
    await page.waitForTimeout(600);
    await page.mouse.click(where.Start[0], where.Start[1]);
    await page.waitForTimeout(3000);
    const ms = (await page.evaluate(() => window.Module.er.frameMs.slice(-120))).sort((a, b) => a - b);
    console.log(`frame in room 1 (poll to present, 120 frames): median ${ms[60].toFixed(2)} ms, p95 ${ms[114].toFixed(2)} ms, max ${ms[119].toFixed(2)} ms`);
  }
  await context.close();
}
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log(`navigation to first frame: median ${median(firstFrame).toFixed(0)} ms of ${firstFrame.length} loads (${firstFrame.map((x) => x.toFixed(0)).join(", ")})`);
console.log(`navigation to first accepted click: median ${median(firstClick).toFixed(0)} ms (${firstClick.map((x) => x.toFixed(0)).join(", ")})`);
await browser.close();
server.close();
rmSync(data, { recursive: true, force: true });
