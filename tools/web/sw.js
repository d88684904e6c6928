// The service worker of the web build: the second visit starts and plays
// without the network.
//
// On installing it fetches every file of the build (tools/web/stage.mjs
// writes their list and the build's hash here) into one cache named by that
// hash; a page it controls gets those files from the cache, all of one build.
// A new build has a new hash, so a changed sw.js: the browser installs it
// beside the old one, and it takes over only once no page of the old build
// is open, then deletes the old cache. Nothing else is touched: requests for
// other files (another origin, the portal's scripts, the feeds, test
// scripts) go to the network as if there were no worker.
"use strict";
const BUILD = "@BUILD@";
const FILES = ["@FILES@"];
const CACHE = "escape-room-" + BUILD;
const PREFIX = "escape-room-";

self.addEventListener("install", (event) => {
  // "no-cache": each file is checked with the server (an unchanged one
  // answers 304 without its body), so the cache never takes a stale copy.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const name of await caches.keys()) if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
      await self.clients.claim();
    })()
  );
});

// The build's file a request asks for, or null when it is not one of them.
function buildFile(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "index.html";
  // The page takes its settings in the query; the other files have none.
  if (url.search && name !== "index.html") return null;
  return FILES.includes(name) ? name : null;
}

self.addEventListener("fetch", (event) => {
  const name = buildFile(event.request);
  if (!name) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(name))
      .then((hit) => hit || fetch(event.request))
  );
});
