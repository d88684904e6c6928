// The grid puzzles played in the fixture scene: the solver's presses solve
// each one, refused moves, skip after 10 s, close and reopen, an inner view
// in the middle, a close during a move, the clue gate, the trail.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "state/Property.h"

namespace {

// Views are numbered from 1, and the same number names the zoom spot, the view and the solved flag
// in code_arr, so the loops below run from 1 to kViews inclusive.
constexpr int kViews = 10;

// Asks the solver for the control names to press, in order, in the form r.tap takes them. A
// missing puzzle or a failed solve is reported through EXPECT, not ASSERT, so the caller still
// gets whatever list there is and fails again on its own checks.
std::vector<std::string> solver_presses(GridRoom& r, int n) {
    std::vector<std::string> out;
    std::string error;
    Grid_Frame* p = r.puzzle(n);
    EXPECT_TRUE(p && grid::solving_presses(*p->object(), out, error)) << "zoom" << n << ": " << error;
    return out;
}

}  // namespace

TEST(GridPlay, TheSolversPressesSolveEveryPuzzle) {
    for (int n = 1; n <= kViews; ++n) {
        SCOPED_TRACE("zoom" + std::to_string(n));
        // A new room for each puzzle: the log lines and sounds of an earlier one would otherwise
        // satisfy the checks below.
        GridRoom r;
        r.g().seen_arr[2] = true;  // the clue of the one puzzle that needs it
        Grid_Frame* p = r.open(n);
        ASSERT_TRUE(p && p->ready());
        // A puzzle that began solved would let the presses prove nothing.
        EXPECT_FALSE(grid::solved(p->rules, p->arrangement()));
        // Counted after the view has opened, so that the difference of one below can only come
        // from solving.
        const int doors = r.plays("Dooropen_snd");
        // The press list is worked out once, from the arrangement at opening. tap waits for the
        // move to finish before the next press, since a press sent during a move could be ignored
        // and put the rest of the list out of step.
        for (const std::string& name : solver_presses(r, n)) r.tap(n, name);
        r.wait(0.5);
        EXPECT_TRUE(r.solved(n));
        EXPECT_TRUE(r.logged("sucesss"));
        EXPECT_EQ(r.plays("Dooropen_snd"), doors + 1);
        EXPECT_FALSE(r.active(GridRoom::view(n)));
        EXPECT_FALSE(r.g().zoom);
        EXPECT_TRUE(r.g().mouse_enabled);
    }
}

// Each case presses something the puzzle must turn down, then looks twice: after three frames for
// the sound and the shake, and after a further 0.7 s for the settled state, where the arrangement
// is unchanged and presses are accepted again.
TEST(GridPlay, RefusedMovesSoundShakeAndClearTheSelection) {
    struct Case {
        int view;
        std::vector<std::string> presses;
        bool stays_selected;  // the several-empty mode keeps its moving piece
    } cases[] = {
        {1, {"b1", "b5"}, false},  {2, {"b1"}, false},       {3, {"b1", "b4"}, true},
        {4, {"b1", "b9"}, false},  {5, {"b9", "b2"}, false},  // cells 4 and 5
        {6, {"b1", "b5"}, false},  {7, {"b1"}, false},        // the empty cell itself
        {10, {"b2", "b6"}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE("zoom" + std::to_string(c.view));
        GridRoom r;
        Grid_Frame* p = r.open(c.view);
        ASSERT_TRUE(p && p->ready());
        const grid::Arrangement before = p->arrangement();
        const int wrong = r.plays("wrong_clk_snd");
        const eng::Vec3 canvas = r.find("Canvas")->local_position;
        // click, unlike tap, does not wait for the puzzle, so the shake can still be caught three
        // frames later.
        for (auto& name : c.presses) r.click(GridRoom::target(c.view, name));
        r.frames(3);
        EXPECT_EQ(r.plays("wrong_clk_snd"), wrong + 1);
        EXPECT_NE(r.find("Canvas")->local_position, canvas) << "the shake";
        r.wait(0.7);
        EXPECT_EQ(p->arrangement(), before);
        EXPECT_EQ(p->mclip1 != nullptr, c.stays_selected);
        // In the two puzzles with a single empty cell, mclip2 holds the empty piece even when
        // nothing is selected. zoom7 has three pieces and its empty one is b1; zoom2 has four and
        // its empty one is b4. In the other views a refusal leaves mclip2 null.
        EXPECT_EQ(p->mclip2, c.view == 2 || c.view == 7 ? p->piece(p->piece_count() == 3 ? 1 : 4) : nullptr);
        eng::Object* first = r.find(GridRoom::target(c.view, c.presses[0]));
        // A piece that stays selected goes on pulsing, so its scale can only be compared where the
        // selection was cleared.
        if (!c.stays_selected) {
            EXPECT_EQ(first->local_scale, first->get<Property>()->scale);
        }
        EXPECT_TRUE(p->move);
    }
}

TEST(GridPlay, SkipShowsTenSecondsAfterOpeningAndSolves) {
    for (int n = 1; n <= kViews; ++n) {
        SCOPED_TRACE("zoom" + std::to_string(n));
        GridRoom r;
        r.open(n);
        // 9.8 s and then 0.3 s more put the two looks on either side of the ten-second mark.
        r.wait(9.8);
        EXPECT_FALSE(r.active("Canvas/Zoom/skip"));
        r.wait(0.3);
        if (n == 2) {  // its clue is not seen: no skip
            EXPECT_FALSE(r.active("Canvas/Zoom/skip"));
            continue;
        }
        ASSERT_TRUE(r.active("Canvas/Zoom/skip"));
        r.click("Canvas/Zoom/skip");
        r.wait(0.5);
        EXPECT_TRUE(r.solved(n));
        EXPECT_FALSE(r.active("Canvas/Zoom/skip"));
    }
}

// The second opening comes about 6.3 s after the first. Five seconds later the first opening is
// some 11.3 s old, so a call left over from it would already have shown skip; the last wait brings
// the second opening to 10.2 s.
TEST(GridPlay, ReopeningWithinTenSecondsCountsFromTheNewOpening) {
    GridRoom r;
    r.open(4);
    r.wait(6);
    r.close();
    r.wait(0.3);
    r.open(4);
    r.wait(5);
    EXPECT_FALSE(r.active("Canvas/Zoom/skip")) << "the first opening's call was cancelled";
    r.wait(5.2);
    EXPECT_TRUE(r.active("Canvas/Zoom/skip"));
}

TEST(GridPlay, CloseResetsAnInnerViewKeeps) {
    for (int n = 1; n <= kViews; ++n) {
        SCOPED_TRACE("zoom" + std::to_string(n));
        GridRoom r;
        r.g().seen_arr[2] = true;
        Grid_Frame* p = r.open(n);
        ASSERT_TRUE(p && p->ready());
        const grid::Arrangement start = p->arrangement();
        // One press may only select a piece, so the solver's presses are played until the
        // arrangement first changes. Stopping there leaves the puzzle moved but open, which the
        // rest of the test needs.
        for (const std::string& name : solver_presses(r, n)) {
            r.tap(n, name);
            if (p->arrangement() != start) break;
        }
        const grid::Arrangement moved = p->arrangement();
        ASSERT_NE(moved, start);
        // This switches the view off and on with inner_open set, which is what tells a covered
        // view from a closed one.
        r.cover_and_uncover(n);
        EXPECT_EQ(p->arrangement(), moved) << "kept under the inner view";
        r.close();
        r.wait(0.3);
        r.open(n);
        if (n == 5) {
            EXPECT_EQ(p->arrangement(), moved) << "the picture puzzle keeps its arrangement";
        } else {
            // In the identity arrangement piece i is on cell i. The positions are checked as well,
            // because the arrangement could be reset while the objects stay where the move left
            // them.
            EXPECT_EQ(p->arrangement(), grid::identity(p->piece_count()));
            for (int i = 1; i <= p->piece_count(); ++i)
                EXPECT_EQ(p->piece(i)->local_position, p->piece(i)->get<Property>()->position) << "b" << i;
        }
        EXPECT_EQ(p->mclip1, nullptr);
    }
}

// A move ends with a check for the solution, which logs "cnt...". Closing the view halfway must
// drop that check, put the pieces back and free the puzzle for new presses.
TEST(GridPlay, ClosingDuringAMoveRunsNoCheck) {
    struct Case {
        int view;
        std::vector<std::string> presses;
    } cases[] = {{4, {"b9", "b1"}}, {9, {"btn1"}}, {7, {"b2"}}, {10, {"btn4"}}};
    for (auto& c : cases) {
        SCOPED_TRACE("zoom" + std::to_string(c.view));
        GridRoom r;
        Grid_Frame* p = r.open(c.view);
        ASSERT_TRUE(p && p->ready());
        const int checks = r.log_count("cnt...");
        // tap would wait until the move is over; click returns while it is still running, which
        // the next line confirms.
        for (auto& name : c.presses) r.click(GridRoom::target(c.view, name));
        EXPECT_FALSE(p->move);
        r.close();
        // Leaves time for a callback surviving from the interrupted move to show itself.
        r.wait(1.2);
        EXPECT_EQ(r.log_count("cnt..."), checks) << "no check of the closed view";
        EXPECT_EQ(p->arrangement(), grid::identity(p->piece_count()));
        for (int i = 1; i <= p->piece_count(); ++i)
            EXPECT_EQ(p->piece(i)->local_position, p->piece(i)->get<Property>()->position) << "b" << i;
        EXPECT_TRUE(p->move);
        // The reopened puzzle plays on.
        r.open(c.view);
        // The same presses must now carry through to a changed arrangement, so nothing of the
        // cut-off move may still block them.
        for (auto& name : c.presses) r.tap(c.view, name);
        EXPECT_NE(p->arrangement(), grid::identity(p->piece_count()));
    }
}

// seen_arr[2] is left unset here, unlike in the solving test. The right arrangement then gives
// only the message, and the view stays open with the pointer and the puzzle both accepting
// presses.
TEST(GridPlay, AnUnseenClueStopsTheSolvedPuzzle) {
    GridRoom r;
    r.open(2);
    for (const std::string& name : solver_presses(r, 2)) r.tap(2, name);
    r.wait(0.5);
    EXPECT_FALSE(r.solved(2));
    EXPECT_TRUE(r.logged("Please Watch Hint....2"));
    EXPECT_TRUE(r.active(GridRoom::view(2)));
    EXPECT_TRUE(r.g().mouse_enabled);
    EXPECT_TRUE(r.puzzle(2)->move);
}

TEST(GridPlay, TheTrailFollowsAMovingPieceAndFades) {
    GridRoom r;
    Grid_Frame* p = r.open(1);
    eng::Object* puzzle = p->object();
    // The trail's pieces are added as children of the puzzle object, so the child count shows them
    // appear and, back at this number a second later, shows that none is left behind.
    const int children = puzzle->child_count();
    r.click(GridRoom::piece(1, 1));
    r.click(GridRoom::piece(1, 2));
    r.frames(6);
    EXPECT_GT(puzzle->child_count(), children + 3);
    r.wait(1);
    EXPECT_EQ(puzzle->child_count(), children);
    // Slot 0 is unused and slot p holds the cell of piece p: piece 1 is now on cell 2 and piece 2
    // on cell 1.
    EXPECT_EQ(p->arrangement(), (grid::Arrangement{0, 2, 1, 3, 4, 5, 6, 7, 8, 9}));
    // The full turn ends where it started.
    EXPECT_FLOAT_EQ(p->piece(1)->local_rotation.z, 360.0f);
}

TEST(GridPlay, PressesThatDoNothing) {
    GridRoom r;
    Grid_Frame* m = r.open(9);
    r.tap_piece(9, 1);
    EXPECT_TRUE(m->move);
    EXPECT_EQ(m->arrangement(), grid::identity(16));
    r.close();
    r.wait(0.3);
    // Swap_Move: a piece whose cell exchanges with nothing is not selected.
    Grid_Frame* s = r.open(10);
    // Piece 1 has no exchange and piece 2 exchanges with cell 8, so only the second tap may
    // select.
    r.tap_piece(10, 1);
    EXPECT_EQ(s->mclip1, nullptr);
    r.tap_piece(10, 2);
    EXPECT_EQ(s->mclip1, s->piece(2));
    r.close();
    r.wait(0.3);
    // Several empty cells: an empty cell with nothing selected.
    Grid_Frame* e = r.open(3);
    r.tap_piece(3, 3);
    EXPECT_EQ(e->mclip1, nullptr);
    EXPECT_EQ(e->arrangement(), grid::identity(4));
}

TEST(GridPlay, TheAllInOnePuzzleCallsTheMidGameInterstitialOnAndroid) {
    GridRoom r(eng::PlatformKind::Android);
    r.open(1);
    r.wait(10.2);
    r.click("Canvas/Zoom/skip");
    r.wait(0.5);
    EXPECT_TRUE(r.solved(1));
    EXPECT_TRUE(r.active("Canvas/Ad_Loader"));
}

TEST(GridPlay, SlidesKeepOrIgnoreAsEachModeSays) {
    GridRoom r;
    // backup_swap_empty1: the moved piece stays selected and slides on.
    Grid_Frame* two = r.open(8);
    // From the start, piece 1 trades places with the empty piece 3, giving 3, 2, 1, 4. As piece 1
    // is still selected, the single tap on b4 then moves it from cell 3 to cell 4 and the empty
    // piece 4 to cell 3, giving 4, 2, 1, 3.
    r.tap_piece(8, 1);
    r.tap_piece(8, 3);
    EXPECT_EQ(two->arrangement(), (grid::Arrangement{0, 3, 2, 1, 4}));
    EXPECT_EQ(two->mclip1, two->piece(1));
    r.tap_piece(8, 4);
    EXPECT_EQ(two->arrangement(), (grid::Arrangement{0, 4, 2, 1, 3}));
    // Selecting piece 2 while piece 1 pulses gives piece 1 its scale back.
    r.wait(0.3);
    r.tap_piece(8, 2);
    EXPECT_EQ(two->mclip1, two->piece(2));
    EXPECT_EQ(two->piece(1)->local_scale, two->piece(1)->get<Property>()->scale);
    r.close();
    r.wait(0.3);

    // backup_empty1: a press while a slide runs is ignored.
    Grid_Frame* one = r.open(7);
    // Two clicks without a wait: the second arrives while piece 2 is sliding. Only the first
    // counts, so piece 2 ends on cell 1, the empty piece 1 on cell 2, and piece 3 has not moved.
    r.click(GridRoom::piece(7, 2));
    r.click(GridRoom::piece(7, 3));
    r.wait(0.7);
    EXPECT_EQ(one->arrangement(), (grid::Arrangement{0, 2, 1, 3}));
    r.close();
    r.wait(0.3);

    // One empty cell: pressing the empty cell does nothing at all.
    r.g().seen_arr[2] = true;
    Grid_Frame* ring = r.open(2);
    const int taps = r.plays("clk_snd"), wrong = r.plays("wrong_clk_snd");
    r.tap_piece(2, 4);
    // In zoom7 a press on the empty cell is refused with the wrong sound; here neither sound may
    // play.
    EXPECT_EQ(r.plays("clk_snd"), taps);
    EXPECT_EQ(r.plays("wrong_clk_snd"), wrong);
    EXPECT_EQ(ring->arrangement(), grid::identity(4));
    EXPECT_TRUE(r.g().mouse_enabled);
}

TEST(GridPlay, ABrokenPuzzleSaysWhyAndStaysOff) {
    // Two separate faults, put in before the first frame: zoom1 gets an answer list with a word in
    // it, and zoom4 loses one of its pieces.
    GridRoom r([](eng::World& w) {
        w.find("Canvas/Zoom/zoom1/puzzle")->get<Swap_All_in_One>()->answer = "3,x,1";
        w.destroy(w.find("Canvas/Zoom/zoom4/puzzle/b7"));
    });
    Grid_Frame* bad_answer = r.open(1);
    EXPECT_FALSE(bad_answer->ready());
    EXPECT_TRUE(r.logged(
        "Swap_All_in_One \"Canvas/Zoom/zoom1/puzzle\": answer: item 2 (\"x\") is not a whole number"));
    // Two presses that would swap pieces in a working puzzle must not even select one here.
    r.click(GridRoom::piece(1, 1));
    r.click(GridRoom::piece(1, 2));
    r.wait(0.5);
    EXPECT_EQ(bad_answer->mclip1, nullptr);
    r.close();
    r.wait(0.3);
    Grid_Frame* missing = r.open(4);
    EXPECT_FALSE(missing->ready());
    EXPECT_TRUE(r.logged("no piece \"b7\" among its children; the puzzle stays off"));
    r.wait(10.2);
    EXPECT_TRUE(r.active("Canvas/Zoom/skip")) << "skip still ends a puzzle that cannot be played";
}

TEST(GridPlay, TheViewHintTurnsTheReachablePiecesAndBack) {
    GridRoom r;
    Grid_Frame* p = r.open(4);  // backup_Swap_Puzzle1: cell 3 lists 9, 4 and 7
    // With nothing selected it shows every move (GridMarks) and says how to see one piece's.
    r.click(GridRoom::view(4) + "/view");
    EXPECT_TRUE(r.logged("say: Arrows show every move; tap a piece to see its own."));
    EXPECT_EQ(p->mclip1, nullptr);
    r.tap_piece(4, 3);
    r.click(GridRoom::view(4) + "/view");
    r.wait(0.1);
    // Nothing has moved yet, so cell numbers and piece numbers are the same: the pieces to turn
    // are 9, 4 and 7, and piece 1 serves as the one that must stay still.
    EXPECT_GT(p->piece(9)->local_rotation.z, 90.0f) << "turning";
    EXPECT_FLOAT_EQ(p->piece(1)->local_rotation.z, 0.0f) << "not reachable from cell 3";
    // A second turn begun from a half-turned piece could leave it tilted, so the pieces must still
    // end at exactly zero.
    r.click(GridRoom::view(4) + "/view");  // again while the first turn runs
    r.wait(1);
    for (int i : {9, 4, 7})
        EXPECT_FLOAT_EQ(p->piece(i)->local_rotation.z, 0.0f) << "b" << i << " back straight";
    EXPECT_EQ(p->mclip1, p->piece(3)) << "the hint keeps the selection";
}

TEST(GridPlay, SuccessMarksTheSecondClueAndRemovesTheItem) {
    GridRoom r([](eng::World& w) {
        auto* p = w.find("Canvas/Zoom/zoom1/puzzle")->get<Swap_All_in_One>();
        p->saw_another_hint = 7;
        p->iobj_remove = "5";
    });
    r.open(1);
    r.wait(10.2);
    const int saves = r.g().saves_written;
    r.click("Canvas/Zoom/skip");
    // The success steps are already done at 0.15 s, but the view has not closed yet; the second
    // wait, to 0.45 s, takes in the closing. A change to the closing delay must keep it between
    // these two looks.
    r.wait(0.15);
    EXPECT_TRUE(r.solved(1));
    EXPECT_TRUE(flag(r.g().seen_arr, 7));
    EXPECT_EQ(r.g().saves_written, saves + 1);
    EXPECT_EQ(r.g().remove_iobj, 5);
    EXPECT_FALSE(r.g().mouse_enabled) << "closed until the view closes";
    r.wait(0.3);
    EXPECT_TRUE(r.g().mouse_enabled);
    EXPECT_FALSE(r.active(GridRoom::view(1)));
}

// The switch board's tiles keep their colours (they are the puzzle) while a
// button's ring is marked over them: hovered, while it turns, and gone once
// the pointer leaves the button.
TEST(GridPlay, ARingButtonMarksThePiecesItTurnsAndLeavesTheirColours) {
    GridRoom r;
    Grid_Frame* m = r.open(9);  // move_puzzle1: button 1 turns cells 7, 8, 9, 12, 11, 10
    std::vector<eng::Color> colours;
    for (int i = 1; i <= 16; ++i) colours.push_back(m->piece(i)->sprite->color);
    // The false means the pointer rests on the button without pressing.
    r.world->set_pointer(r.screen_of(GridRoom::target(9, "btn1")), false);
    r.frames(1);
    EXPECT_EQ(m->marked_button(), 1);
    // The cells are listed in ascending order, not in the order the ring turns them.
    EXPECT_EQ(m->marks().cells, (grid::CellList{7, 8, 9, 10, 11, 12}));
    // Pressed and turned: the same ring stays marked.
    r.click(GridRoom::target(9, "btn1"));
    r.wait(1.2);
    EXPECT_EQ(m->marked_button(), 1);
    EXPECT_EQ(m->marks().cells.size(), 6u);
    // Off the button nothing is marked.
    r.world->set_pointer(r.screen_of(GridRoom::piece(9, 1)), false);
    // The pointer now rests on a tile, which has no move of its own in this puzzle and so brings
    // up no marks.
    r.wait(0.5);
    EXPECT_EQ(m->marking(), Grid_Frame::Marking::None);
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(m->piece(i)->sprite->color == colours[static_cast<size_t>(i - 1)]) << "b" << i;
}
