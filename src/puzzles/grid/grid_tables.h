// The fixed tables of the seven fixed-table grid puzzles, and the rules a
// configurable Swap_All_in_One puzzle makes of its scene settings. Each
// function returns the puzzle as the class sets it up; the scripts build
// their moves and checks from these, and so does the solver.
#pragma once

#include <string>
#include <vector>

#include "puzzles/grid/grid_rules.h"

namespace grid {

// A puzzle with neighbour lists has at most this many cells: the list table
// of Swap_All_in_One holds 80 entries, entry 0 unused.
constexpr int kMaxListedCells = 79;

// The scene settings of one Swap_All_in_One puzzle that decide its rules.
struct AllInOneSettings {
    std::string answer;
    int how_many_empty = 0;
    int check_value_only = 0;
    std::vector<std::string> path_arr;
    bool path_available = true;
    std::vector<std::string> tags;  // [piece] group tag (Property.id); index 0 unused
    // [piece] the piece's `pro` marker after set-up in the several-empty mode
    // (0 empty cell, 1 movable); when empty, the last how_many_empty pieces are
    // the empty cells.
    std::vector<int> markers;
};
// False, with `error` saying what is wrong, when the settings make no puzzle
// (an item of `answer` or of a `path_arr` entry that is not a number, more
// cells than the list table holds).
bool all_in_one(const AllInOneSettings& s, Grid& out, std::string& error);

// The fixed-table classes, with the piece and button counts their tables
// are written for.
Grid backup_swap_puzzle1();
Grid swap_puzzle_no_crop();
Grid count_equal_swap();
Grid backup_empty1();
Grid backup_swap_empty1();
Grid move_puzzle1();
Grid swap_move();

// Swap_Puzzle_No_crop's scrambled start: item i is the cell piece i starts on.
const std::vector<int>& no_crop_start();

// The rules of a class by its script name ("Swap_Move"); false for a name that
// is none of the fixed-table classes.
bool fixed_class(const std::string& name, Grid& out);

}  // namespace grid
