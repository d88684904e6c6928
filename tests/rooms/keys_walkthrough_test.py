#!/usr/bin/env python3
"""tools/keys_walkthrough.py turns a click script into one of keys alone that
passes, for the keyboard and the gamepad, cut where it is told; and it refuses
what it cannot turn, naming the line. Plays the bundled game headless.

    python3 tests/rooms/keys_walkthrough_test.py build/escape-room
"""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(ROOT, "tools", "keys_walkthrough.py")
PROGRAM = None

CLICKS = """# A few steps of the bundled game with the pointer.
wait 0.5
click Canvas/Title/Play_Page/Play
wait 0.4
click Canvas/Title/inst/Start
wait 0.5

# The letter flies into the bar, and is read there.
click Canvas/Bg1/obj1
wait 1.1
expect state inv_arr 0,0,0,0,1
click Canvas/inventory/Boxes/slot1/1
expect state inner_open true
click Canvas/Zoom/zoom_close
wait 0.3

# The chest opens its close-up.
click Canvas/Bg1/zoom1
wait 0.3
expect active Canvas/Zoom/zoom1
"""


class KeysWalkthrough(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.source = os.path.join(self.tmp.name, "clicks.txt")
        self.write(CLICKS)
        self.out = os.path.join(self.tmp.name, "keys.txt")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, text):
        with open(self.source, "w") as f:
            f.write(text)

    def tool(self, *args):
        return subprocess.run([sys.executable, TOOL, *args, PROGRAM, self.source, self.out],
                              capture_output=True, text=True)

    def lines(self):
        with open(self.out) as f:
            return [l.rstrip("\n") for l in f if not l.startswith("#")]

    def test_keys_and_pad_scripts_pass_without_the_pointer(self):
        for flags, inputs in (([], ("key ",)), (["--pad"], ("pad ",)), (["--size", "720x1280"], ("key ",))):
            with self.subTest(flags=flags):
                r = self.tool(*flags)
                self.assertEqual(r.returncode, 0, r.stderr)
                body = self.lines()
                self.assertFalse([l for l in body if l.split()[:1] in (["click"], ["drag"])])
                played = [l for l in body if l.startswith(("key ", "pad "))]
                self.assertTrue(played)
                self.assertTrue(all(l.startswith(inputs) for l in played), played)
                # The checks stay, in their order.
                self.assertEqual([l for l in body if l.startswith("expect")],
                                 ["expect state inv_arr 0,0,0,0,1", "expect state inner_open true",
                                  "expect active Canvas/Zoom/zoom1"])
                # The header says how to make it again.
                with open(self.out) as f:
                    self.assertIn("tools/keys_walkthrough.py " + " ".join(flags), f.read())

    def test_through_cuts_at_the_end_of_the_step_named(self):
        r = self.tool("--through", "is read there")
        self.assertEqual(r.returncode, 0, r.stderr)
        body = self.lines()
        self.assertIn("expect state inner_open true", body)
        self.assertNotIn("expect active Canvas/Zoom/zoom1", body)
        self.assertEqual(body[-1], "wait 0.3")

    def test_what_cannot_be_turned_is_refused_with_its_line(self):
        cases = [
            (CLICKS + "click 640 360\n", [], "clicks.txt:21: a click at a screen position"),
            (CLICKS + "press Canvas/Bg1/zoom1\n", [], "clicks.txt:21: `press` has no key form"),
            (CLICKS, ["--through", "no such step"], "no step's comment holds 'no such step'"),
            (CLICKS, ["--lines", "5", "--through", "letter"], "--lines and --through"),
            (CLICKS, ["--size", "big"], "--size takes WIDTHxHEIGHT"),
            (CLICKS + "click Canvas/Bg1/no_such_thing\n", [], "the script with `focus` lines failed"),
        ]
        for text, flags, message in cases:
            with self.subTest(message=message):
                self.write(text)
                r = self.tool(*flags)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: keys_walkthrough_test.py PROGRAM")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
