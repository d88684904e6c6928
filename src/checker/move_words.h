// The next move of a grid puzzle in a player's words: found by the solver
// from the arrangement the puzzle stands in, and told by what the player
// sees on its pieces and buttons (their titles, the number written on them,
// or their row and place), with the objects to press.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/object.h"
#include "puzzles/grid/grid_rules.h"

namespace checker {

// A search this small ends within a few milliseconds on the house's
// puzzles (docs/performance.md), so a hint's press stays a normal frame.
inline constexpr size_t kMoveSolveBound = 20'000;

struct NextMove {
    bool found = false;                // the solver found a way within its bound
    bool solved = false;               // the arrangement already matches: no move is left
    std::string text;                  // "Tap the drawer marked 3, then the drawer marked 9."
    std::vector<std::string> presses;  // the objects to press, by name under the puzzle ("b3", "btn2")
    grid::Move move{};                 // the move told, as the rules make it
    // 0: the move is the first of a shortest way to the end. Else the end
    // lies beyond the search and the move is the first of a shortest way to
    // an arrangement with this many pieces in place, a stepping stone.
    int toward = 0;
};

// The first move of a shortest way from `from` (nullptr: from the puzzle's
// start). `puzzle` is the puzzle as the scene file has it, its pieces on
// their home places, for the words; nothing is found when it carries no
// grid puzzle.
//
// Where the end lies beyond the search, the move leads instead to one more
// piece in its place than stand there now, or to `toward` pieces if that is
// more (the stepping stone a hint told before and the player is walking
// to), so that moves told one after another always get on: each brings its
// stone a move nearer, and a stone reached gives way to the next.
NextMove next_grid_move(const eng::Object& puzzle, const grid::Arrangement* from,
                        size_t bound = kMoveSolveBound, int toward = 0);

// The arrangement a running grid puzzle stands in; nullptr when `live`
// carries none or it has not set itself up yet (it then stands at its start).
const grid::Arrangement* live_arrangement(const eng::Object& live);

}  // namespace checker
