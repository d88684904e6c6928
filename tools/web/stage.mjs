// Makes the folder a host serves from the compiler's tree:
//
//   node tools/web/stage.mjs build-web-tree build-web
//
// The folder is emptied and filled with exactly the files the page loads:
// the page, the program, the data package, the service worker (told the
// build's hash and its list of files), the web manifest, the favicon and the
// home-screen icons; beside each compressible one its .br and .gz, made once
// here so a host sends them without compressing on every request.
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync, statSync } from "node:fs";
import { join, dirname, extname } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, deflateSync, gzipSync } from "node:zlib";

const here = dirname(fileURLToPath(import.meta.url));
const [tree, out] = process.argv.slice(2);
if (!tree || !out) {
  console.error("usage: node tools/web/stage.mjs TREE OUT");
  process.exit(2);
}

// ---- the icons, drawn in the game's colours ---------------------------------------------------
// A door with a golden knob on the night-blue wall, on a 64-unit grid.
const colours = { wall: [59, 74, 107], floor: [42, 49, 80], line: [30, 30, 30], door: [139, 90, 54], panel: [176, 122, 74], gold: [224, 176, 64] };
function roundRect(x0, y0, x1, y1, r) {
  return (x, y) => {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const cx = Math.min(Math.max(x, x0 + r), x1 - r), cy = Math.min(Math.max(y, y0 + r), y1 - r);
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
  };
}
const circle = (cx, cy, r) => (x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
const shapes = [
  [roundRect(0, 0, 64, 64, 12), colours.wall],
  [(x, y) => roundRect(0, 0, 64, 64, 12)(x, y) && y >= 50, colours.floor],
  [roundRect(18, 8, 46, 56, 4), colours.line],
  [roundRect(20, 10, 44, 54, 3), colours.door],
  [roundRect(23.5, 13.5, 40.5, 50.5, 2), colours.line],
  [roundRect(25, 15, 39, 49, 1.5), colours.panel],
  [circle(36, 33, 3.6), colours.line],
  [circle(36, 33, 2.6), colours.gold],
];
function drawIcon(size) {
  const px = Buffer.alloc(size * size * 4);
  const n = 4; // samples a side per pixel
  for (let py = 0; py < size; ++py)
    for (let pxl = 0; pxl < size; ++pxl) {
      let r = 0, g = 0, b = 0, a = 0;
      for (let sy = 0; sy < n; ++sy)
        for (let sx = 0; sx < n; ++sx) {
          const x = ((pxl + (sx + 0.5) / n) * 64) / size, y = ((py + (sy + 0.5) / n) * 64) / size;
          let c = null;
          for (const [inside, colour] of shapes) if (inside(x, y)) c = colour;
          if (c) (r += c[0]), (g += c[1]), (b += c[2]), (a += 1);
        }
      const o = (py * size + pxl) * 4;
      if (a) [px[o], px[o + 1], px[o + 2]] = [Math.round(r / a), Math.round(g / a), Math.round(b / a)];
      px[o + 3] = Math.round((a * 255) / (n * n));
    }
  return png(size, size, px);
}
function crc32(buf) {
  let c = ~0;
  for (const byte of buf) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([head, body, crc]);
}
function png(w, h, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; // bits per channel
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; ++y) rgba.copy(rows, y * (w * 4 + 1) + 1, y * w * 4, (y + 1) * w * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(rows, { level: 9 })), chunk("IEND", Buffer.alloc(0))]);
}
// An ICO file holding one PNG image, as every current browser reads it.
function ico(size, image) {
  const head = Buffer.alloc(22);
  head.writeUInt16LE(1, 2); // an icon
  head.writeUInt16LE(1, 4); // one image
  head[6] = size;
  head[7] = size;
  head.writeUInt16LE(1, 10); // colour planes
  head.writeUInt16LE(32, 12); // bits per pixel
  head.writeUInt32LE(image.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, image]);
}

// ---- the folder -------------------------------------------------------------------------------
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
const files = [];
function put(name, bytes) {
  writeFileSync(join(out, name), bytes);
  files.push(name);
}
put("index.html", readFileSync(join(here, "index.html")));
for (const f of ["escape-room.js", "escape-room.wasm", "escape-room.data"]) put(f, readFileSync(join(tree, f)));
put("favicon.ico", ico(32, drawIcon(32)));
put("icon-192.png", drawIcon(192));
put("icon-512.png", drawIcon(512));
put("manifest.webmanifest", readFileSync(join(here, "manifest.webmanifest")));

// The build's hash names the service worker's cache: every file of one build
// in one cache, so an update never serves new code with old data.
const hash = createHash("sha256");
for (const f of files) hash.update(f + "\0").update(readFileSync(join(out, f)));
const build = hash.digest("hex").slice(0, 16);
const worker = readFileSync(join(here, "sw.js"), "utf8").replace('"@BUILD@"', JSON.stringify(build)).replace('["@FILES@"]', JSON.stringify(files));
writeFileSync(join(out, "sw.js"), worker);
const all = [...files, "sw.js"];

// Precompressed twins: Brotli for secure origins, gzip for every browser.
// PNG images are compressed already and get none.
let plain = 0, br = 0, gz = 0;
for (const f of all) {
  const bytes = readFileSync(join(out, f));
  plain += bytes.length;
  if (extname(f) === ".png") {
    br += bytes.length;
    gz += bytes.length;
    continue;
  }
  const text = [".html", ".js", ".webmanifest"].includes(extname(f));
  const b = brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_LGWIN]: 24,
      [constants.BROTLI_PARAM_MODE]: text ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  });
  const g = gzipSync(bytes, { level: 9 });
  writeFileSync(join(out, f + ".br"), b);
  writeFileSync(join(out, f + ".gz"), g);
  br += b.length;
  gz += g.length;
}
const kb = (n) => (n / 1000).toFixed(0) + " kB";
console.log(`build-web: ${all.length} files of build ${build} in ${out}/: ${kb(plain)}, ${kb(gz)} as gzip, ${kb(br)} as Brotli`);
for (const f of all) console.log(`  ${f.padEnd(22)} ${String(statSync(join(out, f)).size).padStart(8)}`);
