#include "puzzles/grid/grid_scripts.h"

#include <algorithm>
#include <cstdio>

#include "state/Property.h"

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

namespace {

// The puzzle's rules and a shortest solution; false with the reason when
// its settings do not read or the solver finds no solution.
bool solved(const eng::Object& puzzle, size_t bound, Grid& g, Solution& s, std::string& error) {
    if (!puzzle_rules(puzzle, g, error)) return false;
    s = solve(g, bound);
    if (s.status == Solution::Status::Solved) return true;
    error = std::string("the solver says ") + status_name(s.status) + " after " +
            std::to_string(s.arrangements_seen) + " arrangements";
    return false;
}

}  // namespace

bool solving_presses(const eng::Object& puzzle, std::vector<std::string>& out, std::string& error,
                     size_t bound) {
    Grid g;
    Solution s;
    if (!solved(puzzle, bound, g, s, error)) return false;
    const bool several_empty = std::count(g.empty.begin(), g.empty.end(), true) > 1;
    out = presses(g, g.start, s.moves, several_empty);
    return true;
}

bool walkthrough_lines(const eng::Object& puzzle, std::vector<std::string>& out, std::string& error,
                       size_t bound) {
    Grid g;
    Solution s;
    if (!solved(puzzle, bound, g, s, error)) return false;
    // A move and its check take at most this long (Swap_All_in_One: its move
    // duration and 0.1 s; the others 0.5 s, the rotations 0.5 s and 0.5 s).
    float settle = 1.1f;
    if (auto* all = puzzle.get<Swap_All_in_One>()) settle = std::clamp(all->_moveDuration, 0.2f, 2.0f) + 0.4f;
    char wait[32];
    std::snprintf(wait, sizeof wait, "wait %.1f", static_cast<double>(settle));
    const bool several_empty = std::count(g.empty.begin(), g.empty.end(), true) > 1;
    const std::string base = puzzle.path() + "/";
    out.clear();
    Arrangement a = g.start;
    int selected = 0;
    for (const Move& m : s.moves) {
        for (const std::string& name : presses(g, a, {m}, several_empty)) {
            if (several_empty && m.kind == Move::Kind::Slide && name == "b" + std::to_string(m.a) &&
                selected == m.a)
                continue;
            out.push_back("click " + base + name);
        }
        if (m.kind == Move::Kind::Slide) selected = m.a;
        out.push_back(wait);
        if (auto next = apply(g, a, m)) a = *next;
    }
    return true;
}

}  // namespace grid
