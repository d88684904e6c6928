// Figures of the web build in headless Chromium, served by our own host
// server (tools/serve_web.py, as `make serve-web` serves it) on loopback;
// measured, never asserted:
//   - what crossed the wire on a first visit, from the browser's own resource
//     timing (the page's requests and its service worker's), file by file;
//   - navigation to the first frame and to the first accepted click, median
//     of 5 first visits;
//   - a second visit (from the service worker): bytes and first frame;
//   - the frame's own work in room 1.
//
//   node tests/web/bench.mjs BUILD_WEB_DIR HEADLESS_PROGRAM
//
// ACCEPT_ENCODING=gzip makes the browser ask as it does of a site served
// without TLS, where Chromium offers no Brotli (it offers Brotli to
// loopback, which it counts as secure).
import { chromium } from "playwright-core";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { serveBuild } from "./serve.mjs";

const buildDir = resolve(process.argv[2] || "build-web");
const program = resolve(process.argv[3] || "build/escape-room");
const chromiumPath = process.env.CHROMIUM || (existsSync("/usr/bin/chromium") ? "/usr/bin/chromium" : "chromium");
const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];

const server = await serveBuild(buildDir);
const base = `http://127.0.0.1:${server.port}/index.html`;

// Where Play is, from the headless game.
const data = mkdtempSync(join(tmpdir(), "escape-room-bench-"));
writeFileSync(join(data, "s.txt"), "wait 0.5\nwhere Canvas/Title/Play_Page/Play\nclick Canvas/Title/Play_Page/Play\nwait 0.4\nwhere Canvas/Title/inst/Start\n");
const where = {};
spawnSync(program, ["--headless", "--verbose", "--data-dir", data, "--script", join(data, "s.txt")], { encoding: "utf8" })
  .stderr.split("\n")
  .forEach((l) => {
    const m = /^where \S+\/(\w+) (\d+) (\d+)$/.exec(l);
    if (m) where[m[1]] = [Number(m[2]), Number(m[3])];
  });

// [path, bytes on the wire, encoded body, decoded body] of every request a
// timeline recorded.
const timed = () =>
  [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")].map((e) => [new URL(e.name).pathname, e.transferSize, e.encodedBodySize, e.decodedBodySize]);
const sum = (entries) => entries.reduce((n, e) => n + e[1], 0);
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];

const browser = await chromium.launch({ executablePath: chromiumPath, args });
const firstFrame = [], firstClick = [], wire = [], missing = [];
let files = null, second = null, frame = null;
for (let run = 0; run < 5; ++run) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 720 },
    extraHTTPHeaders: process.env.ACCEPT_ENCODING ? { "Accept-Encoding": process.env.ACCEPT_ENCODING } : {},
  });
  const page = await context.newPage();
  const from = server.served.length;
  await page.goto(base);
  await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
  firstFrame.push(await page.evaluate(() => window.escapeRoom.firstFrameAt));
  missing.push(await page.evaluate(() => window.Module.er.notReadyInFirstFrame));
  // Click Play until the game takes it: the title's first page gives way to
  // the instructions, so the pixel under the button changes.
  const pixel = () =>
    page.evaluate(([x, y]) => {
      const c = document.getElementById("game");
      const d = c.getContext("2d").getImageData(Math.round((x * c.width) / 1280), Math.round((y * c.height) / 720), 1, 1).data;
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
  // The service worker's downloads belong to the first visit too.
  await page.waitForFunction(() => window.escapeRoom.worker && window.escapeRoom.worker !== "registering", null, { timeout: 30000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  const worker = context.serviceWorkers()[0] || (await context.waitForEvent("serviceworker"));
  await page.waitForTimeout(500);
  const pageEntries = await page.evaluate(timed);
  const workerEntries = await worker.evaluate(timed);
  const script = server.served.slice(from).filter((a) => a.path === "/sw.js").reduce((n, a) => n + a.bytes, 0);
  wire.push(sum(pageEntries) + sum(workerEntries) + script);
  if (run === 0) files = { pageEntries, workerEntries, script, encodings: server.served.slice(from) };
  if (run === 4) {
    await page.waitForTimeout(600);
    await page.mouse.click(where.Start[0], where.Start[1]);
    await page.waitForTimeout(3000);
    const ms = (await page.evaluate(() => window.Module.er.frameMs.slice(-120))).sort((a, b) => a - b);
    frame = `frame in room 1 (poll to present, 120 frames): median ${ms[60].toFixed(2)} ms, p95 ${ms[114].toFixed(2)} ms, max ${ms[119].toFixed(2)} ms`;
    // A second visit in the same profile: the worker answers.
    const again = await context.newPage();
    const at = server.served.length;
    await again.goto(base);
    await again.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    second = { frame: await again.evaluate(() => window.escapeRoom.firstFrameAt), bytes: sum(await again.evaluate(timed)), asked: server.served.slice(at).length };
  }
  await context.close();
}
const kb = (n) => (n / 1000).toFixed(1) + " kB";
console.log("first visit, file by file (page, then service worker): path, on the wire, body as sent, body decoded, encoding");
for (const [who, entries] of [["page", files.pageEntries], ["worker", files.workerEntries]])
  for (const [path, t, enc, dec] of entries) {
    const answers = files.encodings.filter((a) => a.path === (path === "/" ? "/index.html" : path));
    const answer = who === "page" ? answers[0] : answers[answers.length - 1];
    console.log(`  ${who.padEnd(6)} ${path.padEnd(24)} ${kb(t).padStart(9)} ${kb(enc).padStart(9)} ${kb(dec).padStart(9)}  ${answer ? answer.encoding + " " + answer.status : ""}`);
  }
console.log(`  worker script sw.js ${kb(files.script)}`);
console.log(`first visit on the wire: median ${kb(median(wire))} of 5 loads (${wire.map(kb).join(", ")})`);
console.log(`navigation to first frame: median ${median(firstFrame).toFixed(0)} ms of ${firstFrame.length} loads (${firstFrame.map((x) => x.toFixed(0)).join(", ")})`);
console.log(`pictures left out of the first frame: ${missing.join(", ")}`);
console.log(`navigation to first accepted click: median ${median(firstClick).toFixed(0)} ms (${firstClick.map((x) => x.toFixed(0)).join(", ")})`);
console.log(`second visit (service worker): ${kb(second.bytes)} on the wire, ${second.asked} requests reached the server, first frame at ${second.frame.toFixed(0)} ms`);
console.log(frame);
await browser.close();
server.stop();
rmSync(data, { recursive: true, force: true });
