#!/usr/bin/env python3
"""Turns a driver script of clicks and drags into one played with keys alone.

    tools/keys_walkthrough.py [--pad] [--lines N] PROGRAM IN.txt OUT.txt

Every `click PATH` becomes the focus moves that reach PATH and `key enter`
(an item of the bar, which Enter picks up, takes a second `key enter`: a
click on the held thing); every `drag FROM TO` becomes the moves to FROM,
`key enter`, the moves to TO and `key enter`. Other lines are kept. The moves
are found by playing the script once headless with the driver's `focus PATH`
in their place, which presses Tab or Shift+Tab until the focus is there and
logs the keys it pressed ("focus route PATH: key tab, key tab"); those keys
take the `focus` line's place. The result is played once more to check it
passes.

With --pad the moves are the fewest arrows (`focus arrows PATH`) and every
key is written as the gamepad button that presses it (`pad a` for Enter,
`pad b` Backspace, `pad y` space, `pad start` escape, `pad left`...); with
--lines N only the first N lines of IN.txt are turned. A pointer command with a screen position cannot be turned (no key
points at a position) and is reported with its line.
"""
import os
import re
import subprocess
import sys
import tempfile

BAR_ITEM = re.compile(r"^Canvas/inventory/Boxes/slot\d+/")
ROUTE = re.compile(r"focus route (.*): (.*)$")


def fail(msg):
    print("keys_walkthrough: " + msg, file=sys.stderr)
    sys.exit(1)


PAD = {
    "key enter": "pad a",
    "key backspace": "pad b",
    "key space": "pad y",
    "key escape": "pad start",
    "key left": "pad left",
    "key right": "pad right",
    "key up": "pad up",
    "key down": "pad down",
}


def with_focus(lines, source, focus):
    out = []
    for n, line in enumerate(lines, 1):
        words = line.split()
        cmd = words[0] if words else ""
        if cmd in ("press", "move", "release", "tap", "where"):
            fail(f"{source}:{n}: `{cmd}` has no key form: {line.strip()}")
        if cmd == "click":
            path = line.strip()[len("click"):].strip()
            if len(words) == 3 and all(re.fullmatch(r"-?[0-9.]+", w) for w in words[1:]):
                fail(f"{source}:{n}: a click at a screen position has no key form: {line.strip()}")
            out.append(f"{focus}{path}")
            out.append("key enter")
            if BAR_ITEM.match(path):
                out.append("key enter")
        elif cmd == "drag":
            if len(words) != 3:
                fail(f"{source}:{n}: only `drag FROM TO` with two paths is turned: {line.strip()}")
            out += [f"{focus}{words[1]}", "key enter", f"{focus}{words[2]}", "key enter"]
        else:
            out.append(line.rstrip("\n"))
    return out


def run(program, script, data, verbose):
    args = [program, "--headless", "--data-dir", data, "--script", script]
    args.insert(2, "--verbose" if verbose else "--quiet")
    return subprocess.run(args, capture_output=True, text=True)


def main():
    args = sys.argv[1:]
    pad = "--pad" in args
    if pad:
        args.remove("--pad")
    limit = None
    if "--lines" in args:
        i = args.index("--lines")
        if i + 1 >= len(args) or not args[i + 1].isdigit():
            fail("--lines takes a number")
        limit = int(args[i + 1])
        del args[i : i + 2]
    if len(args) != 3:
        fail("usage: keys_walkthrough.py [--pad] [--lines N] PROGRAM IN.txt OUT.txt")
    program, source, target = args
    with open(source) as f:
        lines = f.readlines()
    if limit is not None:
        lines = lines[:limit]
    body = lines
    while body and body[0].startswith("#"):  # the source's own header
        body = body[1:]
    focus = "focus arrows " if pad else "focus "
    steps = with_focus(body, source, focus)
    with tempfile.TemporaryDirectory() as tmp:
        first = os.path.join(tmp, "focus.txt")
        with open(first, "w") as f:
            f.write("\n".join(steps) + "\n")
        r = run(program, first, os.path.join(tmp, "data1"), True)
        if r.returncode != 0:
            fail("the script with `focus` lines failed:\n" + "\n".join(r.stderr.splitlines()[-15:]))
        routes = [m.group(2) for m in (ROUTE.search(l) for l in r.stderr.splitlines()) if m]
        keys = []
        it = iter(routes)
        for s in steps:
            if s.startswith(focus):
                route = next(it, None)
                if route is None:
                    fail("fewer routes logged than `focus` lines")
                if route != "none":
                    keys += [k.strip() for k in route.split(",")]
            else:
                keys.append(s)
        if pad:
            keys = [PAD.get(k, k) for k in keys]
            header = [
                "# The bundled escape room played with a gamepad alone, from the title",
                f"# through the first {limit or len(lines)} lines of the click walkthrough: the d-pad moves the",
                "# focus, A presses, picks up and drops. Made by tools/keys_walkthrough.py",
                f"# from {os.path.relpath(source)}; make it again when that changes:",
            ]
        else:
            header = [
                "# The bundled escape room played with keys alone, from the title to the",
                "# game-complete page: Tab and Shift+Tab move the focus, Enter presses,",
                "# picks up and drops. Made by tools/keys_walkthrough.py from",
                f"# {os.path.relpath(source)}; make it again when that changes:",
            ]
        flags = ("--pad " if pad else "") + (f"--lines {limit} " if limit is not None else "")
        header.append(
            f"#   tools/keys_walkthrough.py {flags}build/escape-room {os.path.relpath(source)} {os.path.relpath(target)}"
        )
        with open(target, "w") as f:
            f.write("\n".join(header + keys) + "\n")
        r = run(program, target, os.path.join(tmp, "data2"), False)
        if r.returncode != 0:
            fail(f"{target} does not pass:\n" + "\n".join(r.stderr.splitlines()[-15:]))
    print(f"{target}: {sum(1 for k in keys if k.startswith(('key ', 'pad ')))} key lines, passed")


if __name__ == "__main__":
    main()
