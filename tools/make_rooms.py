#!/usr/bin/env python3
# Writes the backdrops of the nine rooms of the house (assets/art/rooms/
# room_*.svg, 1280 x 720), the sprites of the new wing's close-up spots
# (spot_*.svg, 220 x 220) and the tower's great clock (tower_clock.svg), in
# the flat style of the rest of the art.
#
# Two looks, kept apart on purpose:
#   - scenery (furniture and props painted into a backdrop) is quiet: colours
#     near the wall's, thin outlines at a third of the ink, no highlights;
#   - what a player acts on (the spots' sprites) has the full dark outline,
#     a light rim and a small shine, so it reads as something to press.
# Every piece of scenery is drawn inside a box that this script checks
# against the places where the scene puts its spots, doors, items, signs and
# the fixed buttons, so nothing painted on a wall sits where something
# pressable stands, or hides it.
#
#     python3 tools/make_rooms.py            writes the files
#     python3 tools/make_rooms.py --check    writes nothing; fails when a file
#                                            differs from what it would write
#                                            or scenery sits on a pressable
# tools/make_art.py writes the rest of the new wing's art (and older plain
# versions of some of these files): run it first, then this script.
import json, math, os, sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
ROOT = os.path.join(ASSETS, "art")
INK = "#141821"
S = f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"'

# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]

def mix(a, b, t):
    """a moved the fraction t of the way towards b."""
    ra, rb = _rgb(a), _rgb(b)
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(ra, rb))

def Q(width=3, op=0.35):
    """The quiet outline of scenery."""
    return f'stroke="{INK}" stroke-opacity="{op}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'

# ---------------------------------------------------------------- files

out_files = {}

def svg(path, wd, ht, body):
    out_files[path] = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{wd}" height="{ht}" '
                       f'viewBox="0 0 {wd} {ht}">\n{body}\n</svg>\n')

# ---------------------------------------------------------------- rooms

class Room:
    """A backdrop: a wall, a floor and the scenery of one room. Each prop
    is given with the box it is drawn in, for the check against the
    scene's pressable places."""
    def __init__(self, name, bg):
        self.name, self.bg = name, bg
        self.parts = []
        self.boxes = []

    def add(self, svg_text):
        """Wall, floor and trim: the surfaces everything stands on."""
        self.parts.append(svg_text)

    def prop(self, label, boxes, svg_text, holds=()):
        """boxes: one (x0, y0, x1, y1) or a list of them covering the drawing;
        holds: the scene objects the prop carries on purpose (a shelf with an
        item on it), drawn with an empty place where they stand."""
        if isinstance(boxes[0], (int, float)):
            boxes = [boxes]
        for box in boxes:
            self.boxes.append((label, box, holds))
        self.parts.append(svg_text)

    def write(self):
        svg(f"rooms/{self.name}.svg", 1280, 720, "\n".join(self.parts))

ROOMS = []

def room(name, bg):
    r = Room(name, bg)
    ROOMS.append(r)
    return r

def wall_floor(r, wall, wall_low, floor, floor_line, trim, top=None):
    """A wall with a soft fall of colour, a skirting board, a floor of boards."""
    gid = r.name
    r.add(f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{wall}"/>'
          f'<stop offset="1" stop-color="{wall_low}"/></linearGradient></defs>')
    r.add(f'<rect width="1280" height="720" fill="url(#{gid})"/>')
    r.add(f'<rect y="{floor_line}" width="1280" height="{720 - floor_line}" fill="{floor}"/>')
    if top:
        r.add(f'<rect width="1280" height="26" fill="{top}"/>')
    r.add(f'<rect y="{floor_line - 10}" width="1280" height="16" fill="{trim}" {Q(3, 0.6)}/>')

def boards(r, floor_line, colour, step=128, slant=-60):
    y = floor_line + 6
    for x in range(-step, 1280 + 2 * step, step):
        r.add(f'<path d="M {x} {y} L {x + slant} 720" stroke="{colour}" stroke-width="3"/>')

def planks(r, floor_line, colour):
    for y in range(floor_line + 50, 720, 70):
        r.add(f'<path d="M 0 {y} L 1280 {y}" stroke="{colour}" stroke-width="4"/>')

def books(x0, x1, base, heights, cols, wall):
    """A row of book spines standing on a shelf at y base, from x0 to x1."""
    out, x, i = "", x0, 0
    while x < x1 - 10:
        w = 14 + (i * 7) % 13
        h = heights[i % len(heights)]
        if x + w > x1:
            w = x1 - x
        col = mix(cols[i % len(cols)], wall, 0.45)
        out += f'<rect x="{x}" y="{base - h}" width="{w}" height="{h}" rx="2" fill="{col}" {Q(2, 0.35)}/>'
        x += w + 2
        i += 1
    return out

def gear_path(cx, cy, r, teeth, fill, style, hole=True):
    """A cog: a toothed outline and a hub."""
    pts = []
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        rr = r + (9 if k % 4 in (1, 2) else 0)
        pts.append(f"{cx + rr * math.cos(a):.1f} {cy + rr * math.sin(a):.1f}")
    out = f'<path d="M {" L ".join(pts)} Z" fill="{fill}" {style}/>'
    if hole:
        out += f'<circle cx="{cx}" cy="{cy}" r="{r * 0.55:.1f}" fill="none" {style}/>'
        out += f'<circle cx="{cx}" cy="{cy}" r="{max(5, r * 0.16):.1f}" fill="{mix(fill, INK, 0.3)}" {style}/>'
    return out

# --- The hall: the stairs up, a window, the coat stand, the mat at the front door.
r = room("room_hall", "Bg1")
WALL = "#d8cbb3"
wall_floor(r, WALL, "#c4b59a", "#8c6a4f", 500, "#7a4e2d", top="#7a4e2d")
planks(r, 500, "#7a5c43")
# The staircase climbs from the floor by the letter up to a landing on the
# left, clear of the chest below it and the hint button above.
wood, dark = mix("#8a6446", WALL, 0.35), mix("#6b4a33", WALL, 0.3)
def tread(x):  # the line of the steps' noses, from (640, 495) up to (320, 170)
    return 495 - (640 - x) * 325 / 320
def under(x):  # the stairs' underside, from (330, 200) down to (610, 495)
    return 200 + (x - 330) * 295 / 280
stair = (f'<path d="M 640 495 L 320 170 L 140 170 L 140 200 L 330 200 L 610 495 Z" fill="{dark}" {Q(3, 0.35)}/>')
x, y = 640, 495
while x > 320:
    stair += f'<path d="M {x} {y:.0f} L {x - 32} {y:.0f} L {x - 32} {y - 32.5:.0f}" fill="none" stroke="{wood}" stroke-width="6" stroke-linejoin="round"/>'
    x, y = x - 32, y - 32.5
rail = f'<path d="M 140 125 L 320 125 L 628 438" fill="none" stroke="{dark}" stroke-width="10" stroke-linecap="round"/>'
for bx in range(160, 620, 32):
    top = 125 if bx <= 320 else 125 + (bx - 320) * 313 / 308
    foot = 170 if bx <= 320 else tread(bx) - 4
    rail += f'<path d="M {bx} {top:.0f} L {bx} {foot:.0f}" stroke="{wood}" stroke-width="5"/>'
rail += f'<rect x="618" y="420" width="22" height="75" rx="4" fill="{wood}" {Q(3, 0.35)}/><circle cx="629" cy="416" r="11" fill="{wood}" {Q(3, 0.35)}/>'
# Boxes along the diagonal, a column of 32 pixels each, from the rail to the underside.
boxes = [(135, 118, 320, 205)]
for x0 in range(320, 641, 32):
    x1 = min(x0 + 32, 645)
    rail_top = 125 + (x0 - 320) * 313 / 308 - 8
    low = 500 if x1 > 605 else under(x1) + 6
    boxes.append((x0, rail_top, x1, low))
r.prop("staircase", boxes, stair + rail)
# A narrow arched window between the stairs and the door: the night outside.
glass = mix("#264653", WALL, 0.3)
r.prop("window", (612, 56, 688, 205),
       f'<path d="M 618 200 L 618 94 A 32 32 0 0 1 682 94 L 682 200 Z" fill="{glass}" {Q(3, 0.4)}/>'
       f'<path d="M 650 64 L 650 200 M 618 140 L 682 140" stroke="{mix("#7a4e2d", WALL, 0.3)}" stroke-width="5"/>'
       f'<circle cx="664" cy="106" r="11" fill="{mix("#f4efe6", glass, 0.35)}"/><circle cx="669" cy="102" r="10" fill="{glass}"/>')
# A mat before the front door.
r.prop("door mat", (790, 548, 1010, 590),
       f'<rect x="795" y="552" width="210" height="34" rx="8" fill="{mix("#8a5a6e", "#8c6a4f", 0.4)}" {Q(3, 0.35)}/>'
       f'<path d="M 805 569 L 995 569" stroke="{mix("#e9c46a", "#8c6a4f", 0.55)}" stroke-width="3" stroke-dasharray="10 8"/>')
# The coat stand, a coat and a hat on its hooks.
cs = mix("#6b4a33", WALL, 0.3)
r.prop("coat stand", (1040, 185, 1150, 560),
       f'<path d="M 1095 205 L 1095 545 M 1060 552 L 1095 520 L 1130 552" fill="none" stroke="{cs}" stroke-width="8" stroke-linecap="round"/>'
       f'<path d="M 1050 230 Q 1095 200 1140 230" fill="none" stroke="{cs}" stroke-width="6" stroke-linecap="round"/>'
       f'<path d="M 1062 234 Q 1050 240 1048 262 L 1042 398 L 1104 398 L 1098 262 Q 1096 240 1084 234 Z" fill="{mix("#3b4a6b", WALL, 0.4)}" {Q(3, 0.35)}/>'
       f'<path d="M 1062 234 L 1073 272 L 1084 234 M 1054 262 L 1050 372 M 1073 272 L 1073 398" fill="none" {Q(2, 0.3)}/>'
       + "".join(f'<circle cx="1079" cy="{y}" r="3" fill="{mix("#e9c46a", WALL, 0.4)}"/>' for y in (296, 326, 356))
       + f'<path d="M 1102 222 L 1112 196 L 1140 196 L 1146 222 Z" fill="{mix("#2a2f3d", WALL, 0.45)}" {Q(3, 0.35)}/>'
       f'<path d="M 1096 222 L 1150 222" stroke="{mix("#2a2f3d", WALL, 0.45)}" stroke-width="5" stroke-linecap="round"/>')
r.write()

# --- The study: striped paper over panelling, a cabinet of small clocks, a
# reading lamp by the desk.
r = room("room_study", "Bg2")
WALL = "#9aa27a"
wall_floor(r, WALL, "#8a9270", "#7d5a40", 500, "#5a3f2c", top="#5a3f2c")
for x in range(0, 1280, 40):
    r.add(f'<rect x="{x}" y="26" width="16" height="354" fill="{mix(WALL, "#f4efe6", 0.12)}"/>')
r.add(f'<rect y="380" width="1280" height="112" fill="{mix("#7a4e2d", WALL, 0.3)}"/>'
      f'<path d="M 0 380 L 1280 380" {Q(3, 0.45)}/>')
for x in range(20, 1280, 160):
    r.add(f'<rect x="{x}" y="396" width="120" height="80" rx="6" fill="none" {Q(3, 0.25)}/>')
planks(r, 500, "#6c4c36")
# A glass cabinet on the left, its shelves of small clocks.
cab = mix("#6b4a33", WALL, 0.25)
inside = mix("#3b3a33", WALL, 0.4)
body = (f'<rect x="150" y="130" width="240" height="380" rx="6" fill="{cab}" {Q(3, 0.45)}/>'
        f'<rect x="168" y="150" width="204" height="300" rx="4" fill="{inside}" {Q(2, 0.35)}/>'
        f'<path d="M 270 150 L 270 450 M 168 250 L 372 250 M 168 350 L 372 350" stroke="{cab}" stroke-width="6"/>'
        f'<rect x="168" y="462" width="204" height="36" rx="4" fill="none" {Q(2, 0.3)}/>')
face = mix("#f4efe6", inside, 0.45)
for (cx, cy, rr) in [(205, 215, 22), (240, 222, 15), (315, 212, 26), (205, 312, 18), (322, 318, 20), (235, 420, 24), (320, 425, 16)]:
    body += (f'<circle cx="{cx}" cy="{cy}" r="{rr}" fill="{face}" {Q(2, 0.35)}/>'
             f'<path d="M {cx} {cy} L {cx} {cy - rr * 0.65:.0f} M {cx} {cy} L {cx + rr * 0.5:.0f} {cy}" stroke="{INK}" stroke-opacity="0.35" stroke-width="2"/>')
r.prop("clock cabinet", (145, 125, 395, 515), body)
# A reading lamp standing by the desk.
lamp = mix("#3b3a33", WALL, 0.35)
r.prop("floor lamp", (1060, 300, 1150, 600),
       f'<path d="M 1105 360 L 1105 585 M 1075 592 L 1135 592" stroke="{lamp}" stroke-width="7" stroke-linecap="round"/>'
       f'<path d="M 1075 362 L 1135 362 L 1122 306 L 1088 306 Z" fill="{mix("#e9c46a", WALL, 0.45)}" {Q(3, 0.35)}/>')
# A small picture of a pendulum between the sign and the buttons.
r.prop("picture", (1095, 130, 1150, 240),
       f'<rect x="1100" y="135" width="46" height="100" rx="4" fill="{mix("#e9c46a", WALL, 0.55)}" {Q(3, 0.35)}/>'
       f'<circle cx="1123" cy="170" r="12" fill="{mix("#7a4e2d", WALL, 0.45)}"/><path d="M 1123 182 L 1123 220" stroke="{mix("#7a4e2d", WALL, 0.45)}" stroke-width="4"/>')
r.write()

# --- The library: dark red paper, shelves of books on the left (one shelf
# holds the coral cog), a library ladder, a rug.
r = room("room_library", "Bg3")
WALL = "#8a5a4e"
wall_floor(r, WALL, "#7a4e44", "#7d5a40", 500, "#4f3426", top="#4f3426")
for x in range(30, 1280, 60):
    r.add(f'<path d="M {x} 26 L {x} 490" stroke="{mix(WALL, "#e9c46a", 0.12)}" stroke-width="3" stroke-dasharray="2 14"/>')
planks(r, 500, "#6c4c36")
shelf = mix("#5a3a28", WALL, 0.2)
back_ = mix("#3a2a22", WALL, 0.3)
cols = ["#e07a5f", "#2a9d8f", "#e9c46a", "#264653", "#7aa5d8", "#8a5a6e"]
b = (f'<rect x="145" y="180" width="300" height="320" rx="4" fill="{shelf}" {Q(3, 0.45)}/>'
     f'<rect x="160" y="192" width="270" height="296" fill="{back_}"/>')
for base in (248, 330, 412, 488):
    b += f'<rect x="152" y="{base}" width="286" height="8" fill="{shelf}"/>'
b += books(162, 428, 248, [50, 44, 52, 40], cols, back_)
b += books(162, 285, 330, [66, 58, 70, 62], cols[2:] + cols[:2], back_)  # the cog's shelf: a gap for it
b += books(393, 428, 330, [60, 66], cols, back_)
b += books(162, 428, 412, [64, 70, 58, 68], cols[3:] + cols[:3], back_)
b += books(162, 300, 488, [56, 62, 50], cols[1:] + cols[:1], back_)
r.prop("bookshelf", (140, 175, 450, 505), b, holds=("obj5",))
# The library ladder against the right wall.
lad = mix("#6b4a33", WALL, 0.25)
ladder = f'<path d="M 1060 120 L 1035 560 M 1130 120 L 1150 560" stroke="{lad}" stroke-width="9" stroke-linecap="round"/>'
for k in range(1, 10):
    t = k / 10
    ladder += f'<path d="M {1060 - 25 * t:.0f} {120 + 440 * t:.0f} L {1130 + 20 * t:.0f} {120 + 440 * t:.0f}" stroke="{lad}" stroke-width="6"/>'
ladder += f'<path d="M 1030 120 L 1155 120" stroke="{mix("#3a2a22", WALL, 0.2)}" stroke-width="6" stroke-linecap="round"/>'
r.prop("ladder", (1025, 110, 1158, 565), ladder)
# A rug on the floor by the lamp.
r.prop("rug", (280, 575, 635, 695),
       f'<ellipse cx="455" cy="635" rx="170" ry="52" fill="{mix("#2a9d8f", "#7d5a40", 0.5)}" {Q(3, 0.35)}/>'
       f'<ellipse cx="455" cy="635" rx="132" ry="36" fill="none" stroke="{mix("#e9c46a", "#7d5a40", 0.55)}" stroke-width="4"/>')
r.write()

# --- The cellar: stone blocks, a flagged floor, barrels, a shelf of jars and
# a barred window high in the wall.
r = room("room_vault", "Bg4")
WALL = "#a89d8a"
wall_floor(r, WALL, "#958a78", "#5d5347", 500, "#4f463c")
mortar = mix(WALL, INK, 0.18)
for row, y in enumerate(range(10, 490, 60)):
    off = 0 if row % 2 == 0 else 80
    for x in range(-off, 1280, 160):
        shade = mix(WALL, "#f4efe6" if (x // 160 + row) % 3 == 0 else INK, 0.06)
        r.add(f'<rect x="{x + 3}" y="{y + 3}" width="154" height="54" rx="8" fill="{shade}" stroke="{mortar}" stroke-width="3"/>')
for y in (560, 635):
    r.add(f'<path d="M 0 {y} L 1280 {y}" stroke="{mix("#5d5347", INK, 0.25)}" stroke-width="3"/>')
for k, x in enumerate(range(60, 1280, 190)):
    r.add(f'<path d="M {x} 505 L {x - 20} 560 M {x + 90} 560 L {x + 70} 635 M {x + 20} 635 L {x} 720" stroke="{mix("#5d5347", INK, 0.25)}" stroke-width="3"/>')
# The barred window, high up: a little grey night.
r.prop("window", (520, 55, 720, 162),
       f'<rect x="525" y="60" width="190" height="96" rx="10" fill="{mix("#34406a", WALL, 0.35)}" {Q(3, 0.45)}/>'
       + "".join(f'<path d="M {x} 64 L {x} 152" stroke="{mix("#2a2f3d", WALL, 0.35)}" stroke-width="7"/>' for x in (565, 605, 645, 685)))
# Barrels on the right, two on the floor and one on top.
def barrel(cx, cy, w, h, wood):
    hoop = mix("#2a2f3d", wood, 0.4)
    return (f'<path d="M {cx - w / 2 + 8} {cy - h / 2} L {cx + w / 2 - 8} {cy - h / 2} Q {cx + w / 2 + 6} {cy} {cx + w / 2 - 8} {cy + h / 2} '
            f'L {cx - w / 2 + 8} {cy + h / 2} Q {cx - w / 2 - 6} {cy} {cx - w / 2 + 8} {cy - h / 2} Z" fill="{wood}" {Q(3, 0.4)}/>'
            + "".join(f'<path d="M {cx - w / 2 + 2} {cy + d} L {cx + w / 2 - 2} {cy + d}" stroke="{hoop}" stroke-width="6"/>' for d in (-h * 0.3, h * 0.3))
            + f'<path d="M {cx - w / 4} {cy - h / 2 + 4} L {cx - w / 4} {cy + h / 2 - 4} M {cx + w / 4} {cy - h / 2 + 4} L {cx + w / 4} {cy + h / 2 - 4}" stroke="{INK}" stroke-opacity="0.2" stroke-width="2"/>')
bw = mix("#8a6446", WALL, 0.3)
r.prop("barrels", (885, 290, 1150, 600),
       barrel(1010, 360, 120, 130, mix(bw, WALL, 0.1)) + barrel(950, 525, 125, 140, bw) + barrel(1085, 525, 120, 140, bw))
# A shelf of jars above the barrels.
jar = ""
for k, x in enumerate((905, 945, 985, 1045, 1090)):
    h = (52, 40, 58, 46, 36)[k]
    jar += f'<rect x="{x}" y="{240 - h}" width="32" height="{h}" rx="8" fill="{mix(["#5fb3a1", "#e9c46a", "#e07a5f", "#7aa5d8", "#e9c46a"][k], WALL, 0.5)}" {Q(2, 0.35)}/>'
r.prop("shelf of jars", (890, 175, 1150, 258),
       jar + f'<rect x="890" y="240" width="260" height="12" fill="{mix("#6b4a33", WALL, 0.3)}" {Q(2, 0.4)}/>')
# A cobweb in the corner by the window.
web = mix("#f4efe6", WALL, 0.5)
r.prop("cobweb", (805, 26, 950, 150),
       f'<path d="M 810 30 L 940 30 M 810 30 L 890 140 M 810 30 L 940 90 M 840 30 Q 850 50 822 47 M 880 30 Q 885 70 836 66 M 920 30 Q 920 95 856 94" fill="none" stroke="{web}" stroke-width="2"/>')
r.write()

# The new wing: four rooms with a sign high in the middle and their spots in
# a row at the height of a table; the scenery keeps to the wall beside the
# sign, the strips at either end of the row and the floor below it.

# --- The workshop: pegboard of tools, a shelf of tins and boxes, a window,
# a sawhorse with a plank, offcuts on the floor.
r = room("room_workshop", "Bg5")
WALL = "#7d9a8c"
wall_floor(r, WALL, "#6f8b7e", "#8a6446", 462, "#5e7a6c")
for y in range(40, 440, 44):
    r.add(f'<path d="M 0 {y} L 1280 {y}" stroke="{mix(WALL, INK, 0.12)}" stroke-width="2"/>')
boards(r, 462, mix("#8a6446", INK, 0.25))
peg = mix("#c9a477", WALL, 0.35)
tool = mix("#545866", WALL, 0.3)
handle = mix("#e07a5f", WALL, 0.45)
pb = f'<rect x="145" y="125" width="160" height="220" rx="6" fill="{peg}" {Q(3, 0.45)}/>'
pb += "".join(f'<circle cx="{x}" cy="{y}" r="2.5" fill="{mix(peg, INK, 0.3)}"/>' for x in range(160, 300, 18) for y in range(140, 340, 18))
pb += (f'<path d="M 175 150 L 175 250" stroke="{tool}" stroke-width="8" stroke-linecap="round"/><rect x="163" y="140" width="24" height="20" rx="4" fill="{tool}" {Q(2, 0.35)}/>'
       f'<rect x="169" y="250" width="12" height="40" rx="4" fill="{handle}" {Q(2, 0.35)}/>'  # hammer
       f'<path d="M 215 150 L 215 290" stroke="{tool}" stroke-width="5" stroke-linecap="round"/><rect x="209" y="150" width="12" height="42" rx="4" fill="{handle}" {Q(2, 0.35)}/>'  # screwdriver
       f'<path d="M 245 150 L 245 220 M 270 150 L 270 220 M 245 150 L 270 150" fill="none" stroke="{tool}" stroke-width="6"/>'
       f'<path d="M 240 240 L 285 330 M 285 240 L 240 330" stroke="{tool}" stroke-width="6" stroke-linecap="round"/><circle cx="262" cy="285" r="6" fill="{handle}"/>')  # saw frame, pliers
r.prop("pegboard", (140, 120, 310, 350), pb)
# A shelf of tins and boxes below the sign.
sh = mix("#6b4a33", WALL, 0.3)
items = ""
for k, x in enumerate(range(330, 950, 78)):
    h = (40, 30, 46, 34, 26, 44, 38, 30)[k % 8]
    c = ["#e9c46a", "#e07a5f", "#5fb3a1", "#8d91a0", "#f2a541", "#7aa5d8", "#c99aab", "#8a6446"][k % 8]
    items += (f'<rect x="{x}" y="{322 - h}" width="{40 + (k % 3) * 8}" height="{h}" rx="{8 if k % 2 else 3}" fill="{mix(c, WALL, 0.5)}" {Q(2, 0.35)}/>')
r.prop("shelf", (320, 270, 965, 338), items + f'<rect x="320" y="322" width="645" height="12" fill="{sh}" {Q(2, 0.4)}/>')
# The window on the right wall, dusk outside.
glass = mix("#cfe3f2", WALL, 0.45)
r.prop("window", (985, 40, 1150, 330),
       f'<rect x="990" y="60" width="155" height="240" rx="10" fill="{glass}" {Q(3, 0.45)}/>'
       f'<path d="M 1067 60 L 1067 300 M 990 180 L 1145 180" stroke="{mix("#5e7a6c", WALL, 0.2)}" stroke-width="6"/>'
       f'<rect x="982" y="298" width="171" height="14" rx="4" fill="{sh}" {Q(2, 0.4)}/>')
# A sawhorse with a plank by the door, offcuts on the floor.
sw = mix("#8a6446", "#c9a477", 0.3)
r.prop("sawhorse", (1058, 470, 1155, 592),
       f'<path d="M 1070 585 L 1090 500 M 1140 585 L 1120 500" stroke="{mix(sw, INK, 0.2)}" stroke-width="8" stroke-linecap="round"/>'
       f'<rect x="1060" y="488" width="92" height="16" rx="3" fill="{sw}" {Q(3, 0.4)}/>')
off = mix("#c9a477", "#8a6446", 0.5)
r.prop("offcuts", (400, 620, 700, 690),
       f'<rect x="420" y="640" width="110" height="18" rx="3" fill="{off}" {Q(2, 0.35)} transform="rotate(-8 475 649)"/>'
       f'<rect x="600" y="660" width="70" height="14" rx="3" fill="{off}" {Q(2, 0.35)} transform="rotate(6 635 667)"/>')
r.write()

# --- The gallery: a picture rail and frames on the walls, a bench to sit
# and look, a parquet floor.
r = room("room_gallery", "Bg6")
WALL = "#a9768a"
wall_floor(r, WALL, "#98687c", "#6b4a3a", 462, "#8a5a6e")
r.add(f'<path d="M 0 250 L 1280 250" stroke="{mix("#e9c46a", WALL, 0.55)}" stroke-width="6"/>')
r.add(f'<rect y="360" width="1280" height="92" fill="{mix("#8a5a6e", WALL, 0.4)}"/><path d="M 0 360 L 1280 360" {Q(3, 0.35)}/>')
for x in range(0, 1280, 64):
    r.add(f'<path d="M {x} 468 L {x + 32} 500 L {x} 532 L {x + 32} 564 L {x} 596 L {x + 32} 628 L {x} 660 L {x + 32} 692 L {x} 724" fill="none" stroke="{mix("#6b4a3a", INK, 0.25)}" stroke-width="2"/>')
gold = mix("#e9c46a", WALL, 0.45)
def frame(x, y, w, h, inner):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="3" fill="{gold}" {Q(3, 0.4)}/>'
            f'<rect x="{x + 10}" y="{y + 10}" width="{w - 20}" height="{h - 20}" fill="{mix(inner[0], WALL, 0.45)}" {Q(2, 0.3)}/>' + inner[1])
land = frame(150, 130, 150, 110, ("#cfe3f2", f'<path d="M 160 215 Q 200 170 240 200 T 290 190 L 290 230 L 160 230 Z" fill="{mix("#5fb3a1", WALL, 0.45)}"/>'))
port = frame(180, 262, 100, 84, ("#3b4a6b", f'<circle cx="230" cy="296" r="14" fill="{mix("#f2c9a0", WALL, 0.45)}"/><path d="M 206 336 Q 230 306 254 336 Z" fill="{mix("#8a5a6e", WALL, 0.3)}"/>'))
r.prop("frames left", (145, 125, 305, 350), land + port, holds=("zoom51",))
still = frame(990, 40, 160, 130, ("#f4efe6", f'<circle cx="1050" cy="115" r="22" fill="{mix("#e07a5f", WALL, 0.45)}"/><circle cx="1090" cy="120" r="16" fill="{mix("#f2a541", WALL, 0.45)}"/>'))
sea = frame(1000, 195, 140, 150, ("#7aa5d8", f'<path d="M 1010 290 Q 1040 270 1070 290 T 1130 290 L 1130 335 L 1010 335 Z" fill="{mix("#264653", WALL, 0.4)}"/><path d="M 1060 280 L 1075 225 L 1090 280 Z" fill="{mix("#f4efe6", WALL, 0.4)}"/>'))
r.prop("frames right", (985, 35, 1155, 350), still + sea)
# Small frames along the rail under the sign: the same quiet landscape
# each, so the row reads as pictures, not as a code of colours.
small = ""
for k, x in enumerate(range(335, 950, 125)):
    hill = f'<path d="M {x + 10} {318 - (k % 2) * 8} Q {x + 40} {296 + (k % 3) * 6} {x + 70} {314} L {x + 70} 328 L {x + 10} 328 Z" fill="{mix("#5fb3a1", WALL, 0.5)}"/>'
    small += frame(x, 268, 80, 70, ("#cfe3f2", hill))
    small += f'<path d="M {x + 40} 250 L {x + 40} 268" stroke="{gold}" stroke-width="2"/>'
r.prop("frames under the sign", (330, 250, 940, 342), small)
# The bench in the middle of the floor.
bench = mix("#5a3a28", "#6b4a3a", 0.3)
r.prop("bench", (380, 590, 780, 700),
       f'<rect x="390" y="600" width="380" height="36" rx="10" fill="{mix("#8a5a6e", "#6b4a3a", 0.3)}" {Q(3, 0.45)}/>'
       f'<rect x="410" y="636" width="20" height="56" fill="{bench}" {Q(2, 0.4)}/><rect x="730" y="636" width="20" height="56" fill="{bench}" {Q(2, 0.4)}/>')
r.write()

# --- The observatory: the dome's glass with a dim sky, star charts pinned
# on the left, the great telescope on the right, a round floor.
r = room("room_observatory", "Bg7")
WALL = "#34406a"
wall_floor(r, WALL, "#2c3760", "#4b4f63", 462, "#28325a")
sky = mix("#141a33", WALL, 0.2)
rib = mix("#5a6690", WALL, 0.35)
r.add(f'<path d="M 0 430 L 0 240 Q 640 -160 1280 240 L 1280 430 Z" fill="{sky}"/>')
for k in range(1, 8):
    x = k * 160
    r.add(f'<path d="M {x} 430 Q {x + (640 - x) * 0.25:.0f} 120 640 40" fill="none" stroke="{rib}" stroke-width="4"/>')
r.add(f'<path d="M 0 240 Q 640 -160 1280 240" fill="none" stroke="{rib}" stroke-width="6"/>')
r.add(f'<path d="M 0 330 Q 640 20 1280 330" fill="none" stroke="{rib}" stroke-width="3"/>')
r.add(f'<rect y="430" width="1280" height="32" fill="{mix("#5a6690", WALL, 0.5)}"/>')
# Stars: dim and small, so none looks like a sparkle to tap.
star = mix("#f4efe6", sky, 0.45)
for (x, y, s) in [(180, 60, 2), (240, 110, 3), (990, 60, 3), (1060, 130, 2), (1120, 70, 2), (1010, 230, 2), (300, 250, 2),
                  (350, 60, 2), (960, 140, 2), (1100, 300, 2), (190, 330, 2), (330, 300, 3), (880, 270, 2), (420, 280, 2), (760, 290, 2)]:
    r.add(f'<circle cx="{x}" cy="{y}" r="{s}" fill="{star}"/>')
# Star charts pinned on the left wall.
parch = mix("#e9dcc0", WALL, 0.5)
ch = (f'<rect x="150" y="135" width="145" height="100" rx="3" fill="{parch}" {Q(3, 0.4)} transform="rotate(-4 222 185)"/>'
      f'<path d="M 170 200 L 200 160 L 240 180 L 270 150" fill="none" stroke="{mix("#28325a", parch, 0.45)}" stroke-width="2"/>'
      + "".join(f'<circle cx="{x}" cy="{y}" r="3.5" fill="{mix("#28325a", parch, 0.4)}"/>' for x, y in [(170, 200), (200, 160), (240, 180), (270, 150), (215, 215)])
      + f'<circle cx="225" cy="290" r="52" fill="{parch}" {Q(3, 0.4)}/><circle cx="225" cy="290" r="36" fill="none" stroke="{mix("#28325a", parch, 0.45)}" stroke-width="2"/>'
      f'<path d="M 173 290 L 277 290 M 225 238 L 225 342" stroke="{mix("#28325a", parch, 0.45)}" stroke-width="2"/>')
r.prop("star charts", (145, 128, 300, 345), ch, holds=("zoom52",))
# The great telescope on its tripod beside the chart, its tube pointing up
# into the dome.
brass = mix("#d2b07c", WALL, 0.45)
mount = mix("#2a2f3d", WALL, 0.35)
r.prop("telescope", [(980, 40, 1155, 330), (1058, 290, 1155, 460)],
       f'<path d="M 1108 300 L 1068 450 M 1108 300 L 1148 450 M 1108 300 L 1108 450" stroke="{mount}" stroke-width="8" stroke-linecap="round"/>'
       f'<path d="M 1128 300 L 1004 74" stroke="{INK}" stroke-opacity="0.45" stroke-width="46" stroke-linecap="round"/>'
       f'<path d="M 1128 300 L 1004 74" stroke="{brass}" stroke-width="40" stroke-linecap="round"/>'
       f'<path d="M 1020 104 L 1000 68" stroke="{mix(brass, INK, 0.2)}" stroke-width="52" stroke-linecap="butt"/>'
       f'<path d="M 1078 210 L 1102 198" stroke="{mix(brass, INK, 0.25)}" stroke-width="6"/>'
       f'<circle cx="1108" cy="262" r="14" fill="{mount}" {Q(3, 0.45)}/>')
# A round platform on the floor.
r.prop("platform", (270, 585, 880, 705),
       f'<ellipse cx="575" cy="645" rx="300" ry="55" fill="none" stroke="{mix("#8d91a0", "#4b4f63", 0.5)}" stroke-width="5"/>'
       f'<ellipse cx="575" cy="645" rx="230" ry="38" fill="none" stroke="{mix("#8d91a0", "#4b4f63", 0.6)}" stroke-width="3" stroke-dasharray="14 10"/>', holds=("zoom49",))
r.write()

# --- The music room: a curtain, organ pipes in their case on the right, a
# music stand on the left, instruments on the wall, a grand piano in front.
r = room("room_music", "Bg8")
WALL = "#b08a5a"
wall_floor(r, WALL, "#9e7a4e", "#5d4030", 462, "#8f6c40")
for x in range(0, 1280, 80):
    r.add(f'<path d="M {x + 40} 0 L {x + 40} 440" stroke="{mix(WALL, "#f4efe6", 0.1)}" stroke-width="14"/>')
boards(r, 462, mix("#5d4030", INK, 0.3), step=96, slant=-40)
velvet = mix("#8a2f3a", WALL, 0.4)
r.prop("curtain left", (140, 120, 305, 350),
       f'<path d="M 145 125 L 300 125 Q 250 190 205 200 Q 190 280 215 345 L 145 345 Z" fill="{velvet}" {Q(3, 0.4)}/>'
       f'<path d="M 165 140 Q 175 250 170 340 M 190 140 Q 195 200 190 330" fill="none" stroke="{mix(velvet, INK, 0.2)}" stroke-width="3"/>'
       f'<path d="M 145 125 L 300 125" stroke="{mix("#e9c46a", WALL, 0.4)}" stroke-width="8" stroke-linecap="round"/>')
stand = mix("#2a2f3d", WALL, 0.45)
sheet = mix("#f4efe6", WALL, 0.35)
r.prop("music stand", (140, 355, 228, 592),
       f'<path d="M 184 420 L 184 580 M 160 590 L 184 568 L 208 590" fill="none" stroke="{stand}" stroke-width="5" stroke-linecap="round"/>'
       f'<path d="M 150 365 L 218 365 L 212 420 L 156 420 Z" fill="{sheet}" {Q(3, 0.4)}/>'
       + "".join(f'<path d="M 160 {y} L 208 {y}" stroke="{INK}" stroke-opacity="0.25" stroke-width="2"/>' for y in (378, 388, 398, 408)))
case = mix("#6b4a33", WALL, 0.3)
pipes = (f'<rect x="985" y="40" width="165" height="300" rx="6" fill="{case}" {Q(3, 0.45)}/>'
         f'<rect x="1060" y="300" width="90" height="290" rx="6" fill="{case}" {Q(3, 0.45)}/>')
pipe = mix("#e9c46a", WALL, 0.4)
for k, x in enumerate(range(995, 1140, 24)):
    top = 60 + abs(k - 3) * 28
    pipes += (f'<rect x="{x}" y="{top}" width="18" height="{300 - top}" rx="8" fill="{pipe}" {Q(2, 0.35)}/>'
              f'<path d="M {x + 4} {300 - 18} L {x + 14} {300 - 18}" stroke="{INK}" stroke-opacity="0.35" stroke-width="4" stroke-linecap="round"/>')
pipes += (f'<rect x="1070" y="330" width="70" height="80" rx="4" fill="{mix(case, WALL, 0.2)}" {Q(2, 0.35)}/>'
          + "".join(f'<path d="M 1076 {y} L 1134 {y}" stroke="{mix("#f4efe6", case, 0.4)}" stroke-width="6"/>' for y in (350, 370, 390))
          + f'<rect x="1070" y="430" width="70" height="150" rx="4" fill="none" {Q(2, 0.3)}/>')
r.prop("organ", [(980, 35, 1155, 345), (1055, 295, 1155, 594)], pipes)
# Instruments hanging on the wall under the sign (a violin, a horn, a lute,
# a trumpet), dark and quiet, and the grand piano in front.
inst = mix("#5a3a28", WALL, 0.45)
brass_i = mix("#8f6c40", WALL, 0.35)
hang = (f'<ellipse cx="375" cy="318" rx="20" ry="16" fill="{inst}" {Q(2, 0.35)}/><ellipse cx="375" cy="292" rx="15" ry="13" fill="{inst}" {Q(2, 0.35)}/>'
        f'<path d="M 375 280 L 375 262" stroke="{inst}" stroke-width="6" stroke-linecap="round"/>'
        f'<circle cx="530" cy="305" r="26" fill="none" stroke="{brass_i}" stroke-width="8"/><path d="M 552 292 L 586 270 L 590 300 Z" fill="{brass_i}" {Q(2, 0.35)}/>'
        f'<path d="M 690 268 L 712 290" stroke="{inst}" stroke-width="7" stroke-linecap="round"/><ellipse cx="728" cy="310" rx="24" ry="20" fill="{inst}" {Q(2, 0.35)} transform="rotate(40 728 310)"/>'
        f'<path d="M 830 300 L 900 300" stroke="{brass_i}" stroke-width="8" stroke-linecap="round"/><path d="M 900 300 L 924 286 L 924 314 Z" fill="{brass_i}" {Q(2, 0.35)}/>'
        f'<path d="M 850 300 L 850 288 M 862 300 L 862 288 M 874 300 L 874 288" stroke="{brass_i}" stroke-width="4"/>')
hang += "".join(f'<path d="M {x} 252 L {x} {y}" stroke="{inst}" stroke-width="2"/>' for x, y in ((375, 262), (530, 279), (700, 272), (865, 296)))
r.add(f'<path d="M 0 252 L 1280 252" stroke="{mix("#5a3a28", WALL, 0.4)}" stroke-width="5"/>')
r.prop("instruments", (330, 250, 955, 342), hang, holds=("zoom50",))
pian = mix("#2a2f3d", "#5d4030", 0.45)
r.prop("grand piano", (300, 585, 880, 705),
       f'<path d="M 320 610 L 700 610 Q 860 610 860 650 Q 860 668 800 668 L 320 668 Z" fill="{pian}" {Q(3, 0.45)}/>'
       f'<rect x="320" y="610" width="180" height="16" fill="{mix("#f4efe6", "#5d4030", 0.35)}"/>'
       + "".join(f'<rect x="{x}" y="610" width="8" height="10" fill="{mix("#2a2f3d", "#5d4030", 0.2)}"/>' for x in range(330, 495, 20))
       + f'<path d="M 340 668 L 340 700 M 800 668 L 800 700 M 620 668 L 620 700" stroke="{pian}" stroke-width="10" stroke-linecap="round"/>')
r.write()

# --- The clock tower: timber beams and posts, great gears in the dark, the
# clock's weights hanging on their cords.
r = room("room_tower", "Bg9")
WALL = "#6b6f7d"
wall_floor(r, WALL, "#5d616e", "#3f3a36", 592, "#4a4440")
for row, y in enumerate(range(0, 540, 48)):
    off = 0 if row % 2 == 0 else 60
    for x in range(-off, 1280, 120):
        r.add(f'<rect x="{x + 2}" y="{y + 2}" width="116" height="44" fill="none" stroke="{mix(WALL, INK, 0.15)}" stroke-width="2"/>')
for x in range(0, 1280, 90):
    r.add(f'<path d="M {x} 598 L {x - 30} 720" stroke="{INK}" stroke-opacity="0.25" stroke-width="3"/>')
beam = mix("#5a3f2c", WALL, 0.3)
r.prop("beams", [(262, 0, 475, 40), (800, 0, 1158, 40)],
       f'<rect x="265" y="6" width="205" height="28" fill="{beam}" {Q(3, 0.45)}/><rect x="805" y="6" width="350" height="28" fill="{beam}" {Q(3, 0.45)}/>')
r.prop("post left", (262, 188, 318, 595),
       f'<rect x="268" y="190" width="44" height="400" fill="{beam}" {Q(3, 0.45)}/><path d="M 280 190 L 280 590" stroke="{INK}" stroke-opacity="0.15" stroke-width="2"/>'
       f'<path d="M 268 190 L 312 190" stroke="{beam}" stroke-width="4"/>')
r.prop("post middle", (690, 188, 760, 595),
       f'<rect x="700" y="190" width="50" height="400" fill="{beam}" {Q(3, 0.45)}/>'
       f'<path d="M 712 190 L 712 590" stroke="{INK}" stroke-opacity="0.15" stroke-width="2"/>')
gear_c = mix("#454955", WALL, 0.45)
brass_c = mix("#8f7a55", WALL, 0.55)
r.prop("gears left", (140, 190, 262, 590),
       gear_path(200, 260, 44, 12, brass_c, Q(2, 0.35)) + gear_path(205, 380, 30, 9, gear_c, Q(2, 0.35))
       + f'<path d="M 185 420 L 185 560 M 225 420 L 225 520" stroke="{mix("#c9a477", WALL, 0.4)}" stroke-width="3"/>'
       f'<rect x="172" y="556" width="26" height="30" rx="4" fill="{gear_c}" {Q(2, 0.35)}/><rect x="212" y="516" width="26" height="30" rx="4" fill="{gear_c}" {Q(2, 0.35)}/>')
r.prop("gears high", (810, 40, 1155, 192),
       gear_path(870, 118, 50, 14, gear_c, Q(2, 0.35)) + gear_path(965, 100, 34, 10, brass_c, Q(2, 0.35))
       + gear_path(1060, 125, 46, 13, gear_c, Q(2, 0.35)) + f'<path d="M 840 182 L 1150 182" stroke="{beam}" stroke-width="10"/>')
r.write()

# ---------------------------------------------------------------- spots

# A spot: a dark outline, a light rim inside the outline and a shine in the
# top-left, so it stands out from the quiet scenery around it. The solved
# look shows what was done (the keys pressed in, the bells ringing, the
# tiles on their shadows...) and adds a small tick in a disc in the corner,
# so the sprite stays readable under it.
TICK = (f'<circle cx="184" cy="36" r="26" fill="#f4efe6" {S}/>'
        '<path d="M 170 36 L 181 47 L 199 26" fill="none" stroke="#5fb3a1" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>')
# Solved looks that show the solved state itself; tools/make_art.py draws them.
OPEN_ELSEWHERE = {"spot_wheels", "spot_switches", "spot_clockface"}
SHINE = '<path d="M 30 34 Q 34 24 46 22" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-linecap="round"/>'

def spot_art(name, body, opened=None):
    """opened: the solved look's drawing, or a function making it from the
    closed one; the tick is added to it."""
    svg(f"rooms/{name}.svg", 220, 220, body)
    if callable(opened):
        opened = opened(body)
    if name not in OPEN_ELSEWHERE:
        svg(f"rooms/{name}_open.svg", 220, 220, (opened if opened is not None else body) + TICK)

def panel(x, y, w, h, fill, rx=16):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" {S}/>'
            f'<rect x="{x + 7}" y="{y + 7}" width="{w - 14}" height="{h - 14}" rx="{max(4, rx - 6)}" fill="none" stroke="#ffffff" stroke-opacity="0.4" stroke-width="3"/>')

def sym_body(kind, fill):
    if kind == "circle": return f'<circle cx="40" cy="40" r="28" fill="{fill}" {S}/>'
    if kind == "star": return f'<path d="M 40 6 L 49 30 L 75 31 L 55 47 L 62 72 L 40 58 L 18 72 L 25 47 L 5 31 L 31 30 Z" fill="{fill}" {S}/>'
    if kind == "diamond": return f'<path d="M 40 6 L 72 40 L 40 74 L 8 40 Z" fill="{fill}" {S}/>'
    if kind == "moon": return f'<path d="M 52 8 A 32 32 0 1 0 72 52 A 26 26 0 1 1 52 8 Z" fill="{fill}" {S}/>'
    if kind == "triangle": return f'<path d="M 40 8 L 72 68 L 8 68 Z" fill="{fill}" {S}/>'

def grid3(x0, y0, cell, fill):
    return "".join(f'<rect x="{x0 + c * cell}" y="{y0 + r * cell}" width="{cell - 6}" height="{cell - 6}" rx="5" fill="{fill}" stroke="{INK}" stroke-width="3"/>'
                   for r in range(3) for c in range(3))

def gear(cx, cy, r, fill):
    return gear_path(cx, cy, r, 10, fill, S)

# The workbench with its keypad box: five keys in a row. Solved, the four
# keys of the code stay pressed in and a green lamp is lit above them.
bench = (f'<rect x="10" y="128" width="200" height="26" rx="6" fill="#b07a4a" {S}/>'
         f'<path d="M 22 154 L 22 208 M 198 154 L 198 208 M 22 186 L 198 186" fill="none" stroke="{INK}" stroke-width="12" stroke-linecap="round"/>'
         f'<path d="M 22 154 L 22 208 M 198 154 L 198 208 M 22 186 L 198 186" fill="none" stroke="#8a6446" stroke-width="6" stroke-linecap="round"/>'
         + panel(34, 34, 152, 94, "#f4efe6", 12))
def bench_key(i, pressed):
    if pressed:
        return f'<rect x="{48 + 26 * i}" y="76" width="20" height="22" rx="5" fill="#b08a3a" stroke="{INK}" stroke-width="3"/>'
    return (f'<rect x="{48 + 26 * i}" y="66" width="20" height="32" rx="5" fill="#e9c46a" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M {52 + 26 * i} 72 L {52 + 26 * i} 80" stroke="#ffffff" stroke-width="3" stroke-linecap="round"/>')
spot_art("spot_bench", bench + "".join(bench_key(i, False) for i in range(5)) + SHINE,
         bench + "".join(bench_key(i, i != 2) for i in range(5))
         + f'<circle cx="110" cy="50" r="9" fill="#5fb3a1" {S}/><circle cx="107" cy="47" r="3" fill="#ffffff"/>' + SHINE)
# Three bells hanging from a bracket.
bells = f'<path d="M 16 40 L 204 40" stroke="{INK}" stroke-width="16" stroke-linecap="round"/><path d="M 16 40 L 204 40" stroke="#b07a4a" stroke-width="9" stroke-linecap="round"/>'
def bell(x, swing=0):
    return (f'<g transform="rotate({swing} {x} 44)">'
            f'<path d="M {x} 48 C {x - 26} 48 {x - 28} 90 {x - 30} 120 L {x - 38} 134 L {x + 38} 134 L {x + 30} 120 C {x + 28} 90 {x + 26} 48 {x} 48 Z" fill="#e9c46a" {S}/>'
            f'<path d="M {x - 14} 66 Q {x - 18} 90 {x - 20} 112" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-linecap="round"/>'
            f'<circle cx="{x}" cy="146" r="9" fill="#8a6446" {S}/></g>')
# Solved, the bells swing and ring (arcs of sound under them).
rung = "".join(f'<path d="M {x - 16} 170 Q {x} 180 {x + 16} 170 M {x - 24} 184 Q {x} 198 {x + 24} 184" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>'
               for x in (52, 110, 168))
spot_art("spot_bells", bells + "".join(bell(x) for x in (52, 110, 168)),
         bells + "".join(bell(x, sw) for x, sw in ((52, -6), (110, 5), (168, -4))) + rung)
# (The same shapes as the solved look, so solving changes only the hands.)
spot_art("spot_clockface", panel(14, 14, 192, 192, "#3b4a6b")
         + f'<circle cx="70" cy="110" r="46" fill="#f4efe6" {S}/><circle cx="150" cy="110" r="46" fill="#f4efe6" {S}/>'
         + f'<path d="M 70 110 L 70 74 M 150 110 L 150 74" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>' + SHINE)
spot_art("spot_wheels", panel(14, 40, 192, 140, "#8a5a6e")
         + f'<circle cx="70" cy="110" r="44" fill="#f4efe6" {S}/><circle cx="150" cy="110" r="44" fill="#f4efe6" {S}/>'
         f'<g transform="translate(40 80) scale(0.75)">{sym_body("circle", "#e07a5f")}</g><g transform="translate(120 80) scale(0.75)">{sym_body("circle", "#e07a5f")}</g>'
         f'<path d="M 70 58 L 70 68 M 150 58 L 150 68" stroke="#e07a5f" stroke-width="6" stroke-linecap="round"/>' + SHINE)
spot_art("spot_scale",
         f'<path d="M 110 40 L 110 190 M 60 200 L 160 200" stroke="{INK}" stroke-width="10" stroke-linecap="round"/>'
         f'<path d="M 110 40 L 110 190 M 60 200 L 160 200" stroke="#e9c46a" stroke-width="4" stroke-linecap="round"/>'
         f'<path d="M 30 70 L 190 70" stroke="{INK}" stroke-width="14" stroke-linecap="round"/><path d="M 30 70 L 190 70" stroke="#b07a4a" stroke-width="7" stroke-linecap="round"/>'
         f'<path d="M 44 70 L 22 130 M 44 70 L 66 130 M 176 70 L 154 130 M 176 70 L 198 130" stroke="{INK}" stroke-width="3"/>'
         f'<path d="M 12 130 L 76 130 L 62 152 L 26 152 Z" fill="#e9c46a" {S}/><path d="M 144 130 L 208 130 L 194 152 L 158 152 Z" fill="#e9c46a" {S}/>'
         f'<circle cx="110" cy="40" r="11" fill="#e07a5f" {S}/>'
         f'<path d="M 24 136 L 44 136 M 156 136 L 176 136" stroke="#ffffff" stroke-opacity="0.7" stroke-width="4" stroke-linecap="round"/>',
         # Solved: the weights stand on the pans, which hang level.
         lambda body: body + "".join(
             f'<rect x="{x}" y="{130 - h}" width="{wd}" height="{h}" rx="3" fill="#8d91a0" {S}/>'
             for x, wd, h in [(20, 16, 22), (38, 14, 16), (54, 14, 12), (150, 18, 26), (172, 16, 18)]))
mosaic_body = (f'<rect x="14" y="14" width="192" height="192" rx="6" fill="#e9c46a" {S}/><rect x="34" y="34" width="152" height="152" fill="#c99aab" {S}/>'
               + "".join(f'<g transform="translate({x} {y}) scale(0.6)" opacity="0.6">{sym_body(k, "#2a2f3d")}</g>'
                         for (x, y), k in zip([(44, 44), (116, 44), (44, 116), (116, 116)], ["circle", "star", "moon", "diamond"]))
               + '<path d="M 22 22 L 198 22" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>')
# Solved: each tile lies on its shadow, in its own colour.
mosaic_done = (mosaic_body + "".join(f'<g transform="translate({x} {y}) scale(0.6)">{sym_body(k, c)}</g>'
                                     for (x, y), k, c in zip([(44, 44), (116, 44), (44, 116), (116, 116)], ["circle", "star", "moon", "diamond"],
                                                             ["#e07a5f", "#f2a541", "#c99aab", "#7aa5d8"])))
spot_art("spot_mosaic", mosaic_body, mosaic_done)
CARDS = [(38, 34, -12), (83, 24, 0), (128, 34, 12)]
# Solved: the cards lie face up, each showing its picture.
spot_art("spot_cards", panel(14, 100, 192, 100, "#6b4a3a", 10)
         + "".join(f'<g transform="rotate({r} {x + 27} {y + 36})"><rect x="{x}" y="{y}" width="54" height="72" rx="8" fill="#3b4a6b" {S}/>'
                   f'<circle cx="{x + 27}" cy="{y + 36}" r="12" fill="none" stroke="#e9c46a" stroke-width="4"/></g>'
                   for x, y, r in CARDS),
         panel(14, 100, 192, 100, "#6b4a3a", 10)
         + "".join(f'<g transform="rotate({r} {x + 27} {y + 36})"><rect x="{x}" y="{y}" width="54" height="72" rx="8" fill="#f4efe6" {S}/>'
                   f'<g transform="translate({x + 9} {y + 18}) scale(0.45)">{sym_body(k, c)}</g></g>'
                   for (x, y, r), k, c in zip(CARDS, ["star", "moon", "diamond"], ["#f2a541", "#c99aab", "#7aa5d8"])))
# Solved: the middle row and column, which make the sum, are lit.
spot_art("spot_grid", panel(14, 14, 192, 192, "#4b4f63") + grid3(40, 40, 50, "#f4efe6"),
         panel(14, 14, 192, 192, "#4b4f63") + "".join(
             f'<rect x="{40 + c * 50}" y="{40 + r * 50}" width="44" height="44" rx="5" fill="{"#e9c46a" if r == 1 or c == 1 else "#f4efe6"}" stroke="{INK}" stroke-width="3"/>'
             for r in range(3) for c in range(3)))
magic = panel(14, 14, 192, 192, "#8f6c40") + grid3(40, 40, 50, "#e9c46a")
# Solved: the pips of a square whose rows and columns all make the same sum.
def pips(cx, cy, n):
    spots = {1: [(0, 0)], 2: [(-1, -1), (1, 1)], 3: [(-1, -1), (0, 0), (1, 1)], 4: [(-1, -1), (1, -1), (-1, 1), (1, 1)],
             5: [(-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)], 6: [(-1, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (1, 1)],
             7: [(-1, -1), (1, -1), (-1, 0), (0, 0), (1, 0), (-1, 1), (1, 1)],
             8: [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (-1, 1), (0, 1), (1, 1)],
             9: [(dx, dy) for dy in (-1, 0, 1) for dx in (-1, 0, 1)]}[n]
    return "".join(f'<circle cx="{cx + 12 * dx}" cy="{cy + 12 * dy}" r="4" fill="{INK}"/>' for dx, dy in spots)
spot_art("spot_magic", magic
         + "".join(f'<circle cx="{57 + 50 * (k % 3)}" cy="{57 + 50 * (k // 3)}" r="{4 + 2 * (k % 3)}" fill="{INK}"/>' for k in range(9)),
         magic + "".join(pips(57 + 50 * (k % 3), 57 + 50 * (k // 3), n) for k, n in enumerate([2, 7, 6, 9, 5, 1, 4, 3, 8])))
chart = f'<rect x="14" y="14" width="192" height="192" rx="4" fill="#e9c46a" {S}/><rect x="34" y="34" width="152" height="152" fill="#28325a" {S}/>'
STARS = [(60, 60), (110, 80), (160, 60), (70, 130), (140, 120), (100, 160), (160, 160)]
RIM = '<path d="M 22 22 L 198 22" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>'
# Solved: every star in its place, bright, and the whole figure joined.
spot_art("spot_chart", chart + "".join(f'<circle cx="{x}" cy="{y}" r="6" fill="#f4efe6"/>' for x, y in STARS)
         + f'<path d="M 60 60 L 110 80 L 160 60 M 110 80 L 140 120 L 100 160" fill="none" stroke="#f4efe6" stroke-width="2"/>' + RIM,
         chart + f'<path d="M 60 60 L 110 80 L 160 60 M 110 80 L 70 130 L 100 160 L 160 160 L 140 120 L 110 80" fill="none" stroke="#e9c46a" stroke-width="4" stroke-linejoin="round"/>'
         + "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="#f4efe6" stroke="#e9c46a" stroke-width="3"/>' for x, y in STARS) + RIM)
# The organ stops: a console with knobs, pipes above. Solved, the knobs are
# drawn out on their stems and the pipes sound (arcs above them).
stop_pipes = "".join(f'<rect x="{x}" y="{70 - h}" width="26" height="{h + 40}" rx="10" fill="#e9c46a" {S}/>'
                     f'<path d="M {x + 7} {78 - h} L {x + 7} {96 - h}" stroke="#ffffff" stroke-opacity="0.7" stroke-width="4" stroke-linecap="round"/>'
                     for x, h in [(30, 40), (66, 60), (102, 30), (138, 55), (174, 20)])
spot_art("spot_stops", stop_pipes + panel(14, 100, 192, 100, "#5d4030", 10)
         + "".join(f'<circle cx="{x}" cy="150" r="14" fill="#f4efe6" {S}/><circle cx="{x}" cy="150" r="5" fill="#8a2f3a"/>' for x in (60, 110, 160)),
         stop_pipes + panel(14, 100, 192, 100, "#5d4030", 10)
         + "".join(f'<rect x="{x - 4}" y="150" width="8" height="32" fill="#d2b07c" {S}/><circle cx="{x}" cy="184" r="14" fill="#f4efe6" {S}/>'
                   f'<circle cx="{x}" cy="184" r="5" fill="#5fb3a1"/>' for x in (60, 110, 160))
         + "".join(f'<path d="M {x + 2} {16 + d} Q {x + 13} {8 + d} {x + 24} {16 + d}" fill="none" stroke="{INK}" stroke-width="3" stroke-linecap="round"/>'
                   for x, d in [(30, 10), (102, 20)]))
pipes = (panel(14, 14, 192, 192, "#b08a5a")
         + f'<rect x="56" y="34" width="36" height="150" rx="16" fill="#5fb3a1" {S}/><rect x="128" y="34" width="36" height="150" rx="16" fill="#5fb3a1" {S}/>'
         f'<path d="M 66 50 L 66 110 M 138 50 L 138 110" stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-linecap="round"/>')
# Solved: the pipes sound, their mouths open (dark slits) and a note rising
# between them.
spot_art("spot_pipes", pipes, pipes
         + "".join(f'<path d="M {x} 140 L {x + 36} 140 L {x + 26} 152 L {x + 10} 152 Z" fill="#2a2f3d" {S}/>' for x in (56, 128))
         + f'<circle cx="110" cy="104" r="8" fill="{INK}"/><path d="M 117 104 L 117 66 L 128 74" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')
painting = (f'<rect x="14" y="34" width="192" height="152" rx="4" fill="#e9c46a" {S}/><rect x="30" y="50" width="160" height="120" fill="#cfe3f2" {S}/>'
            f'<rect x="30" y="140" width="160" height="30" fill="#5fb3a1"/><rect x="70" y="100" width="60" height="40" fill="#e07a5f" {S}/><path d="M 60 102 L 100 70 L 140 102 Z" fill="#8a5a6e" {S}/>'
            '<path d="M 22 42 L 198 42" stroke="#ffffff" stroke-opacity="0.6" stroke-width="4" stroke-linecap="round"/>')
spot_art("spot_painting", painting + f'<path d="M 30 50 L 190 170 M 110 50 L 30 130" stroke="{INK}" stroke-width="3" stroke-dasharray="8 6"/>', painting)
# Solved: the gears mesh, both bright, a third in the train, and the arrow
# of the turn is gone.
spot_art("spot_gears", panel(14, 14, 192, 192, "#545866") + gear(80, 90, 34, "#e9c46a") + gear(150, 150, 26, "#8d91a0")
         + f'<path d="M 112 56 A 40 40 0 0 1 128 88" fill="none" stroke="#f4efe6" stroke-width="5" stroke-linecap="round"/><path d="M 120 92 L 130 90 L 132 80" fill="none" stroke="#f4efe6" stroke-width="5" stroke-linecap="round"/>',
         panel(14, 14, 192, 192, "#545866") + gear(80, 90, 34, "#e9c46a") + gear(140, 140, 26, "#e9c46a") + gear(62, 160, 20, "#e9c46a"))
spot_art("spot_switches", panel(14, 14, 192, 192, "#3f3a36")
         + "".join(f'<rect x="{40 + 40 * (i % 4)}" y="{40 + 40 * (i // 4)}" width="30" height="30" rx="6" fill="{["#e07a5f", "#5fb3a1", "#7aa5d8", "#f2a541"][i // 4]}" stroke="{INK}" stroke-width="3"/>'
                   f'<circle cx="{55 + 40 * (i % 4)}" cy="{55 + 40 * (i // 4)}" r="5" fill="#f4efe6" stroke="{INK}" stroke-width="2"/>' for i in range(16)))
# Solved: the drawers in their order, the last one pulled out, empty now.
def drawer(r, c, fill="#b58a62", out=0):
    """out: how far the drawer is pulled towards the viewer (drawn larger)."""
    x, y = 30 + 82 * c - out, 30 + 58 * r - out // 2
    return (f'<rect x="{x}" y="{y}" width="{74 + 2 * out}" height="{48 + 2 * out}" rx="6" fill="{fill}" {S}/>'
            f'<circle cx="{x + 37 + out}" cy="{y + 24 + out}" r="7" fill="#e9c46a" {S}/>')
spot_art("spot_drawers", panel(14, 14, 192, 192, "#8a6446", 10) + "".join(drawer(r, c) for r in range(3) for c in range(2)),
         panel(14, 14, 192, 192, "#8a6446", 10) + "".join(drawer(r, c, "#d2a878") for r in range(3) for c in range(2) if (r, c) != (2, 1))
         + f'<rect x="112" y="146" width="74" height="48" rx="6" fill="#2a2f3d" {S}/>'
         + drawer(2, 1, "#d2a878", 6))
# The telescope's mount: a pedestal with a compass dial and the small scope.
# Solved, the needle points down the dial, to the south it was turned to,
# and the scope has swung round with it.
def scope(needle_down, tilt):
    tip = 144 if needle_down else 80
    return (f'<path d="M 60 206 L 160 206 L 138 170 L 82 170 Z" fill="#6b4a33" {S}/><rect x="98" y="120" width="24" height="52" fill="#8a6446" {S}/>'
            f'<circle cx="110" cy="112" r="38" fill="#cfe3f2" {S}/><circle cx="110" cy="112" r="28" fill="none" stroke="{INK}" stroke-width="2"/>'
            + "".join(f'<path d="M {110 + 28 * dx} {112 + 28 * dy} L {110 + 34 * dx} {112 + 34 * dy}" stroke="{INK}" stroke-width="3"/>' for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)))
            + f'<path d="M 110 112 L 110 {tip}" stroke="#e07a5f" stroke-width="7" stroke-linecap="round"/><circle cx="110" cy="112" r="6" fill="#e9c46a" {S}/>'
            f'<g transform="rotate({tilt} 110 50)"><rect x="44" y="34" width="140" height="32" rx="14" fill="#e9c46a" {S}/><rect x="166" y="28" width="26" height="44" rx="6" fill="#d2b07c" {S}/>'
            f'<path d="M 58 42 L 150 42" stroke="#ffffff" stroke-opacity="0.7" stroke-width="4" stroke-linecap="round"/></g>')
spot_art("spot_scope", scope(False, -25), scope(True, 200))

# The great clock of the tower (a board taking the four gems): the face gets
# its hour marks, a light rim and a shine, so it reads as a clock face and as
# something to use; its slots stay where they were.
face = f'<circle cx="220" cy="220" r="210" fill="#f4efe6" {S}/>'
face += '<circle cx="220" cy="220" r="201" fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="4"/>'
for k in range(60):
    ang = math.radians(k * 6)
    r0 = 184 if k % 5 == 0 else 194
    wdt = 7 if k % 15 == 0 else (5 if k % 5 == 0 else 2)
    face += (f'<path d="M {220 + r0 * math.sin(ang):.1f} {220 - r0 * math.cos(ang):.1f} L {220 + 200 * math.sin(ang):.1f} {220 - 200 * math.cos(ang):.1f}" '
             f'stroke="{INK}" stroke-width="{wdt}" stroke-linecap="round"/>')
face += '<circle cx="220" cy="220" r="170" fill="none" stroke="#e9c46a" stroke-width="6"/>'
face += '<path d="M 78 130 A 170 170 0 0 1 130 78" fill="none" stroke="#ffffff" stroke-width="8" stroke-linecap="round"/>'
for (cx, cy), col in zip([(220, 90), (350, 220), (220, 350), (90, 220)], ["#e07a5f", "#5fb3a1", "#7aa5d8", "#f2a541"]):
    face += f'<circle cx="{cx}" cy="{cy}" r="44" fill="{col}" {S}/><circle cx="{cx}" cy="{cy}" r="30" fill="#2a2f3d" {S}/>'
face += f'<circle cx="220" cy="220" r="20" fill="#e9c46a" {S}/>'
svg("rooms/tower_clock.svg", 440, 440, face)

# ---------------------------------------------------------------- check

# The parts of the canvas's own bar that stand over every room: its buttons,
# arrows and the banner, placed in screen pixels around the centre. The hint
# line is left out (it opens over the room for a moment and goes), and so are
# the soft glows that pulse round a button to call a look.
OVERLAY = "inventory"
NOT_OVER_ROOMS = {"hint_text", "glow"}

def fixed_buttons(scene):
    boxes = []
    def walk(o, ox, oy):
        if o["name"] in NOT_OVER_ROOMS:
            return
        p = o.get("position", [0, 0, 0])
        x, y = ox + p[0], oy + p[1]
        size = (o.get("collider") or {}).get("size")
        if size is None and o.get("rect") and (o.get("image") or o.get("sprite")):
            size = o["rect"]
        if size:
            boxes.append((f"the canvas's {o['name']}",
                          (640 + x - size[0] / 2, 360 - y - size[1] / 2, 640 + x + size[0] / 2, 360 - y + size[1] / 2)))
        for c in o.get("children", []):
            walk(c, x, y)
    for o in scene["objects"][0]["children"]:
        if o["name"] == OVERLAY:
            walk(o, 0, 0)
    return boxes

def pressables(scene_path):
    """Per room, the boxes of every sprite and collider the scene puts in it
    (inactive ones too: they show up later) and of the fixed buttons over
    it, in screen pixels."""
    scene = json.load(open(scene_path))
    images = scene["images"]
    def size_of(name):
        try:
            head = open(os.path.join(os.path.dirname(scene_path), images[name])).read(300)
            w = float(head.split('width="')[1].split('"')[0]); h = float(head.split('height="')[1].split('"')[0])
            return w, h
        except (KeyError, IndexError, OSError, ValueError):
            return 0.0, 0.0
    found = {}
    fixed = fixed_buttons(scene)
    for bg in scene["objects"][0]["children"]:
        if not (bg["name"].startswith("Bg") and bg["name"][2:].isdigit()):
            continue
        boxes = []
        def walk(o, ox, oy, label):
            p = o.get("position", [0, 0, 0])
            x, y = ox + p[0], oy + p[1]
            px, py = 640 + x * 100, 360 - y * 100
            sp = o.get("sprite") or o.get("image")
            if sp and sp.get("image"):
                w, h = (sp["size"][0] * 100, sp["size"][1] * 100) if sp.get("size") else size_of(sp["image"])
                boxes.append((label, (px - w / 2, py - h / 2, px + w / 2, py + h / 2)))
            if "collider" in o:
                w, h = o["collider"].get("size", [0, 0])
                boxes.append((label, (px - w * 50, py - h * 50, px + w * 50, py + h * 50)))
            for c in o.get("children", []):
                walk(c, x, y, label)
        for c in bg.get("children", []):
            if c["name"] != "bg":
                walk(c, 0, 0, c["name"])
        found[bg["name"]] = boxes + fixed
    return found

def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]

def fmt(box):
    return "x {:.0f}-{:.0f}, y {:.0f}-{:.0f}".format(box[0], box[2], box[1], box[3])

# What each piece of scenery says when it is pressed: the objects of the
# room, in the scene, that carry its line (a Press_Line on a collider drawn
# over the piece). Every piece answers, so a player who presses anything
# drawn hears the house; the check below fails on a piece with no answer, an
# answer the scene lacks or one that strays off its piece onto something else.
ANSWERS = {
    # room_hall
    ("room_hall", "staircase"): ("landing", "stair_flight"),
    ("room_hall", "window"): ("hall_window",),
    ("room_hall", "door mat"): ("door_mat",),
    ("room_hall", "coat stand"): ("coat_stand",),
    # room_study
    ("room_study", "clock cabinet"): ("clock_cabinet",),
    ("room_study", "floor lamp"): ("floor_lamp",),
    ("room_study", "picture"): ("pendulum_picture",),
    # room_library
    ("room_library", "bookshelf"): ("bookshelf",),
    ("room_library", "ladder"): ("ladder",),
    ("room_library", "rug"): ("rug",),
    # room_vault
    ("room_vault", "window"): ("cellar_window",),
    ("room_vault", "barrels"): ("barrels",),
    ("room_vault", "shelf of jars"): ("jars",),
    ("room_vault", "cobweb"): ("cobweb",),
    # room_workshop
    ("room_workshop", "pegboard"): ("pegboard",),
    ("room_workshop", "shelf"): ("tins",),
    ("room_workshop", "window"): ("workshop_window",),
    ("room_workshop", "sawhorse"): ("sawhorse",),
    ("room_workshop", "offcuts"): ("offcuts",),
    # room_gallery
    ("room_gallery", "frames left"): ("landscape",),
    ("room_gallery", "frames right"): ("far_paintings",),
    ("room_gallery", "frames under the sign"): ("small_frames",),
    ("room_gallery", "bench"): ("gallery_bench",),
    # room_observatory
    ("room_observatory", "star charts"): ("old_charts",),
    ("room_observatory", "telescope"): ("great_telescope", "telescope_stand"),
    ("room_observatory", "platform"): ("platform",),
    # room_music
    ("room_music", "curtain left"): ("curtain",),
    ("room_music", "music stand"): ("music_stand",),
    ("room_music", "organ"): ("organ_pipes", "organ_case"),
    ("room_music", "instruments"): ("instruments",),
    ("room_music", "grand piano"): ("piano",),
    # room_tower
    ("room_tower", "beams"): ("beams_left", "beams_right"),
    ("room_tower", "post left"): ("post_left",),
    ("room_tower", "post middle"): ("post_middle",),
    ("room_tower", "gears left"): ("gears_left",),
    ("room_tower", "gears high"): ("gears_high",),
}

def answers_of(scene, bg_name):
    """The room's direct children that answer a press with a line, by name,
    with their collider boxes in screen pixels."""
    for bg in scene["objects"][0]["children"]:
        if bg["name"] != bg_name:
            continue
        found = {}
        for c in bg.get("children", []):
            line = any(sc.get("type") == "Press_Line" and sc.get("line") for sc in c.get("scripts", []))
            size = (c.get("collider") or {}).get("size")
            if line and size:
                p = c.get("position", [0, 0, 0])
                px, py = 640 + p[0] * 100, 360 - p[1] * 100
                found[c["name"]] = (px - size[0] * 50, py - size[1] * 50, px + size[0] * 50, py + size[1] * 50)
        return found
    return {}

def inside(a, b, slack=2):
    return a[0] >= b[0] - slack and a[1] >= b[1] - slack and a[2] <= b[2] + slack and a[3] <= b[3] + slack

def check_answers(scene_path, places):
    scene = json.load(open(scene_path))
    problems = []
    for rm in ROOMS:
        found = answers_of(scene, rm.bg)
        props = {}
        for label, box, holds in rm.boxes:
            props.setdefault(label, ([], holds))[0].append(box)
        for label, (boxes, holds) in props.items():
            names = ANSWERS.get((rm.name, label))
            if not names:
                problems.append(f"{rm.name}.svg: the {label} answers no press: give it a line in the scene and name it in ANSWERS")
                continue
            whole = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
            for name in names:
                box = found.get(name)
                if box is None:
                    problems.append(f"{rm.name}.svg: the {label}'s answer {rm.bg}/{name} is not in the scene "
                                    "(a child of the room with a collider and a Press_Line with a line)")
                    continue
                if not inside(box, whole):
                    problems.append(f"{rm.name}.svg: the {label}'s answer {rm.bg}/{name} ({fmt(box)}) reaches past the {label} ({fmt(whole)})")
                for what, other in places.get(rm.bg, []):
                    if what != name and what not in names and what not in holds and overlaps(box, other):
                        problems.append(f"{rm.name}.svg: the {label}'s answer {rm.bg}/{name} ({fmt(box)}) lies over {what} ({fmt(other)})")
    return problems

def check_layout(scene_path):
    try:
        places = pressables(scene_path)
    except KeyError as e:
        return [f"cannot read the scene {scene_path}: it has no {e} entry"]
    except (OSError, ValueError, IndexError, TypeError) as e:
        return [f"cannot read the scene {scene_path}: {e}"]
    problems = {}
    for rm in ROOMS:
        for label, box, holds in rm.boxes:
            answers = ANSWERS.get((rm.name, label), ())
            for what, other in places.get(rm.bg, []):
                if what not in holds and what not in answers and overlaps(box, other):
                    # One line per prop and object, however many boxes the prop takes.
                    problems.setdefault((rm.name, label, what, fmt(other)), box)
    return [f"{name}.svg: the {label} (near {fmt(box)}) lies where the scene puts {what} ({other}): move one of them"
            for (name, label, what, other), box in problems.items()] + check_answers(scene_path, places)

def solved_looks_differ():
    """Every spot's solved look shows the solved state: not the closed look
    with only the tick added (this script's spots and make_art.py's alike)."""
    problems = []
    rooms = os.path.join(ROOT, "rooms")
    for name in sorted(os.listdir(rooms)):
        if not (name.startswith("spot_") and name.endswith("_open.svg")):
            continue
        closed = os.path.join(rooms, name.replace("_open.svg", ".svg"))
        try:
            shut = open(closed).read().split("\n")[1]
            opened = open(os.path.join(rooms, name)).read().split("\n")[1]
        except (OSError, IndexError):
            continue
        if opened.replace(TICK, "") in (shut, shut.replace(SHINE, "")) or opened.replace(TICK, "") == shut + SHINE:
            problems.append(f"rooms/{name} is its closed look with a tick: draw the solved state")
    return problems

def main(argv):
    check = "--check" in argv
    scenes = [a for a in argv[1:] if not a.startswith("--")] or [os.path.join(ASSETS, "scene.json")]
    problems = []
    for path, text in sorted(out_files.items()):
        full = os.path.join(ROOT, path)
        if check:
            try:
                same = open(full).read() == text
            except OSError:
                same = False
            if not same:
                problems.append(f"{path} is not what tools/make_rooms.py writes; run it")
        else:
            with open(full, "w") as f:
                f.write(text)
    for sc in scenes:
        problems += check_layout(sc)
    problems += solved_looks_differ()
    for p in dict.fromkeys(problems):
        print("make_rooms: " + p, file=sys.stderr)
    if not check:
        print(f"make_rooms: wrote {len(out_files)} files")
    return 1 if problems else 0

if __name__ == "__main__":
    sys.exit(main(sys.argv))
