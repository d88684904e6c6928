/*
 * Walks the object tree under a view, parents before children, and gathers a record of each puzzle
 * its scripts carry. The matched kind supplies everything specific to a puzzle: its effects, its
 * rules and its solver. The rules pass from read to solve in a std::any that this code never looks
 * into, so read must succeed first.
 */
#include "checker/puzzles.h"

#include <any>
#include <functional>
#include <set>

namespace checker {

std::vector<FoundPuzzle> find_puzzles(const eng::Object& view, int zoom, bool with_lines, bool solve) {
    std::vector<FoundPuzzle> out;
    // A puzzle made of several objects' scripts (the drag puzzles: every
    // piece carries one) counts once.
    std::set<const eng::Object*> shared;
    std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
        for (const auto& s : o.scripts()) {
            const puzzles::Found p = puzzles::find(o, *s);
            if (!p.kind) continue;
            // If three pieces name one shared object, the first insert succeeds and the other two
            // are skipped; a puzzle found on its own object bypasses the set.
            if (p.object != &o && !shared.insert(p.object).second) continue;
            FoundPuzzle f;
            f.object = p.object;
            f.info.kind = p.kind->name;
            f.effects = p.kind->effects(p);
            f.info.gated = f.effects.needs_clue;
            std::any rules;
            std::string error;
            // Unreadable rules still give a record, with solvable left false and the error as its
            // reason.
            if (!p.kind->read(p, rules, error)) {
                f.info.why = error;
            } else if (!solve) {
                // Taken as solvable: what the checker proves (`--check`).
                f.info.solvable = true;
                f.info.why = "not solved: taken as solvable";
            } else {
                puzzles::Solving solved = p.kind->solve(view, p, rules, with_lines);
                f.info.solvable = solved.solvable;
                f.info.why = std::move(solved.why);
                f.info.lines = std::move(solved.lines);
                f.info.lines_error = std::move(solved.lines_error);
            }
            if (p.kind->hint) f.info.hint = p.kind->hint(p);
            (void)zoom;
            // Without solving, lines and lines_error both stay empty.
            if (solve && f.info.solvable && f.info.lines.empty() && f.info.lines_error.empty())
                f.info.lines_error = "no driver lines for this puzzle";
            out.push_back(std::move(f));
        }
        for (const eng::Object* c : o.children()) walk(*c);
    };
    walk(view);
    return out;
}

}  // namespace checker
