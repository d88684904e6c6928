// The small puzzles' rules on plain data, case by case.
#include <gtest/gtest.h>

#include "puzzles/small/rules.h"

using namespace small_puzzles;

// The two text makers end each entry with a comma, the last one too, and the prefix cases below
// lean on that closing comma.
TEST(LockRules, TextsAndSequencePrefixes) {
    // The second argument is the first index read and the third a count: from index 1, three
    // entries give 2, 0 and 1.
    EXPECT_EQ(state_text({0, 2, 0, 1}, 1, 3), "2,0,1,");
    EXPECT_EQ(state_text({7}, 0, 3), "7,0,0,");  // entries past the end read 0
    EXPECT_EQ(entered_text({"3", "1"}), "3,1,");
    EXPECT_EQ(entered_text({}), "");
    struct Case {
        const char* answer;
        const char* entered;
        bool fits;
    } cases[] = {
        {"3,1,4,", "", true},        {"3,1,4,", "3,", true},  {"3,1,4,", "3,1,4,", true},
        {"3,1,4,", "3,1,5,", false}, {"3,1,4,", "1,", false}, {"3,1,4,", "3,1,4,1,", false},
        {"12,3,", "1,", false},      {"12,3,", "12,", true},  {"", "3,", false},
    };
    // An empty entry fits, and one longer than the answer does not. "1," fails against "12,3,"
    // because its comma meets the 2; without the comma, a lone 1 would pass as the start of 12.
    for (auto& c : cases)
        EXPECT_EQ(answer_starts_with(c.answer, c.entered), c.fits) << c.answer << " / " << c.entered;
}

TEST(LockRules, KindsAndCountingIndexes) {
    // The flags outrank the number: the first wins even with the second set, and 90 against 0
    // matters only when both are false.
    EXPECT_EQ(lock_kind(true, true, 90), LockKind::Sequence);
    EXPECT_EQ(lock_kind(false, true, 90), LockKind::Counting);
    EXPECT_EQ(lock_kind(false, false, 90), LockKind::Dial);
    EXPECT_EQ(lock_kind(false, false, 0), LockKind::Wheel);
    // The button at position 2 counts at index 2 behind a background, else at 1.
    EXPECT_EQ(count_index(2, true), 2);
    EXPECT_EQ(count_index(2, false), 1);
    EXPECT_EQ(count_index(0, false), -1);
    EXPECT_EQ(count_index(33, true), -1);
    // The upper bound applies to the resulting index, not the position: 33 without a background
    // becomes 32 and passes, while 33 with one stays 33 and gives -1.
    EXPECT_EQ(count_index(33, false), 32);
}

TEST(LockRules, DialPresses) {
    struct Case {
        float world, step;
        int limit;
        int angle;
        bool restart;
    } cases[] = {
        {0, 90, 0, 90, false},     {90, 90, 0, 180, false},   {180, 90, 0, 270, false},
        {270, 90, 0, 0, false},    {90, 90, 180, 180, false}, {180, 90, 180, 90, true},
        {450, 90, 0, 180, false},  // turned past a full circle: reads 90, not 0
        {360, 90, 0, 90, false},   {-90, 90, 0, 0, false},    {0, -90, 0, 270, false},
        {0, 22.5f, 0, 22, false},  // a half goes to the even neighbour
        {22, 22.5f, 0, 44, false}, {1, 0.5f, 0, 2, false},    {89.6f, 0, 0, 90, false},
    };
    for (auto& c : cases) {
        // A limit of 0 means no limit. With limit 180, a press from 90 may land on 180 exactly,
        // but from 180 it would reach 270, so the dial restarts from 0 and lands on 90. Rounding
        // comes after the addition: 1 + 0.5 gives 2, where rounding the step first would leave 1.
        DialPress d = dial_press(c.world, c.step, c.limit);
        EXPECT_EQ(d.angle, c.angle) << c.world << " + " << c.step << " limit " << c.limit;
        EXPECT_EQ(d.restart_from_0, c.restart) << c.world << " + " << c.step;
    }
    // The edge cases as a player meets them: 90, 180, 270, 0 and, limited, 90, 180, 90.
    std::vector<int> free, limited;
    float a = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        // Each result is fed back as the next reading, so a wrong angle would carry into every
        // later press.
        a = static_cast<float>(dial_press(a, 90, 0).angle);
        free.push_back(static_cast<int>(a));
    }
    for (int i = 0; i < 3; ++i) {
        b = static_cast<float>(dial_press(b, 90, 180).angle);
        limited.push_back(static_cast<int>(b));
    }
    EXPECT_EQ(free, (std::vector<int>{90, 180, 270, 0}));
    EXPECT_EQ(limited, (std::vector<int>{90, 180, 90}));
}

TEST(LockRules, WheelsAndTheSumLock) {
    std::vector<int> shown{0};
    for (int i = 0; i < 4; ++i) shown.push_back(wheel_next(shown.back(), 3));
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(wheel_next(0, 0), 0);
    // A value already past the maximum goes to 0; a plain remainder, 6 % 4, would give 2.
    EXPECT_EQ(wheel_next(5, 3), 0);

    std::vector<int> v{0, 1, 2, 3, 2, 3, 2, 4, 2, 2, 5, 2, 2};
    EXPECT_TRUE(sum_lock_holds(v));
    // Index 12 is the last of the thirteen entries; raising it by one is enough to break the lock.
    v[12] = 3;
    EXPECT_FALSE(sum_lock_holds(v));
    // A list too short for the lock is refused.
    EXPECT_FALSE(sum_lock_holds({1, 2, 3}));
}

TEST(CountDragRules, AcceptedOrdersAndTargets) {
    struct Case {
        std::vector<int> slots;  // index 0 unused
        bool accepted;
    } cases[] = {
        {{0, 5, 3, 1, 2, 4, 6}, true},
        {{0, 3, 5, 1, 2, 4, 6}, true},
        {{0, 5, 3, 1, 2, 4, 0}, true},
        {{0, 5, 3, 1, 2, 6, 4}, false},
        {{0, 0, 5, 3, 1, 2, 4}, false},
        {{0, 5, 3, 1, 2}, false},
        {{}, false},
    };
    // Slots 1 and 2 take 5 and 3 in either order, and slot 6 may stay empty, but 4 must be in slot
    // 5. Lists that end too early are refused.
    for (auto& c : cases) EXPECT_EQ(count_drag_accepted(c.slots), c.accepted) << count_drag_text(c.slots);

    struct Target {
        std::vector<int> touching, holder;
        int piece, slot;
    } targets[] = {
        {{1, 2}, {0, 0, 0}, 4, 2},                          // the slot entered last
        {{1, 2}, {0, 0, 9}, 4, 1},                          // ... unless another piece is in it
        {{3}, {0, 0, 0, 4}, 4, 3},                          // its own slot takes it back
        {{3}, {0, 0, 0, 9}, 4, 0},                          // occupied: nowhere
        {{}, {0, 0}, 4, 0},        {{0, 7}, {0, 0}, 4, 0},  // numbers outside the slots are ignored
    };
    // Touched slots are tried from the last entered backwards. A slot qualifies when its holder is
    // 0 or the piece itself, and a result of 0 means no slot.
    for (auto& t : targets) EXPECT_EQ(count_drag_target(t.touching, t.holder, t.piece), t.slot);
}

TEST(CountPuzzleRules, MiddleRowAndColumnOverExactCoordinates) {
    // Numbers are given row by row from the top left, so indexes 3, 4, 5 form the middle row and
    // 1, 4, 7 the middle column; index 4 counts in both.
    auto grid = [](std::vector<int> numbers) {
        std::vector<Block> b;
        for (int i = 0; i < 9; ++i)
            b.push_back({i % 3 == 0   ? -1.2f
                         : i % 3 == 1 ? 0.0f
                                      : 1.2f,
                         i / 3 == 0   ? 1.2f
                         : i / 3 == 1 ? 0.0f
                                      : -1.2f,
                         numbers[static_cast<size_t>(i)]});
        return b;
    };
    auto home = grid({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(row_sum(home), 15);
    EXPECT_EQ(column_sum(home), 15);
    // Equal sums are not enough: 4+5+6 and 2+5+8 both make 15. With 5 and 1 swapped below, both
    // make 11, which solves it.
    EXPECT_FALSE(count_puzzle_solved(home));
    auto swapped = grid({5, 2, 3, 4, 1, 6, 7, 8, 9});
    EXPECT_TRUE(count_puzzle_solved(swapped));
    // A block a hair off the middle line does not count.
    swapped[4].y = 0.0001f;
    // The moved block held 1, so the row drops from 11 to 10. Its x is still 0, so the column
    // keeps its 11 and the row alone fails the puzzle.
    EXPECT_EQ(row_sum(swapped), 10);
    EXPECT_FALSE(count_puzzle_solved(swapped));
    // The largest numbers a scene can give: 2147483647 + 2147483647 + 13 is
    // 11 more than 2^32, which an int sum would wrap round to 11.
    constexpr int kMax = 2147483647;
    auto huge = grid({1, kMax, 1, kMax, kMax, 13, 1, 13, 1});
    // The braces widen kMax before the multiplication; in plain int the expected value itself
    // would overflow.
    EXPECT_EQ(row_sum(huge), int64_t{kMax} * 2 + 13);
    EXPECT_EQ(column_sum(huge), int64_t{kMax} * 2 + 13);
    EXPECT_FALSE(count_puzzle_solved(huge));
    EXPECT_EQ(row_sum(grid({kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax})), int64_t{kMax} * 3);
}

TEST(FindSameRules, Pairs) {
    EXPECT_TRUE(cards_match(3, 3));
    EXPECT_FALSE(cards_match(3, 4));
    EXPECT_FALSE(all_cards_matched(8, 10));
    EXPECT_TRUE(all_cards_matched(10, 10));
}

TEST(RotationRules, TheDialSwingsBetween0And135) {
    std::vector<int> seen;
    float world = 0;
    bool clock = false;
    // Ten presses make a full swing, five down to 135 and five back to 0; the eleventh shows the
    // cycle starting over.
    for (int i = 0; i < 11; ++i) {
        DialSwing s = rot_step(world, 45, clock);
        seen.push_back(s.angle);
        // The direction is carried by the caller: it must go back in with the angle, or the dial
        // could not turn round at 135 and at 0.
        clock = s.clock_rot;
        world = static_cast<float>(s.angle);
    }
    EXPECT_EQ(seen, (std::vector<int>{-45, 270, 225, 180, 135, 180, 225, 270, 315, 0, -45}));
    // Read past a full turn, the dial still steps from where it points.
    EXPECT_EQ(rot_step(405, 45, false).angle, 0);
    EXPECT_EQ(rot_step(-45, 45, false).angle, 270);

    struct Case {
        const char* answer;
        const char* confirmed;
        bool fits;
    } cases[] = {
        {"180,", "180,", true},  {"180,", "18,", false},    {"180,90,", "180,", true},
        {"180,", "135,", false}, {"180,", "180,0,", false}, {"", "0,", false},
    };
    // As with the sequence lock, the confirmed text must be a prefix of the answer, closing comma
    // included, so "18," does not pass for "180,".
    for (auto& c : cases) EXPECT_EQ(confirmations_fit(c.answer, c.confirmed), c.fits) << c.confirmed;
}
