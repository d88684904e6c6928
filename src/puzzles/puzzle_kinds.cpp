/*
 * Lists the puzzle kinds and looks them up by script or by name. Both lookups walk kinds() in
 * order and take the first match, so an unmatched script gives a Found with null pointers and an
 * unknown name gives nullptr.
 */
#include "puzzles/puzzle_kinds.h"

#include "puzzles/grid/grid_scripts.h"
#include "puzzles/small/small_puzzles.h"

namespace puzzles {

const std::vector<const Kind*>& kinds() {
    static const std::vector<const Kind*> all = {
        &NumberLock::puzzle_kind,       &rot_puzzle::puzzle_kind,          &count_puzzle::puzzle_kind,
        &FindSame::puzzle_kind,         &Count_Drag::puzzle_kind,          &clue_drag_piece::puzzle_kind,
        &Swap_All_in_One::puzzle_kind,  &backup_Swap_Puzzle1::puzzle_kind, &Swap_Puzzle_No_crop::puzzle_kind,
        &Count_Equal_Swap::puzzle_kind, &backup_empty1::puzzle_kind,       &backup_swap_empty1::puzzle_kind,
        &move_puzzle1::puzzle_kind,     &Swap_Move::puzzle_kind,
    };
    return all;
}

Found find(const eng::Object& on, const eng::Script& script) {
    for (const Kind* k : kinds())
        if (const eng::Object* o = k->puzzle(on, script)) return {k, o, &script};
    return {};
}

const Kind* kind_named(const std::string& name) {
    for (const Kind* k : kinds())
        if (name == k->name) return k;
    return nullptr;
}

std::string click_line(const eng::Object& o, float seconds) {
    // std::to_string writes six decimals and the cut drops the rest without rounding: 0.6 gives
    // "0.60", 1.239 gives "1.23" and 12.5 gives "12.5".
    return "click " + o.path() + "\nwait " + std::to_string(seconds).substr(0, 4);
}

}  // namespace puzzles
