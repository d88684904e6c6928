// The count drag and the clue pieces, played by dragging their pieces.
#include "puzzles_fixture.h"

namespace {

const std::string kDrag = "Canvas/Zoom/zoom15/drag/";
const std::string kClue = "Canvas/Zoom/zoom16/clue/";

float slot_x(int n) { return -3.75f + (n - 1) * 1.5f; }

// Piece i onto slot n, and the check after it.
void place(Puzzles& p, int piece, int slot) {
    p.drag(kDrag + "p" + std::to_string(piece), kDrag + "num_hit" + std::to_string(slot));
    p.wait(0.3);
}

eng::Vec3 home_of(Puzzles& p, int piece) { return p.prop(kDrag + "p" + std::to_string(piece))->position; }

}  // namespace

TEST(CountDrag, BothAcceptedOrdersSolveWithTheSixPiecesShown) {
    // Pieces carry 5, 3, 1, 2, 4 and 6; the sixth slot takes the piece left over.
    struct Case {
        std::vector<int> pieces;  // the piece for slot 1, 2, ...
    } cases[] = {{{1, 2, 3, 4, 5, 6}}, {{2, 1, 3, 4, 5}}};
    for (auto& c : cases) {
        Puzzles p;
        p.open(15);
        for (size_t s = 0; s < c.pieces.size(); ++s) {
            EXPECT_EQ(p.solved(15), s >= 5);  // the first five slots decide
            place(p, c.pieces[s], static_cast<int>(s) + 1);
        }
        EXPECT_TRUE(p.solved(15));
        EXPECT_FALSE(p.g().mouse_enabled);
        p.wait(1);
        EXPECT_EQ(p.plays("Dooropen_snd"), 1);
        EXPECT_FALSE(p.active(Puzzles::view(15)));
        EXPECT_TRUE(p.g().mouse_enabled);
        Puzzles again(p, 0);
        EXPECT_TRUE(again.solved(15));
    }
}

TEST(CountDrag, OccupiedSlotsMovesAndDropsOutside) {
    Puzzles p;
    p.open(15);
    place(p, 1, 2);
    Property* s2 = p.prop(kDrag + "num_hit2");
    EXPECT_EQ(s2->pro, 1);
    EXPECT_EQ(s2->have_box, 5);
    EXPECT_EQ(p.prop(kDrag + "p1")->pos, 2);
    EXPECT_EQ(p.find(kDrag + "p1")->local_position, s2->position);
    EXPECT_TRUE(p.g().mouse_enabled);

    // Onto the occupied slot: home again, the slot keeps its piece.
    place(p, 2, 2);
    EXPECT_EQ(p.find(kDrag + "p2")->local_position, home_of(p, 2));
    EXPECT_EQ(p.prop(kDrag + "p2")->pos, 0);
    EXPECT_EQ(s2->pro, 1);

    // From slot 2 to slot 3: slot 2 is free again.
    place(p, 1, 3);
    EXPECT_EQ(s2->pro, 0);
    EXPECT_EQ(s2->have_box, 0);
    EXPECT_EQ(p.prop(kDrag + "num_hit3")->pro, 1);
    EXPECT_EQ(p.prop(kDrag + "p1")->pos, 3);

    // Out of its slot and dropped where no slot is: home, slot free.
    p.drag_through(kDrag + "p1", {{0, 0}});
    p.wait(0.3);
    EXPECT_EQ(p.find(kDrag + "p1")->local_position, home_of(p, 1));
    EXPECT_EQ(p.prop(kDrag + "num_hit3")->pro, 0);
    EXPECT_EQ(p.prop(kDrag + "p1")->pos, 0);
}

TEST(CountDrag, APieceLyingOnAFreeSlotIsTakenThoughItGrazedAnother) {
    Puzzles p;
    p.open(15);
    // Onto slot 1, over to where it touches slot 2 as well, and back onto slot 1
    // alone: leaving slot 2 must not lose slot 1.
    const float between = (slot_x(1) + slot_x(2)) / 2;
    p.drag_through(kDrag + "p1", {{slot_x(1), 1.5f}, {between, 1.5f}, {slot_x(1), 1.5f}});
    p.wait(0.3);
    EXPECT_EQ(p.prop(kDrag + "num_hit1")->pro, 1);
    EXPECT_EQ(p.prop(kDrag + "num_hit2")->pro, 0);
    EXPECT_EQ(p.prop(kDrag + "p1")->pos, 1);
}

TEST(CountDrag, APieceWaitsWhileADropIsChecked) {
    Puzzles p;
    p.open(15);
    p.drag(kDrag + "p1", kDrag + "num_hit1");
    EXPECT_FALSE(p.g().mouse_enabled);
    // Within the check: the next piece does not move, and nothing sticks.
    p.drag(kDrag + "p2", kDrag + "num_hit2");
    EXPECT_EQ(p.find(kDrag + "p2")->local_position, home_of(p, 2));
    p.wait(0.3);
    EXPECT_TRUE(p.g().mouse_enabled);
    EXPECT_EQ(p.prop(kDrag + "num_hit2")->pro, 0);
    place(p, 2, 2);
    EXPECT_EQ(p.prop(kDrag + "num_hit2")->pro, 2);
}

TEST(CluePieces, PiecesFitOnlyTheirOwnOutlineAndTheLastOneSolves) {
    Puzzles p;
    p.open(16);
    auto alpha = [&](int n) { return p.find(kClue + "image" + std::to_string(n))->sprite->color.a; };
    // Onto another piece's outline: home, the outline stays transparent.
    p.drag(kClue + "c1", kClue + "image2");
    p.wait(0.35);
    EXPECT_TRUE(p.active(kClue + "c1"));
    EXPECT_EQ(p.find(kClue + "c1")->local_position, p.prop(kClue + "c1")->position);
    EXPECT_EQ(alpha(2), 0);
    // Into its own outline and out again: home.
    p.drag_through(kClue + "c1", {{slot_x(1), 1.5f}, {0, 0}});
    p.wait(0.35);
    EXPECT_TRUE(p.active(kClue + "c1"));
    EXPECT_EQ(alpha(1), 0);
    EXPECT_EQ(p.find(kClue + "c1")->local_position, p.prop(kClue + "c1")->position);

    for (int n = 1; n <= 5; ++n) {
        p.drag(kClue + "c" + std::to_string(n), kClue + "image" + std::to_string(n));
        EXPECT_FALSE(p.active(kClue + "c" + std::to_string(n)));
        EXPECT_EQ(alpha(n), 1);
        EXPECT_EQ(p.prop(kClue + "image" + std::to_string(n))->val, 0);
    }
    EXPECT_FALSE(p.solved(16));
    p.drag(kClue + "c6", kClue + "image6");
    EXPECT_TRUE(p.solved(16));  // in the same release
    EXPECT_TRUE(p.logged("success"));
    p.wait(0.35);
    EXPECT_EQ(p.plays("Dooropen_snd"), 1);
    EXPECT_FALSE(p.active(Puzzles::view(16)));
    EXPECT_TRUE(p.g().mouse_enabled);
}
