#include "game.h"
#include "puzzles/grid/grid_scripts.h"

namespace game {

void register_grid_puzzle_scripts(eng::ScriptRegistry& r) {
    r.add<Swap_All_in_One>("Swap_All_in_One");
    r.add<backup_Swap_Puzzle1>("backup_Swap_Puzzle1");
    r.add<Swap_Puzzle_No_crop>("Swap_Puzzle_No_crop");
    r.add<Count_Equal_Swap>("Count_Equal_Swap");
    r.add<backup_empty1>("backup_empty1");
    r.add<backup_swap_empty1>("backup_swap_empty1");
    r.add<move_puzzle1>("move_puzzle1");
    r.add<Swap_Move>("Swap_Move");
}

}  // namespace game
