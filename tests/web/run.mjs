// The web build played in Chromium: a loopback server of our own serves the
// build and the test scripts, Playwright drives Debian's Chromium.
//
//   node tests/web/run.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [FILTER]
//
// Ends with the line "N passed, N failed" and exit code 0 when all passed.
import { chromium } from "playwright-core";
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, existsSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const buildDir = resolve(process.argv[2] || join(root, "build-web"));
const program = process.argv[3] ? resolve(process.argv[3]) : join(root, "build/escape-room");
const filter = process.argv[4] || "";
const chromiumPath = process.env.CHROMIUM || "/usr/bin/chromium";
const saveName = "tavorlin_template_v29.txt";

// ---- the loopback server --------------------------------------------------------------------
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".txt": "text/plain" };
// "/" is the build; "/assets/" and "/fixtures/" the tree's own files.
function pathFor(url) {
  const p = decodeURIComponent(new URL(url, "http://127.0.0.1").pathname);
  if (p.includes("..")) return null;
  if (p.startsWith("/assets/")) return join(root, p);
  if (p.startsWith("/fixtures/")) return join(here, p);
  return join(buildDir, p === "/" ? "index.html" : p);
}
const server = createServer((req, res) => {
  const file = pathFor(req.url);
  if (!file || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream", "cache-control": "no-store" });
  res.end(readFileSync(file));
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}/`;

// ---- browser helpers -----------------------------------------------------------------------
const profiles = [];
function newProfile() {
  const dir = mkdtempSync(join(tmpdir(), "escape-room-web-"));
  profiles.push(dir);
  return dir;
}
async function openBrowser(profile, options = {}) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: options.viewport || { width: 1280, height: 720 },
    hasTouch: !!options.touch,
    ignoreHTTPSErrors: !!options.ignoreHTTPSErrors,
    args: ["--no-sandbox", "--autoplay-policy=no-user-gesture-required"],
  });
  // Nothing but the loopback server is ever asked for.
  await context.route("**/*", (route) => {
    const u = new URL(route.request().url());
    if (u.hostname === "127.0.0.1") route.continue();
    else {
      context.refusedRequests = (context.refusedRequests || 0) + 1;
      route.abort();
    }
  });
  const page = context.pages()[0] || (await context.newPage());
  page.on("pageerror", (e) => console.log("  page error: " + e.message));
  return { context, page };
}
async function load(page, query) {
  await page.goto(base + "index.html" + (query ? "?" + query : ""));
  await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.ready, null, { timeout: 30000 });
}
// Plays an automation script inside the page; returns {code, log}.
async function playScript(page, script, extra = "") {
  await load(page, "script=" + encodeURIComponent(script) + (extra ? "&" + extra : ""));
  await page.waitForFunction(() => window.escapeRoom.result, null, { timeout: 240000 });
  return page.evaluate(() => window.escapeRoom.result);
}
async function waitForSyncs(page) {
  // Saves reach IndexedDB asynchronously after SyncFiles; wait for the last.
  await page.waitForFunction(() => window.escapeRoom.syncs > 0 && window.escapeRoom.syncs >= window.escapeRoom.calls.filter((c) => c === "SyncFiles").length, null, { timeout: 30000 });
}
async function saveBytes(page) {
  return page.evaluate((name) => Array.from(FS.readFile("/save/" + name)), saveName);
}
function headlessSave(scripts) {
  const data = mkdtempSync(join(tmpdir(), "escape-room-desktop-"));
  profiles.push(data);
  for (const s of scripts) {
    const r = spawnSync(program, ["--headless", "--quiet", "--platform", "web", "--data-dir", data, "--script", join(root, s)], { encoding: "utf8" });
    if (r.status !== 0) throw new Error(`${program} --script ${s}: exit ${r.status}: ${r.stderr}`);
  }
  return Array.from(readFileSync(join(data, saveName)));
}
// Runs an automation script in the headless game on the web platform;
// returns its stderr and the save file it left.
function runHeadless(script, extra = []) {
  const data = mkdtempSync(join(tmpdir(), "escape-room-desktop-"));
  profiles.push(data);
  const file = join(data, "script.txt");
  writeFileSync(file, script);
  const r = spawnSync(program, ["--headless", "--platform", "web", "--data-dir", data, "--script", file, ...extra], { encoding: "utf8" });
  if (r.status !== 0) throw new Error(`headless script failed: ${r.stderr}`);
  const save = existsSync(join(data, saveName)) ? Array.from(readFileSync(join(data, saveName))) : [];
  return { stderr: r.stderr, save };
}
// Where each object of `steps` ([path, seconds to wait first]) is, in the
// virtual screen's pixels, as the headless game plays the steps.
function positionsOf(steps) {
  const pos = {};
  const script = steps.map(([p, w]) => `wait ${w}\nwhere ${p}\nclick ${p}\n`).join("");
  runHeadless(script, ["--verbose"]).stderr.split("\n").forEach((l) => {
    const m = /^where (\S+) (-?\d+) (-?\d+)$/.exec(l);
    if (m) pos[m[1]] = [Number(m[2]), Number(m[3])];
  });
  return pos;
}
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

// ---- the tests ------------------------------------------------------------------------------
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("the whole walkthrough plays in the browser", async () => {
  const { context, page } = await openBrowser(newProfile());
  try {
    const r = await playScript(page, "/assets/walkthrough.txt");
    expect(r.code === 0, "walkthrough failed: " + r.log.join("\n"));
    expect(!context.refusedRequests, "a request left the loopback address");
  } finally {
    await context.close();
  }
});

test("a failing script line is reported back to the test", async () => {
  const { context, page } = await openBrowser(newProfile());
  try {
    const r = await playScript(page, "/fixtures/failing.txt");
    expect(r.code === 1, "exit code " + r.code);
    expect(r.log.some((l) => l.includes("line 3: expected Canvas/Title to be inactive")), "no line named: " + r.log.join("\n"));
  } finally {
    await context.close();
  }
});

test("saves survive a browser restart and match the desktop file byte for byte", async () => {
  const profile = newProfile();
  let first = await openBrowser(profile);
  try {
    const r = await playScript(first.page, "/assets/walkthrough-first-half.txt");
    expect(r.code === 0, "first half failed: " + r.log.join("\n"));
    await waitForSyncs(first.page);
  } finally {
    await first.context.close();
  }
  const second = await openBrowser(profile);
  try {
    const r = await playScript(second.page, "/assets/walkthrough-second-half.txt");
    expect(r.code === 0, "second half (after the restart) failed: " + r.log.join("\n"));
    await waitForSyncs(second.page);
    const web = await saveBytes(second.page);
    const desktop = headlessSave(["assets/walkthrough-first-half.txt", "assets/walkthrough-second-half.txt"]);
    expect(web.length === desktop.length && web.every((b, i) => b === desktop[i]), `the save files differ (${web.length} and ${desktop.length} bytes)`);
  } finally {
    await second.context.close();
  }
});

test("mouse clicks and a touch tap at objects' screen positions hit what the headless game hits", async () => {
  // Where the objects are, from the headless game, in the virtual screen's pixels.
  const steps = [["Canvas/Title/Play_Page/Play", 0.5], ["Canvas/Title/inst/Start", 0.4], ["Canvas/Bg1/obj1", 0.5]];
  const pos = positionsOf(steps);
  expect(Object.keys(pos).length === 3, "no positions from the headless game");
  // The same presses in the headless game, by position: its save file is the reference.
  const reference = runHeadless(steps.map(([p, w]) => `wait ${w}\ntap ${pos[p][0]} ${pos[p][1]}\n`).join("") + "wait 1.5\n");
  // A window of another shape than the game's: the page letter-boxes it.
  const viewport = { width: 1000, height: 700 };
  const { context, page } = await openBrowser(newProfile(), { viewport, touch: true });
  try {
    await load(page, "verbose=1");
    await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    const vw = Math.min(viewport.width, Math.round((viewport.height * 1280) / 720));
    const vh = Math.round((vw * 720) / 1280);
    const toPage = ([x, y]) => [(viewport.width - vw) / 2 + (x * vw) / 1280, Math.floor((viewport.height - vh) / 2) + (y * vh) / 720];
    for (const [path, w] of steps) {
      await page.waitForTimeout(w * 1000 + 300);
      const [x, y] = toPage(pos[path]);
      if (path.endsWith("obj1")) await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y);
    }
    await page.waitForTimeout(1800);
    await waitForSyncs(page);
    const web = await saveBytes(page);
    expect(web.length === reference.save.length && web.every((b, i) => b === reference.save[i]), "the browser's save differs from the headless game's");
  } finally {
    await context.close();
  }
});

test("screenshots of the title and a room come out of the browser", async () => {
  const { context, page } = await openBrowser(newProfile());
  try {
    const r = await playScript(page, "/fixtures/screens.txt");
    expect(r.code === 0, "screenshot script failed: " + r.log.join("\n"));
    for (const name of ["web-title.png", "web-room.png"]) {
      const bytes = Buffer.from(await page.evaluate((p) => Array.from(FS.readFile(p)), "/tmp/" + name));
      expect(bytes.length > 10000 && bytes.readUInt32BE(16) === 1280 && bytes.readUInt32BE(20) === 720, name + " is not a 1280x720 picture");
      // Kept beside the build for a person to compare with the desktop's.
      writeFileSync(join(buildDir, name), bytes);
    }
  } finally {
    await context.close();
  }
});

test("the page's domain reaches the game and the page's functions are called", async () => {
  const { context, page } = await openBrowser(newProfile());
  try {
    const r = await playScript(page, "/fixtures/portal_ads.txt", "domain=portal.example&verbose=1");
    expect(r.code === 0, "portal script failed: " + r.log.join("\n"));
    const calls = await page.evaluate(() => window.escapeRoom.calls);
    expect(calls.filter((c) => c === "gd_ad_fun").length === 1, "gd_ad_fun calls: " + calls.join(","));
    expect(calls.includes("SyncFiles"), "no SyncFiles after a save: " + calls.join(","));
    expect(!calls.some((c) => c === "a4g_ad_fun" || c === "cpm_ad_fun" || c === "adinplay_ad_fun"), "another network was asked: " + calls.join(","));
  } finally {
    await context.close();
  }
});

// The feeds' HTTPS fixture server (tests/promo/fixture_server.py) on loopback,
// serving `files` ({path: text}); resolves to {port, stop}.
async function httpsServer(files) {
  const rootDir = mkdtempSync(join(tmpdir(), "escape-room-feeds-"));
  const work = mkdtempSync(join(tmpdir(), "escape-room-feeds-work-"));
  profiles.push(rootDir, work);
  for (const [p, text] of Object.entries(files)) {
    mkdirSync(dirname(join(rootDir, p)), { recursive: true });
    writeFileSync(join(rootDir, p), text);
  }
  const child = spawn("python3", [join(root, "tests/promo/fixture_server.py"), "--root", rootDir, "--work", work, "--lifetime", "120"], { stdio: ["pipe", "pipe", "inherit"] });
  const port = await new Promise((ok, fail) => {
    let out = "";
    const timer = setTimeout(() => fail(new Error("the HTTPS fixture server did not start")), 30000);
    child.stdout.on("data", (d) => {
      out += d;
      const m = /ports (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(Number(m[1]));
      }
    });
  });
  return { port, stop: () => child.stdin.end() };
}

test("the browser's fetch reads the ad-network list over HTTPS and the game asks the listed network", async () => {
  const list = JSON.stringify([{ gd_websites: "x", a4g_websites: "x", adinplay_websites: "portal.example", cpm_websites: "x", others_ad: "" }]);
  const server = await httpsServer({ "ads/Ad_Controller.json": list });
  // The test browser takes the fixture's throw-away certificate; the game's
  // own checks (https only, status, size, loopback in scripted runs) still apply.
  const { context, page } = await openBrowser(newProfile(), { ignoreHTTPSErrors: true });
  try {
    const f = "Canvas/Feeds:Feed_Settings.";
    const sets = [`portal_host=127.0.0.1:${server.port}`, "ad_folder=ads"].map((c) => "set=" + encodeURIComponent(f + c)).join("&");
    // A player's run (not scripted): the fetch completes between frames.
    await load(page, "domain=portal.example&verbose=1&" + sets);
    await page.waitForFunction(() => window.escapeRoom.log.some((l) => l.includes("apply_run_adinplay_ad")), null, { timeout: 20000 }).catch(() => {});
    const log = await page.evaluate(() => window.escapeRoom.log);
    expect(log.some((l) => l.includes("json_loaded")), "the list did not load: " + log.slice(-15).join("\n"));
    const pos = positionsOf([["Canvas/Title/Play_Page/Play", 0.5], ["Canvas/Title/inst/Start", 0.4]]);
    for (const [path, w] of [["Canvas/Title/Play_Page/Play", 0.2], ["Canvas/Title/inst/Start", 0.7]]) {
      await page.waitForTimeout(w * 1000);
      await page.mouse.click(pos[path][0], pos[path][1]);
    }
    await page.waitForFunction(() => window.escapeRoom.calls.includes("adinplay_ad_fun"), null, { timeout: 5000 }).catch(() => {});
    const calls = await page.evaluate(() => window.escapeRoom.calls);
    expect(calls.includes("adinplay_ad_fun"), "the listed network was not asked: " + calls.join(","));
  } finally {
    await context.close();
    server.stop();
  }
});

// ---- run ------------------------------------------------------------------------------------
let passed = 0, failed = 0;
for (const t of tests) {
  if (filter && !t.name.includes(filter)) continue;
  const started = Date.now();
  try {
    await t.fn();
    passed++;
    console.log(`ok   ${t.name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${t.name}: ${e.message}`);
  }
}
server.close();
for (const p of profiles) rmSync(p, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
