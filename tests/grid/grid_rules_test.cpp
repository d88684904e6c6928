// The rules of the grid puzzles and the solver, without a scene: tables of
// moves allowed and refused, the answer checks, the settings text, and the
// solver on every class as the game sets it up.
#include <gtest/gtest.h>

#include "puzzles/grid/grid_tables.h"

using namespace grid;

namespace {

Arrangement cells(std::vector<int> c) {
    c.insert(c.begin(), 0);
    return c;
}

// Plays the solver's moves and tells whether they end solved.
bool plays_to_solved(const Grid& g, const Solution& s) {
    Arrangement a = g.start;
    for (const Move& m : s.moves) {
        auto next = apply(g, a, m);
        if (!next) return false;
        a = *next;
    }
    return solved(g, a);
}

}  // namespace

TEST(GridRules, ExchangesFollowEachClassTableInPressOrder) {
    struct Case {
        const char* name;
        Grid g;
        int first, second;  // pieces, from the start layout
        bool allowed;
    } cases[] = {
        // The lists of backup_Swap_Puzzle1 are not symmetric.
        {"backup 9 then 1", backup_swap_puzzle1(), 9, 1, true},
        {"backup 1 then 9", backup_swap_puzzle1(), 1, 9, false},
        {"backup 1 then 2", backup_swap_puzzle1(), 1, 2, true},
        {"backup 5 then 12", backup_swap_puzzle1(), 5, 12, true},
        {"backup 12 then 1", backup_swap_puzzle1(), 12, 1, false},
        {"backup same piece", backup_swap_puzzle1(), 3, 3, false},
        // Count_Equal_Swap: orthogonal neighbours of a 3 x 3 square only.
        {"count 1 then 2", count_equal_swap(), 1, 2, true},
        {"count 1 then 5", count_equal_swap(), 1, 5, false},
        {"count 5 then 8", count_equal_swap(), 5, 8, true},
        {"count 3 then 4", count_equal_swap(), 3, 4, false},
        // Swap_Move: only cells 2, 6, 8 and 12 exchange, 2 with 8 and 6 with 12.
        {"swap_move 2 then 8", swap_move(), 2, 8, true},
        {"swap_move 8 then 2", swap_move(), 8, 2, true},
        {"swap_move 6 then 12", swap_move(), 6, 12, true},
        {"swap_move 2 then 6", swap_move(), 2, 6, false},
        {"swap_move 1 then 2", swap_move(), 1, 2, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(exchange(c.g, c.g.start, c.first, c.second).has_value(), c.allowed) << c.name;

    // Without neighbour lists any two pieces exchange.
    AllInOneSettings s;
    s.path_arr.assign(9, "");
    s.path_available = false;
    Grid free;
    std::string error;
    ASSERT_TRUE(all_in_one(s, free, error)) << error;
    EXPECT_TRUE(exchange(free, free.start, 1, 9));
    EXPECT_TRUE(exchange(free, free.start, 9, 1));
    EXPECT_FALSE(exchange(free, free.start, 4, 4));
}

TEST(GridRules, NoCropStartsScrambledAndRefusesTheRowEnd) {
    Grid g = swap_puzzle_no_crop();
    EXPECT_EQ(g.start, cells({11, 5, 9, 7, 10, 1, 2, 12, 4, 8, 6, 3}));
    EXPECT_FALSE(solved(g, g.start));
    EXPECT_TRUE(solved(g, identity(12)));
    // The end of the first row (cell 4) and the start of the second (cell 5).
    const int on4 = piece_on(g.start, 4), on5 = piece_on(g.start, 5);
    EXPECT_FALSE(exchange(g, g.start, on4, on5));
    EXPECT_FALSE(exchange(g, g.start, on5, on4));
    EXPECT_TRUE(exchange(g, g.start, on4, piece_on(g.start, 8)));
}

TEST(GridRules, SlidesNeedAMovablePieceNextToAnEmptyCell) {
    Grid one = grid::backup_empty1();
    EXPECT_TRUE(slide(one, one.start, 2, 1));
    EXPECT_TRUE(slide(one, one.start, 3, 1));
    EXPECT_FALSE(slide(one, one.start, 1, 1)) << "the empty cell itself";
    EXPECT_FALSE(slide(one, one.start, 2, 3)) << "onto a piece";

    Grid two = grid::backup_swap_empty1();
    EXPECT_TRUE(slide(two, two.start, 1, 3));
    EXPECT_TRUE(slide(two, two.start, 2, 4));
    EXPECT_FALSE(slide(two, two.start, 3, 4)) << "an empty cell does not move by itself";
    EXPECT_FALSE(slide(two, two.start, 1, 2)) << "onto a movable piece";
    auto after = slide(two, two.start, 1, 3);
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[1], 3);
    EXPECT_EQ((*after)[3], 1);
}

TEST(GridRules, RotationsMoveEveryPieceOfTheCycleOnce) {
    Grid m = grid::move_puzzle1();
    Rotation r = rotate(m, m.start, 1);
    EXPECT_TRUE(r.complete);
    Arrangement want = identity(16);
    for (auto [piece, to] : {std::pair{7, 8}, {8, 9}, {9, 12}, {12, 11}, {11, 10}, {10, 7}}) want[piece] = to;
    EXPECT_EQ(r.result, want);
    Arrangement a = m.start;
    for (int i = 0; i < 6; ++i) a = rotate(m, a, 1).result;
    EXPECT_EQ(a, m.start) << "six presses of button 1 restore the layout";
    // A two-cell cycle exchanges the two pieces.
    Rotation five = rotate(m, m.start, 5);
    EXPECT_EQ(five.result[2], 14);
    EXPECT_EQ(five.result[14], 2);

    Grid s = swap_move();
    Rotation four = rotate(s, s.start, 4);
    EXPECT_EQ(four.result[3], 4);
    EXPECT_EQ(four.result[4], 10);
    EXPECT_EQ(four.result[10], 9);
    EXPECT_EQ(four.result[9], 3);
    EXPECT_EQ(four.steps.size(), 4u);
}

TEST(GridRules, ARotationThatFindsNoPieceEndsThere) {
    Grid g;
    g.pieces = 3;
    g.start = identity(3);
    g.cycles = {{}, {1, 2, 5, 3, 1}, {4, 1, 4}};
    Rotation r = rotate(g, g.start, 1);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.steps.size(), 1u) << "cell 5 is not a cell of the puzzle";
    EXPECT_EQ(r.result, cells({2, 2, 3})) << "the piece moved so far stays moved";
    Rotation none = rotate(g, g.start, 2);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(none.steps.empty());
}

TEST(GridRules, CountEqualSwapWantsRowsAndColumnsOfFifteen) {
    Grid g = count_equal_swap();
    // The numbers shown on cells 1..9, row by row; piece n shows n.
    auto layout = [](std::vector<int> shown) {
        Arrangement a(10, 0);
        for (int cell = 1; cell <= 9; ++cell) a[shown[cell - 1]] = cell;
        return a;
    };
    struct Case {
        std::vector<int> shown;
        bool solved;
    } cases[] = {
        {{2, 7, 6, 9, 5, 1, 4, 3, 8}, true},
        {{1, 5, 9, 6, 7, 2, 8, 3, 4}, true},  // a diagonal 1 + 7 + 4 that is 12
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {{2, 7, 6, 9, 5, 1, 3, 4, 8}, false},  // rows hold, two columns do not
    };
    for (auto& c : cases) EXPECT_EQ(solved(g, layout(c.shown)), c.solved) << c.shown[0] << c.shown[1];
}

TEST(GridRules, AnswerChecksWithTagsAndCheckValueOnly) {
    auto make = [](std::string answer, int check_only, std::vector<std::string> tags) {
        AllInOneSettings s;
        s.answer = std::move(answer);
        s.check_value_only = check_only;
        s.path_arr.assign(tags.size() - 1, "1");
        s.path_available = false;
        s.tags = std::move(tags);
        Grid g;
        std::string error;
        EXPECT_TRUE(all_in_one(s, g, error)) << error;
        return g;
    };
    // Pieces 1 and 2 share a tag: standing on each other's cells counts.
    Grid tagged = make("1,2,3", 0, {"", "red", "red", ""});
    EXPECT_TRUE(solved(tagged, cells({2, 1, 3})));
    EXPECT_EQ(matching(tagged, cells({2, 1, 3})), 3);
    Grid untagged = make("1,2,3", 0, {"", "", "", ""});
    EXPECT_FALSE(solved(untagged, cells({2, 1, 3})));
    Grid zero_tag = make("1,2,3", 0, {"", "0", "0", ""});
    EXPECT_FALSE(solved(zero_tag, cells({2, 1, 3}))) << "\"0\" is no tag";
    // check_value_only = 3 on nine pieces: pieces 1..3 decide.
    Grid three = make("1,2,3,4,5,6,7,8,9", 3, std::vector<std::string>(10));
    EXPECT_TRUE(solved(three, cells({1, 2, 3, 9, 8, 7, 6, 5, 4})));
    EXPECT_FALSE(solved(three, cells({1, 3, 2, 4, 5, 6, 7, 8, 9})));
    // An empty answer counts nothing.
    Grid none = make("", 0, std::vector<std::string>(4));
    EXPECT_EQ(matching(none, identity(3)), 0);
    EXPECT_FALSE(solved(none, identity(3)));
}

TEST(GridRules, SettingsTextAndTheCellLimit) {
    struct Case {
        const char* text;
        bool trailing;
        bool ok;
        std::vector<int> cells;
    } cases[] = {
        {"3,5,7", false, true, {3, 5, 7}},
        {" 3, 5 ,7 ", false, true, {3, 5, 7}},
        {"3,5,7,", true, true, {3, 5, 7}},
        {"3,5,7,", false, false, {}},
        {"3,,7", true, false, {}},
        {"3,x", false, false, {}},
        {"", false, true, {}},
        {"3.5", false, false, {}},
        {"2,1,", true, true, {2, 1}},
        {"-1", false, true, {-1}},
    };
    for (auto& c : cases) {
        CellList out;
        std::string error;
        EXPECT_EQ(parse_cells(c.text, c.trailing, out, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.cells) << c.text;
        }
    }

    AllInOneSettings s;
    s.answer = "2,1,";
    s.path_arr = {"2", "1,"};
    Grid g;
    std::string error;
    EXPECT_FALSE(all_in_one(s, g, error)) << "a trailing comma in a neighbour list";
    EXPECT_NE(error.find("path_arr[1]"), std::string::npos) << error;
    s.path_arr = {"2", "1"};
    EXPECT_TRUE(all_in_one(s, g, error)) << error;
    EXPECT_EQ(g.check.answer, (std::vector<int>{2, 1}));

    s.answer = "";
    s.path_arr.assign(80, "1");
    EXPECT_FALSE(all_in_one(s, g, error)) << "80 cells with lists";
    s.path_arr.assign(79, "1");
    EXPECT_TRUE(all_in_one(s, g, error)) << error;
    s.path_arr.assign(100, "");
    s.path_available = false;
    EXPECT_TRUE(all_in_one(s, g, error)) << "without lists the count is not limited: " << error;
    EXPECT_EQ(g.pieces, 100);
}

// Every fixed class, with the counts and answers the game gives it, can be
// solved from its start, and the moves found really solve it.
TEST(GridSolver, SolvesEveryFixedClass) {
    struct Case {
        const char* name;
        size_t shortest;
    } cases[] = {
        {"backup_Swap_Puzzle1", 16}, {"Swap_Puzzle_No_crop", 16}, {"Count_Equal_Swap", 8},
        {"backup_empty1", 3},        {"backup_swap_empty1", 2},   {"move_puzzle1", 11},
        {"Swap_Move", 17},
    };
    for (auto& c : cases) {
        Grid g;
        ASSERT_TRUE(fixed_class(c.name, g)) << c.name;
        Solution s = solve(g);
        ASSERT_EQ(s.status, Solution::Status::Solved) << c.name << " after " << s.arrangements_seen;
        EXPECT_EQ(s.moves.size(), c.shortest) << c.name;
        EXPECT_TRUE(plays_to_solved(g, s)) << c.name;
    }
}

TEST(GridSolver, FindsTheShortestWayAndTellsUnsolvableFromUnknown) {
    // A 2 x 2 exchange puzzle whose answer is one exchange away.
    AllInOneSettings s;
    s.answer = "2,1,3,4";
    s.path_arr = {"2,3", "1,4", "1,4", "2,3"};
    Grid g;
    std::string error;
    ASSERT_TRUE(all_in_one(s, g, error));
    Solution one = solve(g);
    ASSERT_EQ(one.status, Solution::Status::Solved);
    ASSERT_EQ(one.moves.size(), 1u);
    EXPECT_EQ(one.moves[0], (Move{Move::Kind::Exchange, 1, 2}));
    EXPECT_EQ(presses(g, g.start, one.moves, false), (std::vector<std::string>{"b1", "b2"}));

    // The counts and answers the classes were first written with cannot be
    // finished: two pieces against a 12-cell answer, a cell no entry lists,
    // an answer of zeros.
    Grid two = backup_swap_puzzle1();
    two.pieces = 2;
    two.start = identity(2);
    EXPECT_EQ(solve(two).status, Solution::Status::Unsolvable);
    Grid seven = grid::backup_empty1();
    seven.check.answer = {1, 7, 3, 4, 5, 6, 2, 0};
    EXPECT_EQ(solve(seven).status, Solution::Status::Unsolvable);
    Grid zeros = grid::backup_swap_empty1();
    zeros.check.answer.assign(20, 0);
    EXPECT_EQ(solve(zeros).status, Solution::Status::Unsolvable);
    // Swap_Move comparing its first eight pieces against a need of twelve.
    Grid eight = swap_move();
    eight.check.compare = 8;
    EXPECT_EQ(solve(eight, 1000).status, Solution::Status::Unknown) << "the bound stops the search";
    Arrangement any = identity(12);
    EXPECT_LE(matching(eight, any), 8);

    // One empty cell on a four-cell ring keeps the ring order of the pieces.
    AllInOneSettings ring;
    ring.answer = "2,1,3";
    ring.how_many_empty = 1;
    ring.path_arr = {"2,3", "1,4", "1,4", "2,3"};
    ASSERT_TRUE(all_in_one(ring, g, error));
    EXPECT_EQ(solve(g).status, Solution::Status::Unsolvable);
    ring.answer = "2,4,1";
    ASSERT_TRUE(all_in_one(ring, g, error));
    Solution r = solve(g);
    ASSERT_EQ(r.status, Solution::Status::Solved);
    EXPECT_TRUE(plays_to_solved(g, r));
}

// move_puzzle1's cycles as first written leave cell 1 in no cycle: its piece
// never leaves, and a group that needs the cell can never complete.
TEST(GridSolver, MovePuzzleNeedsCellOneInACycle) {
    Grid g = grid::move_puzzle1();
    int holding = 0;
    for (int k = 1; k <= buttons(g); ++k) holding += lists(g.cycles[static_cast<size_t>(k)], 1) ? 1 : 0;
    EXPECT_EQ(holding, 1) << "one cycle takes cell 1 in";
    g.cycles[16] = {16, 13, 14, 15, 16};  // as first written, the same turn as button 13
    for (int k = 1; k <= buttons(g); ++k) EXPECT_EQ(rotate(g, g.start, k).result[1], 1) << "button " << k;
}
