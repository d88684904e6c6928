#!/usr/bin/env python3
"""Serves the web build on this machine as a host would serve it.

    python3 tools/serve_web.py build-web [--port 8080] [--mount /PREFIX/=DIR ...]

- A file with a precompressed twin beside it goes out as that twin with
  Content-Encoding when the browser accepts it: name.br for "br", else
  name.gz for "gzip" (browsers offer Brotli only to secure origins, so on
  http://127.0.0.1 they get gzip); Vary: Accept-Encoding says so to caches.
- The program goes out as application/wasm, which the browser needs to
  compile it while it downloads.
- Every answer carries an ETag and Cache-Control: no-cache: a browser keeps
  what it fetched and asks again with If-None-Match, and an unchanged file
  answers 304 without its body. The files have fixed names, so a longer
  lifetime would let a browser mix two builds' files after an update.
- Only files under the folder (and the mounted folders) are served; a path
  that leaves them is refused.

--mount adds a folder under a prefix (the browser tests serve their scripts
so). The first line printed is "serving http://127.0.0.1:PORT/", then one
line per answer: method, path, status, encoding, bytes of body sent.
Standard library only.
"""

import argparse
import email.utils
import http.server
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".svg": "image/svg+xml",
    ".ogg": "audio/ogg",
    ".txt": "text/plain; charset=utf-8",
}
TWINS = (("br", ".br"), ("gzip", ".gz"))
OUTPUT_LOCK = threading.Lock()


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    allowed = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if not name:
            continue
        q = 1.0
        for f in fields[1:]:
            if f.lower().startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if q > 0:
            allowed.add(name)
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "escape-room-serve"
    timeout = 30  # seconds a connection may stay silent

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def log_message(self, fmt, *args):
        pass  # one line per answer is printed by answer()

    def resolve(self):
        """The file the request names, or None."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path or "\\" in path:
            return None
        for prefix, folder in self.server.mounts:
            if path.startswith(prefix):
                rest = path[len(prefix):]
                if rest in ("", "/") or rest.endswith("/"):
                    rest += "index.html"
                full = os.path.realpath(os.path.join(folder, rest.lstrip("/")))
                if full != folder and not full.startswith(folder + os.sep):
                    return None
                return full if os.path.isfile(full) else None
        return None

    def answer(self, body):
        full = self.resolve()
        if full is None:
            self.send_plain(404, "not found\n", body)
            return
        encoding, send = None, full
        allowed = accepted_encodings(self.headers.get("Accept-Encoding"))
        has_twin = False
        for name, suffix in TWINS:
            if os.path.isfile(full + suffix):
                has_twin = True
                if encoding is None and name in allowed:
                    encoding, send = name, full + suffix
        st = os.stat(send)
        etag = '"%x-%x%s"' % (st.st_mtime_ns, st.st_size, "-" + encoding if encoding else "")
        headers = {
            "Content-Type": TYPES.get(os.path.splitext(full)[1].lower(), "application/octet-stream"),
            "Cache-Control": "no-cache",
            "ETag": etag,
            "Last-Modified": email.utils.formatdate(st.st_mtime, usegmt=True),
            "X-Content-Type-Options": "nosniff",
        }
        if has_twin:
            headers["Vary"] = "Accept-Encoding"
        if encoding:
            headers["Content-Encoding"] = encoding
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            for k in ("Cache-Control", "ETag", "Vary"):
                if k in headers:
                    self.send_header(k, headers[k])
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.note(304, encoding, 0)
            return
        self.send_response(200)
        for k, v in headers.items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(st.st_size))
        self.end_headers()
        sent = 0
        if body:
            with open(send, "rb") as f:
                while True:
                    block = f.read(1 << 16)
                    if not block:
                        break
                    self.wfile.write(block)
                    sent += len(block)
        self.note(200, encoding, sent)

    def send_plain(self, status, text, body):
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if body:
            self.wfile.write(data)
        self.note(status, None, len(data) if body else 0)

    def note(self, status, encoding, sent):
        line = "%s %s %d %s %d\n" % (self.command, urllib.parse.urlsplit(self.path).path, status, encoding or "identity",
                                     sent)
        with OUTPUT_LOCK:  # whole lines, though answers run on many threads
            sys.stdout.write(line)
            sys.stdout.flush()


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that closes a connection it no longer needs is no error.
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the folder to serve at /")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--mount", action="append", default=[], metavar="/PREFIX/=DIR",
                        help="also serve DIR under /PREFIX/")
    args = parser.parse_args()
    mounts = []
    for m in args.mount:
        prefix, sep, folder = m.partition("=")
        if not sep or not prefix.startswith("/") or not prefix.endswith("/"):
            parser.error("--mount takes /PREFIX/=DIR, not " + m)
        mounts.append((prefix, os.path.realpath(folder)))
    if not os.path.isdir(args.folder):
        sys.exit("serve_web.py: %s is not a folder (run `make web` first)" % args.folder)
    # Longer prefixes first, the build's folder last.
    mounts.sort(key=lambda m: -len(m[0]))
    mounts.append(("/", os.path.realpath(args.folder)))
    server = Server(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.mounts = mounts
    print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
