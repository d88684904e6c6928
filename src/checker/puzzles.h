// The puzzles of a scene as the progress model needs them, found through the
// table of puzzle kinds: which kind drives the view's puzzle, whether its clue
// gates it, whether its rules can be solved from the start the scene gives
// it, the driver lines that solve it once its view is open, and what solving
// it changes.
#pragma once

#include <vector>

#include "checker/model.h"
#include "puzzles/puzzle_kinds.h"

namespace checker {

struct FoundPuzzle {
    const eng::Object* object = nullptr;  // the puzzle's object (the pieces' parent for drag puzzles)
    PuzzleInfo info;
    puzzles::Effects effects;
};

// Every puzzle under the zoom view `view`. `zoom` is the view's number.
std::vector<FoundPuzzle> find_puzzles(const eng::Object& view, int zoom, bool with_lines = true,
                                      bool solve = true);

}  // namespace checker
