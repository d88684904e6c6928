#!/usr/bin/env python3
"""HTTPS fixture server for the feed tests, on the loopback address only.

It makes a throw-away certificate authority and server certificates with
openssl in --work, then listens on three free ports of 127.0.0.1:
  good       a certificate for 127.0.0.1 signed by the authority (ca.pem)
  wronghost  signed by the same authority for another host name
  untrusted  self-signed for 127.0.0.1
and prints "ports GOOD WRONGHOST UNTRUSTED" on one line.

Documents come from --root: "/v4/spreadsheets/ID" serves sheets/ID.json,
any other path the file of that path (leading slashes dropped, query
ignored). A path segment naming a fault answers with it instead:
  hang      says nothing (bounded, see HANG_SECONDS)
  drip      sends a header, then one byte every half second
  status500 answers 500
  garbage   answers 200 with bytes that are not JSON
  huge      answers 200 with 8 MB
  reset     resets the connection
Every request's path is appended to --work/requests.log.

The server ends by itself after --lifetime seconds, or when its standard
input closes (the test that started it has ended).
"""
import argparse
import http.server
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

HANG_SECONDS = 30
FAULTS = {"hang", "drip", "status500", "garbage", "huge", "reset"}


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def make_certs(work):
    ca_key, ca = os.path.join(work, "ca.key"), os.path.join(work, "ca.pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca,
        "-days", "2", "-subj", "/CN=escape-room test authority")

    def signed(name, san):
        key, csr, crt = (os.path.join(work, name + ext) for ext in (".key", ".csr", ".pem"))
        ext = os.path.join(work, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=" + san + "\n")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=" + name)
        run("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial",
            "-out", crt, "-days", "2", "-extfile", ext)
        return crt, key

    good = signed("good", "IP:127.0.0.1,DNS:localhost")
    wrong = signed("wronghost", "DNS:wrong-host.invalid")
    ukey, ucrt = os.path.join(work, "untrusted.key"), os.path.join(work, "untrusted.pem")
    ext = os.path.join(work, "untrusted.ext")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ukey, "-out", ucrt,
        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")
    return good, wrong, (ucrt, ukey)


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    work = "."
    protocol_version = "HTTP/1.1"
    timeout = 40

    def log_message(self, *args):
        pass

    def send(self, status, body, ctype="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        # The web build's tests fetch from a page of another loopback port.
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with open(os.path.join(self.work, "requests.log"), "a") as f:
            f.write(self.path + "\n")
        path = self.path.split("?", 1)[0]
        segments = [s for s in path.split("/") if s]
        fault = next((s for s in segments if s in FAULTS), None)
        if fault == "hang":
            time.sleep(HANG_SECONDS)
            return
        if fault == "drip":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            for _ in range(60):
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.5)
            return
        if fault == "status500":
            return self.send(500, b"server trouble", "text/plain")
        if fault == "garbage":
            return self.send(200, b"\x00\xffthis is { not json ]]", "application/json")
        if fault == "huge":
            return self.send(200, b"[" + b" " * (8 << 20) + b"]", "application/json")
        if fault == "reset":
            # A zero linger makes the close a reset. The socket closes only
            # once its request reader is closed too (until then the reader
            # keeps the connection open and the client waits for ever).
            self.close_connection = True
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.connection.close()
            return
        if len(segments) >= 3 and segments[0] == "v4" and segments[1] == "spreadsheets":
            file = os.path.join(self.root, "sheets", segments[2] + ".json")
        else:
            file = os.path.join(self.root, *segments)
        file = os.path.realpath(file)
        if not file.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(file):
            return self.send(404, b"not found", "text/plain")
        with open(file, "rb") as f:
            body = f.read()
        ctype = "image/png" if file.endswith(".png") else "application/json"
        self.send(200, body, ctype)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64

    def __init__(self, cert):
        super().__init__(("127.0.0.1", 0), Handler)
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(*cert)
        self.socket = ctx.wrap_socket(self.socket, server_side=True)

    def handle_error(self, request, client_address):
        pass  # refused handshakes and resets are what the tests ask for


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--lifetime", type=float, default=120)
    a = ap.parse_args()
    Handler.root, Handler.work = a.root, a.work
    good, wrong, untrusted = make_certs(a.work)
    servers = [Server(good), Server(wrong), Server(untrusted)]
    for s in servers:
        threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    print("ports", *(s.server_address[1] for s in servers), flush=True)
    # Ends when the test closes our standard input, or after the lifetime.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    time.sleep(a.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
