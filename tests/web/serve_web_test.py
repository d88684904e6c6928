#!/usr/bin/env python3
"""The host server (tools/serve_web.py) answers as a host would: the
precompressed twin the browser accepts, the program's type, revalidation
with 304, nothing outside its folders. Runs the server on a free loopback
port over a small folder of its own; standard library only.

    python3 tests/web/serve_web_test.py
"""

import gzip
import http.client
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SERVER = os.path.join(ROOT, "tools", "serve_web.py")


class HostServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        site = os.path.join(cls.tmp.name, "site")
        extra = os.path.join(cls.tmp.name, "extra")
        os.makedirs(site)
        os.makedirs(extra)
        cls.page = b"<!doctype html><title>page</title>" + b" " * 200
        files = {
            "index.html": cls.page,
            "index.html.gz": gzip.compress(cls.page),
            "index.html.br": b"brotli bytes",
            "escape-room.wasm": b"\0asm\1\0\0\0",
            "escape-room.wasm.gz": gzip.compress(b"\0asm\1\0\0\0"),
            "icon.png": b"\x89PNG not compressed",
        }
        for name, data in files.items():
            with open(os.path.join(site, name), "wb") as f:
                f.write(data)
        with open(os.path.join(extra, "script.txt"), "w") as f:
            f.write("wait 1\n")
        with open(os.path.join(cls.tmp.name, "secret.txt"), "w") as f:
            f.write("outside\n")
        cls.proc = subprocess.Popen([sys.executable, SERVER, site, "--port", "0", "--mount", "/fixtures/=" + extra],
                                    stdout=subprocess.PIPE, text=True)
        first = cls.proc.stdout.readline()
        if not first.startswith("serving http://127.0.0.1:"):
            cls.proc.kill()
            raise RuntimeError("the server did not start: " + first)
        cls.port = int(first.strip().rstrip("/").rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(timeout=10)
        cls.proc.stdout.close()
        cls.tmp.cleanup()

    def get(self, path, headers=None, method="GET"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request(method, path, headers=headers or {})
            r = conn.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            conn.close()

    def test_sends_the_twin_the_browser_accepts(self):
        cases = [
            # Accept-Encoding, the coding sent, the body sent
            ("gzip, deflate, br", "br", b"brotli bytes"),
            ("gzip, deflate", "gzip", gzip.compress(self.page)),
            ("br;q=0, gzip", "gzip", gzip.compress(self.page)),
            ("identity", None, self.page),
            (None, None, self.page),
            ("gzip;q=bogus", None, self.page),
        ]
        for accept, coding, body in cases:
            with self.subTest(accept=accept):
                status, h, got = self.get("/index.html", {"Accept-Encoding": accept} if accept else {})
                self.assertEqual(status, 200)
                self.assertEqual(h.get("content-encoding"), coding)
                self.assertEqual(h["vary"], "Accept-Encoding")
                self.assertEqual(h["content-type"], "text/html; charset=utf-8")
                self.assertEqual(int(h["content-length"]), len(body))
                if coding == "gzip":
                    self.assertEqual(gzip.decompress(got), self.page)
                else:
                    self.assertEqual(got, body)

    def test_types_and_files_without_twins(self):
        status, h, _ = self.get("/escape-room.wasm", {"Accept-Encoding": "gzip, br"})
        self.assertEqual((status, h["content-type"], h["content-encoding"]), (200, "application/wasm", "gzip"))
        status, h, body = self.get("/icon.png", {"Accept-Encoding": "gzip, br"})
        self.assertEqual((status, h["content-type"], body), (200, "image/png", b"\x89PNG not compressed"))
        self.assertNotIn("content-encoding", h)
        self.assertNotIn("vary", h)
        status, _, body = self.get("/")
        self.assertEqual((status, body), (200, self.page))
        status, h, body = self.get("/index.html", method="HEAD")
        self.assertEqual((status, body, int(h["content-length"])), (200, b"", len(self.page)))

    def test_a_second_visit_revalidates_each_coding(self):
        _, gz, _ = self.get("/index.html", {"Accept-Encoding": "gzip"})
        _, br, _ = self.get("/index.html", {"Accept-Encoding": "br"})
        self.assertEqual(gz["cache-control"], "no-cache")
        self.assertNotEqual(gz["etag"], br["etag"])
        status, h, body = self.get("/index.html", {"Accept-Encoding": "gzip", "If-None-Match": gz["etag"]})
        self.assertEqual((status, body, h["etag"]), (304, b"", gz["etag"]))
        # The gzip copy's tag does not stand for the Brotli one.
        status, _, body = self.get("/index.html", {"Accept-Encoding": "br", "If-None-Match": gz["etag"]})
        self.assertEqual((status, body), (200, b"brotli bytes"))

    def test_serves_nothing_outside_its_folders(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/fixtures/../../secret.txt", "/fixtures/%2e%2e/secret.txt",
                     "/missing.js", "/index.html%00.png", "/..%5csecret.txt"]:
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"outside", body)
        status, h, body = self.get("/fixtures/script.txt")
        self.assertEqual((status, h["content-type"], body), (200, "text/plain; charset=utf-8", b"wait 1\n"))


if __name__ == "__main__":
    unittest.main()
