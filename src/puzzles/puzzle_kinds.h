// The table of puzzle kinds: one entry per puzzle script type, written next
// to the script in its own folder, with the functions that read the puzzle's
// rules from the scene, solve them, and say what solving it takes and
// changes. The scene checker, the walkthrough and plan writer, the hints and
// the grid tests loop over this table; none of them needs to know the
// script classes. docs/engine.md ("Adding a puzzle kind") tells how to add one.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/script.h"

namespace puzzles {

struct Kind;

// A puzzle met in a scene.
struct Found {
    const Kind* kind = nullptr;
    const eng::Object* object = nullptr;  // the puzzle: the pieces' parent for the drag puzzles
    const eng::Script* script = nullptr;  // the script that made it one
};

// What solving a puzzle from the start the scene gives it comes to.
struct Solving {
    bool solvable = false;
    std::string why;                 // why it cannot be solved, or how it was shown that it can
    std::vector<std::string> lines;  // automation-driver lines that solve it once its view is open
    std::string lines_error;         // why there are no lines though it can be solved
};

// What solving a puzzle takes and what it changes besides code_arr of its
// view, which every puzzle sets.
struct Effects {
    bool needs_clue = false;      // it opens only once seen_arr of its view is set
    int saw_another_hint = 0;     // the clue it marks seen (0: none)
    std::string iobj_remove;      // the removal list it applies...
    std::string iobj_conditions;  // ...when this condition list holds
};

struct Kind {
    const char* name;   // the script type, as the scene names it
    bool grid = false;  // a grid puzzle: its rules are a grid::Grid (puzzles/grid/grid_rules.h)
    // The puzzle `script` (a script on `on`) makes, or nullptr when the
    // script is not of this kind. Most puzzles are the object itself.
    const eng::Object* (*puzzle)(const eng::Object& on, const eng::Script& script);
    // The puzzle's rules as the kind keeps them; false with `error` saying
    // which object or field is wrong.
    bool (*read)(const Found& puzzle, std::any& rules, std::string& error);
    // Solves the rules read; `view` is the zoom view holding the puzzle.
    // Without `with_lines` a kind may leave out the driver lines when they
    // cost a second search.
    Solving (*solve)(const eng::Object& view, const Found& puzzle, const std::any& rules, bool with_lines);
    Effects (*effects)(const Found& puzzle);
    // The exact step a hint tells ("The lock opens with 3 1 4."); nullptr or
    // "" for the common text.
    std::string (*hint)(const Found& puzzle) = nullptr;
};

// Every kind, one line each (puzzle_kinds.cpp).
const std::vector<const Kind*>& kinds();
// The puzzle `script` on `on` makes, with its kind; `kind` is nullptr when the
// script is no puzzle.
Found find(const eng::Object& on, const eng::Script& script);
const Kind* kind_named(const std::string& name);

// For `Kind::puzzle`: the object itself, when the script is a T.
template <class T>
const eng::Object* own_object(const eng::Object& on, const eng::Script& s) {
    return dynamic_cast<const T*>(&s) ? &on : nullptr;
}
// For the kinds' functions: the script of the puzzle as its own type.
template <class T>
const T& script_of(const Found& f) {
    return static_cast<const T&>(*f.script);
}

// "click PATH\nwait S": a press on `o`, then a wait of `seconds` (written
// with its first four characters, "0.40").
std::string click_line(const eng::Object& o, float seconds);

}  // namespace puzzles
