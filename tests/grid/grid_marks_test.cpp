// The marks of what a control will do: the cells a button or a piece marks
// are exactly those its moves change, for every puzzle of the fixture scene
// at its start and after a few moves, and the views draw them (a selected
// piece's places to go, a hovered or pressed button's ring, the "view"
// button's map of every move, the slides into an empty cell).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "grid_fixture.h"
#include "puzzles/grid/grid_tables.h"
#include "state/Property.h"

using namespace grid;

namespace {

// The cells whose set of pieces differs, worked out apart from the rules' own helper.
std::set<int> differing(const Arrangement& before, const Arrangement& after) {
    std::map<int, std::multiset<int>> was, now;
    for (size_t p = 1; p < before.size(); ++p) was[before[p]].insert(static_cast<int>(p));
    for (size_t p = 1; p < after.size(); ++p) now[after[p]].insert(static_cast<int>(p));
    std::set<int> out;
    for (auto& [c, s] : was)
        if (now[c] != s) out.insert(c);
    for (auto& [c, s] : now)
        if (was[c] != s) out.insert(c);
    return out;
}

std::set<int> as_set(const CellList& c) { return {c.begin(), c.end()}; }

// Every move a piece can make from `a`, whichever kind the puzzle has.
std::set<int> changed_by_piece(const Grid& g, const Arrangement& a, int piece, std::set<int>& to) {
    std::set<int> out;
    for (int other = 1; other < static_cast<int>(a.size()); ++other)
        for (Move::Kind k : {Move::Kind::Exchange, Move::Kind::Slide}) {
            const bool slides = std::count(g.empty.begin(), g.empty.end(), true) > 0;
            if ((k == Move::Kind::Slide) != slides) continue;
            if (auto next = apply(g, a, {k, piece, other})) {
                to.insert(a[static_cast<size_t>(other)]);
                for (int c : differing(a, *next)) out.insert(c);
            }
        }
    return out;
}

void expect_marks_match_moves(const Grid& g, const Arrangement& a) {
    for (int k = 1; k <= buttons(g); ++k) {
        SCOPED_TRACE("button " + std::to_string(k));
        const Preview p = button_preview(g, a, k);
        const auto next = apply(g, a, {Move::Kind::Rotate, k, 0});
        ASSERT_TRUE(next);
        EXPECT_EQ(as_set(p.cells), differing(a, *next));
        // Each step takes the piece on its first cell to its second.
        for (const Step& s : p.steps) EXPECT_EQ((*next)[static_cast<size_t>(piece_on(a, s.from))], s.to);
    }
    for (int i = 1; i <= g.pieces; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const Preview p = piece_preview(g, a, i);
        std::set<int> to;
        EXPECT_EQ(as_set(p.cells), changed_by_piece(g, a, i, to));
        std::set<int> drawn;
        for (const Step& s : p.steps) {
            EXPECT_EQ(s.from, a[static_cast<size_t>(i)]);
            drawn.insert(s.to);
        }
        EXPECT_EQ(drawn, to);
    }
}

}  // namespace

TEST(GridMarks, TheCellsEveryControlMarksAreTheCellsItsMoveChanges) {
    GridRoom r;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("zoom" + std::to_string(n));
        Grid_Frame* f = r.open(n);
        ASSERT_TRUE(f && f->ready());
        const Grid& g = f->rules;
        Arrangement a = f->arrangement();
        std::mt19937 rng(static_cast<unsigned>(n));
        // At the start, then after each of a few moves taken at random.
        for (int round = 0; round < 4; ++round) {
            expect_marks_match_moves(g, a);
            std::vector<Arrangement> next;
            for (int x = 1; x <= g.pieces; ++x)
                for (int y = 1; y <= g.pieces; ++y)
                    for (Move::Kind k : {Move::Kind::Exchange, Move::Kind::Slide})
                        if (auto m = apply(g, a, {k, x, y})) next.push_back(*m);
            for (int k = 1; k <= buttons(g); ++k) next.push_back(rotate(g, a, k).result);
            if (next.empty()) break;
            a = next[std::uniform_int_distribution<size_t>(0, next.size() - 1)(rng)];
        }
        r.close();
        r.wait(0.3);
    }
}

TEST(GridMarks, WhatEachKindMarksFromItsStart) {
    struct Case {
        const char* name;
        Grid g;
        int button, piece;
        CellList cells;
    } cases[] = {
        {"rings: button 4", grid::swap_move(), 4, 0, {3, 4, 9, 10}},
        {"rings: piece 2 exchanges with 8", grid::swap_move(), 0, 2, {2, 8}},
        {"rings: piece 1 has no exchange", grid::swap_move(), 0, 1, {}},
        {"switches: button 1", grid::move_puzzle1(), 1, 0, {7, 8, 9, 10, 11, 12}},
        {"switches: button 5 swaps two", grid::move_puzzle1(), 5, 0, {2, 14}},
        {"switches: a tile does nothing", grid::move_puzzle1(), 0, 3, {}},
        {"drawers: 3 goes to 9, 4 or 7", grid::backup_swap_puzzle1(), 0, 3, {3, 4, 7, 9}},
        {"drawers: 9 goes to 1 or 3", grid::backup_swap_puzzle1(), 0, 9, {1, 3, 9}},
        {"pipes: A into either empty place", grid::backup_swap_empty1(), 0, 1, {1, 3, 4}},
        {"pipes: an empty place goes nowhere", grid::backup_swap_empty1(), 0, 3, {}},
        {"stops: 2 into the empty place", grid::backup_empty1(), 0, 2, {1, 2}},
        {"painting: piece 11 starts on cell 6", grid::swap_puzzle_no_crop(), 0, 11, {2, 5, 6, 7, 10}},
        {"square: the centre", grid::count_equal_swap(), 0, 5, {2, 4, 5, 6, 8}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Preview p =
            c.button ? button_preview(c.g, c.g.start, c.button) : piece_preview(c.g, c.g.start, c.piece);
        EXPECT_EQ(p.cells, c.cells);
        EXPECT_EQ(p.steps.empty(), c.cells.empty());
    }
}

TEST(GridMarks, AnUnfinishedRotationMarksOnlyWhatItMoves) {
    // The cycle names cell 5, which a puzzle of four cells does not have: the
    // piece on 1 goes to 2, and the turn stops before the piece on 2 moves.
    Grid g;
    g.pieces = 4;
    g.cycles = {{}, {1, 2, 5, 3, 1}};
    g.start = identity(4);
    const Preview p = button_preview(g, g.start, 1);
    EXPECT_EQ(p.cells, (CellList{1, 2}));  // the piece on 1 went to 2; cell 2 now holds two
    ASSERT_EQ(p.steps.size(), 1u);
    EXPECT_EQ(p.steps[0].from, 1);
    EXPECT_EQ(p.steps[0].to, 2);
}

// ---- the marks in the fixture's views --------------------------------------------------------

namespace {

void hover(GridRoom& r, const std::string& path) {
    r.world->set_pointer(r.screen_of(path), false);
    r.frames(2);
}

// The overlay's boxes drawn in the current frame above the pieces, by the
// world rectangle each covers.
std::vector<eng::Rect> drawn_marks(GridRoom& r, int view) {
    eng::DrawList list;
    r.world->build_draw_list(list);
    int pieces = 0;
    for (eng::Object* o : r.find(GridRoom::view(view) + "/puzzle")->children())
        if (const Property* p = o->get<Property>()) pieces = std::max(pieces, p->sort_order);
    std::vector<eng::Rect> out;
    for (const eng::DrawItem& d : list.items) {
        if (d.kind != eng::DrawItem::RawImage || d.image != -1 || d.sorting_order <= pieces) continue;
        const eng::Vec2 c{d.transform.tx, d.transform.ty};
        const float hx = (std::fabs(d.transform.a) + std::fabs(d.transform.c)) * 0.5f;
        const float hy = (std::fabs(d.transform.b) + std::fabs(d.transform.d)) * 0.5f;
        out.push_back({c.x - hx, c.y - hy, c.x + hx, c.y + hy});
    }
    return out;
}

// Whether some mark is drawn along the edge of the piece's cell.
bool marked_around(GridRoom& r, int view, int cell, const std::vector<eng::Rect>& marks) {
    const eng::Rect cellbox = r.find(GridRoom::piece(view, cell))->collider_bounds();
    const float slack = 0.2f * cellbox.width();
    for (const eng::Rect& m : marks) {
        const bool inside_grown = m.min_x >= cellbox.min_x - slack && m.max_x <= cellbox.max_x + slack &&
                                  m.min_y >= cellbox.min_y - slack && m.max_y <= cellbox.max_y + slack;
        const bool off_centre = !m.contains(cellbox.center());
        if (inside_grown && off_centre) return true;
    }
    return false;
}

}  // namespace

TEST(GridMarks, ASelectedDrawerShowsThePlacesItMayGoAndViewShowsEveryMove) {
    GridRoom r;
    Grid_Frame* f = r.open(4);  // backup_Swap_Puzzle1
    ASSERT_TRUE(f && f->ready());
    hover(r, "Canvas/Bg1");  // nowhere on the puzzle
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::None);
    EXPECT_EQ(r.world->overlay(f->object()), nullptr);

    r.click(GridRoom::piece(4, 3));
    r.frames(1);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Selected);
    EXPECT_EQ(f->marks().cells, (CellList{3, 4, 7, 9}));
    const auto marks = drawn_marks(r, 4);
    for (int cell : {4, 7, 9}) EXPECT_TRUE(marked_around(r, 4, cell, marks)) << "cell " << cell;
    for (int cell : {1, 2, 5, 6, 8, 10, 11, 12})
        EXPECT_FALSE(marked_around(r, 4, cell, marks)) << "cell " << cell;

    // A refused second press clears the selection, but shows again for a
    // moment where the drawer may go, and says why nothing moved.
    r.tap_piece(4, 12);
    r.frames(1);
    EXPECT_NE(f->marking(), Grid_Frame::Marking::Selected);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Refused);
    EXPECT_EQ(f->marks().cells, (CellList{3, 4, 7, 9}));
    const auto again = drawn_marks(r, 4);
    for (int cell : {4, 7, 9}) EXPECT_TRUE(marked_around(r, 4, cell, again)) << "cell " << cell;
    EXPECT_TRUE(r.logged("say: It cannot go there: the gold frames show where it may."));
    r.wait(2.2);
    EXPECT_NE(f->marking(), Grid_Frame::Marking::Refused);

    // "view" with nothing selected: every drawer's moves for a few seconds.
    r.click(GridRoom::view(4) + "/view");
    r.frames(1);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Map);
    size_t every = 0;
    for (int i = 1; i <= f->piece_count(); ++i)
        every += piece_preview(f->rules, f->arrangement(), i).steps.size();
    EXPECT_EQ(f->marks().steps.size(), every);
    r.wait(4.2);
    EXPECT_NE(f->marking(), Grid_Frame::Marking::Map);
}

// A gear that never swaps answers its press: a line, and the swaps there are.
TEST(GridMarks, APieceThatNeverSwapsShowsTheOnesThatDo) {
    GridRoom r;
    Grid_Frame* f = r.open(10);  // Swap_Move: only cells 2, 6, 8 and 12 exchange
    ASSERT_TRUE(f && f->ready());
    hover(r, "Canvas/Bg1");
    r.tap_piece(10, 1);
    r.frames(1);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Map);
    EXPECT_EQ(f->marks().cells, (CellList{2, 6, 8, 12}));
    EXPECT_TRUE(r.logged("say: That one only moves with the buttons; the arrows show the ones that swap."));
}

TEST(GridMarks, AButtonShowsItsRingWhenHoveredAndWhileItsPiecesMove) {
    GridRoom r;
    Grid_Frame* f = r.open(10);  // Swap_Move
    ASSERT_TRUE(f && f->ready());
    const std::string btn4 = GridRoom::target(10, "btn4");
    hover(r, btn4);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Hovered);
    EXPECT_EQ(f->marked_button(), 4);
    EXPECT_EQ(f->marks().cells, (CellList{3, 4, 9, 10}));
    const auto marks = drawn_marks(r, 10);
    for (int cell : {3, 4, 9, 10}) EXPECT_TRUE(marked_around(r, 10, cell, marks)) << "cell " << cell;
    for (int cell : {1, 2, 5, 6, 7, 8, 11, 12})
        EXPECT_FALSE(marked_around(r, 10, cell, marks)) << "cell " << cell;

    const Arrangement before = f->arrangement();
    r.click(btn4);
    r.frames(5);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Pressed);
    EXPECT_EQ(f->marks().cells, (CellList{3, 4, 9, 10}));
    EXPECT_NE(f->arrangement(), before);
    // Once the ring has turned, the marks are those of the next press.
    r.wait(1.6);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Hovered);
    const Preview next = button_preview(f->rules, f->arrangement(), 4);
    EXPECT_EQ(f->marks().steps.size(), next.steps.size());
    EXPECT_EQ(f->marks().steps.front().from, next.steps.front().from);

    r.close();
    r.frames(2);
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::None);
}

TEST(GridMarks, ASlidingPuzzleLeftAloneShowsTheSlidesIntoItsEmptyCell) {
    GridRoom r;
    Grid_Frame* f = r.open(7);  // backup_empty1: piece 1 is the empty cell
    ASSERT_TRUE(f && f->ready());
    hover(r, "Canvas/Bg1");
    EXPECT_EQ(f->marking(), Grid_Frame::Marking::Idle);
    EXPECT_EQ(f->marks().cells, (CellList{1, 2, 3}));
    for (const Step& s : f->marks().steps) EXPECT_EQ(s.to, 1);
    // An exchange puzzle left alone marks nothing.
    r.close();
    r.wait(0.3);
    Grid_Frame* e = r.open(6);
    hover(r, "Canvas/Bg1");
    EXPECT_EQ(e->marking(), Grid_Frame::Marking::None);
}

// The empty cells of zoom3 get their Property from the set-up, which records
// their places a frame later: the arrows into them are drawn to those places
// from the first frame they show, never to the puzzle's origin.
TEST(GridMarks, ArrowsIntoCellsWhosePlaceIsRecordedLateEndThere) {
    GridRoom r;
    Grid_Frame* f = r.open(3);  // a row of four at y 1.5: pieces 1, 2 move, 3, 4 are empty
    ASSERT_TRUE(f && f->ready());
    hover(r, "Canvas/Bg1");
    ASSERT_EQ(f->marking(), Grid_Frame::Marking::Idle);
    const auto* shapes = r.world->overlay(f->object());
    ASSERT_NE(shapes, nullptr);
    ASSERT_FALSE(shapes->empty());
    for (const eng::OverlayShape& s : *shapes) {
        EXPECT_NEAR(s.center.y, 1.5f, 0.5f);
        EXPECT_GE(s.center.x, -3.5f);
        EXPECT_LE(s.center.x, 0.5f);
    }
}

// A keyboard or gamepad player has no hover: the focused control shows what a
// hovered one does, and the pointer takes over again as soon as it moves.
TEST(GridMarks, TheFocusedControlShowsTheMarksOfAHoveredOne) {
    GridRoom r;
    Grid_Frame* f = r.open(10);  // Swap_Move
    ASSERT_TRUE(f && f->ready());
    hover(r, "Canvas/Bg1");
    auto key = [&](eng::Key k) {
        r.world->press_key(k);
        r.frames(2);
    };
    struct Case {
        const char* target;
        int button;
        CellList cells;
    } cases[] = {
        {"btn4", 4, {3, 4, 9, 10}},
        {"b2", 0, {2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        eng::Object* o = r.find(GridRoom::target(10, c.target));
        for (int i = 0; i < 40 && !(r.world->focused() == o && r.world->focus_shown()); ++i)
            key(eng::Key::Tab);
        ASSERT_EQ(r.world->focused(), o);
        EXPECT_EQ(f->marking(), Grid_Frame::Marking::Hovered);
        EXPECT_EQ(f->marked_button(), c.button);
        EXPECT_EQ(f->marks().cells, c.cells);
        const auto marks = drawn_marks(r, 10);
        for (int cell : c.cells) EXPECT_TRUE(marked_around(r, 10, cell, marks)) << "cell " << cell;
    }
    // The pointer moves over a button: its marks, not the focused piece's.
    hover(r, GridRoom::target(10, "btn4"));
    EXPECT_FALSE(r.world->focus_shown());
    EXPECT_EQ(f->marked_button(), 4);
    hover(r, "Canvas/Bg1");
    EXPECT_NE(f->marking(), Grid_Frame::Marking::Hovered);
}
