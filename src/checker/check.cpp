/*
 * Judges a loaded scene without playing it and can write the driver lines that play it to its end.
 * A model of rooms, flags and actions is built from the world, checked as it stands, then searched
 * state by state; both stages add to one list of findings. The plan replays the way the search
 * found, keeping its own record of room, open view and bar, because the model leaves out the
 * clicks between actions. The model points at objects of the world, so the engine has to outlive
 * the report, and the plan must be given the world its report came from.
 */
#include "checker/check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "checker/layout.h"
#include "checker/scene_text.h"
#include "checker/words.h"
#include "items/items_scripts.h"
#include "platform/engine.h"
#include "scene/Zoom_Touch.h"
#include "scene/notebook.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"

namespace checker {

// Warnings do not count: a list that holds only warnings, or nothing, gives false.
bool Report::errors() const {
    for (const Finding& f : findings)
        if (f.error) return true;
    return false;
}

namespace {

std::string flag_text(FlagRef f) { return std::string(kind_name(f.kind)) + std::to_string(f.index); }

// Steps are numbered from 1 although `path` holds indices into m.actions. An empty path gets words
// of its own, so that the message does not break off after its colon.
std::string path_text(const Model& m, const std::vector<int>& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i)
        out += "\n    " + std::to_string(i + 1) + ". " + m.actions[static_cast<size_t>(path[i])].label;
    return out.empty() ? "\n    (at the start)" : out;
}

// With items 2 and 5 carried in room 3 the text is "among the rooms of room 3, carrying items
// 2,5". The player may stand in another room that can be walked to from there, hence "among".
std::string state_text(const State& s) {
    std::string inv;
    // Starts at 1 because 0 is not an item number.
    for (int i = 1; i < kFlagCount; ++i)
        if (s.flags[kInv].test(i)) inv += (inv.empty() ? "" : ",") + std::to_string(i);
    return "among the rooms of room " + std::to_string(s.room) + ", carrying " +
           (inv.empty() ? std::string("nothing") : "items " + inv);
}

// Checks that do not need the search: names, numbers, graphics, references.
void static_checks(const eng::World& world, const Model& m, std::vector<Finding>& out) {
    const ::Global* global = nullptr;
    for (const eng::Object* r : world.roots())
        if (!global) global = r->get<::Global>();
    // Without a Global on one of the root objects there is no canvas to walk, so nothing is
    // checked here.
    if (!global) return;
    auto fail = [&out](const eng::Object* o, const std::string& msg) {
        out.push_back({true, o ? o->path() : "", msg});
    };
    auto warn = [&out](const eng::Object* o, const std::string& msg) {
        out.push_back({false, o ? o->path() : "", msg});
    };
    // Canvas is optional in the scene; the object that carries Global stands in for it, here and
    // again in the plan.
    const eng::Object* canvas = global->Canvas ? global->Canvas : global->object();
    if (!global->iBox) fail(global->object(), "Global.iBox is not set: the bar has no slot template");
    if (!global->tween_mc)
        warn(global->object(), "Global.tween_mc is not set: collected items do not fly to the bar");

    // Every scripted object, in scene order.
    std::vector<const eng::Object*> all;
    // A std::function, since the lambda has to call itself. A parent comes before its children and
    // inactive objects are taken too, because much of a scene starts hidden.
    std::function<void(const eng::Object*)> walk = [&](const eng::Object* o) {
        all.push_back(o);
        for (const eng::Object* c : o->children()) walk(c);
    };
    walk(canvas);

    // What the actions make true, and which items they use.
    std::set<std::pair<int, int>> made;  // (kind, index)
    std::set<int> used;
    // Each action counts here, whether or not it can ever be taken: these sets only tell whether
    // something in the scene could set a flag or take an item. What can really be reached is left
    // to progress_findings.
    for (const Action& a : m.actions) {
        for (const FlagRef& f : a.sets) made.insert({f.kind, f.index});
        for (const FlagRef& f : a.on_complete) made.insert({f.kind, f.index});
        if (a.kind == ActionKind::Use || a.kind == ActionKind::Inner) used.insert(a.item);
        for (int i : a.takes) used.insert(i);
        for (const Removal& r : a.removals)
            for (int i : r.items) used.insert(i);
    }
    // Clues already seen in a new game need no action to set them.
    for (int i = 0; i < kFlagCount; ++i)
        if (m.start.flags[kSeen].test(i)) made.insert({kSeen, i});

    // Collectables: names, numbers, graphics, uses.
    std::map<int, const eng::Object*> items;
    for (const eng::Object* o : all) {
        if (!o->get<Object_Collect>()) continue;
        int n = name_number(o->name, 3);
        // rfind with position 0 is a plain prefix test: "obj12" passes as item 12, "myobj12" does
        // not.
        if (o->name.rfind("obj", 0) != 0 || n < 0) {
            fail(o, "Object_Collect: the name is not \"obj\" followed by the item number");
            continue;
        }
        // Item numbers index the flag sets, so they have to stay below kFlagCount; 0 stands for an
        // empty place in the bar.
        if (n < 1 || n >= kFlagCount) {
            fail(o, "Object_Collect: item " + std::to_string(n) + " lies outside the item numbers 1.." +
                        std::to_string(kFlagCount - 1));
            continue;
        }
        // The first object in scene order keeps the number. A later one is reported and left out
        // of the graphic and use checks, which would only repeat themselves.
        if (items.count(n)) {
            fail(o, "Object_Collect: item " + std::to_string(n) + " is also carried by " + items[n]->path());
            continue;
        }
        items[n] = o;
        if (global->iBox) {
            // The child index is the item number, so both index and name must agree: item 7 needs
            // child(7) to be named "7". An extra child put in front shifts all the graphics after
            // it.
            const eng::Object* g = global->iBox->child(n);
            if (!g || g->name != std::to_string(n))
                fail(o, "item " + std::to_string(n) + " has no bar graphic: child " + std::to_string(n) +
                            " of the slot template is not named \"" + std::to_string(n) + "\"");
            else if (!g->get<Inventory_Script>())
                fail(o, "item " + std::to_string(n) +
                            ": its bar graphic has no Inventory_Script, so it cannot be used");
        }
        if (global->tween_mc && !global->tween_mc->child(n))
            warn(o, "item " + std::to_string(n) + " has no flying graphic (child " + std::to_string(n) +
                        " of Global.tween_mc)");
        if (!used.count(n))
            warn(o, "item " + std::to_string(n) +
                        " has no use: no board, door, removal list or inner view takes it");
    }

    // Condition and removal lists: real items and flags, and whether they can hold.
    std::set<int> views, doors;
    const eng::Object* zc = global->zoom_container;
    // Only children named "zoom" plus a positive number are views; the close button sits in the
    // same container and must not count as one.
    if (zc)
        for (const eng::Object* c : zc->children())
            if (c->name.rfind("zoom", 0) == 0 && name_number(c->name, 4) > 0)
                views.insert(name_number(c->name, 4));
    // A door exists if some Door action sets its flag; object names are not consulted.
    for (const Action& a : m.actions)
        if (a.kind == ActionKind::Door)
            for (const FlagRef& f : a.sets)
                if (f.kind == kDoor) doors.insert(f.index);
    // Each flag gives at most one finding, the gravest first. If no collectable carries item 9,
    // "obj9" is an error for the missing item and the warning that it is never set is left out.
    auto check_condition = [&](const eng::Object* o, const std::string& field, const Condition& c) {
        for (const FlagRef& f : c.all) {
            if (f.kind == kObj && !items.count(f.index))
                fail(o,
                     field + ": \"obj" + std::to_string(f.index) + "\" names an item no collectable carries");
            else if (f.kind == kDoor && !doors.count(f.index))
                fail(o, field + ": \"door" + std::to_string(f.index) + "\" names a door that does not exist");
            else if (f.kind == kCode && !views.count(f.index))
                fail(o, field + ": \"code" + std::to_string(f.index) +
                            "\" names a zoom view that does not exist");
            else if (!made.count({f.kind, f.index}))
                warn(o, field + ": \"" + flag_text(f) +
                            "\" is never set by anything in the scene, so the list never holds");
        }
    };
    // Unlike a condition, a removal list may name items the player does not hold yet, so only
    // their existence is tested.
    auto check_removal = [&](const eng::Object* o, const std::string& field, const std::vector<int>& list) {
        for (int i : list)
            if (!items.count(i))
                fail(o, field + ": item " + std::to_string(i) + " is carried by no collectable");
    };
    std::set<const eng::Object*> spot_views;
    std::set<int> spotted;
    for (const Action& a : m.actions) {
        const eng::Object* o = a.object;
        if (a.kind == ActionKind::OpenZoom) {
            spotted.insert(a.target);
            // A condition marked `never` cannot hold whatever its flags are, so there is nothing
            // to check in it.
            if (!a.exhausted.never) check_condition(o, "Zoom_Touch.zoom_end_conditions", a.exhausted);
        }
        for (const Removal& r : a.removals) {
            check_condition(o, r.script + ".iobj_conditions", r.when);
            check_removal(o, r.script + ".iobj_remove", r.items);
        }
        if (a.kind == ActionKind::Door) check_removal(o, "Door_script.iobj_remove", a.takes);
        // Reported against the zoom container, not against the view.
        if (a.kind == ActionKind::Inner && !items.count(a.item))
            fail(zc, "an inner view opens from item " + std::to_string(a.item) +
                         ", which no collectable carries");
        // Number 6 passes here even if no collectable carries it.
        if ((a.kind == ActionKind::Use) && !items.count(a.item) && a.item != 6)
            fail(o, "takes item " + std::to_string(a.item) + ", which no collectable carries");
    }
    // The names the hints give: a thing without a title gets a plain word.
    for (const Untitled& u : untitled(m))
        warn(u.object,
             std::string(u.what) + " has no title: the hints can only call it \"" + u.generic + "\"");
    // What the hints say of a puzzle: without a rule, only that it can be solved.
    for (const eng::Object* p : unruled(m))
        warn(p, "puzzle has no rule: the hints can only say that it can be solved, not how it works");

    // `views` is filled only when there is a zoom container, so find() has one to search whenever
    // the loop runs.
    for (int z : views)
        if (!spotted.count(z))
            warn(zc ? zc->find("zoom" + std::to_string(z)) : nullptr, "no zoom spot opens this view");

    // The clues the notebook lists: a real clue number that something marks
    // seen, words or a picture to show; with a notebook, every clue a puzzle
    // waits for is among them.
    std::set<int> marked;
    // Three sources mark a clue seen: the actions of the model, and the seen_true lists of
    // Zoom_Touch and of Bg_Enter, read below.
    for (const auto& [kind, index] : made)
        if (kind == kSeen) marked.insert(index);
    for (const eng::Object* o : all) {
        std::vector<int> nums;
        std::string error;
        // A list that does not parse adds no clue and gives no finding at this place.
        if (const Zoom_Touch* zt = o->get<Zoom_Touch>())
            if (parse_numbers(zt->seen_true, nums, error)) marked.insert(nums.begin(), nums.end());
        if (const Bg_Enter* be = o->get<Bg_Enter>())
            if (parse_numbers(be->seen_true, nums, error)) marked.insert(nums.begin(), nums.end());
    }
    std::set<int> noted;
    const eng::Object* notebook = nullptr;
    for (const eng::Object* o : all) {
        // The first Notebook in scene order turns on the check of gated puzzles further down;
        // without one, clues without a Clue object are no matter.
        if (o->get<Notebook>() && !notebook) notebook = o;
        const Clue* c = o->get<Clue>();
        if (!c) continue;
        // A number out of range stops the checks of this clue, and it is kept out of `noted`, so
        // it cannot satisfy a puzzle that waits for its clue.
        if (c->seen < 1 || c->seen >= kFlagCount) {
            fail(o, "Clue.seen: " + std::to_string(c->seen) + " is no clue number (1.." +
                        std::to_string(kFlagCount - 1) + ")");
            continue;
        }
        noted.insert(c->seen);
        if (!marked.count(c->seen))
            warn(o, "Clue.seen: clue " + std::to_string(c->seen) +
                        " is marked seen by nothing in the scene, so the notebook never lists it");
        bool words = !c->note.empty();
        // Words may sit at any depth below the clue, so one filled text anywhere in its subtree is
        // enough.
        std::function<void(const eng::Object*)> any_text = [&](const eng::Object* n) {
            if (n->text && !n->text->text.empty()) words = true;
            for (const eng::Object* k : n->children()) any_text(k);
        };
        any_text(o);
        // The clue's own graphic serves when no separate picture is set. Either a sprite or an
        // image counts, provided it names something to draw.
        const eng::Object* pic = c->picture ? c->picture : o;
        const bool picture =
            (pic->sprite && !pic->sprite->image.empty()) || (pic->image && !pic->image->image.empty());
        if (!words && !picture) warn(o, "Clue: it has neither words nor a picture for the notebook to show");
    }
    // A gated puzzle waits for the clue with the number of its own view: a puzzle in view 4 needs
    // a Clue whose `seen` is 4.
    if (notebook)
        for (const Action& a : m.actions)
            if (a.kind == ActionKind::Puzzle && m.puzzles[static_cast<size_t>(a.puzzle)].gated &&
                !noted.count(a.zoom))
                warn(a.object, "its clue (seen" + std::to_string(a.zoom) +
                                   ") has no Clue object, so the notebook cannot list it");

    // Object lists set in the scene that point at nothing.
    for (const eng::Object* o : all) {
        // The position printed counts from 0, so an empty third entry of show_arr reads
        // "show_arr[2]".
        auto nulls = [&](const char* what, const std::vector<eng::Object*>& list) {
            for (size_t i = 0; i < list.size(); ++i)
                if (!list[i]) warn(o, std::string(what) + "[" + std::to_string(i) + "] names no object");
        };
        if (auto* s = o->get<HitScript>()) {
            nulls("HitScript.hide_arr", s->hide_arr);
            nulls("HitScript.show_arr", s->show_arr);
        }
        if (auto* s = o->get<Door_script>()) {
            nulls("Door_script.hide_arr", s->hide_arr);
            nulls("Door_script.show_arr", s->show_arr);
        }
        if (auto* s = o->get<Zoom_Touch>()) {
            nulls("Zoom_Touch.hide_arr", s->hide_arr);
            nulls("Zoom_Touch.show_arr", s->show_arr);
        }
    }
}

// What the search proved, as findings.
void progress_findings(const Model& m, const Exploration& e, size_t bound, std::vector<Finding>& out) {
    // A search cut short is an error only when it found no end, since the scene is then unproven.
    // With an end found it is a warning that the rest was not looked at.
    if (e.bound_hit)
        out.push_back({e.first_end < 0, "",
                       "the search stopped at its bound of " + std::to_string(bound) +
                           " states: states beyond it are not checked"});
    if (e.first_end < 0) {
        // Said only after a complete search: beyond the bound there might still be a way, and the
        // finding above has told of that already.
        if (!e.bound_hit)
            out.push_back({true, "", "the game cannot be finished: no way from a new game reaches the end"});
    }
    // Every collectable taken, every puzzle solved somewhere.
    std::map<const eng::Object*, bool> collected, solved;
    // One object can stand behind several actions. The maps join them with "or", so it counts as
    // collected or solved as soon as one of its actions was taken.
    for (size_t a = 0; a < m.actions.size(); ++a) {
        const Action& act = m.actions[a];
        if (act.kind == ActionKind::Collect)
            collected[act.object] = collected[act.object] || e.action_taken[a];
        if (act.kind == ActionKind::Puzzle) solved[act.object] = solved[act.object] || e.action_taken[a];
    }
    // That something is never reached can be claimed only when all states were seen, so a search
    // that hit its bound skips this whole part.
    if (!e.bound_hit) {
        for (auto& [o, taken] : collected)
            if (!taken) out.push_back({true, o->path(), "this collectable can never be reached"});
        for (size_t a = 0; a < m.actions.size(); ++a) {
            const Action& act = m.actions[a];
            if (act.kind != ActionKind::Puzzle || solved[act.object]) continue;
            const PuzzleInfo& p = m.puzzles[static_cast<size_t>(act.puzzle)];
            if (!p.solvable) continue;  // said already
            bool opened = false, clue = false;
            // Looks through all the states for the cause, which is slow but happens only for
            // puzzles that were never solved.
            for (const State& s : e.states) {
                if (m.place(act, s, m.reachable_rooms(s)) >= 0) opened = true;
                if (s.has({kSeen, act.zoom})) clue = true;
            }
            // The first cause that applies is named. A view that never opens comes before a
            // missing clue, because showing the clue alone would not help then.
            std::string why = !opened ? "its view " + std::to_string(act.zoom) + " never opens"
                              : p.gated && !clue
                                  ? "its clue (seen" + std::to_string(act.zoom) + ") is never shown"
                                  : "it is never reached";
            out.push_back({true, act.object->path(), "this puzzle can never be solved: " + why});
        }
    }
    // If the end cannot be reached at all, each state is stuck and the finding above covers it. A
    // soft-lock is worth naming only where an end exists that the player can lose.
    if (e.first_stuck >= 0 && e.first_end >= 0) {
        const State& s = e.states[static_cast<size_t>(e.first_stuck)];
        out.push_back(
            {true, "",
             std::string("soft-lock: the end can no longer be reached after ") +
                 (e.reduced ? "a way of these steps, not shown to be the fewest (" : "these steps (") +
                 state_text(s) + "):" + path_text(m, e.path_to(e.first_stuck))});
    }
}

// Whether `way` can be taken from a new game, step by step, and ends the game.
bool ends_the_game(const Model& m, const std::vector<int>& way) {
    // Replays the way on the model, testing each step in the state the earlier ones left, so
    // dropping a step that a later one needs gives false. A step after the end also gives false.
    // An empty way succeeds only if the start is already an end.
    State s = m.start;
    for (int a : way) {
        const Action& act = m.actions[static_cast<size_t>(a)];
        if (s.ended || !m.enabled(act, s)) return false;
        s = m.apply(act, s);
    }
    return s.ended;
}

// The way with every step left out, one at a time, that it can do without;
// again until none can go (a step may be needed only by one left out later).
std::vector<int> without_needless_steps(const Model& m, std::vector<int> way) {
    // A further pass follows only when the last one dropped a step, so the loop must stop. In the
    // result no single step can be spared, which does not prove it the shortest: dropping two
    // together is not tried.
    for (bool shortened = true; shortened;) {
        shortened = false;
        // `i` stays put after a step is dropped, because the next one has moved into its place.
        // From A B C D, dropping B at index 1 gives A C D, and index 1 now tries C.
        for (size_t i = 0; i < way.size();) {
            std::vector<int> shorter = way;
            shorter.erase(shorter.begin() + static_cast<long>(i));
            if (ends_the_game(m, shorter)) {
                way = std::move(shorter);
                shortened = true;
            } else {
                ++i;
            }
        }
    }
    return way;
}

}  // namespace

// The model comes first, as the static checks and the search both read it. Findings keep the order
// in which the stages add them, and that is the order they are printed in.
Report check_world(const eng::World& world, size_t bound) {
    Report r;
    r.model = build_model(world, r.findings);
    static_checks(world, r.model, r.findings);
    layout_checks(world, r.findings);
    // A model without rooms has nothing to walk through; the findings so far tell why the scene is
    // no game.
    if (r.model.rooms == 0) return r;
    r.exploration = explore(r.model, bound);
    // Actions taken alone keep the search small but may make its ways longer
    // than the fewest steps: the search is made again in full, and where it
    // stays within the bound its ways (to the end, into a soft-lock) are the
    // shortest.
    if (r.exploration.reduced) {
        // The second search has the smaller of both bounds, so it cannot run longer than the
        // caller allowed. It replaces the first only when complete, since half a search would lose
        // what the reduced one proved.
        Exploration full = explore(r.model, std::min(bound, kConfirmBound), nullptr, false, /*reduce=*/false);
        if (!full.bound_hit) r.exploration = std::move(full);
    }
    // r.way is what the plan and the step count use. It may be shorter than path_to(first_end), as
    // a way from the reduced search is trimmed first.
    if (r.exploration.first_end >= 0) {
        r.way = r.exploration.path_to(r.exploration.first_end);
        if (r.exploration.reduced) r.way = without_needless_steps(r.model, r.way);
    }
    // `bound` is the right number to report even after a second search: that one is kept only when
    // it hit no bound, so a bound_hit seen here belongs to the first.
    progress_findings(r.model, r.exploration, bound, r.findings);
    return r;
}

// ---- the plan -----------------------------------------------------------------------------

namespace {

// Rounds to two decimals and prints no trailing zeros: 1.256 becomes "1.26" and 2.1 stays "2.1",
// which keeps float noise out of the plan.
std::string num(float v) {
    std::ostringstream s;
    s << std::round(v * 100) / 100;
    return s.str();
}

// Depth first, an object before its children, so the first button in scene order wins. Hidden
// buttons are found too; null means that no button calls the method.
const eng::Object* first_button_calling(const eng::Object* o, const std::string& method) {
    if (o->button)
        for (const auto& l : o->button->on_click)
            if (l.method == method) return o;
    for (const eng::Object* c : o->children())
        if (const eng::Object* b = first_button_calling(c, method)) return b;
    return nullptr;
}

// The bar as the plan plays it: the order of the items and how far it is scrolled.
struct Bar {
    // Four empty places lie below the items from the start. They count for the height and for how
    // far the bar scrolls, but 0 is no item number, so they are never looked up.
    std::vector<int> items{0, 0, 0, 0};
    int scroll = 0;
    float y0 = 0, scale = 1, down = 0, up = 0;
    const eng::Object* down_btn = nullptr;
    const eng::Object* up_btn = nullptr;

    // The newest item is last in the list and highest in the bar; each older one lies 1.21 units
    // lower, times the scale. With y0 0, scale 1, scroll 0 and items 0,0,0,0,5,9, item 9 is at 0
    // and item 5 at -1.21. One scroll step lifts both by 1.21.
    float y(size_t i) const {
        float c = static_cast<float>(items.size());
        return y0 + (static_cast<float>(scroll) * 1.21f - (c - 1 - static_cast<float>(i)) * 1.21f) * scale;
    }
    // Scrolls until item `item` can be grabbed.
    bool reach(int item, std::vector<std::string>& lines, std::string& error) {
        // On success the lines for the needed scroll clicks have been added, none if the item
        // already shows. On failure `error` is set, and clicks added before it remain in `lines`.
        size_t i = 0;
        while (i < items.size() && items[i] != item) ++i;
        if (i == items.size()) {
            error = "item " + std::to_string(item) + " is not in the bar";
            return false;
        }
        // An item can be grabbed while down <= y < up. With down -3, up 1, y0 0 and scale 1, an
        // item at -3.63 takes one click and lands at -2.42. The counter ends the loop where a step
        // is larger than the window and the item would jump back and forth across it.
        for (int guard = 0; guard < 200; ++guard) {
            if (y(i) < down) {
                // Stops when even the oldest place is above the lower mark: the bar has nothing
                // more to bring up from below.
                if (!down_btn || down < y(0)) break;
                lines.push_back("click " + down_btn->path() + "\nwait 0.7");
                ++scroll;
            } else if (y(i) >= up) {
                // The same limit at the other end: the newest item is already below the upper
                // mark.
                if (!up_btn || up > y(items.size() - 1)) break;
                lines.push_back("click " + up_btn->path() + "\nwait 0.7");
                --scroll;
            } else {
                return true;
            }
        }
        error = "item " + std::to_string(item) + " cannot be scrolled into the bar's window";
        return false;
    }
    void add(int item) {
        // When the newest item stands at height 1 or more, the scroll returns to 0 as another is
        // added. With y0 0 and scale 1 a single step, at 1.21, is enough.
        if (y0 + static_cast<float>(scroll) * 1.21f * scale >= 1.0f) scroll = 0;
        items.push_back(item);
    }
    // An item that is not in the bar is passed over, so removal lists may name items not carried.
    // Older items move up one place to close the gap; newer ones stay where they are.
    void remove(int item) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item) {
                items.erase(items.begin() + static_cast<long>(i));
                return;
            }
    }
};

// The arrows and passages from room `from` to room `to` in the progress `s`, fewest first.
bool way_between(const Model& m, const State& s, int from, int to, std::vector<int>& out) {
    // Also serves as the list of rooms already reached: the first way into a room is kept, and in
    // a breadth-first search that is one with the fewest moves.
    std::map<int, std::pair<int, int>> came;  // room -> (previous room, action)
    std::vector<int> todo{from};
    came[from] = {0, -1};
    for (size_t k = 0; k < todo.size(); ++k) {
        int r = todo[k];
        if (r == to) break;
        for (int i : m.nav) {
            const Action& a = m.actions[static_cast<size_t>(i)];
            if (a.room != r || came.count(a.target)) continue;
            // A passage can be clicked only while it shows in the progress `s`; arrows are taken
            // without such a test.
            if (a.kind == ActionKind::Passage && !m.visible(a.object, s)) continue;
            came[a.target] = {r, i};
            todo.push_back(a.target);
        }
    }
    if (!came.count(to)) return false;
    out.clear();
    // Follows the entries back from the goal, so the moves come out last first and are reversed.
    // From room 1 by way of 2 to 3 it collects 2-3, then 1-2. If both rooms are the same, the way
    // is empty and the call succeeds.
    for (int r = to; r != from; r = came[r].first) out.push_back(came[r].second);
    std::reverse(out.begin(), out.end());
    return true;
}

// For item 7 it gives the container's path followed by "/slot7/7", the graphic to click or drag.
std::string slot_path(const eng::Object* boxes, int item) {
    return boxes->path() + "/slot" + std::to_string(item) + "/" + std::to_string(item);
}

}  // namespace

// Returns false with `error` set when some step cannot be written down. `lines` may then hold the
// beginning of a plan, so the caller must not use it.
bool plan_script(const eng::World& world, const Report& r, std::vector<std::string>& lines,
                 std::string& error) {
    const Model& m = r.model;
    const Exploration& e = r.exploration;
    if (e.first_end < 0) {
        error = "there is no way to the end to write";
        return false;
    }
    const ::Global* global = nullptr;
    for (const eng::Object* o : world.roots())
        if (!global) global = o->get<::Global>();
    const eng::Object* canvas = global->Canvas ? global->Canvas : global->object();
    const eng::Object* boxes = global->Boxes ? global->Boxes : canvas->find("inventory/Boxes");
    if (!boxes) {
        error = "the bar has no slot container (Global.Boxes)";
        return false;
    }
    Bar bar;
    // World coordinates, since the slot heights are compared with the arrow buttons, which hang
    // under another parent.
    bar.y0 = boxes->world_position().y;
    bar.scale = boxes->lossy_scale().y;
    bar.down_btn = canvas->find("inventory/i_btn/ipanel_down");
    bar.up_btn = canvas->find("inventory/i_btn/ipanel_up");
    // Without an arrow button its limit lies far beyond any slot, so reach() never asks for a
    // scroll in that direction.
    bar.down = bar.down_btn ? bar.down_btn->world_position().y : -1e9f;
    bar.up = bar.up_btn ? bar.up_btn->world_position().y : 1e9f;

    lines.push_back(std::string(e.reduced ? "# A way" : "# The shortest way") +
                    " through the scene found by escape-room --check, from the title");
    // Counts the actions of the model, not clicks: one step may also need a view closed, some
    // rooms crossed and a spot opened.
    lines.push_back("# screen to the game-complete page: " + std::to_string(r.way.size()) + " steps.");
    lines.push_back("wait 0.5");
    const eng::Object* inst = first_button_calling(canvas, "inst_fun");
    const eng::Object* play = first_button_calling(canvas, "play_fun");
    if (!play) {
        error = "no button of the title calls play_fun";
        return false;
    }
    // The instructions button is optional and pressed before play; a title without a play button
    // has ended the plan above.
    if (inst) lines.push_back("click " + inst->path() + "\nwait 0.4");
    lines.push_back("click " + play->path() + "\nwait 0.5");

    const eng::Object* close = global->zoom_container ? global->zoom_container->find("zoom_close") : nullptr;
    State s = m.start;
    // Kept apart from s.room, because the model does not record each walk between rooms that can
    // reach one another, while the driver has to click every arrow.
    int room = 1, zoom = 0;  // where the player really is
    const std::vector<int>& path = r.way;
    for (size_t step = 0; step < path.size(); ++step) {
        const Action& a = m.actions[static_cast<size_t>(path[step])];
        // `s` is the progress before the action and `t` after it. Ways and visibility are judged
        // in `s`, the results of the action mostly in `t`.
        State t = m.apply(a, s);
        lines.push_back("# " + std::to_string(step + 1) + ". " + a.label);
        // Out of the open view, over to the room, into the action's view.
        int spot = -1;
        // Arrows and passages belong to one room. For the others place() picks a room the player
        // can walk to and sets `spot` to the action that opens the view needed.
        const int there = a.kind == ActionKind::Arrow || a.kind == ActionKind::Passage
                              ? a.room
                              : m.place(a, s, m.reachable_rooms(s), &spot);
        // A view stays open while the next action happens in it. Views that open from a bar item
        // are left out, as they can be reached over an open view.
        if (zoom != 0 && a.kind != ActionKind::Inner && (a.zoom != zoom || a.zoom == 0)) {
            if (!close) {
                error = "no zoom_close button";
                return false;
            }
            lines.push_back("click " + close->path() + "\nwait 0.3");
            zoom = 0;
        }
        // Walking comes after closing the view and before opening the next one, as the arrows and
        // spots belong to the rooms.
        if (a.kind != ActionKind::Inner && there != room) {
            std::vector<int> walk;
            if (!way_between(m, s, room, there, walk)) {
                error = "step " + std::to_string(step + 1) + ": no way from room " + std::to_string(room) +
                        " to room " + std::to_string(there);
                return false;
            }
            for (int i : walk)
                lines.push_back("click " + m.actions[static_cast<size_t>(i)].object->path() + "\nwait 0.3");
            room = there;
        }
        // Only reached with the right room in front of the player; `spot` is still -1 if place()
        // named no way into the view.
        if (a.zoom != 0 && zoom != a.zoom) {
            if (spot < 0) {
                error = "step " + std::to_string(step + 1) + ": no spot opens view " + std::to_string(a.zoom);
                return false;
            }
            lines.push_back("click " + m.actions[static_cast<size_t>(spot)].object->path() + "\nwait 0.3");
            zoom = a.zoom;
        }
        switch (a.kind) {
            case ActionKind::Arrow:
            case ActionKind::Passage:
                lines.push_back("click " + a.object->path() + "\nwait 0.3");
                room = a.target;
                break;
            case ActionKind::OpenZoom:
            case ActionKind::CloseZoom: {
                lines.push_back("click " + a.object->path() + "\nwait 0.3");
                // Judged after the click: once the spot's end condition holds, no view is taken to
                // be open, and a later step will not try to close one.
                if (a.kind == ActionKind::OpenZoom && !holds(a.exhausted, t)) zoom = a.target;
                break;
            }
            case ActionKind::Collect: {
                const Object_Collect* oc = a.object->get<Object_Collect>();
                // These two effects play before the object is collected, so the plan lets them
                // finish before it clicks.
                if (oc && oc->appear_effect == Object_Collect::effectz::Thunder1) lines.push_back("wait 3.4");
                if (oc && oc->appear_effect == Object_Collect::effectz::BlueStar) lines.push_back("wait 0.8");
                lines.push_back("click " + a.object->path() + "\nwait 1.1");
                // The condition is tested in `s` with this item's own flag added. So a list on
                // item 5 that asks for obj3 and obj5 holds at this very click, provided obj3 was
                // set before.
                for (const Removal& rm : a.removals)
                    if (holds(
                            rm.when, s.has({kObj, a.item}) ? s : [&] {
                                State x = s;
                                x.set({kObj, a.item});
                                return x;
                            }()))
                        for (int i : rm.items) bar.remove(i);
                // Added after the removals, so the new item ends up last in the list, at the top
                // of the bar.
                bar.add(a.item);
                if (!a.removals.empty()) lines.push_back("wait 0.6");
                break;
            }
            case ActionKind::Inner:
                // The inner view is opened and closed again within the step, so `zoom` keeps the
                // view that was open beneath it.
                if (!bar.reach(a.item, lines, error)) return false;
                lines.push_back("click " + slot_path(boxes, a.item) + "\nwait 0.3");
                lines.push_back("click " + a.object->find("zoom_close")->path() + "\nwait 0.3");
                break;
            case ActionKind::Use: {
                if (!bar.reach(a.item, lines, error)) return false;
                lines.push_back("drag " + slot_path(boxes, a.item) + " " + a.object->path());
                // The second entry of `visible`, where there is one, is the board whose HitScript
                // sets the timing; otherwise the drop target itself is asked.
                const eng::Object* board = a.visible.size() > 1 ? a.visible[1] : a.object;
                const HitScript* hs = board->get<HitScript>();
                // The animation gets 0.6 s to spare, with 1.5 s assumed for a board without
                // HitScript. The two named boards have a floor as well: key_hit1 with an
                // Animation_Time of 1 would give 1.6 and is raised to 2.4.
                float wait = (hs ? hs->Animation_Time : 1.5f) + 0.6f;
                if (board->name == "key_hit1") wait = std::max(wait, 2.4f);
                if (board->name == "key_hit2") wait = std::max(wait, 2.7f);
                lines.push_back("wait " + num(wait));
                // An item still carried afterwards can be used again and keeps its place;
                // otherwise the heights of all older items would be wrong from here on.
                if (!t.flags[kInv].test(a.item)) bar.remove(a.item);
                break;
            }
            case ActionKind::Door: {
                const Door_script* ds = a.object->get<Door_script>();
                // Waits for the door's animation and 0.6 s more, or for 0.6 s alone where the
                // object has no Door_script.
                lines.push_back("click " + a.object->path() + "\nwait " +
                                num((ds ? ds->Animation_Time : 0) + 0.6f));
                for (int i : a.takes) bar.remove(i);
                break;
            }
            case ActionKind::Puzzle: {
                const PuzzleInfo& p = m.puzzles[static_cast<size_t>(a.puzzle)];
                // A puzzle can count as solvable in the model and still have no lines to play it;
                // the plan then fails here and passes on the reason.
                if (p.lines.empty()) {
                    error = "step " + std::to_string(step + 1) + ", " + a.label + ": " +
                            (p.lines_error.empty() ? "no driver lines" : p.lines_error);
                    return false;
                }
                for (const std::string& l : p.lines) lines.push_back(l);
                // Tested in `t`, so a condition may rest on what solving this puzzle has just set.
                for (const Removal& rm : a.removals)
                    if (holds(rm.when, t))
                        for (int i : rm.items) bar.remove(i);
                // The spot takes its solved look after its own delay.
                float extra = 0;
                // Several spots in the room may open the same view, so the longest of their delays
                // is taken: 0.8 s gives a wait of 2.3 s.
                for (const Action& o : m.actions)
                    if (o.kind == ActionKind::OpenZoom && o.target == a.zoom && o.room == s.room)
                        if (const Zoom_Touch* zt = o.object->get<Zoom_Touch>())
                            extra = std::max(extra, zt->hide_show_time);
                lines.push_back("wait " + num(extra + 1.5f));
                // A solved puzzle's view counts as closed, so a later action in the same view
                // clicks the spot again.
                zoom = 0;
                break;
            }
        }
        s = t;
    }
    lines.push_back("# The ending: the congratulation graphic, then the game-complete page.");
    lines.push_back("wait 6");
    const eng::Object* page = canvas->find("GameComplete");
    // The page is checked only where the scene has one; the saved state is checked in either case.
    if (page) lines.push_back("expect active " + page->path());
    lines.push_back("expect state resume false");
    return true;
}

// ---- the program mode ------------------------------------------------------------------------

int run_check(const std::string& scene, const std::string& plan_file,
              const std::function<void(eng::ScriptRegistry&)>& register_scripts, std::ostream& out) {
    auto started = std::chrono::steady_clock::now();
    eng::Engine engine;
    // Silenced before the start, so that messages from loading the scene do not mix with the
    // findings.
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup;
    setup.scene = scene;
    setup.register_scripts = register_scripts;
    if (!engine.start(setup, eng::make_headless_backend())) {
        // The loader's own errors say where in the scene the trouble is; the engine's general
        // message is printed only when there are none.
        for (const auto& e : engine.loaded.errors) out << e.text() << "\n";
        if (engine.loaded.errors.empty()) out << scene << ": " << engine.error << "\n";
        out << scene << ": the scene cannot be read\n";
        return 2;
    }
    constexpr size_t kBound = 1'000'000;
    // `r` points into engine.world and is declared after the engine, so it is destroyed first.
    Report r = check_world(*engine.world, kBound);
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int errors = 0, warnings = 0;
    for (const Finding& f : r.findings) {
        out << (f.error ? "error: " : "warning: ") << scene << ": " << (f.path.empty() ? "" : f.path + ": ")
            << f.message << "\n";
        // The conditional yields one of the two counters itself, not a copy, so the increment
        // reaches it.
        ++(f.error ? errors : warnings);
    }
    const Exploration& e = r.exploration;
    size_t moves = 0;
    // Adds up the moves leading out of each state, including those into states already known.
    for (const auto& n : e.next) moves += n.size();
    out << scene << ": " << r.model.actions.size() << " actions, " << e.states.size() << " states and "
        << moves << " moves explored in " << num(static_cast<float>(took)) << " s";
    if (e.first_end >= 0) {
        const size_t steps = r.way.size();
        if (e.reduced)
            out << "; a way of " << steps << " steps reaches the end";
        else
            out << "; the end is " << steps << " steps away";
    }
    out << "; " << errors << " errors, " << warnings << " warnings\n";
    // An empty name means that no plan was asked for. A plan is written even when there are
    // errors, as long as a way to the end exists.
    if (!plan_file.empty()) {
        std::vector<std::string> lines;
        std::string error;
        // The file is opened only after the plan is complete, so a failed plan leaves an earlier
        // file as it was.
        if (!plan_script(*engine.world, r, lines, error)) {
            out << "error: " << scene << ": no plan written to " << plan_file << ": " << error << "\n";
            return 1;
        }
        // Binary mode keeps each line end a single newline byte on all platforms.
        std::ofstream f(plan_file, std::ios::binary | std::ios::trunc);
        for (const std::string& l : lines) f << l << "\n";
        // Closed before the test, because buffered text may fail to reach the disk only at this
        // point.
        f.close();
        if (!f) {
            out << "error: " << plan_file << ": the plan cannot be written\n";
            return 1;
        }
        out << scene << ": plan written to " << plan_file << "\n";
    }
    // Warnings alone still give 0. Errors, or a plan that failed, give 1, and a scene that could
    // not be loaded gives 2.
    return errors ? 1 : 0;
}

}  // namespace checker
