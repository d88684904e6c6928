/*
 * Registers the eight grid scripts by name and answers questions about a grid puzzle without
 * playing it. puzzle_rules reads the rules of the puzzle's grid script, the solver searches them,
 * and the result goes out as press names, as click and wait lines, or as a Solving record for the
 * puzzle kinds. The functions share no state: a call reads the rules afresh or is handed them.
 * Failures come back as false or as text in the result.
 */
#include "puzzles/grid/grid_scripts.h"

#include <algorithm>
#include <any>
#include <cstdio>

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
        const puzzles::Found f = puzzles::find(puzzle, *s);
        // Scripts of another kind are passed over, and the first grid script decides the outcome,
        // even when its settings fail to read.
        if (!f.kind || !f.kind->grid) continue;
        std::any rules;
        if (!f.kind->read(f, rules, error)) return false;
        // The cast throws unless the kind's read function stored exactly a Grid, so a new kind
        // marked as grid must do the same.
        out = std::any_cast<Grid&&>(std::move(rules));
        return true;
    }
    error = "no grid puzzle script";
    return false;
}

puzzles::Solving solve_puzzle(const eng::Object&, const puzzles::Found& f, const std::any& rules,
                              bool with_lines) {
    puzzles::Solving p;
    const Solution sol = solve(std::any_cast<const Grid&>(rules));
    p.solvable = sol.status == Solution::Status::Solved;
    p.why = std::string("solver: ") + status_name(sol.status) + " after " +
            std::to_string(sol.arrangements_seen) + " arrangements";
    std::string error;
    // A failure to write the lines goes to lines_error and leaves p.solvable true.
    if (p.solvable && with_lines && !walkthrough_lines(*f.object, p.lines, error)) p.lines_error = error;
    return p;
}

puzzles::Effects frame_effects(const puzzles::Found& f) {
    const Grid_Frame& g = puzzles::script_of<Grid_Frame>(f);
    return {g.seen_val != 0, g.saw_another_hint, g.iobj_remove, g.iobj_conditions};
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
    // The clamp repeats the one in set_up, because the puzzle may not have started yet. A
    // _moveDuration of 0.3 gives "wait 0.7", which covers the check at 0.4 s.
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
            // A slid piece stays selected, and pressing each move separately hides that from
            // presses(). If b3 slides twice in a row, the second slide clicks just the empty cell.
            if (several_empty && m.kind == Move::Kind::Slide && name == "b" + std::to_string(m.a) &&
                selected == m.a)
                continue;
            out.push_back("click " + base + name);
        }
        if (m.kind == Move::Kind::Slide) selected = m.a;
        out.push_back(wait);
        // The next move's presses are worked out from the arrangement this move leaves.
        if (auto next = apply(g, a, m)) a = *next;
    }
    return true;
}

}  // namespace grid
