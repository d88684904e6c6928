#!/usr/bin/env python3
"""Captures the promotional screens in a real window, with feeds.

The bundled scene ships no feed addresses, so its house ads, more-games
popup and game-complete list never show on their own. This tool starts the
tests' loopback HTTPS server (tests/promo/fixture_server.py), writes the
documents and pictures a maker's feeds would serve (pictures of known shapes:
square icons, a 4:1 banner picture, a 16:9 interstitial picture, each with a
circle and a cross that show any stretching), points the game at it with
--set and takes each screen under Xvfb with the driver's `screenshot`:

  promo-banner-loading   the title while the house-ads sheet is still loading
  promo-banner           the title's house-ad banner, filled
  promo-interstitial     the house interstitial over the title (web build)
  promo-carousel         the more-games popup opened by its list on the title
  promo-complete         the game-complete page with its list

Each screen is taken at 1280 x 720 (FILE.png) and in a 720 x 1280 window
(FILE-portrait.png); the run also says whether each frame passes
`expect readable`. Nothing leaves the machine: the game reaches only
127.0.0.1.

    python3 tools/capture_promo.py --out /tmp/promo [--build build] [--only banner,complete]
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEY = "AIzaTestKey_0123456789-abcdefghijklmno"


def png(width, height, fill):
    """A picture of the given shape: `fill` with a dark border, a white
    circle with a dark rim as large as the shorter side allows, and a
    diagonal; a stretched copy shows an ellipse."""
    ink, white = (20, 24, 33), (255, 255, 255)
    cx, cy, r = width / 2, height / 2, min(width, height) * 0.4
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            px = fill
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if d <= r - 2:
                px = white
            elif d <= r + 1:
                px = ink
            if abs((x + 0.5) / width - (y + 0.5) / height) * min(width, height) < 1.2:
                px = ink
            if x < 3 or y < 3 or x >= width - 3 or y >= height - 3:
                px = ink
            row += bytes(px) + b"\xff"
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) +
            chunk(b"IEND", b""))


def cell(text):
    return {"userEnteredValue": {"stringValue": text}}


def sheet(title, rows):
    return {"properties": {"title": title},
            "data": [{"rowData": [{"values": [cell(c) if c else {} for c in r]} for r in rows]}]}


class Server:
    def __init__(self, work):
        self.root = os.path.join(work, "root")
        self.work = os.path.join(work, "server")
        os.makedirs(self.root)
        os.makedirs(self.work)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tests", "promo", "fixture_server.py"), "--root", self.root,
             "--work", self.work, "--lifetime", "900"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().split()
        if not line or line[0] != "ports":
            raise SystemExit("capture_promo: the fixture server did not start")
        self.host = "127.0.0.1:" + line[1]
        self.ca = os.path.join(self.work, "ca.pem")

    def url(self, path):
        return "https://" + self.host + path

    def put(self, path, data):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data if isinstance(data, bytes) else json.dumps(data).encode())

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)


COLOURS = [(62, 125, 70), (110, 205, 140), (150, 110, 205), (190, 200, 60), (220, 90, 100), (90, 150, 220)]


def serve_documents(server):
    for i, colour in enumerate(COLOURS):
        server.put(f"icons/{i}.png", png(96, 96, colour))
    server.put("ads/ita_icon.png", png(96, 96, (74, 144, 217)))
    server.put("ads/ita_image.png", png(320, 180, (217, 160, 72)))
    server.put("ads/bta_icon.png", png(96, 96, (74, 144, 217)))
    server.put("ads/bta_image.png", png(320, 80, (217, 160, 72)))
    server.put("sheets/myads.json", {"sheets": [
        sheet("Switch", [["Start", ""]]),
        sheet("TVR ads", [["head"],
                          ["-", "TVR Studio", "TVR Ita Game", server.url("/ads/ita_icon.png"),
                           server.url("/ads/ita_image.png"), "https://ita.example.org/"],
                          ["-", "TVR Studio", "TVR Bta Game", server.url("/ads/bta_icon.png"),
                           server.url("/ads/bta_image.png"), "https://bta.example.org/"]])]})
    # The popup's sheet names a mode word; "Nothing" keeps the popup hidden.
    for mode in ("GdJson", "Nothing"):
        server.put(f"sheets/popup{mode}.json", {"sheets": [sheet("TVR games", [["mode", mode]])]})
    server.put("portal/TVR_Popup.json", [
        {"No": str(i), "Name": f"Portal Game {i}", "Play_Type": "Android" if i % 2 else "Web",
         "Gameurl": f"https://games.example.org/{i}", "IconUrl": server.url(f"/icons/{i % 6}.png")}
        for i in range(6)])
    server.put("complete/zelmo_game.json", [
        {"Name": f"Complete Game {i + 1}", "Gameurl": f"https://games.example.org/c{i}",
         "IconUrl": server.url(f"/icons/{i}.png")} for i in range(4)])


def settings(server, popup_mode, myad_sheet="myads"):
    f = "Canvas/Feeds:Feed_Settings."
    pairs = {"sheets_host": server.host, "portal_host": server.host, "maker_host": server.host,
             "popup_sheet_id": "popup" + popup_mode, "myad_sheet_id": myad_sheet, "api_key": KEY,
             "popup_folder": "portal", "complete_folder": "complete", "ad_folder": "ads",
             "ca_file": server.ca, "request_timeout": "40", "connect_timeout": "5"}
    out = []
    for k, v in pairs.items():
        out += ["--set", f + k + "=" + v]
    return out


# name: (popup mode, house-ads sheet, platform, script before the screenshot)
SCREENS = {
    "banner-loading": ("Nothing", "hang", "desktop", "wait 1\n"),
    "banner": ("Nothing", "myads", "desktop", "wait 0.5\nnet settle\nwait 0.5\n"),
    "interstitial": ("Nothing", "myads", "web", "wait 0.5\nnet settle\nwait 0.5\n"),
    "carousel": ("GdJson", "status500", "desktop", "wait 0.5\nnet settle\nwait 2\n"),
    "complete": ("Nothing", "status500", "desktop",
                 "wait 0.5\nclick Canvas/Title/Play_Page/Resume\nwait 0.5\n"
                 "drag Canvas/inventory/Boxes/slot7/7 Canvas/Bg1/board9\nwait 5.5\nnet settle\nwait 0.5\n"),
}


def near_the_end(prog, data):
    """A data folder whose save stands one step before the end (the last
    door's key in the bar), played headless from the walkthroughs."""
    second = open(os.path.join(ROOT, "assets", "walkthrough-second-half.txt")).read().splitlines()
    last = max(i for i, l in enumerate(second) if l.startswith("drag Canvas/inventory/Boxes/slot7/7"))
    cut = os.path.join(data, "..", "second-cut.txt")
    with open(cut, "w") as f:
        f.write("\n".join(second[:last]) + "\n")
    for script in (os.path.join(ROOT, "assets", "walkthrough-first-half.txt"), cut):
        subprocess.run([prog, "--headless", "--quiet", "--data-dir", data, "--script", script], check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--only", default="", help="comma-separated screens (" + ", ".join(SCREENS) + ")")
    ap.add_argument("--sizes", default="1280x720,720x1280")
    a = ap.parse_args()
    prog = os.path.join(a.build, "escape-room")
    if not shutil.which("xvfb-run"):
        raise SystemExit("capture_promo: xvfb-run is not installed (Debian package xvfb)")
    os.makedirs(a.out, exist_ok=True)
    out = os.path.abspath(a.out)
    names = [n for n in a.only.split(",") if n] or list(SCREENS)
    for n in names:
        if n not in SCREENS:
            raise SystemExit(f"capture_promo: no screen {n!r} (screens: {', '.join(SCREENS)})")
    work = tempfile.mkdtemp(prefix="capture-promo-")
    server = Server(work)
    failed = False
    try:
        serve_documents(server)
        for name in names:
            mode, myads, platform, steps = SCREENS[name]
            for size in a.sizes.split(","):
                w, h = size.split("x")
                tag = "promo-" + name + ("-portrait" if int(h) > int(w) else "")
                data = os.path.join(work, tag)
                os.makedirs(data)
                if name == "complete":
                    near_the_end(prog, data)
                shot = os.path.join(out, tag + ".png")
                script = os.path.join(work, tag + ".txt")
                with open(script, "w") as f:
                    f.write(steps + f"screenshot {shot}\nexpect readable\n")
                cmd = ["xvfb-run", "-a", "-s", f"-screen 0 {w}x{h}x24 -nolisten tcp", prog, "--quiet",
                       "--size", size, "--platform", platform, "--data-dir", data, "--script", script]
                cmd += settings(server, mode, myads)
                r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
                verdict = "readable" if r.returncode == 0 else (r.stderr.strip() or r.stdout.strip())
                if r.returncode != 0:
                    failed = True
                print(f"{shot}: {verdict}")
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
