// What the small puzzles share: the solved step, the opening that closes the
// view, and their registration.
#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace small_puzzles {

void mark_solved(::Global& g) {
    g.mouse_enabled = false;
    set_flag(g.code_arr, g.current_zoom);
    g.SaveGame();
}

void open_view_after_solve(eng::Script& puzzle, ::Global* g) {
    if (!g) return;
    g->Play_Sound("Dooropen_snd");
    if (g->Zoom_Touch)
        g->Zoom_Touch->hide_show_fun();
    else
        puzzle.world().log().error((puzzle.type() ? puzzle.type()->name : std::string("puzzle")) + " " +
                                   scene::where(puzzle.object()) +
                                   ": Global has no zoom spot (Zoom_Touch) to close the view through");
    g->mouse_enabled = true;
    g->zoom = false;
}

}  // namespace small_puzzles

namespace game {

void register_small_puzzle_scripts(eng::ScriptRegistry& r) {
    r.add<NumberLock>("NumberLock");
    r.add<Count_Drag>("Count_Drag");
    r.add<clue_drag_piece>("clue_drag_piece");
    r.add<count_puzzle>("count_puzzle");
    r.add<FindSame>("FindSame");
    r.add<rot_puzzle>("rot_puzzle");
}

}  // namespace game
