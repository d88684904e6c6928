#!/usr/bin/env python3
"""Takes docs/screens/ again from a walkthrough, in a real window.

The walkthrough is played once in a window under Xvfb with a screenshot
command added at each first sight: every room as it is first entered,
every zoom or inner view as it first opens, the notebook, the clock tower
once its work is done, and the game-complete page at the end.

    python3 tools/capture_screens.py build/escape-room assets/walkthrough.txt docs/screens

Needs xvfb-run (Debian's xvfb). Writes roomN.png, roomN_end.png (the last
room as last seen), zoomN.png, innerN.png, notebook.png and complete.png.
"""
import os
import re
import subprocess
import sys
import tempfile


def with_screenshots(lines, out_dir):
    rooms_seen, views_seen = set(), set()
    last_room_line = {}
    script = []
    notebook_done = False
    pending = None  # a zoom spot was pressed: its view is taken after the next wait
    for line in lines:
        script.append(line)
        word = line.strip()
        spot = re.fullmatch(r"click Canvas/Bg\d+/(zoom\d+)", word)
        if spot:
            pending = spot.group(1)
            continue
        if pending and word.startswith("wait "):
            if pending not in views_seen:
                views_seen.add(pending)
                script.append(f"screenshot {out_dir}/{pending}.png\n")
            pending = None
            continue
        room = re.fullmatch(r"expect active Canvas/Bg(\d+)", word)
        view = re.fullmatch(r"expect active Canvas/Zoom/((?:zoom|inner)\d+)", word)
        if room:
            n = int(room.group(1))
            last_room_line[n] = len(script)
            if n not in rooms_seen:
                rooms_seen.add(n)
                script.append(f"screenshot {out_dir}/room{n}.png\n")
        elif view and view.group(1) not in views_seen:
            views_seen.add(view.group(1))
            # A view opens with a short tween; let it settle first.
            script.append("wait 0.4\n")
            script.append(f"screenshot {out_dir}/{view.group(1)}.png\n")
        elif word == "expect active Canvas/notebook" and not notebook_done:
            notebook_done = True
            script.append(f"screenshot {out_dir}/notebook.png\n")
    if last_room_line:
        last = max(last_room_line)
        script.insert(last_room_line[last], f"screenshot {out_dir}/room{last}_end.png\n")
    script.append("wait 1\n")
    script.append(f"screenshot {out_dir}/complete.png\n")
    return script


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    game, walkthrough, out_dir = sys.argv[1:]
    with open(walkthrough, encoding="utf-8") as f:
        lines = f.readlines()
    out_dir = os.path.abspath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "screens.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.writelines(with_screenshots(lines, out_dir))
        run = subprocess.run(
            ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24 -nolisten tcp", os.path.abspath(game),
             "--size", "1280x720", "--data-dir", os.path.join(tmp, "data"), "--script", script],
            cwd=os.path.dirname(os.path.abspath(walkthrough)) + "/..")
        if run.returncode != 0:
            sys.exit(f"capture_screens: the walkthrough stopped (exit {run.returncode})")
    print(f"capture_screens: {len(os.listdir(out_dir))} files in {out_dir}")


if __name__ == "__main__":
    main()
