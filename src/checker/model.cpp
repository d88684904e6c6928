/*
 * Turns a loaded scene into a graph of game states and searches it for ways to finish.
 * build_model() walks the world, records what the player can do as Actions plus rules that show or
 * hide objects, and reports problems as findings along the way. enabled() and apply() read those
 * tables against a State, which carries flag bits, a room and an ended mark; both rely on place()
 * and visible() to decide where an action can be taken. explore_some() expands states breadth
 * first from the start, and explore() then works backwards from the ends to find states that can
 * no longer finish. The tables refer to one another by position in Model::actions, so that list
 * must be final before finish_model() fills the rest.
 */
#include "checker/model.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "checker/puzzles.h"
#include "checker/scene_text.h"
#include "items/items_scripts.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"

namespace checker {

const char* kind_name(FlagKind k) {
    switch (k) {
        case kObj:
            return "obj";
        case kSeen:
            return "seen";
        case kCode:
            return "code";
        case kDoor:
            return "door";
        case kHit:
            return "hit";
        case kInv:
            return "inv";
        default:
            return "?";
    }
}

const char* action_kind_name(ActionKind k) {
    switch (k) {
        case ActionKind::Arrow:
            return "arrow";
        case ActionKind::Passage:
            return "passage";
        case ActionKind::OpenZoom:
            return "zoom spot";
        case ActionKind::CloseZoom:
            return "close";
        case ActionKind::Collect:
            return "collect";
        case ActionKind::Inner:
            return "inner view";
        case ActionKind::Use:
            return "use";
        case ActionKind::Door:
            return "door";
        case ActionKind::Puzzle:
            return "puzzle";
    }
    // The switch has no default, so a compiler that checks enum switches can point at a kind left
    // without a name; a value outside the enum ends here.
    return "?";
}

size_t StateHash::operator()(const State& s) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    for (const Bits& b : s.flags) {
        mix(b.w[0]);
        mix(b.w[1]);
    }
    // Room takes bits 0 to 15, zoom 16 to 31 and ended bit 32. Going through uint16_t keeps the
    // sign bits of a negative value out of the neighbouring fields. Room 3, zoom 2, ended packs to
    // 0x100020003.
    mix(uint64_t(uint16_t(s.room)) | uint64_t(uint16_t(s.zoom)) << 16 | uint64_t(s.ended) << 32);
    return static_cast<size_t>(h);
}

// Climbs from the object to its location root and fails at the first hidden ancestor. The root
// itself is not tested, since being in that room or view is place()'s concern. An object with no
// entry in location_root counts as hidden, so whatever is tested here must have been registered
// first.
bool Model::visible(const eng::Object* o, const State& s) const {
    auto root = location_root.find(o);
    if (root == location_root.end()) return false;
    for (const eng::Object* n = o; n && n != root->second; n = n->parent()) {
        // A collected object disappears together with everything below it, whatever its overrides
        // say.
        auto c = collectable.find(n);
        if (c != collectable.end() && s.flags[kObj].test(c->second)) return false;
        // The builder's starting value, where there is one, replaces the active flag stored in the
        // scene.
        auto b = base.find(n);
        bool active = b != base.end() ? b->second : n->active_self();
        auto ov = overrides.find(n);
        // The overrides run in list order and the last one whose flags all hold decides. With
        // "door 3 hides" followed by "code 5 shows", the object is shown once both flags are set.
        // An override with an empty flag list always applies.
        if (ov != overrides.end())
            for (const Override& x : ov->second)
                if (std::all_of(x.when.begin(), x.when.end(), [&s](const FlagRef& f) { return s.has(f); }))
                    active = x.active;
        if (!active) return false;
    }
    return true;
}

// Floods outwards from the state's room over arrows and passages. The result is indexed by room
// number, so slot 0 stays unused, and a state whose room is out of range gets all false.
std::vector<bool> Model::reachable_rooms(const State& s) const {
    std::vector<bool> reach(static_cast<size_t>(rooms) + 1, false);
    if (s.room < 1 || s.room > rooms) return reach;
    std::vector<int> todo{s.room};
    reach[static_cast<size_t>(s.room)] = true;
    while (!todo.empty()) {
        int r = todo.back();
        todo.pop_back();
        if (static_cast<size_t>(r) >= nav_from.size()) continue;
        for (int i : nav_from[static_cast<size_t>(r)]) {
            const Action& a = actions[static_cast<size_t>(i)];
            if (a.target < 1 || a.target > rooms || reach[static_cast<size_t>(a.target)]) continue;
            // Passages depend on the flags through their visibility; arrows are open in every
            // state.
            if (a.kind == ActionKind::Passage && !visible(a.object, s)) continue;
            reach[static_cast<size_t>(a.target)] = true;
            todo.push_back(a.target);
        }
    }
    return reach;
}

// Picks one representative for a group of rooms that can all reach one another: the lowest number.
// States that differ only in where the player stands inside such a group then become equal, which
// shrinks the search. If rooms 2 and 5 lead to each other and 5 also leads one way to 1, room 5
// becomes 2: room 1 is tried first but cannot get back to 5.
int Model::canonical(const State& s, int room) const {
    State at = s;
    at.room = static_cast<int16_t>(room);
    std::vector<bool> ahead = reachable_rooms(at);
    for (int r = 1; r <= rooms; ++r) {
        if (!ahead[static_cast<size_t>(r)]) continue;
        if (r == room) return r;
        at.room = static_cast<int16_t>(r);
        if (reachable_rooms(at)[static_cast<size_t>(room)]) return r;
    }
    // Reached for a room number out of range, for which the flood above marks nothing.
    return room;
}

// Finds the room an action is taken from, or -1 if there is none. An action inside a view needs a
// spot that opens the view, and the first usable one wins; its index goes to spot so that apply()
// can mark its clues. For other actions spot stays untouched, so the caller must preset it.
int Model::place(const Action& a, const State& s, const std::vector<bool>& reach, int* spot) const {
    auto reached = [&](int r) { return r >= 1 && r <= rooms && reach[static_cast<size_t>(r)]; };
    if (a.kind == ActionKind::Inner) return s.room;
    if (a.zoom == 0) return reached(a.room) ? a.room : -1;
    auto it = spots_of_view.find(a.zoom);
    if (it == spots_of_view.end()) return -1;
    for (int i : it->second) {
        const Action& sp = actions[static_cast<size_t>(i)];
        // A spot stops opening its view when its room is out of reach, the view's puzzle is
        // solved, its end condition holds or the spot is hidden. Anything still inside the view is
        // then lost unless another spot serves it.
        if (!reached(sp.room) || s.has({kCode, a.zoom}) || holds(sp.exhausted, s) || !visible(sp.object, s))
            continue;
        if (spot) *spot = i;
        return sp.room;
    }
    return -1;
}

// Floods the rooms again for this one call. A loop over many actions on one state should compute
// the rooms once and use the other overload, as explore_some() does.
bool Model::enabled(const Action& a, const State& s) const { return enabled(a, s, reachable_rooms(s)); }

// The reach argument must come from the same state, because place() trusts it without checking.
bool Model::enabled(const Action& a, const State& s, const std::vector<bool>& reach) const {
    if (s.ended) return false;
    for (const FlagRef& f : a.need)
        if (!s.has(f)) return false;
    for (const FlagRef& f : a.need_clear)
        if (s.has(f)) return false;
    // A puzzle for which no solution was found is never taken, so what lies behind it stays closed
    // in the search.
    if (a.kind == ActionKind::Puzzle && (a.puzzle < 0 || !puzzles[static_cast<size_t>(a.puzzle)].solvable))
        return false;
    if (place(a, s, reach) < 0) return false;
    for (const eng::Object* o : a.visible)
        if (!visible(o, s)) return false;
    return true;
}

namespace {

// Conditions are tested on the state being changed, so flags the action has just set already
// count. Clearing an item the player does not hold changes nothing.
void remove_items(State& t, const std::vector<Removal>& removals) {
    for (const Removal& r : removals)
        if (holds(r.when, t))
            for (int item : r.items) t.set({kInv, item}, false);
}

}  // namespace

// Builds the successor of a state and expects the action to be enabled in it. The order matters:
// clues of the opening spot, then the action's own flags, then the effects of its kind, and the
// room last, since new flags can show or hide passages.
State Model::apply(const Action& a, const State& s) const {
    State t = s;
    int spot = -1;
    const int room = place(a, s, reachable_rooms(s), &spot);
    // Drops seen flags that nothing reads. Two states that differ only in such a clue would behave
    // the same, yet be searched twice.
    auto mark = [&](const std::vector<FlagRef>& flags) {
        for (const FlagRef& f : flags)
            if (f.kind != kSeen || relevant_seen.test(f.index)) t.set(f);
    };
    // Opening the view marks the spot's clues first.
    if (spot >= 0) mark(actions[static_cast<size_t>(spot)].sets);
    // Comes before the switch because the completion test of a Use must already see the slot
    // filled by this very action.
    mark(a.sets);
    int now = room;
    switch (a.kind) {
        case ActionKind::Arrow:
        case ActionKind::Passage:
            now = a.target;
            break;
        case ActionKind::OpenZoom:
        case ActionKind::CloseZoom:
        case ActionKind::Inner:
            break;
        case ActionKind::Collect:
            // The removal list runs before the new item reaches the bar.
            remove_items(t, a.removals);
            // Being set last, the item stays in hand even if the removal list names the same
            // number.
            t.set({kInv, a.item});
            break;
        case ActionKind::Use: {
            bool complete = std::all_of(a.completes_when.begin(), a.completes_when.end(),
                                        [&t](const FlagRef& f) { return t.has(f); });
            if (complete) {
                mark(a.on_complete);
                if (a.ends) t.ended = true;
            }
            // The item is normally used up. It stays if the target hands it back, if a
            // return_unless target is not yet complete, or if this use ends the game. With the two
            // key locks, item 6 survives the first use because only one of flags 6 and 50 is set,
            // and goes with the second.
            bool keep = a.keep_item || (a.return_unless && !complete) || (a.ends && complete);
            if (!keep) t.set({kInv, a.item}, false);
            break;
        }
        case ActionKind::Door:
            for (int item : a.takes) t.set({kInv, item}, false);
            break;
        case ActionKind::Puzzle:
            remove_items(t, a.removals);
            if (a.ends) t.ended = true;
            break;
    }
    // No successor keeps a view open. place() finds the opening spot afresh for each action, so
    // states need not differ by the view last looked at.
    t.zoom = 0;
    // Works on the changed state, so passages this action revealed already count when rooms are
    // grouped.
    if (now > 0) t.room = static_cast<int16_t>(canonical(t, now));
    return t;
}

// ---- building the model -----------------------------------------------------------------

namespace {

// Fills a Model in passes that build on one another: rooms, arrows, collectables, the remaining
// scripts, inner views, puzzles. A problem is recorded and the work goes on, so one run can report
// many; a missing Global or a missing room 1 ends build() early.
struct Builder {
    Builder(const eng::World& w, std::vector<Finding>& f, bool lines, bool solve_puzzles)
        : world(w), findings(f), with_lines(lines), solve(solve_puzzles) {}
    // The finished model keeps raw pointers to objects of this world, so the world must outlive
    // the model and not just the builder.
    const eng::World& world;
    std::vector<Finding>& findings;
    bool with_lines = true;
    bool solve = true;
    Model m;
    const ::Global* global = nullptr;
    const eng::Object* canvas = nullptr;
    const eng::Object* zoom_container = nullptr;
    // Clues marked by entering a room, by room number. They are copied into the arrows and
    // passages that lead there, so this map must be filled before those are made.
    std::map<int, std::vector<FlagRef>> room_seen;
    std::map<int, const eng::Object*> rooms, views;
    std::map<int, bool> view_ends;  // a spot of this view ends the game

    // Differs from fail() in the first field of the finding alone. Without an object the path is
    // empty.
    void warn(const eng::Object* o, const std::string& msg) {
        findings.push_back({false, o ? o->path() : "", msg});
    }
    void fail(const eng::Object* o, const std::string& msg) {
        findings.push_back({true, o ? o->path() : "", msg});
    }

    // A text that does not parse gives no clues at all, while a number out of range is reported
    // and dropped on its own and the rest are kept.
    std::vector<FlagRef> seen_list(const eng::Object* o, const std::string& field, const std::string& text) {
        std::vector<int> nums;
        std::string error;
        if (!parse_numbers(text, nums, error)) {
            fail(o, field + ": " + error);
            return {};
        }
        std::vector<FlagRef> out;
        for (int n : nums) {
            if (n < 1 || n >= kFlagCount)
                fail(o, field + ": clue " + std::to_string(n) + " lies outside the seen flags 1.." +
                            std::to_string(kFlagCount - 1));
            else
                out.push_back({kSeen, n});
        }
        return out;
    }

    // empty_holds decides what an empty text means. Spots pass false, so a spot without end
    // conditions is never used up; removals pass true, so a removal without conditions always
    // happens.
    Condition condition(const eng::Object* o, const std::string& field, const std::string& text,
                        bool empty_holds) {
        Condition c;
        std::string error, warning;
        if (!parse_condition(text, empty_holds, c, error, &warning)) fail(o, field + ": " + error);
        if (!warning.empty()) warn(o, field + ": " + warning);
        return c;
    }

    // Unlike seen_list(), a parse error does not stop here: the numbers the parser left in the
    // list still go through the range check.
    std::vector<int> removal(const eng::Object* o, const std::string& field, const std::string& text) {
        std::vector<int> items;
        std::string error;
        if (!parse_removal(text, items, error)) fail(o, field + ": " + error);
        std::vector<int> ok;
        for (int i : items) {
            if (i < 1 || i >= kFlagCount)
                fail(o, field + ": item " + std::to_string(i) + " lies outside the item numbers");
            else
                ok.push_back(i);
        }
        return ok;
    }

    // Where an object stands: its room or zoom view, with that object.
    bool locate(const eng::Object* o, int& room, int& zoom, const eng::Object*& root) {
        // The climb starts at the object itself, so a room or view is located as its own root.
        // "Bg12" directly under the canvas gives room 12 and zoom 0; "zoom7" directly under the
        // container gives room 0 and zoom 7. A name without a positive number is passed over. The
        // outputs are untouched when the result is false.
        for (const eng::Object* n = o; n; n = n->parent()) {
            if (n->parent() == canvas && canvas && n->name.rfind("Bg", 0) == 0) {
                int r = name_number(n->name, 2);
                if (r > 0) {
                    room = r;
                    zoom = 0;
                    root = n;
                    return true;
                }
            }
            // The null test on the container matters: without a container, the null parent of a
            // root object would compare equal to it.
            if (n->parent() == zoom_container && zoom_container && n->name.rfind("zoom", 0) == 0) {
                int z = name_number(n->name, 4);
                if (z > 0) {
                    room = 0;
                    zoom = z;
                    root = n;
                    return true;
                }
            }
        }
        return false;
    }

    // Records the change a solved view, an opened door or a filled board makes: its "panel" gives
    // way to its "object". Both get a forced starting value, so how the scene was saved does not
    // matter. Shows are pushed after hides, and the last matching override wins, so an object
    // named in both lists ends up shown.
    void reveal(const std::vector<FlagRef>& when, const eng::Object* owner, bool keep_panel,
                const std::vector<eng::Object*>& hide, const std::vector<eng::Object*>& show,
                const eng::Object* also_show = nullptr) {
        if (const eng::Object* panel = owner->find("panel")) {
            m.base[panel] = true;
            if (!keep_panel) m.overrides[panel].push_back({when, false});
        }
        if (const eng::Object* object = owner->find("object")) {
            m.base[object] = false;
            m.overrides[object].push_back({when, true});
        }
        for (const eng::Object* h : hide)
            if (h) m.overrides[h].push_back({when, false});
        for (const eng::Object* s : show)
            if (s) m.overrides[s].push_back({when, true});
        if (also_show) m.overrides[also_show].push_back({when, true});
    }

    // Also registers the object's root, without which visible() would call it hidden for good, and
    // makes the object itself a visibility condition of the action.
    Action at(ActionKind kind, const eng::Object* o, int room, int zoom, const eng::Object* root) {
        Action a;
        a.kind = kind;
        a.object = o;
        a.room = room;
        a.zoom = zoom;
        a.visible.push_back(o);
        m.location_root[o] = root;
        a.label = std::string(action_kind_name(kind)) + " " + o->path();
        return a;
    }

    void build() {
        for (const eng::Object* r : world.roots())
            if (!global)
                if (const ::Global* g = r->get<::Global>()) {
                    global = g;
                    // A Global without a Canvas makes the root object that carries it the canvas.
                    canvas = g->Canvas ? g->Canvas : r;
                    zoom_container = g->zoom_container;
                }
        if (!global) {
            fail(nullptr, "no root object carries the Global script: there is no game to check");
            return;
        }
        if (!zoom_container)
            warn(global->object(), "Global: zoom_container is not set; no zoom view can open");

        // Rooms.
        for (const eng::Object* c : canvas->children()) {
            if (c->name.rfind("Bg", 0) != 0) continue;
            int n = name_number(c->name, 2);
            if (n <= 0) continue;
            if (rooms.count(n)) fail(c, "two rooms are numbered " + std::to_string(n));
            rooms[n] = c;
            if (const Bg_Enter* be = c->get<Bg_Enter>())
                room_seen[n] = seen_list(c, "Bg_Enter.seen_true", be->seen_true);
        }
        // The map is ordered, so its last key is the highest room number. Rooms 1, 2 and 4 give 4,
        // a null entry for room 3 and a failure naming "Bg3".
        m.rooms = rooms.empty() ? 0 : rooms.rbegin()->first;
        m.room_objects.assign(static_cast<size_t>(m.rooms) + 1, nullptr);
        for (auto& [n, room] : rooms) m.room_objects[static_cast<size_t>(n)] = room;
        for (int n = 1; n <= m.rooms; ++n)
            if (!rooms.count(n))
                fail(canvas,
                     "rooms are not numbered without gaps: there is no \"Bg" + std::to_string(n) + "\"");
        if (!rooms.count(1)) {
            fail(canvas, "there is no room \"Bg1\" for the game to start in");
            return;
        }
        if (zoom_container)
            for (const eng::Object* c : zoom_container->children())
                if (c->name.rfind("zoom", 0) == 0 && name_number(c->name, 4) > 0)
                    views[name_number(c->name, 4)] = c;

        // The start counts as entering room 1, so that room's clues are set without any action.
        // build_model() later removes the ones nothing reads.
        m.start.room = 1;
        for (const FlagRef& f : room_seen[1]) m.start.set(f);

        const eng::Object* left = canvas->find("inventory/left_arw");
        const eng::Object* right = canvas->find("inventory/right_arw");
        for (auto& entry : rooms) {
            const int n = entry.first;
            const eng::Object* room = entry.second;  // named, not bound: lambdas below use them
            const Bg_Enter* be = room->get<Bg_Enter>();
            if (!be) {
                warn(room, "room has no Bg_Enter: its arrows stay as the last room left them");
                continue;
            }
            auto arrow = [&](const eng::Object* arw, int target, const char* field) {
                // Zero means the room has no arrow on this side.
                if (target == 0) return;
                if (!rooms.count(target)) {
                    fail(room, std::string("Bg_Enter.") + field + ": room " + std::to_string(target) +
                                   " does not exist");
                    return;
                }
                if (!arw) {
                    fail(room, std::string("Bg_Enter.") + field + ": there is no arrow in Canvas/inventory");
                    return;
                }
                // Built by hand and not through at(): the two arrow objects are shared by the
                // rooms and stand in the inventory, so they have no location root and a visibility
                // condition on them would never hold.
                Action a;
                a.kind = ActionKind::Arrow;
                a.object = arw;
                a.room = n;
                a.target = target;
                a.sets = room_seen[target];
                a.label = "arrow " + arw->name + " from room " + std::to_string(n) + " to room " +
                          std::to_string(target);
                m.actions.push_back(a);
            };
            arrow(left, be->left_bg_num, "left_bg_num");
            arrow(right, be->right_bg_num, "right_bg_num");
        }

        // Every scripted object of the scene, in scene order.
        std::vector<const eng::Object*> all;
        // A parent comes before its children. This order fixes the order of the actions, and with
        // it which of several spots place() tries first.
        std::function<void(const eng::Object*)> walk = [&](const eng::Object* o) {
            all.push_back(o);
            for (const eng::Object* c : o->children()) walk(c);
        };
        walk(canvas);

        // Collectables first: their numbers decide what the rest may name.
        for (const eng::Object* o : all)
            if (o->get<Object_Collect>()) {
                int item = name_number(o->name, 3);
                if (o->name.rfind("obj", 0) != 0 || item < 1 || item >= kFlagCount)
                    continue;  // the static checks say why
                m.collectable[o] = item;
                // When several objects carry one item number, emplace keeps the first here, while
                // collectable lists them all. They share one flag, so taking one hides the others.
                m.item_objects.emplace(item, o);
            }

        for (const eng::Object* o : all) {
            int room = 0, zoom = 0;
            const eng::Object* root = nullptr;
            // The script tests below are separate ifs and share this location, because one object
            // can carry more than one script.
            const bool placed = locate(o, room, zoom, root);
            if (const Bgmove* bm = o->get<Bgmove>()) {
                (void)bm;
                // The two arrows were modelled room by room above, from the targets in Bg_Enter.
                if (o->name == "left_arw" || o->name == "right_arw" || !placed) continue;
                // The target is the number after three characters of the name, so a passage called
                // "arw4" leads to room 4.
                int target = name_number(o->name, 3);
                if (zoom != 0) {
                    warn(o, "a passage inside a zoom view is not modelled");
                } else if (target < 1 || !rooms.count(target)) {
                    fail(o, "Bgmove: passage leads to room \"" +
                                (o->name.size() > 3 ? o->name.substr(3) : std::string()) +
                                "\", which does not exist (a passage is named with three characters and the "
                                "room number)");
                } else {
                    Action a = at(ActionKind::Passage, o, room, 0, root);
                    a.target = target;
                    a.sets = room_seen[target];
                    m.actions.push_back(a);
                }
            }
            if (const Zoom_Touch* zt = o->get<Zoom_Touch>()) {
                // An explicit number wins; zero falls back to the digits after four characters, so
                // "spot7" opens view 7.
                int z = zt->zoom_num != 0 ? zt->zoom_num : name_number(o->name, 4);
                if (z <= 0) {
                    fail(o,
                         "Zoom_Touch: zoom_num is 0 and the name carries no view number after four "
                         "characters");
                } else if (!views.count(z)) {
                    fail(o, "Zoom_Touch: its view \"zoom" + std::to_string(z) +
                                "\" does not exist in the zoom container");
                } else if (!placed || zoom != 0) {
                    warn(o, "a zoom spot outside the rooms is not modelled");
                } else {
                    Action a = at(ActionKind::OpenZoom, o, room, 0, root);
                    a.target = z;
                    // Solving the view's puzzle sets this flag, which closes the spot for good
                    // because apply() clears nothing but held items.
                    a.need_clear.push_back({kCode, z});
                    a.sets = seen_list(o, "Zoom_Touch.seen_true", zt->seen_true);
                    a.exhausted =
                        condition(o, "Zoom_Touch.zoom_end_conditions", zt->zoom_end_conditions, false);
                    a.label = "zoom spot " + o->path() + " (view " + std::to_string(z) + ")";
                    m.actions.push_back(a);
                    // One such spot is enough: a later spot on the same view never sets this back
                    // to false. The puzzle pass further down reads it.
                    if (zt->char_scale != 0) view_ends[z] = true;
                    reveal({{kCode, z}}, o, false, zt->hide_arr, zt->show_arr);
                }
            }
            if (const Object_Collect* oc = o->get<Object_Collect>()) {
                auto it = m.collectable.find(o);
                if (it != m.collectable.end() && placed) {
                    Action a = at(ActionKind::Collect, o, room, zoom, root);
                    a.item = it->second;
                    // Two flags follow an item. This one records that it was picked up and stays
                    // set, which makes collecting a one-time action; the inventory flag says it is
                    // in hand and goes when the item is used or removed.
                    a.need_clear.push_back({kObj, a.item});
                    a.sets.push_back({kObj, a.item});
                    std::vector<int> items = removal(o, "Object_Collect.iobj_remove", oc->iobj_remove);
                    if (!items.empty())
                        a.removals.push_back(
                            {condition(o, "Object_Collect.iobj_conditions", oc->iobj_conditions, true), items,
                             "Object_Collect"});
                    m.actions.push_back(a);
                } else if (it != m.collectable.end()) {
                    warn(o, "a collectable outside every room and zoom view cannot be reached");
                }
            }
            if (const HitScript* hs = o->get<HitScript>()) board(o, *hs, placed, room, zoom, root);
            if (const Door_script* ds = o->get<Door_script>()) {
                int d = ds->door_val != 0 ? ds->door_val : name_number(o->name, 4);
                if (d <= 0 || d >= kFlagCount) {
                    fail(o,
                         "Door_script: door_val is 0 and the name carries no door number after four "
                         "characters");
                } else if (!placed) {
                    warn(o, "a door outside every room and zoom view cannot be reached");
                } else if (ds->zooming && zoom == 0) {
                    warn(o,
                         "Door_script: zooming is set but the door stands in a room, where it never answers");
                } else {
                    Action a = at(ActionKind::Door, o, room, zoom, root);
                    a.need_clear.push_back({kDoor, d});
                    a.sets.push_back({kDoor, d});
                    if (ds->saw_another_hint != 0) {
                        if (ds->saw_another_hint < 1 || ds->saw_another_hint >= kFlagCount)
                            fail(o, "Door_script.saw_another_hint: clue " +
                                        std::to_string(ds->saw_another_hint) +
                                        " lies outside the seen flags");
                        else
                            a.sets.push_back({kSeen, ds->saw_another_hint});
                    }
                    // The item is taken but not required: nothing is added to need, so the door
                    // also opens for a player without it.
                    if (ds->iobj_remove != 0) a.takes.push_back(ds->iobj_remove);
                    m.actions.push_back(a);
                }
                const eng::Object* clip =
                    ds->move_clip && (ds->moveX != 0 || ds->moveY != 0) ? ds->move_clip : nullptr;
                if (ds->move_clip && !clip) clip = ds->move_clip;
                // Stands outside the chain above, so a door with a usable number sets the starting
                // state of its panel and object even when no action was made for it.
                if (d > 0 && d < kFlagCount) reveal({{kDoor, d}}, o, false, ds->hide_arr, ds->show_arr, clip);
            }
        }

        // Inner views.
        if (zoom_container)
            if (const Container_Zoom* cz = zoom_container->get<Container_Zoom>()) {
                const std::string* lists[] = {&cz->inner1, &cz->inner2, &cz->inner3, &cz->inner4,
                                              &cz->inner5, &cz->inner6, &cz->inner7, &cz->inner8,
                                              &cz->inner9, &cz->inner10};
                for (int k = 1; k <= 10; ++k) {
                    const std::string& text = *lists[k - 1];
                    if (text.empty()) continue;
                    std::string field = "Container_Zoom.inner" + std::to_string(k);
                    std::vector<int> nums;
                    std::string error;
                    if (!parse_numbers(text, nums, error) || nums.empty()) {
                        fail(zoom_container, field + ": " + (error.empty() ? "no item number" : error));
                        continue;
                    }
                    if (!zoom_container->find("inner" + std::to_string(k)))
                        fail(zoom_container,
                             field + ": there is no view \"inner" + std::to_string(k) + "\" to open");
                    Action a;
                    a.kind = ActionKind::Inner;
                    a.object = zoom_container;
                    // The first number is the item that must be in hand, the rest are clues. The
                    // text "7,12,13" lets the holder of item 7 open the view and marks clues 12
                    // and 13.
                    a.item = nums[0];
                    a.need.push_back({kInv, nums[0]});
                    // The clues are joined back into text, "12,13" in that case, so that
                    // seen_list() applies its range check and reports under the same field name.
                    std::string rest;
                    for (size_t i = 1; i < nums.size(); ++i)
                        rest += (i > 1 ? "," : "") + std::to_string(nums[i]);
                    a.sets = seen_list(zoom_container, field, rest);
                    a.label = "inner view " + std::to_string(k) + " of item " + std::to_string(nums[0]);
                    m.actions.push_back(a);
                }
            }

        // Puzzles, one per view.
        for (auto& [z, view] : views) {
            std::vector<FoundPuzzle> found = find_puzzles(*view, z, with_lines, solve);
            if (found.size() > 1)
                warn(view, "holds " + std::to_string(found.size()) + " puzzles; they share one solved flag");
            for (FoundPuzzle& f : found) {
                Action a = at(ActionKind::Puzzle, f.object, 0, z, view);
                // Taken before the push below, so it is the index the puzzle is about to get.
                a.puzzle = static_cast<int>(m.puzzles.size());
                a.need_clear.push_back({kCode, z});
                // A gated puzzle waits for the clue that has the same number as its view.
                if (f.info.gated) a.need.push_back({kSeen, z});
                a.sets.push_back({kCode, z});
                const int hint = f.effects.saw_another_hint;
                const std::string& remove = f.effects.iobj_remove;
                const std::string& conditions = f.effects.iobj_conditions;
                const std::string type = f.info.kind;
                if (hint > 0 && hint < kFlagCount)
                    a.sets.push_back({kSeen, hint});
                else if (hint != 0)
                    fail(f.object,
                         "saw_another_hint: clue " + std::to_string(hint) + " lies outside the seen flags");
                std::vector<int> items = removal(f.object, type + ".iobj_remove", remove);
                if (!items.empty())
                    a.removals.push_back(
                        {condition(f.object, type + ".iobj_conditions", conditions, true), items, type});
                // Needs the scene walk above to be complete, since any spot of the view may have
                // set this. A view without such a spot gets false.
                a.ends = view_ends[z];
                a.label = f.info.kind + " " + f.object->path();
                if (!f.info.solvable) fail(f.object, f.info.kind + ": cannot be solved: " + f.info.why);
                // The move empties f.info, so the label and the failure message above have to be
                // built first. An unsolvable puzzle is stored as well, which keeps the index
                // valid; enabled() turns it down.
                m.puzzles.push_back(std::move(f.info));
                m.actions.push_back(a);
            }
        }
        if (zoom_container && !zoom_container->find("zoom_close"))
            fail(zoom_container, "there is no \"zoom_close\" button: an open view never closes");
    }

    // Models the places where an item is used, in three shapes: a key lock, a board that is its
    // own single slot, and a board with several slots under its panel. Filled slots are tracked as
    // hit flags, and the board is complete when all numbers in hit_arr are set.
    void board(const eng::Object* o, const HitScript& hs, bool placed, int room, int zoom,
               const eng::Object* root) {
        const bool key = o->name.find("key_hit") != std::string::npos;
        const bool is_board = o->name.find("board") != std::string::npos;
        if (hs.hit_arr.empty()) {
            fail(o, "HitScript: hit_arr is empty");
            return;
        }
        // One bad number drops the whole board, because it could never be recorded as filled and
        // the board would never complete.
        for (int n : hs.hit_arr)
            if (n < 1 || n >= kFlagCount) {
                fail(o, "HitScript.hit_arr: " + std::to_string(n) + " lies outside the item numbers");
                return;
            }
        std::vector<FlagRef> done;
        for (int n : hs.hit_arr) done.push_back({kHit, n});
        std::vector<FlagRef> on_complete;
        if (hs.Saw_Another_Hint != 0) {
            if (hs.Saw_Another_Hint < 1 || hs.Saw_Another_Hint >= kFlagCount)
                fail(o, "HitScript.Saw_Another_Hint: clue " + std::to_string(hs.Saw_Another_Hint) +
                            " lies outside the seen flags");
            else
                on_complete.push_back({kSeen, hs.Saw_Another_Hint});
        }
        // Comes before the placement test, so a board outside every room still gets the starting
        // state of its panel and object.
        reveal(done, o, hs.Panel_Active, hs.hide_arr, hs.show_arr);
        if (!placed) {
            warn(o, "a board outside every room and zoom view cannot be reached");
            return;
        }
        if (key) {
            // Both locks take item 6 but record their own flag, 6 or 50, so each can be filled
            // once and the order is free. Zero stands for any other name.
            int flag = o->name == "key_hit1" ? 6 : o->name == "key_hit2" ? 50 : 0;
            if (flag == 0) {
                warn(o, "a key lock target other than \"key_hit1\" and \"key_hit2\" accepts no item");
                return;
            }
            Action a = at(ActionKind::Use, o, room, zoom, root);
            a.item = 6;
            a.need.push_back({kInv, 6});
            a.need_clear.push_back({kHit, flag});
            a.sets.push_back({kHit, flag});
            // Each lock completes only when both flags are set, whatever its own hit_arr lists.
            a.completes_when = {{kHit, 6}, {kHit, 50}};
            a.on_complete = {};
            // The target's own clue is marked when the key is used on it.
            a.sets.insert(a.sets.end(), on_complete.begin(), on_complete.end());
            // Hands the item back after the first lock, so the second can still be filled.
            a.return_unless = true;
            a.label = "use item 6 on " + o->path();
            m.actions.push_back(a);
            return;
        }
        if (!is_board) {
            warn(o,
                 "HitScript on an object whose name holds neither \"board\" nor \"key_hit\": no item can be "
                 "used on it");
            return;
        }
        // Item `item` dropped on `target`, filling slot `slot` of the board.
        auto use_on = [&](const eng::Object* target, int item, int slot) {
            Action a = at(ActionKind::Use, target, room, zoom, root);
            a.item = item;
            a.need.push_back({kInv, item});
            a.need_clear.push_back({kHit, slot});
            a.sets.push_back({kHit, slot});
            a.completes_when = done;
            a.on_complete = on_complete;
            // Does not end the game at the first item: apply() looks at this only when every slot
            // in completes_when is filled.
            a.ends = hs.char_scale != 0;
            a.label = "use item " + std::to_string(item) + " on " + target->path();
            return a;
        };
        // With one entry the board itself is the target, and the same number serves as item and
        // slot: {14} means item 14 dropped here sets hit flag 14.
        if (hs.hit_arr.size() == 1) {
            m.actions.push_back(use_on(o, hs.hit_arr[0], hs.hit_arr[0]));
            return;
        }
        // The loop further down counts from the first entry to the last, so a gap would invent
        // items: {3,5} would also offer item 4.
        int first = hs.hit_arr.front(), last = hs.hit_arr.back();
        for (size_t i = 1; i < hs.hit_arr.size(); ++i)
            if (hs.hit_arr[i] != hs.hit_arr[i - 1] + 1) {
                fail(o,
                     "HitScript.hit_arr: the entries of a board of several slots must be consecutive item "
                     "numbers in ascending order");
                return;
            }
        // Type 2 ties each item to the slot of its own number, so {11,12,13} gives three actions.
        // Type 1 lets any of the items go into any slot, which gives nine. The hit flag follows
        // the slot and the inventory flag the item, so a wrong pairing cannot occur in type 1.
        for (int d = first; d <= last; ++d) {
            std::vector<int> slots;
            if (hs.Hit_Type == 2)
                slots.push_back(d);
            else if (hs.Hit_Type == 1)
                slots = hs.hit_arr;
            for (int p : slots) {
                const eng::Object* target = o->find("panel/" + std::to_string(p));
                if (!target) {
                    fail(o, "HitScript: there is no slot \"panel/" + std::to_string(p) + "\"");
                    continue;
                }
                Action a = use_on(target, d, p);
                a.visible.push_back(o);
                // at() registered the slot alone. The board stands in the visibility list too, and
                // visible() needs a root entry for it.
                m.location_root[o] = root;
                m.actions.push_back(a);
            }
        }
        if (hs.Hit_Type != 1 && hs.Hit_Type != 2)
            fail(o, "HitScript.Hit_Type " + std::to_string(hs.Hit_Type) +
                        " picks no slot (1: by the slot's name, 2: by the item)");
    }
};

}  // namespace

namespace {

// The ancestors of an object up to its room or view, each with the flags of
// the overrides that hide it.
void hiding_flags(const Model& m, const eng::Object* o, std::vector<FlagRef>& out) {
    // An object with no recorded root is followed up to the top of the scene.
    auto root = m.location_root.find(o);
    const eng::Object* stop = root == m.location_root.end() ? nullptr : root->second;
    for (const eng::Object* n = o; n && n != stop; n = n->parent()) {
        auto ov = m.overrides.find(n);
        if (ov == m.overrides.end()) continue;
        // Flags from all hiding overrides are pooled, even those that hide only in combination.
        // This overstates what can hide the object, which at worst costs a reduction and does not
        // allow a wrong one.
        for (const Override& x : ov->second)
            if (!x.active) out.insert(out.end(), x.when.begin(), x.when.end());
    }
}

// Tells whether two actions can interfere: the lists passed are what one writes and what the other
// depends on.
bool meet(const std::vector<FlagRef>& a, const std::vector<FlagRef>& b) {
    for (const FlagRef& x : a)
        for (const FlagRef& y : b)
            if (x == y) return true;
    return false;
}

// Needs the final relevant_seen, and turns Model::reduce off where it finds a reason but never on.
// Once it has run, the actions must not be reordered, because several tables hold their positions.
void finish_model(Model& m) {
    // A look at a spot marks only clues; one whose clues no precondition reads changes nothing.
    std::vector<Action> kept;
    for (Action& a : m.actions) {
        if (a.kind == ActionKind::OpenZoom) {
            // Looking at the index alone is enough, since the flags of a spot come from
            // seen_list(), which yields only seen flags.
            std::vector<FlagRef> sets;
            for (const FlagRef& f : a.sets)
                if (m.relevant_seen.test(f.index)) sets.push_back(f);
            a.sets = sets;
        }
        kept.push_back(std::move(a));
    }
    m.actions = std::move(kept);
    // Sized by room number like room_objects, so reachable_rooms() can look up a room's exits
    // without scanning all actions.
    m.nav_from.assign(static_cast<size_t>(m.rooms) + 1, {});
    for (size_t i = 0; i < m.actions.size(); ++i) {
        const Action& a = m.actions[i];
        if (a.kind == ActionKind::Arrow || a.kind == ActionKind::Passage) {
            m.nav.push_back(static_cast<int>(i));
            if (a.room >= 1 && a.room <= m.rooms)
                m.nav_from[static_cast<size_t>(a.room)].push_back(static_cast<int>(i));
        }
        if (a.kind == ActionKind::OpenZoom) m.spots_of_view[a.target].push_back(static_cast<int>(i));
    }
    // What each action reads and writes.
    const size_t n = m.actions.size();
    // For each action: flags that must be set, flags that must be clear, flags it may set and
    // flags it may clear. All four lean towards too many entries, which makes the test for safe
    // actions stricter.
    std::vector<std::vector<FlagRef>> pos(n), neg(n), adds(n), dels(n);
    for (size_t i = 0; i < n; ++i) {
        const Action& a = m.actions[i];
        pos[i] = a.need;
        neg[i] = a.need_clear;
        for (const eng::Object* o : a.visible) hiding_flags(m, o, neg[i]);
        // An action inside a view also depends on a spot that opens it. The closing flags of all
        // its spots are taken, although one open spot would do.
        if (a.zoom != 0) {
            neg[i].push_back({kCode, a.zoom});
            for (int s : m.spots_of_view[a.zoom]) {
                const Action& sp = m.actions[static_cast<size_t>(s)];
                neg[i].insert(neg[i].end(), sp.exhausted.all.begin(), sp.exhausted.all.end());
                hiding_flags(m, sp.object, neg[i]);
            }
        }
        // The completion flags are counted for every use, not just the one that fills the last
        // slot.
        adds[i] = a.sets;
        adds[i].insert(adds[i].end(), a.on_complete.begin(), a.on_complete.end());
        if (a.kind == ActionKind::Collect) adds[i].push_back({kInv, a.item});
        for (int item : a.takes) dels[i].push_back({kInv, item});
        for (const Removal& r : a.removals)
            for (int item : r.items) dels[i].push_back({kInv, item});
        // Counted as spent even where apply() would keep the item.
        if (a.kind == ActionKind::Use) dels[i].push_back({kInv, a.item});
    }
    // A way that a shown passage or spot can close makes the rooms' sets change
    // under the search: no action is then taken alone.
    for (int i : m.nav) {
        std::vector<FlagRef> h;
        hiding_flags(m, m.actions[static_cast<size_t>(i)].object, h);
        if (!h.empty()) m.reduce = false;
    }
    // Taking an action alone is sound only while the player cannot leave it
    // behind for good: every way between rooms needs a way back. The ways
    // only ever appear (none is hidden, above), so a way back is there when
    // it always is (an arrow, or a passage nothing shows), or when it is the
    // only way into the room the player leaves from, or when the room a way
    // leads to reaches the start room over ways that are always there: the
    // player walked from the start room to the room left, over ways that
    // are all still there, so the start room leads back to it.
    auto always_there = [&m](const Action& a) {
        if (a.kind == ActionKind::Arrow) return true;
        auto root = m.location_root.find(a.object);
        const eng::Object* stop = root == m.location_root.end() ? nullptr : root->second;
        for (const eng::Object* o = a.object; o && o != stop; o = o->parent()) {
            auto b = m.base.find(o);
            // Stricter than visible(): any override disqualifies the way, even one that only shows
            // it, because its presence would then depend on flags.
            if (m.overrides.count(o) || !(b != m.base.end() ? b->second : o->active_self())) return false;
        }
        return true;
    };
    // The rooms that reach room 1 (where the player starts) over ways that
    // are always there.
    std::vector<bool> home(static_cast<size_t>(m.rooms) + 1, false);
    if (m.rooms >= 1) home[1] = true;
    // Repeats until a full pass adds nothing, since the order of the ways is arbitrary. With 3 to
    // 2 listed before 2 to 1, the first pass adds room 2, the second room 3, and the third ends
    // the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (int i : m.nav) {
            const Action& a = m.actions[static_cast<size_t>(i)];
            if (a.room < 1 || a.room > m.rooms || a.target < 1 || a.target > m.rooms) continue;
            if (home[static_cast<size_t>(a.room)] || !home[static_cast<size_t>(a.target)] || !always_there(a))
                continue;
            home[static_cast<size_t>(a.room)] = true;
            grew = true;
        }
    }
    for (int i : m.nav) {
        const Action& go = m.actions[static_cast<size_t>(i)];
        if (go.target >= 1 && go.target <= m.rooms && home[static_cast<size_t>(go.target)]) continue;
        // Take a way from room 2 to room 5 whose return passage starts hidden. It is accepted if
        // room 2 can be entered from room 5 alone: a player standing in room 2 came through that
        // passage, so it is already showing.
        bool back = false, only_way_in = go.room != 1;  // room 1 is also entered at the start
        bool any_back = false;
        for (int j : m.nav) {
            const Action& other = m.actions[static_cast<size_t>(j)];
            const bool reverse = other.room == go.target && other.target == go.room;
            if (reverse && always_there(other)) back = true;
            if (reverse) any_back = true;
            if (other.target == go.room && !reverse) only_way_in = false;
        }
        // One way without a sure return turns the reduction off for the whole model, not just for
        // that way.
        if (!back && !(any_back && only_way_in)) m.reduce = false;
    }
    m.safe.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Action& a = m.actions[i];
        // An action that may take an item away or end the game can close other choices, so it
        // always competes with the rest.
        if (a.kind == ActionKind::Use || a.ends || !dels[i].empty()) continue;
        bool ok = true;
        for (size_t j = 0; j < n && ok; ++j) {
            // A look at a spot that marks no clue never changes a state.
            if (j == i || (m.actions[j].kind == ActionKind::OpenZoom && m.actions[j].sets.empty())) continue;
            // The action must not block another, lose what it needs to another, or be blocked by
            // another. Two collectables with number 3 fail this: each sets the flag the other
            // needs clear. So does a puzzle whose view also holds a collectable, because solving
            // it closes the view. Spots without clues are skipped above since otherwise a puzzle
            // would clash with the very spot that opens its view.
            if (meet(adds[i], neg[j]) || meet(dels[j], pos[i]) || meet(adds[j], neg[i])) ok = false;
        }
        m.safe[i] = ok;
    }
}

}  // namespace

// The steps depend on each other: build the actions, collect the clues anything reads, filter the
// start state, then finish the tables. Findings are appended to whatever the caller's list already
// holds.
Model build_model(const eng::World& world, std::vector<Finding>& findings, bool with_lines,
                  bool solve_puzzles) {
    Builder b(world, findings, with_lines, solve_puzzles);
    b.build();
    Model& m = b.m;
    // Collects the seen flags that some precondition, end condition, completion test, removal
    // condition or override looks at. A clue not among them cannot change what the player can do.
    auto read = [&m](const FlagRef& f) {
        if (f.kind == kSeen) m.relevant_seen.set(f.index);
    };
    for (const Action& a : m.actions) {
        for (const FlagRef& f : a.need) read(f);
        for (const FlagRef& f : a.need_clear) read(f);
        for (const FlagRef& f : a.exhausted.all) read(f);
        for (const FlagRef& f : a.completes_when) read(f);
        for (const Removal& r : a.removals)
            for (const FlagRef& f : r.when.all) read(f);
    }
    for (const auto& [o, list] : m.overrides)
        for (const Override& x : list)
            for (const FlagRef& f : x.when) read(f);
    // The start was filled before it was known which clues matter, so it gets the same filter that
    // apply() uses for later states.
    m.start.flags[kSeen].w[0] &= m.relevant_seen.w[0];
    m.start.flags[kSeen].w[1] &= m.relevant_seen.w[1];
    finish_model(m);
    // Applies the same rule as apply(). Room 1 is the lowest number, so canonical() settles on it
    // at once and the start stays there.
    m.start.room = static_cast<int16_t>(m.canonical(m.start, 1));
    // The explicit move is needed because a member of a local object is copied on return
    // otherwise.
    return std::move(b.m);
}

// ---- exploring --------------------------------------------------------------------------

std::vector<int> Exploration::path_to(int state) const {
    // Follows the first-found parents back to the start, so the list is collected in reverse. It
    // is empty for the start state and for a negative index, such as a search result that was
    // never set.
    std::vector<int> out;
    for (int s = state; s > 0 && parent[static_cast<size_t>(s)] >= 0; s = parent[static_cast<size_t>(s)])
        out.push_back(via[static_cast<size_t>(s)]);
    std::reverse(out.begin(), out.end());
    return out;
}

// Can be stopped and resumed: it returns false when stop() asks for a pause, and a later call with
// the same Exploration goes on from there. It returns true once the search is over, be it
// complete, at the bound or at the first end. The from state counts only on the first call, while
// there are no states yet.
bool explore_some(const Model& m, size_t bound, Exploration& e, const std::function<bool()>& stop,
                  const State* from, bool until_end, bool reduce) {
    if (e.explored) return true;
    auto add = [&](const State& s, int parent, int via) {
        // A state met before keeps its first parent. States are expanded in the order they were
        // found, so that first way is also one with the fewest moves in the searched graph.
        auto [it, fresh] = e.index.emplace(s, static_cast<int>(e.states.size()));
        if (fresh) {
            e.states.push_back(s);
            e.parent.push_back(parent);
            e.via.push_back(via);
            e.depth.push_back(parent < 0 ? 0 : e.depth[static_cast<size_t>(parent)] + 1);
            e.next.emplace_back();
            e.expanded.push_back(false);
        }
        return it->second;
    };
    if (e.states.empty()) {
        e.action_taken.assign(m.actions.size(), false);
        add(from ? *from : m.start, -1, -1);
    }
    std::vector<std::pair<size_t, State>> moves;
    // The loop variable is the stored counter itself, and the list grows while it runs, serving as
    // the queue. A pause leaves the counter on the state that was about to be expanded, so none is
    // skipped.
    for (size_t& i = e.expanded_count; i < e.states.size(); ++i) {
        // Checked before a state is expanded, so the moves of the last one can take the total past
        // the bound. Hitting it marks the search as explored, and a later call does not resume.
        if (e.states.size() >= bound) {
            e.bound_hit = true;
            break;
        }
        if (stop && stop()) return false;
        const State s = e.states[i];
        e.expanded[i] = true;
        // An ended state gets no moves. The first one found is also among the nearest to the
        // start.
        if (s.ended) {
            if (e.first_end < 0) e.first_end = static_cast<int>(i);
            if (until_end) break;
            continue;
        }
        const std::vector<bool> reach = m.reachable_rooms(s);
        moves.clear();
        bool alone = false;
        for (size_t a = 0; a < m.actions.size(); ++a) {
            const Action& act = m.actions[a];
            if (!m.enabled(act, s, reach)) continue;
            State t = m.apply(act, s);
            // Moves that change nothing, such as a look at a spot without clues, would only add
            // loops to the graph.
            if (t == s) continue;
            // A safe action that keeps the player among the same rooms is taken alone.
            if (reduce && m.reduce && m.safe[a] && t.room == s.room) {
                alone = true;
                moves.clear();
                moves.emplace_back(a, t);
                break;
            }
            moves.emplace_back(a, t);
        }
        // Whether the action taken alone left another move out.
        if (alone)
            for (size_t a = 0; a < m.actions.size() && !e.reduced; ++a)
                if (a != moves.front().first && m.enabled(m.actions[a], s, reach) &&
                    !(m.apply(m.actions[a], s) == s))
                    e.reduced = true;
        // Two actions that lead to the same state put it into the list twice, so its length counts
        // moves and not distinct states.
        for (auto& [a, t] : moves) {
            e.action_taken[a] = true;
            int j = add(t, static_cast<int>(i), static_cast<int>(a));
            e.next[i].push_back(j);
        }
    }
    e.explored = true;
    return true;
}

// Runs the search without pauses and then fills can_finish. If 0 leads to 1 and 3, 1 leads to the
// end 2 and 3 has no moves, the backward pass marks 2, then 1, then 0, and state 3 is left as
// stuck.
Exploration explore(const Model& m, size_t bound, const State* from, bool until_end, bool reduce) {
    Exploration e;
    explore_some(m, bound, e, nullptr, from, until_end, reduce);
    // Backwards from every end (and from every state not looked into, which
    // the search cannot judge): which states can still finish.
    const size_t n = e.states.size();
    std::vector<std::vector<int>> back(n);
    for (size_t i = 0; i < n; ++i)
        for (int j : e.next[i]) back[static_cast<size_t>(j)].push_back(static_cast<int>(i));
    e.can_finish.assign(n, false);
    std::deque<int> queue;
    for (size_t i = 0; i < n; ++i)
        if (e.states[i].ended || !e.expanded[i]) {
            e.can_finish[i] = true;
            queue.push_back(static_cast<int>(i));
        }
    while (!queue.empty()) {
        int j = queue.front();
        queue.pop_front();
        for (int i : back[static_cast<size_t>(j)])
            if (!e.can_finish[static_cast<size_t>(i)]) {
                e.can_finish[static_cast<size_t>(i)] = true;
                queue.push_back(i);
            }
    }
    // States are numbered in the order they were found, so the first stuck one is among those
    // closest to the start and path_to() gives a short way to it. If none is stuck, first_stuck
    // keeps its initial value.
    for (size_t i = 0; i < n; ++i)
        if (!e.can_finish[i]) {
            e.first_stuck = static_cast<int>(i);
            break;
        }
    return e;
}

}  // namespace checker
