// The web build played in Chromium: a loopback server of our own serves the
// build and the test scripts, Playwright drives Debian's Chromium.
//
//   node tests/web/run.mjs BUILD_WEB_DIR HEADLESS_PROGRAM [FILTER]
//
// Chromium is Debian's (on PATH, or CHROMIUM=path); it runs without its
// sandbox only when the tests run as root, where it cannot have one.
//
// Ends with the line "N passed, N failed" and exit code 0 when all passed.
import { chromium } from "playwright-core";
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, existsSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBuild } from "./serve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const buildDir = resolve(process.argv[2] || join(root, "build-web"));
const program = process.argv[3] ? resolve(process.argv[3]) : join(root, "build/escape-room");
const filter = process.argv[4] || "";
const chromiumPath = process.env.CHROMIUM || findOnPath("chromium") || "/usr/bin/chromium";
function findOnPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) if (dir && existsSync(join(dir, name))) return join(dir, name);
  return null;
}
const chromiumArgs = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const saveName = "tavorlin_template_v29.txt";

// ---- the loopback server --------------------------------------------------------------------
// Our host server (tools/serve_web.py) serves the build at "/" as a host
// would, and the tree's own scripts at "/assets/" and "/fixtures/".
const server = await serveBuild(buildDir, { "/assets/": join(root, "assets"), "/fixtures/": join(here, "fixtures") });
const base = `http://127.0.0.1:${server.port}/`;
// Pictures a person compares with the desktop's are kept in the compiler's
// tree, never in the folder a host serves.
const shotsDir = join(root, "build-web-tree");
mkdirSync(shotsDir, { recursive: true });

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
    isMobile: !!options.mobile,
    // What the browser offers a site without TLS, where it has no Brotli.
    extraHTTPHeaders: options.acceptEncoding ? { "Accept-Encoding": options.acceptEncoding } : {},
    deviceScaleFactor: options.mobile ? 2 : 1,
    args: [...chromiumArgs, "--autoplay-policy=no-user-gesture-required", ...(options.args || [])],
  });
  // Nothing but the loopback server is ever asked for. Routing turns the
  // browser's cache off, so the tests of caching and of the service worker
  // go without it (they check the server's own list of answers instead).
  if (options.route !== false)
    await context.route("**/*", (route) => {
      const u = new URL(route.request().url());
      if (u.hostname === "127.0.0.1" || u.hostname === "localhost") route.continue();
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
// Waits until the game's own clock has reached `seconds` of play. The clock
// is the sum of the frames' steps, so on a loaded machine, where frames come
// late and long steps are cut short, it lags the page's clock: waiting on it
// lines the page's presses up with the headless game's simulated waits.
async function untilGameTime(page, seconds) {
  await page.waitForFunction((t) => window.Module.er.gameTime >= t, seconds, { timeout: 120000, polling: 10 });
}
const gameTime = (page) => page.evaluate(() => window.Module.er.gameTime);
function expect(cond, what) {
  if (!cond) throw new Error(what);
}

// ---- the tests ------------------------------------------------------------------------------
const tests = [];
const test = (name, fn) => tests.push({ name, fn });

// The sounds the walkthrough plays (all but the puzzle pieces' own, which
// its skips and solutions do not press).
const walkthroughSounds = ["Bg_snd", "Bgmove_snd", "Clk_snd", "Dooropen_snd", "objtake_snd", "Objhit_snd", "iobj_remove_snd", "Gameover_snd"];

test("the whole walkthrough plays in the browser, every sound decoded and played through WebAudio", async () => {
  const { context, page } = await openBrowser(newProfile());
  try {
    const r = await playScript(page, "/assets/walkthrough.txt", "verbose=1");
    expect(r.code === 0, "walkthrough failed: " + r.log.join("\n"));
    expect(!context.refusedRequests, "a request left the loopback address");
    const log = await page.evaluate(() => window.escapeRoom.log);
    const decoded = log.filter((l) => /^audio: "\w+" decoded \(.*\.ogg, \d+\.\d\d s\)$/.test(l));
    expect(decoded.length === 11, "decoded sounds:\n" + decoded.join("\n"));
    const problems = log.filter((l) => /^audio: .*(does not decode|once it is decoded)/.test(l));
    expect(problems.length === 0, problems.join("\n"));
    for (const name of walkthroughSounds)
      expect(log.includes(`audio: "${name}" plays through WebAudio`), name + " did not play through WebAudio");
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
    // Each press a little after the headless game's (0.3 s of play), and
    // the last one given more play than the reference's 1.5 s to save.
    let at = 0;
    for (const [path, w] of steps) {
      at += w + 0.3;
      await untilGameTime(page, at);
      const [x, y] = toPage(pos[path]);
      if (path.endsWith("obj1")) await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y);
    }
    await untilGameTime(page, at + 1.8);
    await waitForSyncs(page);
    const web = await saveBytes(page);
    expect(web.length === reference.save.length && web.every((b, i) => b === reference.save[i]), "the browser's save differs from the headless game's");
  } finally {
    await context.close();
  }
});

test("keys and a gamepad play into the first room and take the letter as the headless game's keys do", async () => {
  // The keys each step takes, as the headless game finds them (Tab for the
  // title's buttons, the arrows of the gamepad's d-pad for the letter).
  const steps = [
    [0.5, "focus Canvas/Title/Play_Page/Play"],
    [0.4, "focus Canvas/Title/inst/Start"],
    [0.5, "focus arrows Canvas/Bg1/obj1"],
  ];
  const script = steps.map(([w, f]) => `wait ${w}\n${f}\nkey enter\n`).join("") + "wait 1.5\n";
  const reference = runHeadless(script, ["--verbose"]);
  const routes = reference.stderr.split("\n").map((l) => /^focus route \S+: (.*)$/.exec(l)).filter((m) => m).map((m) => m[1]);
  expect(routes.length === steps.length, "the headless game logged " + routes.length + " routes");
  const { context, page } = await openBrowser(newProfile());
  try {
    // A gamepad the page reads through the Gamepad API, its buttons set by the test.
    await page.addInitScript(() => {
      window.testPad = { index: 0, id: "test pad", connected: true, mapping: "standard", axes: [0, 0, 0, 0], buttons: [] };
      for (let i = 0; i < 17; i++) window.testPad.buttons.push({ pressed: false, value: 0 });
      Object.defineProperty(navigator, "getGamepads", { value: () => [window.testPad], configurable: true });
    });
    await load(page, "verbose=1");
    await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    const padButton = { "key left": 14, "key right": 15, "key up": 12, "key down": 13, "key enter": 0 };
    const settle = async () => untilGameTime(page, (await gameTime(page)) + 0.1);
    const press = async (k, pad) => {
      if (pad) {
        await page.evaluate((b) => (window.testPad.buttons[b] = { pressed: true, value: 1 }), padButton[k]);
        await settle();
        await page.evaluate((b) => (window.testPad.buttons[b] = { pressed: false, value: 0 }), padButton[k]);
      } else {
        await page.keyboard.press({ "key tab": "Tab", "key shift+tab": "Shift+Tab", "key enter": "Enter" }[k]);
      }
      await settle();
    };
    let at = 0;
    for (let i = 0; i < steps.length; i++) {
      at += steps[i][0];
      await untilGameTime(page, at);
      const pad = steps[i][1].startsWith("focus arrows");
      const keys = routes[i] === "none" ? [] : routes[i].split(", ");
      for (const k of [...keys, "key enter"]) await press(k, pad);
      at = await gameTime(page);
    }
    await untilGameTime(page, at + 1.8);
    const log = await page.evaluate(() => window.escapeRoom.log);
    expect(log.some((l) => l === "focus Canvas/Bg1/obj1"), "the gamepad's d-pad never put the focus on the letter");
    await waitForSyncs(page);
    expect(sameBytes(await saveBytes(page), reference.save), "the browser's save differs from the headless game's");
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
      writeFileSync(join(shotsDir, name), bytes);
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
    await page.waitForFunction(() => window.escapeRoom.log.some((l) => l.includes("apply_run_adinplay_ad")), null, { timeout: 60000 }).catch(() => {});
    const log = await page.evaluate(() => window.escapeRoom.log);
    expect(log.some((l) => l.includes("json_loaded")), "the list did not load: " + log.slice(-15).join("\n"));
    const pos = positionsOf([["Canvas/Title/Play_Page/Play", 0.5], ["Canvas/Title/inst/Start", 0.4]]);
    for (const [path, w] of [["Canvas/Title/Play_Page/Play", 0.2], ["Canvas/Title/inst/Start", 0.7]]) {
      await untilGameTime(page, (await gameTime(page)) + w);
      await page.mouse.click(pos[path][0], pos[path][1]);
    }
    await page.waitForFunction(() => window.escapeRoom.calls.includes("adinplay_ad_fun"), null, { timeout: 30000 }).catch(() => {});
    const calls = await page.evaluate(() => window.escapeRoom.calls);
    expect(calls.includes("adinplay_ad_fun"), "the listed network was not asked: " + calls.join(","));
  } finally {
    await context.close();
    server.stop();
  }
});

// Where a point of the game's 1280 x 720 screen is on a page of `viewport`'s
// size: the game is letter-boxed in the middle.
function toPage(viewport, [x, y]) {
  const vw = Math.min(viewport.width, Math.round((viewport.height * 1280) / 720));
  const vh = Math.round((vw * 720) / 1280);
  return [(viewport.width - vw) / 2 + (x * vw) / 1280, Math.floor((viewport.height - vh) / 2) + (y * vh) / 720];
}
const playAndStart = [["Canvas/Title/Play_Page/Play", 0.5], ["Canvas/Title/inst/Start", 0.4]];
// Taps Play and then Start as a player would; returns the save the headless
// game writes for the same presses.
async function tapIntoRoom1(page, viewport, touch) {
  const pos = positionsOf(playAndStart);
  const reference = runHeadless(playAndStart.map(([p, w]) => `wait ${w}\ntap ${pos[p][0]} ${pos[p][1]}\n`).join("") + "wait 1.5\n");
  // Timed by the game's clock, from where it stands now (a page that held
  // the game still has played less than its own time).
  let at = await gameTime(page);
  for (const [path, w] of playAndStart) {
    at += w + 0.3;
    await untilGameTime(page, at);
    const [x, y] = toPage(viewport, pos[path]);
    if (touch) await page.touchscreen.tap(x, y);
    else await page.mouse.click(x, y);
  }
  await untilGameTime(page, at + 1.8);
  return reference.save;
}
const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
// The files of the folder a host serves.
const folderFiles = () => readdirSync(buildDir).sort();
const twinOf = (f) => /\.(br|gz)$/.test(f);
// Waits until the service worker holds every file of the build.
async function waitForWorker(page) {
  await page.waitForFunction(() => window.escapeRoom.worker !== "" && window.escapeRoom.worker !== "registering", null, { timeout: 30000 });
  const state = await page.evaluate(() => window.escapeRoom.worker);
  expect(state === "registered", "service worker: " + state);
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names.find((n) => n.startsWith("escape-room-")));
    return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)).sort() };
  });
}

// What crossed the wire on a first visit, as the browser counts it
// (resource timing): the page's own requests, its service worker's, and the
// worker's script; `served` is the server's list of answers for the visit.
async function firstVisitBytes(context, page, served) {
  const timed = () => [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")].map((e) => [new URL(e.name).pathname.slice(1), e.transferSize]);
  const pageEntries = await page.evaluate(timed);
  const worker = context.serviceWorkers()[0] || (await context.waitForEvent("serviceworker"));
  const workerEntries = await worker.evaluate(timed);
  const script = served.filter((a) => a.path === "/sw.js").reduce((n, a) => n + a.bytes, 0);
  return { total: [...pageEntries, ...workerEntries].reduce((n, [, b]) => n + b, 0) + script, pageEntries };
}

test("the folder holds only what the page loads, each file compressed, the first visit within 0.8 MB on the wire and its first frame whole", async () => {
  const from = server.served.length;
  const { context, page } = await openBrowser(newProfile(), { route: false });
  try {
    await load(page, "");
    await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    // The program starts once the opening screen's pictures are decoded
    // (the rest follow): its first frame left none out.
    expect((await page.evaluate(() => Module.er.notReadyInFirstFrame)) === 0, "the first frame lacked pictures");
    const cached = await waitForWorker(page);
    const served = server.served.slice(from);
    const requested = new Set(served.filter((a) => a.status === 200 || a.status === 304).map((a) => a.path.slice(1)));
    const files = folderFiles();
    const stray = files.filter((f) => !requested.has(twinOf(f) ? f.slice(0, -3) : f));
    expect(stray.length === 0, "in the folder but never loaded: " + stray.join(", "));
    expect(files.every((f) => statSync(join(buildDir, f)).isFile()), "the folder holds a folder");
    for (const f of files.filter((f) => !twinOf(f) && !f.endsWith(".png")))
      expect(files.includes(f + ".br") && files.includes(f + ".gz"), f + " lacks its .br or .gz");
    // The data package holds the scene and the pictures and sounds it
    // names, nothing else: no walkthrough, schema or notes for a player to
    // download.
    const packed = await page.evaluate(() => {
      const out = [];
      (function walk(dir) {
        for (const name of FS.readdir(dir)) {
          if (name === "." || name === "..") continue;
          const path = dir + "/" + name;
          if (FS.isDir(FS.stat(path).mode)) walk(path);
          else out.push(path.slice("/assets/".length));
        }
      })("/assets");
      return out;
    });
    const scene = JSON.parse(readFileSync(join(root, "assets/scene.json"), "utf8"));
    const named = new Set(["scene.json", ...Object.values(scene.images), ...Object.values(scene.sounds)]);
    const extra = packed.filter((f) => !named.has(f));
    expect(extra.length === 0, "in the data package but not the scene's: " + extra.join(", "));
    expect(packed.length === named.size, `the data package holds ${packed.length} files, the scene names ${named.size}`);
    // The worker keeps every file the page loads (its own script aside).
    const loaded = [...requested].filter((f) => f !== "sw.js" && !f.startsWith("fixtures/") && !f.startsWith("assets/")).sort();
    expect(JSON.stringify(cached.files) === JSON.stringify(loaded), `cached ${cached.files} but loaded ${loaded}`);
    // Brotli where the browser offers it (Chromium does to secure origins,
    // loopback among them), gzip otherwise.
    for (const f of ["/index.html", "/escape-room.js", "/escape-room.wasm", "/escape-room.data"]) {
      const a = served.find((x) => x.path === f && x.status === 200);
      expect(a && (a.encoding === "br" || a.encoding === "gzip"), f + " was not sent compressed: " + JSON.stringify(a));
    }
    const wasm = await page.evaluate(() => performance.getEntriesByName(new URL("escape-room.wasm", location.href).href)[0]);
    expect(wasm && wasm.encodedBodySize < wasm.decodedBodySize / 2, "the program crossed the wire uncompressed");
    const { total, pageEntries } = await firstVisitBytes(context, page, served);
    expect(total <= 800000, `${total} bytes crossed the wire for a first visit`);
    // The worker's copies of what the page had loaded come from the
    // browser's cache: the server answers 304, without the body.
    for (const [f] of pageEntries.filter(([f]) => cached.files.includes(f)))
      expect(served.some((a) => a.path === "/" + f && a.status === 304), f + " was downloaded again for the worker: " + JSON.stringify(served));
  } finally {
    await context.close();
  }
});

test("offered gzip only (a site without TLS), the first visit is gzip and within 0.8 MB on the wire", async () => {
  const from = server.served.length;
  const { context, page } = await openBrowser(newProfile(), { route: false, acceptEncoding: "gzip, deflate" });
  try {
    await load(page, "");
    await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    await waitForWorker(page);
    const served = server.served.slice(from);
    // (The browser fetches the worker's script itself, without the test's
    // headers: it is left out.)
    const sent = served.filter((a) => a.status === 200 && !a.path.endsWith(".png") && a.path !== "/sw.js");
    expect(sent.length > 0 && sent.every((a) => a.encoding === "gzip"), "not all sent as gzip: " + JSON.stringify(sent));
    const { total } = await firstVisitBytes(context, page, served);
    expect(total <= 800000, `${total} bytes crossed the wire for a first visit with gzip`);
  } finally {
    await context.close();
  }
});

test("a second visit with the network off starts from the service worker, reaches room 1 and saves", async () => {
  const profile = newProfile();
  const first = await openBrowser(profile, { route: false });
  try {
    await load(first.page, "");
    await waitForWorker(first.page);
  } finally {
    await first.context.close();
  }
  const from = server.served.length;
  const viewport = { width: 1280, height: 720 };
  const second = await openBrowser(profile, { route: false });
  try {
    await second.context.setOffline(true);
    await load(second.page, "");
    await second.page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    const reference = await tapIntoRoom1(second.page, viewport, false);
    await waitForSyncs(second.page);
    const web = await saveBytes(second.page);
    expect(sameBytes(web, reference), "the offline visit's save differs from the headless game's");
    expect(web.length > 0, "no save");
    const asked = server.served.slice(from).filter((a) => !a.path.startsWith("/sw.js"));
    expect(asked.length === 0, "the offline visit reached the server: " + JSON.stringify(asked));
  } finally {
    await second.context.close();
  }
});

test("inside another site's frame the page plays without a service worker", async () => {
  const { context, page } = await openBrowser(newProfile(), { route: false });
  try {
    // localhost and 127.0.0.1 are two sites: the portal's page and the game's.
    const game = base + "index.html";
    await page.goto(`http://localhost:${server.port}/fixtures/portal_frame.html?game=${encodeURIComponent(game)}`);
    const frame = await (await page.waitForSelector("iframe")).contentFrame();
    await frame.waitForFunction(() => window.escapeRoom && window.escapeRoom.firstFrameAt && window.escapeRoom.worker, null, { timeout: 30000 });
    expect((await frame.evaluate(() => window.escapeRoom.worker)) === "none: in another site's frame", "the framed page started a worker");
    // (Chromium may refuse the question itself in such a frame: no worker either.)
    expect(!(await frame.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!r, () => false))), "a worker is registered in the frame");
  } finally {
    await context.close();
  }
});

test("the testing parameters (script, set, platform) are left out on a host's address, and a script of another origin everywhere", async () => {
  // game.example stands for a host: the browser resolves it to the loopback server.
  const host = `http://game.example:${server.port}/`;
  // Every name resolves to loopback: nothing leaves this machine.
  const { context, page } = await openBrowser(newProfile(), { route: false, args: ["--host-resolver-rules=MAP * 127.0.0.1"] });
  try {
    const from = server.served.length;
    const sets = ["portal_host=elsewhere.example", "ad_folder=ads"].map((c) => "set=" + encodeURIComponent("Canvas/Feeds:Feed_Settings." + c)).join("&");
    await page.goto(`${host}index.html?verbose=1&script=/fixtures/failing.txt&platform=android&${sets}`);
    await page.waitForFunction(() => window.escapeRoom && window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    const log = await page.evaluate(() => window.escapeRoom.log);
    for (const name of ["script", "platform", "set"])
      expect(log.includes(`the page's parameter ${name} is for testing on this machine only: left out`), name + " was not left out:\n" + log.slice(0, 20).join("\n"));
    expect(!server.served.slice(from).some((a) => a.path.startsWith("/fixtures/")), "the script was fetched");
    expect((await page.evaluate(() => window.escapeRoom.result)) === null, "a script ran");
    const unset = "feeds: the setting Feed_Settings.portal_host is empty, so that feed is not fetched";
    await page.waitForFunction((line) => window.escapeRoom.log.includes(line), unset, { timeout: 10000 }).catch(() => {});
    expect((await page.evaluate(() => window.escapeRoom.log)).includes(unset), "the settings were applied");
    // On this machine, a script from another origin (localhost is another
    // site than 127.0.0.1) is left out too.
    const page2 = await context.newPage();
    const other = encodeURIComponent(`http://localhost:${server.port}/fixtures/failing.txt`);
    await page2.goto(`${base}index.html?script=${other}`);
    await page2.waitForFunction(() => window.escapeRoom && window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    const log2 = await page2.evaluate(() => window.escapeRoom.log);
    expect(log2.some((l) => l.startsWith(`the page's parameter script (not of this page's origin: http://localhost:${server.port})`)), "the other origin's script was not refused:\n" + log2.slice(0, 20).join("\n"));
    expect((await page2.evaluate(() => window.escapeRoom.result)) === null, "the other origin's script ran");
  } finally {
    await context.close();
  }
});

test("a phone held upright shows the turn page, ignores taps, and plays once turned", async () => {
  const upright = { width: 390, height: 844 };
  const turned = { width: 844, height: 390 };
  const { context, page } = await openBrowser(newProfile(), { viewport: upright, touch: true, mobile: true });
  try {
    await load(page, "verbose=1");
    await page.waitForFunction(() => window.escapeRoom.firstFrameAt, null, { timeout: 30000 });
    expect(await page.isVisible("#turn"), "no turn page at 390 x 844");
    await page.screenshot({ path: join(shotsDir, "web-phone-upright.png") });
    // The game holds still: no frames while the page shows.
    const frames = await page.evaluate(() => Module.er.frames);
    const pos = positionsOf(playAndStart);
    const [x, y] = toPage(upright, pos["Canvas/Title/Play_Page/Play"]);
    await page.touchscreen.tap(x, y);
    await page.waitForTimeout(700);
    expect((await page.evaluate(() => Module.er.frames)) === frames, "the game ran frames under the turn page");
    expect(!(await page.evaluate(() => window.escapeRoom.fullScreenAsked)), "full screen asked for while upright");
    await page.setViewportSize(turned);
    await page.waitForFunction(() => document.getElementById("turn").hidden, null, { timeout: 5000 });
    const reference = await tapIntoRoom1(page, turned, true);
    const log = await page.evaluate(() => window.escapeRoom.log);
    expect(log.filter((l) => l.startsWith("web_name...")).length === 1, "Play was pressed other than once");
    await waitForSyncs(page);
    expect(sameBytes(await saveBytes(page), reference), "the turned phone's save differs from the headless game's");
    expect(await page.evaluate(() => window.escapeRoom.fullScreenAsked), "the first tap in landscape did not ask for full screen");
    await page.screenshot({ path: join(shotsDir, "web-phone-turned.png") });
  } finally {
    await context.close();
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
server.stop();
for (const p of profiles) rmSync(p, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
