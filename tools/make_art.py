#!/usr/bin/env python3
# Writes the SVG art of the house's new wing (the workshop, gallery,
# observatory, music room and clock tower, their close-ups, puzzle parts and
# gems) into assets/art/, in the flat style of the first rooms: dark outlines,
# a warm palette, no text (labels are scene text). Run from anywhere:
#     python3 tools/make_art.py
import os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "art")
INK = "#141821"
ROT = 'transform="rotate(-18 14 80)"'
def w(path, wd, ht, body):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    open(full, "w").write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{wd}" height="{ht}" viewBox="0 0 {wd} {ht}">\n{body}\n</svg>\n')
S = f'stroke="{INK}" stroke-width="4" stroke-linejoin="round"'

def room(name, wall, trim, floor, deco):
    b = f'<rect width="1280" height="720" fill="{wall}"/>'
    for x in range(0, 1280, 160):
        b += f'<rect x="{x+20}" y="60" width="120" height="300" rx="8" fill="none" stroke="{trim}" stroke-width="3"/>'
    b += f'<rect y="420" width="1280" height="40" fill="{trim}"/>'
    b += f'<rect y="460" width="1280" height="260" fill="{floor}"/>'
    for x in range(0, 1280, 128):
        b += f'<path d="M {x} 460 L {x-60} 720" stroke="{INK}" stroke-opacity="0.25" stroke-width="3"/>'
    b += f'<path d="M 0 460 L 1280 460" stroke="{INK}" stroke-width="4"/>'
    w(f"rooms/{name}.svg", 1280, 720, b + deco)

room("room_workshop", "#7d9a8c", "#5e7a6c", "#8a6446",
     f'<rect x="980" y="110" width="160" height="200" rx="10" fill="#cfe3f2" {S}/><path d="M 1060 110 L 1060 310 M 980 210 L 1140 210" stroke="{INK}" stroke-width="4"/>')
room("room_gallery", "#a9768a", "#8a5a6e", "#6b4a3a",
     f'<rect x="170" y="90" width="150" height="110" fill="#e9c46a" {S}/><rect x="190" y="110" width="110" height="70" fill="#5fb3a1" {S}/>'
     f'<rect x="980" y="90" width="150" height="110" fill="#e9c46a" {S}/><circle cx="1055" cy="145" r="32" fill="#e07a5f" {S}/>')
room("room_observatory", "#34406a", "#28325a", "#4b4f63",
     ''.join(f'<circle cx="{x}" cy="{y}" r="5" fill="#f4efe6"/>' for x, y in [(150,90),(260,160),(420,80),(610,130),(800,70),(930,170),(1100,100),(1200,200),(340,250),(720,230)]))
room("room_music", "#b08a5a", "#8f6c40", "#5d4030",
     f'<path d="M 1010 300 L 1010 120 M 1050 300 L 1050 90 M 1090 300 L 1090 130 M 1130 300 L 1130 100" stroke="#e9c46a" stroke-width="22" stroke-linecap="round"/>')

# Zoom backdrops.
def back(name, fill, panel, extra=""):
    b = f'<rect x="4" y="4" width="892" height="592" rx="30" fill="{fill}" {S}/>'
    b += f'<rect x="60" y="60" width="780" height="480" rx="18" fill="{panel}" {S}/>'
    w(f"rooms/{name}.svg", 900, 600, b + extra)
back("zoom_wood", "#8a6446", "#b58a62")
back("zoom_green", "#5e7a6c", "#9cbcac")
back("zoom_rose", "#8a5a6e", "#c99aab")
back("zoom_night", "#28325a", "#4a5a8a")
back("zoom_brass", "#8f6c40", "#d2b07c")
back("zoom_stone", "#545866", "#8d91a0")
# The clue-piece board: silhouettes where each piece belongs.
shapes_pos = [(-3.25, 1.05), (-1.95, 1.05), (-0.65, 1.05), (0.65, 1.05), (1.95, 1.05), (3.25, 1.05)]

# Symbols (80 x 80): the pieces of the wheels, cards and clue board.
def sym_body(kind, fill):
    if kind == "circle": return f'<circle cx="40" cy="40" r="28" fill="{fill}" {S}/>'
    if kind == "square": return f'<rect x="12" y="12" width="56" height="56" rx="6" fill="{fill}" {S}/>'
    if kind == "triangle": return f'<path d="M 40 8 L 72 68 L 8 68 Z" fill="{fill}" {S}/>'
    if kind == "star": return f'<path d="M 40 6 L 49 30 L 75 31 L 55 47 L 62 72 L 40 58 L 18 72 L 25 47 L 5 31 L 31 30 Z" fill="{fill}" {S}/>'
    if kind == "diamond": return f'<path d="M 40 6 L 72 40 L 40 74 L 8 40 Z" fill="{fill}" {S}/>'
    if kind == "moon": return f'<path d="M 52 8 A 32 32 0 1 0 72 52 A 26 26 0 1 1 52 8 Z" fill="{fill}" {S}/>'
SYMS = {"circle": "#e07a5f", "square": "#5fb3a1", "triangle": "#e9c46a", "star": "#f2a541", "diamond": "#7aa5d8", "moon": "#c99aab"}
for k, f in SYMS.items():
    w(f"puzzles/sym_{k}.svg", 80, 80, sym_body(k, f))
silh = ""
for (x, y), k in zip(shapes_pos, ["circle", "square", "triangle", "star", "diamond", "moon"]):
    px, py = 450 + x * 100 - 50, 300 - y * 100 - 50
    silh += f'<g transform="translate({px:.0f} {py:.0f}) scale(1.25)" opacity="0.45">{sym_body(k, "#2a2f3d")}</g>'
back("zoom_mosaic", "#8a5a6e", "#c99aab", silh)

# Keys, tiles, dial, cards, buttons.
w("puzzles/key_up.svg", 100, 100, f'<rect x="6" y="6" width="88" height="88" rx="16" fill="#f4efe6" {S}/><rect x="14" y="12" width="72" height="64" rx="10" fill="#ffffff" stroke="none"/>')
w("puzzles/key_down.svg", 100, 100, f'<rect x="6" y="6" width="88" height="88" rx="16" fill="#e9c46a" {S}/>')
w("puzzles/bell.svg", 100, 100, f'<path d="M 50 10 C 24 10 22 40 20 66 L 10 80 L 90 80 L 80 66 C 78 40 76 10 50 10 Z" fill="#e9c46a" {S}/><circle cx="50" cy="86" r="9" fill="#8a6446" {S}/>')
w("puzzles/bell_bar.svg", 420, 140, f'<rect x="4" y="54" width="412" height="30" rx="12" fill="#8a6446" {S}/>')
w("puzzles/dial.svg", 120, 120, f'<circle cx="60" cy="60" r="54" fill="#f4efe6" {S}/><path d="M 60 60 L 60 14" stroke="{INK}" stroke-width="10" stroke-linecap="round"/><path d="M 48 26 L 60 8 L 72 26 Z" fill="#e07a5f" {S}/><circle cx="60" cy="60" r="9" fill="#e9c46a" {S}/>')
w("puzzles/wheel.svg", 100, 100, f'<circle cx="50" cy="50" r="46" fill="#f4efe6" {S}/>')
w("puzzles/tile.svg", 100, 100, f'<rect x="5" y="5" width="90" height="90" rx="14" fill="#f4efe6" {S}/><rect x="14" y="14" width="72" height="72" rx="8" fill="none" stroke="#e9c46a" stroke-width="3"/>')
w("puzzles/tile_gap.svg", 100, 100, f'<rect x="5" y="5" width="90" height="90" rx="14" fill="#2a2f3d" fill-opacity="0.35" stroke="{INK}" stroke-width="3" stroke-dasharray="10 8"/>')
w("puzzles/weight.svg", 100, 100, f'<path d="M 30 14 L 70 14 L 90 90 L 10 90 Z" fill="#8d91a0" {S}/><circle cx="50" cy="14" r="9" fill="none" {S}/>')
w("puzzles/scale_pan.svg", 120, 120, f'<rect x="6" y="76" width="108" height="34" rx="10" fill="#e9c46a" {S}/><path d="M 20 76 L 60 20 L 100 76" fill="none" stroke="{INK}" stroke-width="3"/>')
w("puzzles/compass.svg", 220, 220, f'<circle cx="110" cy="110" r="104" fill="#cfe3f2" {S}/><circle cx="110" cy="110" r="80" fill="none" stroke="{INK}" stroke-width="3"/>'
  f'<path d="M 110 110 L 110 30" stroke="{INK}" stroke-width="12" stroke-linecap="round"/><path d="M 92 46 L 110 14 L 128 46 Z" fill="#e07a5f" {S}/><circle cx="110" cy="110" r="14" fill="#e9c46a" {S}/>')
w("puzzles/button.svg", 200, 80, f'<rect x="4" y="4" width="192" height="72" rx="20" fill="#5fb3a1" {S}/>')
# Gems and the doors of the cellar.
def gem(name, fill, shine):
    w(f"items/{name}.svg", 80, 80, f'<path d="M 20 28 L 32 14 L 48 14 L 60 28 L 40 66 Z" fill="{fill}" {S}/>'
      f'<path d="M 20 28 L 60 28 M 32 14 L 40 28 L 48 14" fill="none" stroke="{INK}" stroke-width="3"/><path d="M 34 20 L 44 20" stroke="{shine}" stroke-width="3" stroke-linecap="round"/>')
gem("gem_red", "#e07a5f", "#f6c9bb")
gem("gem_blue", "#7aa5d8", "#d3e4f6")
gem("gem_amber", "#f2a541", "#fbe0b4")
w("rooms/workshop_door.svg", 240, 400, f'<rect x="10" y="10" width="220" height="380" rx="12" fill="#8a6446" {S}/><rect x="36" y="40" width="168" height="140" rx="8" fill="none" {S}/><rect x="36" y="210" width="168" height="150" rx="8" fill="none" {S}/>')
w("rooms/door_lock.svg", 80, 100, f'<rect x="8" y="8" width="64" height="84" rx="10" fill="#e9c46a" {S}/><circle cx="40" cy="40" r="10" fill="{INK}"/><rect x="35" y="44" width="10" height="26" fill="{INK}"/>')

# The tower.
room("room_tower", "#6b6f7d", "#545866", "#3f3a36", "")
w("rooms/tower_clock.svg", 440, 440, f'<circle cx="220" cy="220" r="210" fill="#f4efe6" {S}/><circle cx="220" cy="220" r="170" fill="none" stroke="#e9c46a" stroke-width="6"/>'
  + ''.join(f'<circle cx="{cx}" cy="{cy}" r="44" fill="{col}" {S}/><circle cx="{cx}" cy="{cy}" r="30" fill="#2a2f3d" {S}/>'
            for (cx, cy), col in zip([(220, 90), (350, 220), (220, 350), (90, 220)], ["#e07a5f", "#5fb3a1", "#7aa5d8", "#f2a541"]))
  + f'<circle cx="220" cy="220" r="20" fill="#e9c46a" {S}/>')
w("puzzles/card_back.svg", 120, 160, f'<rect x="5" y="5" width="110" height="150" rx="14" fill="#3b4a6b" {S}/><circle cx="60" cy="80" r="30" fill="none" stroke="#e9c46a" stroke-width="8"/><circle cx="60" cy="80" r="10" fill="#e9c46a"/>')
# A turned card's face: plain, so that the back's ring does not show behind the symbol.
w("puzzles/card_face.svg", 120, 160, f'<rect x="5" y="5" width="110" height="150" rx="14" fill="#f4efe6" {S}/>')
# A painting of the house, cut into the twelve tiles of the picture puzzle.
w("puzzles/house_picture.svg", 400, 300,
  '<rect width="400" height="300" fill="#cfe3f2"/><circle cx="330" cy="60" r="34" fill="#f2a541" stroke="#141821" stroke-width="4"/>'
  '<rect y="230" width="400" height="70" fill="#5fb3a1" stroke="#141821" stroke-width="4"/>'
  '<rect x="90" y="120" width="170" height="120" fill="#e07a5f" stroke="#141821" stroke-width="4"/>'
  '<path d="M 70 124 L 175 40 L 280 124 Z" fill="#8a5a6e" stroke="#141821" stroke-width="4" stroke-linejoin="round"/>'
  '<rect x="155" y="170" width="40" height="70" fill="#8a6446" stroke="#141821" stroke-width="4"/>'
  '<rect x="105" y="145" width="36" height="36" fill="#f4efe6" stroke="#141821" stroke-width="4"/><rect x="208" y="145" width="36" height="36" fill="#f4efe6" stroke="#141821" stroke-width="4"/>'
  '<rect x="300" y="110" width="44" height="130" fill="#6b6f7d" stroke="#141821" stroke-width="4"/><circle cx="322" cy="140" r="14" fill="#f4efe6" stroke="#141821" stroke-width="3"/>')
for name, col in [("tile_red", "#e07a5f"), ("tile_teal", "#5fb3a1"), ("tile_blue", "#7aa5d8"), ("tile_amber", "#f2a541")]:
    w(f"puzzles/{name}.svg", 100, 100, f'<rect x="5" y="5" width="90" height="90" rx="14" fill="{col}" {S}/>')
    w(f"puzzles/dot_{name[5:]}.svg", 40, 40, f'<rect x="3" y="3" width="34" height="34" rx="6" fill="{col}" stroke="{INK}" stroke-width="3"/>')
w("puzzles/round_btn.svg", 60, 60, f'<circle cx="30" cy="30" r="26" fill="#e9c46a" {S}/>')
w("puzzles/goal_card.svg", 300, 240, f'<rect x="4" y="4" width="292" height="232" rx="16" fill="#f4efe6" {S}/>')

# The spots' sprites and most of their solved looks are drawn by
# tools/make_rooms.py, which leaves to this script the solved looks that
# show the solved state itself: the wheels on their answer (triangle, then
# star), the switch board in its goal colours and the clock faces with their
# hands where the answer puts them (left to 6, right to 9). Each is the
# closed look make_rooms.py draws (its panel with a light rim, the shine)
# with the state changed and the corner tick of the other solved looks; a
# change of those closed looks there wants the same change here.
CORNER_TICK = (f'<circle cx="184" cy="36" r="26" fill="#f4efe6" {S}/>'
               '<path d="M 170 36 L 181 47 L 199 26" fill="none" stroke="#5fb3a1" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>')
SHINE = '<path d="M 30 34 Q 34 24 46 22" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="5" stroke-linecap="round"/>'
def spot_panel(x, y, wd, ht, fill, rx=16):
    return (f'<rect x="{x}" y="{y}" width="{wd}" height="{ht}" rx="{rx}" fill="{fill}" {S}/>'
            f'<rect x="{x + 7}" y="{y + 7}" width="{wd - 14}" height="{ht - 14}" rx="{max(4, rx - 6)}" fill="none" stroke="#ffffff" stroke-opacity="0.4" stroke-width="3"/>')
w("rooms/spot_wheels_open.svg", 220, 220, spot_panel(14, 40, 192, 140, "#8a5a6e")
  + f'<circle cx="70" cy="110" r="44" fill="#f4efe6" {S}/><circle cx="150" cy="110" r="44" fill="#f4efe6" {S}/>'
  f'<g transform="translate(40 80) scale(0.75)">{sym_body("triangle", "#e9c46a")}</g><g transform="translate(120 80) scale(0.75)">{sym_body("star", "#f2a541")}</g>'
  f'<path d="M 70 58 L 70 68 M 150 58 L 150 68" stroke="#e07a5f" stroke-width="6" stroke-linecap="round"/>' + SHINE + CORNER_TICK)
GOAL = ["#f2a541", "#f2a541", "#7aa5d8", "#5fb3a1", "#f2a541", "#e07a5f", "#7aa5d8", "#5fb3a1",
        "#f2a541", "#e07a5f", "#7aa5d8", "#5fb3a1", "#e07a5f", "#e07a5f", "#7aa5d8", "#5fb3a1"]
w("rooms/spot_switches_open.svg", 220, 220, spot_panel(14, 14, 192, 192, "#3f3a36")
  + "".join(f'<rect x="{40 + 40 * (i % 4)}" y="{40 + 40 * (i // 4)}" width="30" height="30" rx="6" fill="{GOAL[i]}" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{55 + 40 * (i % 4)}" cy="{55 + 40 * (i // 4)}" r="5" fill="#f4efe6" stroke="{INK}" stroke-width="2"/>' for i in range(16))
  + CORNER_TICK)
w("rooms/spot_clockface_open.svg", 220, 220, spot_panel(14, 14, 192, 192, "#3b4a6b")
  + f'<circle cx="70" cy="110" r="46" fill="#f4efe6" {S}/><circle cx="150" cy="110" r="46" fill="#f4efe6" {S}/>'
  + f'<path d="M 70 110 L 70 146 M 150 110 L 114 110" stroke="{INK}" stroke-width="8" stroke-linecap="round"/>' + SHINE + CORNER_TICK)
# The iron chest with both padlocks hanging open and its lid ajar.
w("rooms/iron_chest_open.svg", 280, 190,
  f'<rect x="6" y="60" width="268" height="124" rx="10" fill="#6b7a8f" {S}/>'
  f'<path d="M 10 58 Q 140 -30 270 40 L 266 56 Q 140 -6 14 70 Z" fill="#56688f" {S}/>'
  f'<rect x="24" y="64" width="232" height="12" fill="#2a2f3d"/>'
  + "".join(f'<path d="M {x + 8} 104 L {x + 8} 84 A 12 12 0 0 1 {x + 32} 84" fill="none" stroke="{INK}" stroke-width="6"/>'
            f'<rect x="{x}" y="104" width="40" height="40" rx="6" fill="#e9c46a" {S}/>' for x in (60, 180)))
# The four games of the house shown on the end page until a list arrives,
# and the social page's own button.
def game_icon(name, fill, rim, body):
    w(f"ui/{name}.svg", 96, 96, f'<rect x="4" y="4" width="88" height="88" rx="20" fill="{fill}" {S}/>'
      f'<path d="M 16 30 A 40 40 0 0 1 80 30" fill="none" stroke="{rim}" stroke-width="5" stroke-linecap="round"/>' + body)
game_icon("game_lighthouse", "#3b4a6b", "#6d7fa8",
          f'<path d="M 40 78 L 44 36 L 52 36 L 56 78 Z" fill="#f4efe6" {S}/><rect x="40" y="24" width="16" height="12" fill="#e9c46a" {S}/>'
          f'<path d="M 56 28 L 84 20 L 84 40 Z" fill="#e9c46a" opacity="0.7"/><path d="M 14 80 Q 48 70 82 80" fill="none" stroke="#5fb3a1" stroke-width="5"/>')
game_icon("game_castle", "#5e7a6c", "#9cbcac",
          f'<path d="M 22 78 L 22 40 L 30 40 L 30 48 L 38 48 L 38 40 L 46 40 L 46 48 L 54 48 L 54 40 L 62 40 L 62 48 L 70 48 L 70 40 L 74 40 L 74 78 Z" fill="#d2b07c" {S}/>'
          f'<path d="M 40 78 L 40 62 A 8 8 0 0 1 56 62 L 56 78 Z" fill="#2a2f3d" {S}/>')
game_icon("game_ship", "#2f6f8f", "#7ab8d2",
          f'<path d="M 18 60 L 78 60 L 68 76 L 28 76 Z" fill="#8a6446" {S}/><path d="M 48 20 L 48 60" stroke="{INK}" stroke-width="4"/>'
          f'<path d="M 50 24 L 72 54 L 50 54 Z" fill="#f4efe6" {S}/><path d="M 46 30 L 28 54 L 46 54 Z" fill="#e07a5f" {S}/>')
game_icon("game_garden", "#8a5a6e", "#c99aab",
          f'<path d="M 48 80 L 48 50" stroke="#5e7a6c" stroke-width="5"/><path d="M 48 64 Q 30 60 28 48 Q 44 50 48 64 Z" fill="#5fb3a1" {S}/>'
          + "".join(f'<circle cx="{48 + dx}" cy="{36 + dy}" r="9" fill="#f2a541" {S}/>' for dx, dy in [(0, -10), (10, 0), (0, 10), (-10, 0)])
          + f'<circle cx="48" cy="36" r="7" fill="#e07a5f" {S}/>')
w("ui/social_link.svg", 96, 96,
  f'<circle cx="48" cy="48" r="44" fill="#7aa5d8" stroke="{INK}" stroke-width="4"/>'
  f'<path d="M 14 42 A 34 34 0 0 1 82 42" fill="none" stroke="#b3cdec" stroke-width="5" stroke-linecap="round"/>'
  f'<circle cx="36" cy="38" r="10" fill="#f4efe6" {S}/><path d="M 18 70 A 18 16 0 0 1 54 70 Z" fill="#f4efe6" {S}/>'
  f'<circle cx="62" cy="42" r="8" fill="#e9c46a" {S}/><path d="M 48 72 A 14 13 0 0 1 76 72 Z" fill="#e9c46a" {S}/>')
# Which cells the rings puzzle's fourth button turns: a small map of the
# twelve cells with its four (3, 4, 10, 9) filled, shown beside the button.
w("puzzles/ring_map4.svg", 120, 90,
  f'<rect x="3" y="3" width="114" height="84" rx="10" fill="#f4efe6" stroke="{INK}" stroke-width="3"/>'
  + "".join(f'<rect x="{10 + 26 * (i % 4)}" y="{10 + 24 * (i // 4)}" width="22" height="20" rx="4" fill="{"#e9c46a" if i + 1 in (3, 4, 9, 10) else "#c9c3b8"}" stroke="{INK}" stroke-width="2"/>' for i in range(12)))
# The orrery's plates and the bell rack (grid puzzles of the observatory and
# the music room), drawn as spots like tools/make_rooms.py draws the others
# (panel, rim, shine; the solved look shows the solved state and adds the
# corner tick), and the two papers that give their order.
def new_spot(name, body, opened):
    w(f"rooms/{name}.svg", 220, 220, body + SHINE)
    w(f"rooms/{name}_open.svg", 220, 220, opened + SHINE + CORNER_TICK)
# Solved, the orrery's plates carry their planets round one orbit.
orrery = spot_panel(14, 14, 192, 192, "#8f6c40") + f'<circle cx="110" cy="110" r="80" fill="#d2b07c" {S}/>'
plates = "".join(f'<circle cx="{54 + 56 * (i % 3)}" cy="{54 + 56 * (i // 3)}" r="20" fill="{"#28325a" if i == 8 else "#f4efe6"}" {S}/>' for i in range(9))
PLANETS = ["#e07a5f", "#5fb3a1", "#7aa5d8", "#f2a541", "#e9c46a", "#c99aab", "#8d91a0", "#5d4030"]
new_spot("spot_orrery", orrery + plates,
         orrery + plates + f'<circle cx="110" cy="110" r="56" fill="none" stroke="{INK}" stroke-width="3" stroke-dasharray="6 6"/>'
         + "".join(f'<circle cx="{54 + 56 * (i % 3)}" cy="{54 + 56 * (i // 3)}" r="9" fill="{PLANETS[i]}" stroke="{INK}" stroke-width="3"/>' for i in range(8)))
# The bell rack: small (high) bells above and big (low) ones below until it
# is solved; solved, the low bells hang above and the high ones below.
rack = (spot_panel(14, 14, 192, 192, "#8f6c40") + f'<rect x="28" y="30" width="164" height="16" rx="6" fill="#b07a4a" {S}/>'
        f'<path d="M 44 46 L 44 192 M 176 46 L 176 192" stroke="{INK}" stroke-width="16" stroke-linecap="round"/><path d="M 44 46 L 44 192 M 176 46 L 176 192" stroke="#b07a4a" stroke-width="9" stroke-linecap="round"/>')
def rack_bells(sizes):
    return "".join(f'<path d="M {x} {y} C {x - s} {y} {x - s} {y + 2 * s} {x - s - 6} {y + 3 * s} L {x + s + 6} {y + 3 * s} C {x + s} {y + 2 * s} {x + s} {y} {x} {y} Z" fill="#e9c46a" {S}/>'
                   for (x, y), s in zip([(80, 56), (140, 56), (80, 122), (140, 122)], sizes))
new_spot("spot_bellrack", rack + rack_bells([14, 14, 20, 20]), rack + rack_bells([20, 20, 14, 14]))
w("rooms/spot_sketch.svg", 220, 220, f'<g transform="rotate(-6 110 110)">{spot_panel(34, 20, 152, 180, "#f4efe6", 4)}'
  + "".join(f'<rect x="{62 + 34 * (i % 3)}" y="{70 + 34 * (i // 3)}" width="26" height="26" rx="4" fill="none" stroke="{INK}" stroke-width="3"/>' for i in range(9))
  + f'</g><circle cx="110" cy="30" r="9" fill="#e07a5f" {S}/>' + SHINE)
w("rooms/spot_score.svg", 220, 220, f'<g transform="rotate(5 110 110)">{spot_panel(30, 30, 160, 160, "#f4efe6", 4)}'
  + "".join(f'<path d="M 44 {70 + 14 * k} L 176 {70 + 14 * k}" stroke="{INK}" stroke-width="2"/>' for k in range(5))
  + "".join(f'<circle cx="{x}" cy="{y}" r="9" fill="{INK}"/><path d="M {x + 8} {y} L {x + 8} {y - 36}" stroke="{INK}" stroke-width="3"/>' for x, y in [(70, 126), (110, 98), (150, 112)])
  + '</g>' + SHINE)
