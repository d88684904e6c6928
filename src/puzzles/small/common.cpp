// What the small puzzles share: the solved step, the opening that closes the
// view, and their registration.
#include <map>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

namespace small_puzzles {

// Sets the flag before saving, so the save has the solved view in it. It goes by current_zoom and
// must run while that view is still the current one. The mouse gate it closes is opened again by
// open_view_after_solve.
void mark_solved(::Global& g) {
    g.mouse_enabled = false;
    set_flag(g.code_arr, g.current_zoom);
    g.SaveGame();
}

// The second half of solving, run a moment after mark_solved. A missing zoom spot is logged but
// does not stop the rest: the mouse gate still opens and zoom is cleared, so the player is not
// left without input. `puzzle` serves only to name the script in that message.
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

// ---- what the puzzle kinds share -----------------------------------------------------------

namespace small_puzzles {

// For kinds whose solution brings nothing beyond the solved flag.
puzzles::Effects no_effects(const puzzles::Found&) { return {}; }

// The drag puzzle under one parent: its pieces by what they carry, its
// slots with what they want.
struct DragRules {
    // A multimap, because two pieces may carry the same value. The pointers belong to the scene,
    // not to the rules.
    std::multimap<int, const eng::Object*> pieces;
    // The slot may be null when the parent has no child of that name; solve_drag reports it.
    std::vector<std::pair<const eng::Object*, int>> want;  // slot, value
};

// Does not fail by itself: what is missing goes into the rules and makes solve_drag say why. The
// address of the kind tells the two puzzles apart, and with it which Property field holds a
// piece's value.
bool read_drag(const puzzles::Found& f, std::any& rules, std::string&) {
    const eng::Object* parent = f.object;
    const bool count = f.kind == &Count_Drag::puzzle_kind;
    DragRules r;
    for (const eng::Object* c : parent->children()) {
        bool piece = count ? c->get<Count_Drag>() != nullptr : c->get<clue_drag_piece>() != nullptr;
        const Property* pr = c->get<Property>();
        if (piece && pr) r.pieces.emplace(count ? pr->have_box : pr->val, c);
    }
    if (count) {
        // Wanted values by slot number: num_hit1 takes the piece with 5, num_hit2 the one with 3,
        // and so on to num_hit5 with 4.
        const int answer[] = {5, 3, 1, 2, 4};
        for (int i = 1; i <= 5; ++i)
            r.want.emplace_back(parent->find("num_hit" + std::to_string(i)), answer[i - 1]);
    } else {
        for (int i = 1; i <= 6; ++i) {
            const eng::Object* slot = parent->find("image" + std::to_string(i));
            const Property* pr = slot ? slot->get<Property>() : nullptr;
            r.want.emplace_back(slot, pr ? pr->val : -1);
        }
    }
    rules = std::move(r);
    return true;
}

// Each slot takes a piece that carries what it wants.
puzzles::Solving solve_drag(const eng::Object&, const puzzles::Found& f, const std::any& rules, bool) {
    // A copy, since pieces are taken out of it as they are used.
    DragRules r = std::any_cast<const DragRules&>(rules);
    puzzles::Solving p;
    bool ok = true;
    for (auto& [slot, v] : r.want) {
        auto it = r.pieces.find(v);
        if (!slot || it == r.pieces.end()) {
            ok = false;
            p.why = std::string(slot ? "no piece carries " + std::to_string(v) : "a slot is missing") +
                    " for " + (slot ? slot->path() : f.object->path());
            break;
        }
        p.lines.push_back("drag " + it->second->path() + " " + slot->path() + "\nwait 0.6");
        // Only this one piece is removed, so it cannot serve twice, while a second piece of equal
        // value stays free for another slot.
        r.pieces.erase(it);
    }
    // On failure the drags gathered so far are thrown away, so no half solution is handed out.
    p.solvable = ok;
    if (ok)
        p.why = "every slot has its piece";
    else
        p.lines.clear();
    return p;
}

}  // namespace small_puzzles
