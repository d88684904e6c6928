/*
 * Builds the rules value, a Grid, for each grid puzzle. The seven fixed puzzles are written out as
 * literals: a start arrangement, neighbour lists or rotation rings, the empty cells and a check.
 * all_in_one derives the same structure from scene settings and can fail with a message. Cells,
 * pieces and buttons count from 1 throughout, so index 0 of the tables, flags and arrangements is
 * filler. fixed_class picks a fixed puzzle by its script name.
 */
#include "puzzles/grid/grid_tables.h"

#include <algorithm>

namespace grid {

namespace {

// Entry 0 of every table is unused.
std::vector<CellList> table(std::vector<CellList> entries) {
    // The empty list put in front shifts every entry by one, so the first list written in a
    // literal becomes entry 1 and belongs to cell 1 or button 1.
    entries.insert(entries.begin(), CellList{});
    return entries;
}

// Item i of `answer`, counted from 1, is the cell where piece i has to stand. `compare` is how
// many pieces are looked at and `need` how many of them must be right.
Check cells_check(std::vector<int> answer, int compare, int need) {
    Check c;
    c.kind = Check::Kind::Cells;
    c.answer = std::move(answer);
    c.compare = compare;
    c.need = need;
    return c;
}

}  // namespace

// `out` is cleared first and filled step by step, so after a false return it holds a half-built
// puzzle and must not be used. The message names the setting that failed to read.
bool all_in_one(const AllInOneSettings& s, Grid& out, std::string& error) {
    out = Grid{};
    const int n = static_cast<int>(s.path_arr.size());
    out.pieces = n;
    out.start = identity(n);
    CellList answer;
    if (!parse_cells(s.answer, true, answer, error)) {
        error = "answer: " + error;
        return false;
    }
    // With path_available off the entries of path_arr are not parsed and the cell limit does not
    // apply; only the length of the array counts, as the number of pieces.
    out.free_moves = !s.path_available;
    if (s.path_available) {
        if (n > kMaxListedCells) {
            error = "path_arr has " + std::to_string(n) +
                    " entries; a puzzle with neighbour lists has at most " + std::to_string(kMaxListedCells) +
                    " cells";
            return false;
        }
        // One entry more than there are cells, so that path_arr[c - 1] lands in table[c]. Messages
        // keep the scene's own index: a bad list for cell 5 is reported as path_arr[4].
        out.table.assign(static_cast<size_t>(n) + 1, {});
        for (int c = 1; c <= n; ++c) {
            if (!parse_cells(s.path_arr[static_cast<size_t>(c - 1)], false, out.table[static_cast<size_t>(c)],
                             error)) {
                error = "path_arr[" + std::to_string(c - 1) + "]: " + error;
                return false;
            }
        }
    }
    // A negative count is taken as 0, which keeps `movable` below from growing past n.
    const int hme = std::max(s.how_many_empty, 0);
    out.empty.assign(static_cast<size_t>(n) + 1, false);
    // With a single empty cell it is the last piece; the markers are not looked at in this mode.
    if (hme == 1 && n >= 1) out.empty[static_cast<size_t>(n)] = true;
    if (hme > 1)
        for (int p = 1; p <= n; ++p) {
            // Markers win where they were supplied, so the empty cells may be any pieces. Without
            // them the last ones are taken: with n = 9 and two empty cells, p > 7 makes 8 and 9
            // empty.
            if (static_cast<size_t>(p) < s.markers.size())
                out.empty[static_cast<size_t>(p)] = s.markers[static_cast<size_t>(p)] == 0;
            else
                out.empty[static_cast<size_t>(p)] = p > n - hme;
        }
    const int movable = std::max(n - hme, 0);
    // By default only the movable pieces are compared and all of them must match: 9 pieces with 1
    // empty cell give compare 8 and need 8. A check_value_only of 9 there compares all 9 but still
    // needs 8, since `need` is capped at the movable count, while 4 compares 4 and needs 4.
    const int compare = s.check_value_only != 0 ? std::min(s.check_value_only, n) : movable;
    const int need = s.check_value_only != 0 ? std::min(s.check_value_only, movable) : movable;
    out.check = cells_check(std::move(answer), compare, need);
    out.check.tags = s.tags;
    return true;
}

Grid backup_swap_puzzle1() {
    Grid g;
    g.pieces = 12;
    g.start = identity(g.pieces);
    // The lists are not symmetric: cell 7 names cell 1, but cell 1 names only cell 2. Each list
    // has to be edited by itself.
    g.table = table({{2},
                     {1},
                     {9, 4, 7},
                     {3, 5, 11},
                     {4, 6, 7, 12},
                     {5, 10, 8},
                     {1, 3, 5, 10},
                     {12, 6},
                     {1, 3},
                     {2, 6, 7},
                     {4, 12},
                     {8, 5, 11},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6}});
    // Read by piece: piece 1 must reach cell 12, piece 2 cell 5, and so on until all 12 stand
    // right.
    g.check = cells_check({12, 5, 1, 4, 7, 6, 3, 11, 2, 8, 10, 9}, 12, 12);
    return g;
}

const std::vector<int>& no_crop_start() {
    // One static list returned by reference, so it stays valid for every caller.
    static const std::vector<int> start = {11, 5, 9, 7, 10, 1, 2, 12, 4, 8, 6, 3};
    return start;
}

Grid swap_puzzle_no_crop() {
    Grid g;
    g.pieces = 12;
    // The leading 0 fills the unused index, so start[p] is the cell of piece p: start[1] is 11 and
    // start[12] is 3.
    g.start = Arrangement{0};
    for (int c : no_crop_start()) g.start.push_back(c);
    g.table = table({{2, 5},
                     {1, 3, 6},
                     {2, 4, 7},
                     {3, 8},
                     {1, 6, 9},
                     {2, 5, 7, 10},
                     {3, 8, 6, 11},
                     {7, 4, 12},
                     {5, 10},
                     {9, 11, 6},
                     {10, 7, 12},
                     {11, 8},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6}});
    // Here the start is scrambled and the goal plain: each piece belongs on the cell of its own
    // number.
    g.check = cells_check({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12, 12);
    return g;
}

Grid count_equal_swap() {
    Grid g;
    g.pieces = 9;
    g.start = identity(g.pieces);
    g.table = table({{2, 4},
                     {3, 5, 1},
                     {2, 6},
                     {1, 7, 5},
                     {2, 4, 6, 8},
                     {3, 5, 9},
                     {4, 8},
                     {7, 5, 9},
                     {8, 6},
                     {2, 6, 7},
                     {4, 12},
                     {8, 5, 11},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6}});
    g.check.kind = Check::Kind::Rows15;
    // Indexed by piece with filler at 0, so piece 1 shows 1 and piece 9 shows 9.
    g.check.shows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The class keeps this list too, though its check reads the numbers shown.
    g.check.answer = {12, 5, 1, 4, 7, 6, 3, 11, 2, 8, 10, 9};
    return g;
}

Grid backup_empty1() {
    Grid g;
    g.pieces = 3;
    g.start = identity(g.pieces);
    g.empty = {false, true, false, false};  // piece 1 is the empty cell
    g.table = table({{2, 3},
                     {1, 3},
                     {1, 2},
                     {3, 1, 6},
                     {3, 2},
                     {4},
                     {1, 2},
                     {1, 2, 3, 4, 5, 6, 7},
                     {8, 6},
                     {5, 2, 6, 9},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6},
                     {4, 5, 6}});
    // Pieces 2 and 3 change places and the empty cell comes back to cell 1.
    g.check = cells_check({1, 3, 2}, 3, 3);
    return g;
}

Grid backup_swap_empty1() {
    Grid g;
    g.pieces = 4;
    g.start = identity(g.pieces);
    g.empty = {false, false, false, true, true};  // pieces 3 and 4 are the empty cells
    // Cells 1 to 4 each list the other three, so between them no cell is out of reach of another.
    g.table = table({{2, 3, 4},
                     {1, 3, 4},
                     {2, 1, 4},
                     {1, 2, 3},
                     {7},
                     {16, 10},
                     {5, 8},
                     {14, 7},
                     {10},
                     {9, 6},
                     {4, 12},
                     {11, 18},
                     {18, 14},
                     {13, 15, 8},
                     {14, 16},
                     {15, 17, 6},
                     {1, 16, 18},
                     {12, 13, 17}});
    // Both pieces end on the cells that were empty.
    g.check = cells_check({3, 4, 1, 2}, 4, 4);
    return g;
}

Grid move_puzzle1() {
    Grid g;
    g.pieces = 16;
    g.start = identity(g.pieces);
    // One ring for each button, closed by repeating its first cell at the end: {4, 12, 16, 8, 4}
    // holds four cells, not five. A ring such as {2, 14, 2} simply exchanges two cells.
    g.cycles = table({{7, 8, 9, 12, 11, 10, 7},
                      {10, 13, 6, 14, 10},
                      {15, 11, 3, 7, 15},
                      {4, 12, 16, 8, 4},
                      {2, 14, 2},
                      {13, 7, 13},
                      {11, 8, 11},
                      {8, 5, 6, 7, 8},
                      {9, 10, 11, 12, 9},
                      {10, 11, 12, 9, 10},
                      {11, 12, 9, 10, 11},
                      {12, 9, 10, 11, 12},
                      {13, 14, 15, 16, 13},
                      {14, 15, 16, 13, 14},
                      {15, 16, 13, 14, 15},
                      // Cell 1 is in no other cycle: this one takes it in, so the
                      // piece that starts there can leave it.
                      {16, 13, 14, 1, 16}});
    g.check.kind = Check::Kind::GroupSets;
    // The order inside a set does not matter: pieces 1 to 4 may fill cells 6, 10, 13 and 14 in any
    // way.
    g.check.group_cells = {{6, 10, 13, 14}, {4, 8, 12, 16}, {3, 7, 11, 15}, {1, 2, 5, 9}};
    g.check.group_of.assign(17, -1);
    // Integer division makes groups of four: pieces 1 to 4 give 0, 5 to 8 give 1, and 13 to 16
    // give 3, which index group_cells. The -1 left at index 0 belongs to no group.
    for (int p = 1; p <= 16; ++p) g.check.group_of[static_cast<size_t>(p)] = (p - 1) / 4;
    g.check.need = 16;
    // The class keeps an answer list its check does not read.
    g.check.answer = {10, 14, 13, 6, 4, 12, 8, 16, 15, 7, 3, 11, 2, 9, 5, 1};
    return g;
}

Grid swap_move() {
    Grid g;
    g.pieces = 12;
    g.start = identity(g.pieces);
    // The fourth ring shares cells 3 and 4 with the first and 9 and 10 with the third, so it
    // carries pieces between those two. No other ring touches cells 5 to 8.
    g.cycles = table({{1, 2, 3, 4, 1}, {5, 6, 7, 8, 5}, {9, 10, 11, 12, 9}, {3, 4, 10, 9, 3}});
    g.exchanges_with_cycles = true;
    // The only exchanges are 2 with 8 and 6 with 12, listed from both sides. They are the one way
    // for a piece to enter or leave the ring of cells 5 to 8.
    g.table = table({{}, {8}, {}, {}, {}, {12}, {}, {2}, {}, {}, {}, {6}, {4, 5, 6}, {4, 5, 6}, {4, 5, 6}});
    g.check = cells_check({6, 8, 7, 5, 9, 11, 12, 10, 2, 3, 4, 1}, 12, 12);
    return g;
}

// The name must match exactly, including case, and `out` is written only on a match.
// Swap_All_in_One gives false, because its rules depend on the scene and come from all_in_one.
bool fixed_class(const std::string& name, Grid& out) {
    if (name == "backup_Swap_Puzzle1")
        out = backup_swap_puzzle1();
    else if (name == "Swap_Puzzle_No_crop")
        out = swap_puzzle_no_crop();
    else if (name == "Count_Equal_Swap")
        out = count_equal_swap();
    else if (name == "backup_empty1")
        out = backup_empty1();
    else if (name == "backup_swap_empty1")
        out = backup_swap_empty1();
    else if (name == "move_puzzle1")
        out = move_puzzle1();
    else if (name == "Swap_Move")
        out = swap_move();
    else
        return false;
    return true;
}

}  // namespace grid
