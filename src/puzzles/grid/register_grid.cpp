#include "game.h"
#include "puzzles/grid/grid_scripts.h"

#include <algorithm>

#include "scene/Property.h"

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

namespace grid {

bool puzzle_rules(const eng::Object& puzzle, Grid& out, std::string& error) {
    for (auto& s : puzzle.scripts()) {
        const std::string& type = s->type() ? s->type()->name : std::string();
        if (auto* all = dynamic_cast<const Swap_All_in_One*>(s.get())) {
            AllInOneSettings settings;
            settings.answer = all->answer;
            settings.how_many_empty = all->how_many_empty;
            settings.check_value_only = all->check_value_only;
            settings.path_arr = all->path_arr;
            settings.path_available = all->path_available;
            const int n = static_cast<int>(all->path_arr.size());
            settings.tags.assign(static_cast<size_t>(n) + 1, "");
            settings.markers.assign(static_cast<size_t>(n) + 1, 0);
            for (int a = 1; a <= n; ++a) {
                eng::Object* piece = puzzle.find("b" + std::to_string(a));
                if (!piece) {
                    error = "no piece \"b" + std::to_string(a) + "\"";
                    return false;
                }
                const Property* p = piece->get<Property>();
                if (p) settings.tags[static_cast<size_t>(a)] = p->id;
                const bool movable = all->how_many_empty > 1 && a <= n - all->how_many_empty;
                settings.markers[static_cast<size_t>(a)] = movable ? 1 : (p ? p->pro : 0);
            }
            return all_in_one(settings, out, error);
        }
        if (dynamic_cast<const Grid_Frame*>(s.get()) && fixed_class(type, out)) return true;
    }
    error = "no grid puzzle script";
    return false;
}

bool solving_presses(const eng::Object& puzzle, std::vector<std::string>& out, std::string& error,
                     size_t bound) {
    Grid g;
    if (!puzzle_rules(puzzle, g, error)) return false;
    Solution s = solve(g, bound);
    if (s.status != Solution::Status::Solved) {
        error = std::string("the solver says ") + status_name(s.status) + " after " +
                std::to_string(s.arrangements_seen) + " arrangements";
        return false;
    }
    const bool several_empty = std::count(g.empty.begin(), g.empty.end(), true) > 1;
    out = presses(g, g.start, s.moves, several_empty);
    return true;
}

}  // namespace grid
