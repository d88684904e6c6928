// The web build served by our own host server (tools/serve_web.py) on a free
// loopback port, as `make serve-web` serves it, for the browser tests and the
// benchmark. Each answer the server gives is kept in `served`:
// {method, path, status, encoding, bytes}.
import { spawn } from "node:child_process";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

export async function serveBuild(buildDir, mounts = {}) {
  const args = [join(root, "tools/serve_web.py"), buildDir, "--port", "0"];
  for (const [prefix, dir] of Object.entries(mounts)) args.push("--mount", `${prefix}=${dir}`);
  const child = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const served = [];
  let pending = "";
  const port = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error("tools/serve_web.py did not start")), 20000);
    child.on("exit", (code) => fail(new Error("tools/serve_web.py ended with " + code)));
    child.stdout.on("data", (d) => {
      pending += d;
      let nl;
      while ((nl = pending.indexOf("\n")) >= 0) {
        const line = pending.slice(0, nl);
        pending = pending.slice(nl + 1);
        const start = /^serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(line);
        if (start) {
          clearTimeout(timer);
          ok(Number(start[1]));
          continue;
        }
        const [method, path, status, encoding, bytes] = line.split(" ");
        served.push({ method, path, status: Number(status), encoding, bytes: Number(bytes) });
      }
    });
  });
  return { port, served, stop: () => child.kill() };
}
