#!/usr/bin/env python3
# Writes the SVG art of the house's clues into assets/art/clues/: the props a
# player finds in the rooms (a painting, a timetable, a sky atlas, a chalk
# board, a shelf, a blueprint, the gallery's three paintings, a star chart,
# a music stand, the back-stairs doors) and the pictures of their close-ups.
# Same flat style as tools/make_art.py: dark outlines, a warm palette, no text
# (what a clue says is scene text, so it reads the same in every build).
# Run from anywhere:
#     python3 tools/make_clues.py
import os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art", "clues")
INK = "#141821"
S = f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"'
WOOD, WOOD_D, PAPER, GOLD, TEAL, CORAL, SKY, NIGHT = "#8a6446", "#5d4030", "#f4efe6", "#e9c46a", "#5fb3a1", "#e07a5f", "#cfe3f2", "#28325a"


def w(name, wd, ht, body):
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{wd}" height="{ht}" viewBox="0 0 {wd} {ht}">\n{body}\n</svg>\n')


def frame(wd, ht, inner, border=GOLD, pad=16):
    return (f'<rect x="4" y="4" width="{wd-8}" height="{ht-8}" rx="6" fill="{border}" {S}/>'
            f'<rect x="{pad}" y="{pad}" width="{wd-2*pad}" height="{ht-2*pad}" fill="{inner}" {S}/>')


def house(x, y, s):
    # A small house: walls, roof, door and two windows.
    return (f'<g transform="translate({x} {y}) scale({s})">'
            f'<rect x="-40" y="-10" width="80" height="50" fill="{CORAL}" {S}/>'
            f'<path d="M -50 -10 L 0 -48 L 50 -10 Z" fill="{WOOD_D}" {S}/>'
            f'<rect x="-8" y="14" width="16" height="26" fill="{WOOD}" {S}/>'
            f'<rect x="-32" y="0" width="16" height="14" fill="{SKY}" {S}/><rect x="16" y="0" width="16" height="14" fill="{SKY}" {S}/></g>')


def clock_face(cx, cy, r, angle, fill=PAPER):
    # angle: the hand's direction in degrees clockwise from 12.
    ticks = "".join(f'<path d="M {cx} {cy-r+6} L {cx} {cy-r+16}" stroke="{INK}" stroke-width="4" transform="rotate({a} {cx} {cy})"/>' for a in range(0, 360, 90))
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {S}/>{ticks}'
            f'<path d="M {cx} {cy} L {cx} {cy-r+22}" stroke="{INK}" stroke-width="7" stroke-linecap="round" transform="rotate({angle} {cx} {cy})"/>'
            f'<circle cx="{cx}" cy="{cy}" r="6" fill="{GOLD}" {S}/>')


def star(cx, cy, r, fill=GOLD):
    import math
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.pi / 2 + i * math.pi / 5
        pts.append(f"{cx + rr*math.cos(a):.1f} {cy - rr*math.sin(a):.1f}")
    return f'<path d="M {" L ".join(pts)} Z" fill="{fill}" {S}/>'


def note(x, y, fill=INK):
    # A musical note: head and stem.
    return f'<ellipse cx="{x}" cy="{y}" rx="13" ry="10" fill="{fill}" transform="rotate(-20 {x} {y})"/><path d="M {x+11} {y-3} L {x+11} {y-46}" stroke="{fill}" stroke-width="5"/>'


def bell(x, y, s, fill=GOLD):
    return (f'<g transform="translate({x} {y}) scale({s})"><path d="M 0 -40 C -26 -40 -28 -10 -30 16 L -40 30 L 40 30 L 30 16 C 28 -10 26 -40 0 -40 Z" fill="{fill}" {S}/>'
            f'<circle cx="0" cy="36" r="9" fill="{WOOD}" {S}/></g>')


# --- Props in the rooms -------------------------------------------------------

# Hall: a painting of the house.
w("prop_house", 240, 190, frame(240, 190, SKY) + f'<rect x="20" y="120" width="200" height="50" fill="{TEAL}"/>' + house(120, 110, 1.1)
  + f'<circle cx="190" cy="50" r="16" fill="#f2a541" {S}/><rect x="16" y="16" width="208" height="158" fill="none" {S}/>')
# Study: the clockmaker's day, two small clocks on a board.
w("prop_day", 260, 170, f'<rect x="4" y="4" width="252" height="162" rx="14" fill="{WOOD}" {S}/>'
  + clock_face(75, 85, 52, 180) + clock_face(185, 85, 52, 270))
# Library: an open book on a reading stand.
w("prop_atlas", 240, 230, f'<path d="M 120 120 L 90 220 M 120 120 L 150 220 M 70 220 L 170 220" stroke="{WOOD_D}" stroke-width="10" stroke-linecap="round"/>'
  f'<path d="M 20 40 L 120 60 L 220 40 L 220 130 L 120 150 L 20 130 Z" fill="{NIGHT}" {S}/>'
  f'<path d="M 30 48 L 115 64 L 115 138 L 30 122 Z" fill="{PAPER}" {S}/><path d="M 210 48 L 125 64 L 125 138 L 210 122 Z" fill="{PAPER}" {S}/>'
  + star(70, 92, 14) + star(168, 88, 10) + star(185, 108, 8))
# Cellar: a chalk board on the wall.
w("prop_chalk", 240, 115, f'<rect x="6" y="6" width="228" height="103" rx="8" fill="{WOOD}" {S}/><rect x="20" y="18" width="200" height="79" fill="#2f4a3c" {S}/>'
  + "".join(f'<path d="M {x} 36 L {x+3} 80" stroke="#f4efe6" stroke-width="5" stroke-linecap="round"/>' for x in (36, 47, 58, 69, 92, 103, 126, 137, 148, 159, 170, 196)))
# Workshop: a wall shelf with stencils and weights.
w("prop_shelf", 300, 220, f'<rect x="10" y="96" width="280" height="16" fill="{WOOD}" {S}/><rect x="10" y="196" width="280" height="16" fill="{WOOD}" {S}/>'
  f'<path d="M 60 96 L 90 40 L 120 96 Z" fill="{GOLD}" {S}/>' + star(200, 66, 30, "#f2a541")
  + "".join(f'<path d="M {x-14} 196 L {x-8} 160 L {x+8} 160 L {x+14} 196 Z" fill="#8d91a0" {S}/>' for x in (50, 100, 150, 200, 250)))
# Workshop: a blueprint pinned to the wall.
w("prop_blueprint", 260, 190, f'<rect x="8" y="8" width="244" height="174" fill="#3d6fa8" {S}/>'
  + "".join(f'<path d="M {x} 8 L {x} 182" stroke="#9cc0e6" stroke-width="2"/>' for x in range(40, 252, 32))
  + "".join(f'<path d="M 8 {y} L 252 {y}" stroke="#9cc0e6" stroke-width="2"/>' for y in range(40, 182, 32))
  + f'<circle cx="100" cy="96" r="44" fill="none" stroke="#f4efe6" stroke-width="5"/><circle cx="176" cy="110" r="28" fill="none" stroke="#f4efe6" stroke-width="5"/>'
  f'<circle cx="24" cy="22" r="8" fill="{CORAL}" {S}/><circle cx="236" cy="22" r="8" fill="{CORAL}" {S}/>')
# Gallery: three paintings.
w("prop_bells", 200, 124, frame(200, 124, "#f2d7a8") + f'<path d="M 28 36 L 172 36" stroke="{WOOD_D}" stroke-width="6"/>'
  + bell(56, 66, 0.5) + bell(100, 66, 0.5) + bell(144, 66, 0.5))
w("prop_sky", 200, 124, frame(200, 124, NIGHT) + "".join(star(x, y, 9) for x, y in ((60, 38), (100, 38), (140, 38), (60, 64), (100, 64), (140, 64)))
  + f'<path d="M 24 100 C 34 80 70 80 78 90 C 88 74 130 74 138 90 C 150 82 176 90 176 104 L 24 104 Z" fill="#cfd3dc" {S}/>')
w("prop_organ", 200, 124, frame(200, 124, "#c99aab") + "".join(f'<rect x="{x}" y="{30 + abs(x-92)//4}" width="16" height="{60 - abs(x-92)//4}" rx="7" fill="{GOLD}" {S}/>' for x in range(36, 160, 22))
  + f'<rect x="26" y="86" width="148" height="16" fill="{WOOD}" {S}/>')
# Observatory: a chart of coloured stars on a stand.
cols = [["#f2a541", "#f2a541", "#7aa5d8", TEAL], ["#f2a541", CORAL, "#7aa5d8", TEAL], ["#f2a541", CORAL, "#7aa5d8", TEAL], [CORAL, CORAL, "#7aa5d8", TEAL]]
w("prop_chart", 220, 260, f'<path d="M 110 200 L 70 256 M 110 200 L 150 256" stroke="{WOOD_D}" stroke-width="10" stroke-linecap="round"/>'
  f'<rect x="10" y="10" width="200" height="196" rx="10" fill="{NIGHT}" {S}/>'
  + "".join(star(46 + 42 * c, 46 + 42 * r, 15, cols[r][c]) for r in range(4) for c in range(4)))
# Music room: a sheet of music pinned to the wall.
w("prop_stand", 150, 130, f'<path d="M 10 12 L 140 8 L 136 122 L 14 126 Z" fill="{PAPER}" {S}/>'
  + "".join(f'<path d="M 22 {y} L 128 {y}" stroke="{INK}" stroke-width="2"/>' for y in (38, 48, 58, 68, 78, 94, 104, 114))
  + note(46, 68) + note(84, 58) + note(112, 104) + f'<circle cx="75" cy="14" r="7" fill="{CORAL}" {S}/>')
# The back stairs between the clock tower and the hall: the hall's door under
# its staircase and the tower's trapdoor, each shut and open.
w("trapdoor", 200, 90, f'<path d="M 20 10 L 180 10 L 196 84 L 4 84 Z" fill="{WOOD_D}" {S}/><path d="M 34 18 L 166 18 L 178 76 L 22 76 Z" fill="{WOOD}" {S}/>'
  f'<path d="M 64 18 L 58 76 M 100 18 L 100 76 M 136 18 L 142 76" stroke="{WOOD_D}" stroke-width="4"/><circle cx="100" cy="48" r="9" fill="none" stroke="{GOLD}" stroke-width="5"/>')
w("trapdoor_open", 200, 90, f'<path d="M 20 10 L 180 10 L 196 84 L 4 84 Z" fill="{WOOD_D}" {S}/><path d="M 34 18 L 166 18 L 178 76 L 22 76 Z" fill="#2a2f3d" {S}/>'
  + "".join(f'<rect x="{48 + 12*i}" y="{22 + 11*i}" width="{104 - 24*i}" height="11" fill="#8d91a0" {S}/>' for i in range(4)))
w("stair_door", 200, 300, f'<rect x="10" y="10" width="180" height="286" rx="80" fill="{WOOD_D}" {S}/>'
  f'<rect x="30" y="40" width="140" height="252" rx="64" fill="{WOOD}" {S}/><circle cx="146" cy="176" r="9" fill="{GOLD}" {S}/>')
w("stair_open", 200, 300, f'<rect x="10" y="10" width="180" height="286" rx="80" fill="{WOOD_D}" {S}/>'
  f'<rect x="30" y="40" width="140" height="252" rx="64" fill="#2a2f3d" {S}/>'
  + "".join(f'<rect x="{40 + 10*i}" y="{140 + 30*i}" width="{120 - 20*i}" height="30" fill="#8d91a0" {S}/>' for i in range(5)))

# --- Pictures of the close-ups --------------------------------------------------

# The chalk board of the cellar: four groups of strokes, counted.
groups = [4, 2, 5, 1]
marks, x = "", 96
for g in groups:
    for i in range(g):
        marks += f'<path d="M {x + 26*i} 200 L {x + 26*i + 6} 330" stroke="#f4efe6" stroke-width="10" stroke-linecap="round"/>'
    x += 26 * g + 70
w("chalk_board", 760, 460, f'<rect x="6" y="6" width="748" height="448" rx="14" fill="{WOOD}" {S}/><rect x="34" y="34" width="692" height="392" fill="#2f4a3c" {S}/>' + marks)
# The gallery's three paintings, large.
b = frame(700, 440, "#f2d7a8", pad=24) + f'<path d="M 60 110 L 640 110" stroke="{WOOD_D}" stroke-width="12"/>'
for i, (cx, n) in enumerate(((170, 3), (350, 1), (530, 2))):
    b += f'<path d="M {cx} 110 L {cx} 140" stroke="{WOOD_D}" stroke-width="6"/>' + bell(cx, 190, 1.3)
    for k in range(n):
        b += note(cx - 28 * (n - 1) + 56 * k, 360)
w("painting_bells", 700, 440, b)
b = frame(700, 440, NIGHT, pad=24)
b += f'<path d="M 60 330 C 90 270 190 270 220 300 C 260 250 380 250 420 300 C 470 260 580 270 640 330 L 640 400 L 60 400 Z" fill="#cfd3dc" {S}/>'
w("painting_sky", 700, 440, b)
b = frame(700, 440, "#c99aab", pad=24)
b += f'<rect x="60" y="60" width="270" height="320" rx="12" fill="{WOOD}" {S}/><rect x="370" y="60" width="270" height="320" rx="12" fill="{WOOD}" {S}/>'
w("painting_organ", 700, 440, b)
# The clockmaker's day, large: two clock faces on a board.
w("day_board", 760, 460, f'<rect x="6" y="6" width="748" height="448" rx="24" fill="{WOOD}" {S}/>'
  f'<rect x="40" y="40" width="680" height="380" rx="16" fill="#b58a62" {S}/>')
# The sky atlas, open.
w("atlas_open", 800, 480, f'<path d="M 10 30 L 400 70 L 790 30 L 790 450 L 400 478 L 10 450 Z" fill="{NIGHT}" {S}/>'
  f'<path d="M 30 46 L 392 84 L 392 458 L 30 432 Z" fill="{PAPER}" {S}/><path d="M 770 46 L 408 84 L 408 458 L 770 432 Z" fill="{PAPER}" {S}/>')
# Blueprint sheet and music sheet, large.
w("blueprint_sheet", 760, 460, f'<rect x="6" y="6" width="748" height="448" fill="#3d6fa8" {S}/>'
  + "".join(f'<path d="M {x} 6 L {x} 454" stroke="#6f98c8" stroke-width="2"/>' for x in range(46, 754, 40))
  + "".join(f'<path d="M 6 {y} L 754 {y}" stroke="#6f98c8" stroke-width="2"/>' for y in range(46, 454, 40)))
w("music_sheet", 760, 460, f'<path d="M 10 10 L 750 10 L 740 450 L 20 450 Z" fill="{PAPER}" {S}/>'
  # The song's staff keeps to the top of the sheet: the drawers' numbers lie
  # on the rest of it, clear of the notes.
  + "".join(f'<path d="M 50 {y} L 710 {y}" stroke="#cfc1a5" stroke-width="3"/>' for y in (44, 58, 72, 86, 100))
  + note(120, 86, "#8a6446") + note(220, 72, "#8a6446") + note(320, 100, "#8a6446") + note(560, 72, "#8a6446") + note(660, 79, "#8a6446"))
w("star_chart", 760, 460, f'<rect x="6" y="6" width="748" height="448" rx="14" fill="{NIGHT}" {S}/>'
  + "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="#f4efe6"/>' for x, y in ((60, 50), (700, 60), (90, 400), (680, 410), (720, 230), (40, 230))))
w("shelf_wall", 760, 460, f'<rect x="6" y="6" width="748" height="448" rx="14" fill="#9cbcac" {S}/>'
  f'<rect x="30" y="190" width="700" height="24" fill="{WOOD}" {S}/><rect x="30" y="400" width="700" height="24" fill="{WOOD}" {S}/>')
# A gilt frame with nothing inside, laid over a picture.
w("frame_gold", 600, 460, f'<path d="M 4 4 L 596 4 L 596 456 L 4 456 Z M 30 30 L 30 430 L 570 430 L 570 30 Z" fill="{GOLD}" fill-rule="evenodd" {S}/>'
  f'<rect x="30" y="30" width="540" height="400" fill="none" {S}/>')
# The notebook button: a small book with a bookmark, on the teal of the hint button.
w("notebook_btn", 96, 96, f'<rect x="4" y="4" width="88" height="88" rx="18" fill="#5fb3a1" {S}/>'
  f'<rect x="24" y="18" width="50" height="62" rx="6" fill="{PAPER}" {S}/><path d="M 32 18 L 32 80" stroke="{INK}" stroke-width="4"/>'
  f'<path d="M 40 34 L 66 34 M 40 46 L 66 46 M 40 58 L 60 58" stroke="{INK}" stroke-width="3"/><path d="M 58 14 L 58 32 L 64 27 L 70 32 L 70 14" fill="{CORAL}" {S}/>')
