// The marks of what a grid puzzle's control will do, drawn over the puzzle
// before the player uses it: the places the selected piece (or the piece
// the player points at: under the pointer, or the keyboard's focus) may go,
// the path a button's ring turns along, every piece's moves after a press on
// "view" with nothing selected, and, in a sliding puzzle left alone, the
// slides into its empty cells. The marks are
// worked out from the rules on the current arrangement (grid::piece_preview,
// grid::button_preview), so every puzzle of a scene gets them from its own
// settings, and they never disagree with the moves the puzzle makes.
//
// Shapes, not colour alone, tell the marks apart: a place a piece may go has
// a full frame and a diamond in its corner; a cell a button turns has corner
// brackets, as has the control the marks are for; arrows show where each
// piece goes. Arrows lie under the pieces' labels, frames around the cells.
#include <algorithm>
#include <cmath>

#include "puzzles/grid/grid_frame.h"
#include "state/Property.h"

namespace {

const eng::Color kDark{0.08f, 0.09f, 0.13f, 1};
const eng::Color kGold{0.95f, 0.76f, 0.31f, 1};
const eng::Color kCream{0.96f, 0.94f, 0.90f, 1};

eng::Color faded(eng::Color c, float a) {
    c.a *= a;
    return c;
}

bool same(const grid::Preview& a, const grid::Preview& b) {
    if (a.from != b.from || a.cells != b.cells || a.steps.size() != b.steps.size()) return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i].from != b.steps[i].from || a.steps[i].to != b.steps[i].to) return false;
    return true;
}

void merge(grid::Preview& into, const grid::Preview& p) {
    into.steps.insert(into.steps.end(), p.steps.begin(), p.steps.end());
    into.cells.insert(into.cells.end(), p.cells.begin(), p.cells.end());
    std::sort(into.cells.begin(), into.cells.end());
    into.cells.erase(std::unique(into.cells.begin(), into.cells.end()), into.cells.end());
}

struct Box {
    eng::Vec2 c, half;
};

// Every shape is drawn as a dark outline under its colour; all outlines go
// first, so that where two shapes meet (an arrow's head and its shaft) no
// outline cuts through the other's colour.
struct Painter {
    std::vector<eng::OverlayShape> outlines, colours;

    void quad(eng::Vec2 c, eng::Vec2 size, float angle, eng::Color col, int order) {
        eng::OverlayShape s;
        s.center = c;
        s.size = size;
        s.angle = angle;
        s.color = col;
        s.sorting_order = order;
        (col.r == kDark.r && col.g == kDark.g && col.b == kDark.b ? outlines : colours).push_back(s);
    }
    std::vector<eng::OverlayShape> shapes() {
        std::vector<eng::OverlayShape> out = std::move(outlines);
        out.insert(out.end(), colours.begin(), colours.end());
        return out;
    }
    // A segment of width w, drawn dark and wider first so it shows on light
    // and dark panels alike.
    void segment(eng::Vec2 a, eng::Vec2 b, float w, eng::Color col, int order, float alpha) {
        const eng::Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= 0.001f) return;
        const float angle = std::atan2(d.y, d.x) * 180.0f / eng::kPi;
        const eng::Vec2 mid = (a + b) * 0.5f;
        quad(mid, {len + w, w * 2.2f}, angle, faded(kDark, alpha), order);
        quad(mid, {len, w}, angle, faded(col, alpha), order);
    }
    void arrow(eng::Vec2 a, eng::Vec2 b, float w, float head, eng::Color col, int order, float alpha) {
        const eng::Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= 0.001f) return;
        const eng::Vec2 u{d.x / len, d.y / len};
        segment(a, b, w, col, order, alpha);
        // The head: two short strokes back from the tip, 35 degrees either side.
        for (float side : {1.0f, -1.0f}) {
            const float r = side * 35.0f * eng::kPi / 180.0f;
            const eng::Vec2 back{-(u.x * std::cos(r) - u.y * std::sin(r)),
                                 -(u.x * std::sin(r) + u.y * std::cos(r))};
            segment(b, b + back * head, w, col, order, alpha);
        }
    }
    // A full frame just around a box: thickness t, its inner edge on the box's edge.
    void frame(const Box& b, float t, eng::Color col, int order) {
        const float w = b.half.x * 2 + t * 2, h = b.half.y * 2 + t * 2;
        const float x = b.half.x + t * 0.5f, y = b.half.y + t * 0.5f;
        for (int pass = 0; pass < 2; ++pass) {
            const float k = pass == 0 ? t * 1.8f : t;
            const eng::Color c = pass == 0 ? kDark : col;
            quad({b.c.x, b.c.y + y}, {w, k}, 0, c, order);
            quad({b.c.x, b.c.y - y}, {w, k}, 0, c, order);
            quad({b.c.x - x, b.c.y}, {k, h}, 0, c, order);
            quad({b.c.x + x, b.c.y}, {k, h}, 0, c, order);
        }
    }
    // Four L-shaped corners around a box.
    void brackets(const Box& b, float t, eng::Color col, int order) {
        const float x = b.half.x + t * 0.5f, y = b.half.y + t * 0.5f;
        const float arm = std::min(b.half.x, b.half.y) * 0.7f;
        for (int pass = 0; pass < 2; ++pass) {
            const float k = pass == 0 ? t * 1.8f : t;
            const eng::Color c = pass == 0 ? kDark : col;
            for (float sx : {1.0f, -1.0f})
                for (float sy : {1.0f, -1.0f}) {
                    const eng::Vec2 corner{b.c.x + sx * x, b.c.y + sy * y};
                    quad({corner.x - sx * (arm * 0.5f - k * 0.5f), corner.y}, {arm, k}, 0, c, order);
                    quad({corner.x, corner.y - sy * (arm * 0.5f - k * 0.5f)}, {k, arm}, 0, c, order);
                }
        }
    }
    // A diamond on the top right corner of a box.
    void diamond(const Box& b, float size, eng::Color col, int order) {
        const eng::Vec2 at{b.c.x + b.half.x - size * 0.15f, b.c.y + b.half.y - size * 0.15f};
        quad(at, {size * 1.35f, size * 1.35f}, 45, kDark, order);
        quad(at, {size, size}, 45, col, order);
    }
};

}  // namespace

// The marks go above what the pieces draw as they stand at set-up: their
// sprites, and the pictures their masks show (texts not counted, so arrows
// pass under the pieces' labels).
void Grid_Frame::note_marks_order() {
    int top = 0;
    auto visit = [&](auto& self, const eng::Object* o) -> void {
        if (!o) return;
        if (o->sprite) top = std::max(top, o->sprite->sorting_order);
        if (o->mask) top = std::max(top, o->mask->front_order);
        for (const eng::Object* c : o->children()) self(self, c);
    };
    for (size_t i = 1; i < pieces_.size(); ++i) visit(visit, pieces_[i]);
    for (size_t k = 1; k < buttons_.size(); ++k) visit(visit, buttons_[k]);
    marks_order_ = top;
}

void Grid_Frame::forget_marks() {
    pressed_button_ = 0;
    pressed_until_ = -1;
    map_until_ = -1;
    refused_until_ = -1;
    marking_ = Marking::None;
    marks_ = {};
    marked_button_ = 0;
    if (marks_drawn_) world().set_overlay(object(), {});
    marks_drawn_ = false;
}

void Grid_Frame::update_marks() {
    // The cells' places are the pieces' own, which their Property records
    // on its first frame: a Property the set-up added has not yet.
    for (size_t i = 1; i < pieces_.size(); ++i) {
        const Property* p = prop(pieces_[i]);
        if (!p || !p->started()) return;
    }
    const double now = world().time();
    const grid::Arrangement& a = arrangement();
    Marking kind = Marking::None;
    grid::Preview p;
    int for_button = 0;
    auto every_piece = [&](bool only_slides) {
        grid::Preview all;
        bool slides = false;
        for (bool e : rules.empty) slides = slides || e;
        if (only_slides && !slides) return all;
        for (int i = 1; i <= piece_count(); ++i) merge(all, grid::piece_preview(rules, a, i));
        return all;
    };
    const int selected = number_of(mclip1);
    if (pressed_button_ > 0 && now < pressed_until_) {
        kind = Marking::Pressed;
        for_button = pressed_button_;
        p = grid::button_preview(rules, pressed_from_, pressed_button_);
    } else if (!move) {
        kind = Marking::None;
    } else if (selected == 0 && refused_piece_ > 0 && now < refused_until_) {
        kind = Marking::Refused;
        p = grid::piece_preview(rules, a, refused_piece_);
    } else if (selected > 0) {
        kind = Marking::Selected;
        p = grid::piece_preview(rules, a, selected);
    } else if (now < map_until_) {
        kind = Marking::Map;
        p = every_piece(false);
    } else {
        eng::Object* under = world().pointed_object();
        if (const int k = button_of(under); k > 0) {
            kind = Marking::Hovered;
            for_button = k;
            p = grid::button_preview(rules, a, k);
        } else if (const int i = number_of(under); i > 0) {
            kind = Marking::Hovered;
            p = grid::piece_preview(rules, a, i);
        }
        if (kind == Marking::None || p.steps.empty()) {
            p = every_piece(true);
            kind = p.steps.empty() ? Marking::None : Marking::Idle;
            for_button = 0;
        }
    }
    if (p.steps.empty() && p.cells.empty()) kind = Marking::None;
    if (kind == marking_ && for_button == marked_button_ && same(p, marks_) && marks_drawn_) return;
    marking_ = kind;
    marks_ = std::move(p);
    marked_button_ = for_button;
    draw_marks();
}

void Grid_Frame::draw_marks() {
    if (marking_ == Marking::None) {
        world().set_overlay(object(), {});
        marks_drawn_ = true;
        return;
    }
    auto box_of = [&](eng::Object* o, eng::Vec3 at) {
        Box b;
        b.c = at.xy();
        eng::Vec2 size{1, 1};
        if (o && o->sprite)
            size = o->sprite->size;
        else if (o && o->collider)
            size = o->collider->size;
        const eng::Vec3 sc = recorded_scale(o);
        b.half = {std::fabs(size.x * sc.x) * 0.5f, std::fabs(size.y * sc.y) * 0.5f};
        return b;
    };
    auto cell_box = [&](int cell) { return box_of(piece(cell), home(cell)); };
    const int base = marks_order_;
    float unit = 1;  // the smaller side of the smallest cell
    for (int i = 1; i <= piece_count(); ++i) {
        const Box b = cell_box(i);
        if (i == 1 || std::min(b.half.x, b.half.y) * 2 < unit) unit = std::min(b.half.x, b.half.y) * 2;
    }
    if (unit <= 0) unit = 1;

    Painter paint;
    const bool light = marking_ == Marking::Map || marking_ == Marking::Idle;
    const float alpha = light ? 0.85f : 1.0f;
    const float w = unit * (light ? 0.035f : 0.05f);
    const float head = unit * 0.2f;
    // Arrows, set off to their right so that the two ways between a pair of
    // cells lie side by side.
    for (const grid::Step& s : marks_.steps) {
        if (s.from == s.to) continue;
        const eng::Vec2 a = home(s.from).xy(), b = home(s.to).xy();
        const eng::Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= 0.001f) continue;
        const eng::Vec2 u{d.x / len, d.y / len}, right{u.y, -u.x};
        // From the edge of the cell left, clear of its label, to a little
        // before the middle of the cell reached.
        const float from = std::min(unit * 0.45f, len * 0.4f), to = std::min(unit * 0.3f, len * 0.3f);
        const eng::Vec2 off = right * (unit * 0.08f);
        paint.arrow(a + u * from + off, b - u * to + off, w, head, kCream, base + 1, alpha);
    }
    const float t = unit * 0.06f;
    if (marking_ == Marking::Selected || marking_ == Marking::Refused ||
        (marking_ == Marking::Hovered && marked_button_ == 0)) {
        for (const grid::Step& s : marks_.steps) {
            const Box b = cell_box(s.to);
            paint.frame(b, t, kGold, base + 3);
            paint.diamond(b, unit * 0.2f, kGold, base + 3);
        }
        if (marking_ == Marking::Hovered && marks_.from > 0)
            paint.brackets(cell_box(marks_.from), t, kCream, base + 3);
    } else if (marked_button_ > 0) {
        for (int c : marks_.cells) paint.brackets(cell_box(c), t, kGold, base + 3);
        if (eng::Object* btn = button(marked_button_)) {
            Property* pr = prop(btn);
            paint.brackets(box_of(btn, pr ? pr->position : btn->local_position), t, kGold, base + 3);
        }
    }
    world().set_overlay(object(), paint.shapes());
    marks_drawn_ = true;
}
