#!/usr/bin/env python3
"""Turns a driver script of clicks and drags into one played with keys alone.

    tools/keys_walkthrough.py [--pad] [--lines N | --through TEXT] [--size WxH]
                              PROGRAM IN.txt OUT.txt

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
--lines N only the first N lines of IN.txt are turned; with --through TEXT
the lines up to the end of the step whose comment holds TEXT (up to the next
blank line or comment after it), so the cut stays at that step when lines
are added before it. With --size the script is made and checked on a screen
of that size (the Tab order follows the layout: a script made for one shape
plays on that shape). A pointer command with a screen position cannot be
turned (no key points at a position) and is reported with its line.

The scripts of the bundled game are made again, after the scene or the
click walkthrough changed, with

    tools/keys_walkthrough.py build/escape-room assets/walkthrough.txt assets/walkthrough-keys.txt
    tools/keys_walkthrough.py --size 720x1280 build/escape-room assets/walkthrough.txt \
        assets/walkthrough-keys-portrait.txt
    tools/keys_walkthrough.py --pad --through "The number grid" build/escape-room \
        assets/walkthrough.txt tests/rooms/gamepad.txt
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


def with_focus(lines, source, focus, first_line):
    out = []
    for n, line in enumerate(lines, first_line):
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


def rel(path):
    """The path from the repository's top, where the header's command is run."""
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    full = os.path.abspath(path)
    return os.path.relpath(full, top) if full.startswith(top + os.sep) else full


def run(program, script, data, verbose, size):
    args = [program, "--headless", "--data-dir", data, "--script", script]
    args.insert(2, "--verbose" if verbose else "--quiet")
    if size:
        args[2:2] = ["--size", size]
    return subprocess.run(args, capture_output=True, text=True)


def through(lines, text, source):
    """The lines up to the end of the first step whose comment holds text."""
    for n, line in enumerate(lines):
        if line.startswith("#") and text in line:
            end = n + 1
            while end < len(lines) and lines[end].strip() and not lines[end].startswith("#"):
                end += 1
            return lines[:end]
    fail(f"{source}: no step's comment holds {text!r}")


def take_option(args, name, check, what):
    if name not in args:
        return None
    i = args.index(name)
    if i + 1 >= len(args) or not check(args[i + 1]):
        fail(f"{name} takes {what}")
    value = args[i + 1]
    del args[i : i + 2]
    return value


def main():
    args = sys.argv[1:]
    pad = "--pad" in args
    if pad:
        args.remove("--pad")
    limit = take_option(args, "--lines", str.isdigit, "a number")
    upto = take_option(args, "--through", lambda v: bool(v.strip()), "the text of a step's comment")
    size = take_option(args, "--size", lambda v: re.fullmatch(r"[1-9][0-9]*x[1-9][0-9]*", v), "WIDTHxHEIGHT")
    if limit is not None and upto is not None:
        fail("--lines and --through cut the script two ways: give one")
    if len(args) != 3:
        fail("usage: keys_walkthrough.py [--pad] [--lines N | --through TEXT] [--size WxH] PROGRAM IN.txt OUT.txt")
    program, source, target = args
    with open(source) as f:
        lines = f.readlines()
    if limit is not None:
        limit = int(limit)
        lines = lines[:limit]
    if upto is not None:
        lines = through(lines, upto, source)
    body = lines
    while body and body[0].startswith("#"):  # the source's own header
        body = body[1:]
    focus = "focus arrows " if pad else "focus "
    steps = with_focus(body, source, focus, len(lines) - len(body) + 1)
    with tempfile.TemporaryDirectory() as tmp:
        first = os.path.join(tmp, "focus.txt")
        with open(first, "w") as f:
            f.write("\n".join(steps) + "\n")
        r = run(program, first, os.path.join(tmp, "data1"), True, size)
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
        screen = f" on a {size.replace('x', ' x ')} screen" if size else ""
        if upto is not None:
            part = f"through the step \"{upto}\" of the click walkthrough"
        elif limit is not None:
            part = f"through the first {limit} lines of the click walkthrough"
        else:
            part = "to the game-complete page"
        if pad:
            keys = [PAD.get(k, k) for k in keys]
            header = [
                f"# The bundled escape room played with a gamepad alone{screen}, from the title",
                f"# {part}: the d-pad moves the",
                "# focus, A presses, picks up and drops. Made by tools/keys_walkthrough.py",
                f"# from {rel(source)}; make it again when that changes:",
            ]
        else:
            header = [
                f"# The bundled escape room played with keys alone{screen}, from the title",
                f"# {part}: Tab and Shift+Tab move the focus, Enter presses,",
                "# picks up and drops. Made by tools/keys_walkthrough.py from",
                f"# {rel(source)}; make it again when that changes:",
            ]
        flags = ("--pad " if pad else "") + (f"--lines {limit} " if limit is not None else "")
        flags += f'--through "{upto}" ' if upto is not None else ""
        flags += f"--size {size} " if size else ""
        header.append(f"#   tools/keys_walkthrough.py {flags}build/escape-room {rel(source)} {rel(target)}")
        with open(target, "w") as f:
            f.write("\n".join(header + keys) + "\n")
        r = run(program, target, os.path.join(tmp, "data2"), False, size)
        if r.returncode != 0:
            fail(f"{target} does not pass:\n" + "\n".join(r.stderr.splitlines()[-15:]))
    print(f"{target}: {sum(1 for k in keys if k.startswith(('key ', 'pad ')))} key lines, passed")


if __name__ == "__main__":
    main()
