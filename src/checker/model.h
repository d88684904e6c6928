// The progress model of a scene: the game reduced to its progress flags, the
// inventory and where the player stands, with every collect, item use, door,
// zoom spot, inner view, room change and puzzle as an action with its
// preconditions and effects. Built from a loaded (not yet begun) World, it is
// explored breadth-first to prove that the game can be finished from every
// state the player can reach, and it names the next steps for the hints.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/world.h"

namespace checker {

constexpr int kFlagCount = 105;  // every progress array holds flags 0..104

// The progress arrays the model tracks, and the inventory as one more set.
enum FlagKind : uint8_t { kObj, kSeen, kCode, kDoor, kHit, kInv, kKindCount };
const char* kind_name(FlagKind k);

struct FlagRef {
    FlagKind kind = kObj;
    int index = 0;
    bool operator==(const FlagRef&) const = default;
};

struct Bits {
    uint64_t w[2] = {0, 0};
    bool test(int i) const { return i >= 0 && i < kFlagCount && ((w[i >> 6] >> (i & 63)) & 1u); }
    void set(int i, bool on = true) {
        if (i < 0 || i >= kFlagCount) return;
        if (on)
            w[i >> 6] |= uint64_t(1) << (i & 63);
        else
            w[i >> 6] &= ~(uint64_t(1) << (i & 63));
    }
    bool operator==(const Bits&) const = default;
};

// What one moment of a game holds for the model.
struct State {
    std::array<Bits, kKindCount> flags{};
    int16_t room = 1;  // the room the player stands in
    int16_t zoom = 0;  // the zoom view open over it, 0 for none
    bool ended = false;
    bool has(FlagRef f) const { return flags[f.kind].test(f.index); }
    void set(FlagRef f, bool on = true) { flags[f.kind].set(f.index, on); }
    bool operator==(const State&) const = default;
};

struct StateHash {
    size_t operator()(const State& s) const;
};

// A condition list parsed: every token's flag must hold. An empty list holds.
struct Condition {
    std::vector<FlagRef> all;
    bool never = false;  // a token of no known kind: the list can never hold
};

// "Remove these items when the condition holds" (collectables, puzzles).
struct Removal {
    Condition when;
    std::vector<int> items;
    std::string script;  // the script type whose iobj_remove and iobj_conditions these are
};

enum class ActionKind { Arrow, Passage, OpenZoom, CloseZoom, Collect, Inner, Use, Door, Puzzle };
const char* action_kind_name(ActionKind k);

// A puzzle as the model sees it: its kind, whether its clue gates it and
// whether its rules can be solved from its start.
struct PuzzleInfo {
    std::string kind;  // script type
    bool gated = false;
    bool solvable = false;
    std::string why;                 // why it is not solvable, or how it was shown to be
    std::vector<std::string> lines;  // driver lines that solve it once its view is open
    std::string lines_error;         // why there are no lines
    std::string hint;                // the exact step a hint tells; "" for the common text
};

struct Action {
    ActionKind kind = ActionKind::Arrow;
    const eng::Object* object = nullptr;      // what the player presses (or drops onto)
    int room = 0;                             // where: in room `room`...
    int zoom = 0;                             // ...with zoom view `zoom` open (0: none); Inner: anywhere
    int target = 0;                           // Arrow, Passage: the room; OpenZoom: the view
    int item = 0;                             // Use, Inner: the item; Collect: the item taken
    std::vector<const eng::Object*> visible;  // must all be shown (see Model::visible)
    std::vector<FlagRef> need, need_clear;
    Condition exhausted;  // OpenZoom: when it holds the spot opens nothing (it only marks its clues)
    std::vector<FlagRef> sets;
    std::vector<int> takes;  // items taken from the bar when held
    std::vector<Removal> removals;
    // Use: the board whose flags complete it; its completion effects.
    std::vector<FlagRef> completes_when;
    std::vector<FlagRef> on_complete;
    bool keep_item = false;      // Use: the item stays in the bar (key lock; final board)
    bool return_unless = false;  // Use on the key lock: returned unless `completes_when` all hold
    bool ends = false;           // completing this ends the game
    int puzzle = -1;             // Puzzle: index into Model::puzzles
    std::string label;           // for reports: "collect Canvas/Bg1/obj1"
};

// A scene object whose activity the progress changes.
struct Override {
    std::vector<FlagRef> when;  // all set: the override applies
    bool active = false;
};

struct Model {
    std::vector<Action> actions;
    std::vector<PuzzleInfo> puzzles;
    State start;
    int rooms = 0;
    // Base activity and the progress overrides of every object the actions look at.
    std::unordered_map<const eng::Object*, bool> base;
    std::unordered_map<const eng::Object*, std::vector<Override>> overrides;
    std::unordered_map<const eng::Object*, int> collectable;   // object -> item number
    std::unordered_map<int, const eng::Object*> item_objects;  // item number -> its collectable
    std::vector<const eng::Object*> room_objects;              // room number -> "Bg" + n (0: none)
    std::unordered_map<const eng::Object*, const eng::Object*> location_root;
    // The clues some precondition reads; the others are left out of the
    // states, so marking them does not multiply the states.
    Bits relevant_seen;

    // Whether the object and its ancestors up to its room or view are shown in `s`.
    bool visible(const eng::Object* o, const State& s) const;

    // Where the player stands is folded: a state keeps one room of the set of
    // rooms that reach each other (the lowest), and a zoom view is opened for
    // each action inside it and left after it. The arrow and passage actions
    // change the state only when they lead out of that set or mark clues.
    std::vector<int> nav;                                     // the arrow and passage actions
    std::vector<std::vector<int>> nav_from;                   // room -> the nav actions leading out of it
    std::unordered_map<int, std::vector<int>> spots_of_view;  // view -> its zoom spot actions
    std::vector<bool> reachable_rooms(const State& s) const;  // index: room number
    int canonical(const State& s, int room) const;
    // The room where `a` would happen in `s` (for an action in a view, the
    // room of a spot that opens it; `spot` is that spot's action), or -1.
    int place(const Action& a, const State& s, const std::vector<bool>& reach, int* spot = nullptr) const;
    bool enabled(const Action& a, const State& s) const;
    bool enabled(const Action& a, const State& s, const std::vector<bool>& reach) const;
    // The state after `a` (which must be enabled).
    State apply(const Action& a, const State& s) const;

    // Actions that, once enabled, stay enabled whatever else happens, and
    // disable nothing: taking one of them first loses no way to the end and
    // no way into a soft-lock, so the search takes only that one.
    std::vector<bool> safe;
    bool reduce = true;
};

struct Finding {
    bool error = false;  // false: a warning
    std::string path;    // the object the finding names ("" for the scene as a whole)
    std::string message;
};

// Builds the model of a loaded World; problems that make an action
// impossible to model are added to `findings`.
// `with_lines`: also work out the driver lines that solve each puzzle (for
// plans; the grid puzzles' lines cost a second solver run).
// `solve_puzzles`: false takes every puzzle whose rules read as solvable
// without solving it (the hints of a running game, whose scene the checker
// proves: the solvers take most of the model's time).
Model build_model(const eng::World& world, std::vector<Finding>& findings, bool with_lines = true,
                  bool solve_puzzles = true);

// The explored graph.
struct Exploration {
    std::vector<State> states;
    std::vector<int> parent;  // state -> the state it was first reached from (-1 for start)
    std::vector<int> via;     // state -> the action that reached it
    std::vector<int> depth;
    std::vector<std::vector<int>> next;  // successors
    std::vector<bool> expanded;
    bool bound_hit = false;
    // An action was taken alone where others could have been taken: the
    // ways found are ways, not necessarily the fewest steps.
    bool reduced = false;
    int first_end = -1;                               // a nearest finished state
    std::vector<bool> can_finish;                     // from this state the end can be reached
    int first_stuck = -1;                             // a nearest state from which it cannot
    std::vector<bool> action_taken;                   // per action: taken somewhere
    std::vector<int> path_to(int state) const;        // the actions from the start
    std::unordered_map<State, int, StateHash> index;  // state -> its number
    size_t expanded_count = 0;                        // states looked into so far (in order)
    bool explored = false;                            // the search is over
};

// Breadth-first from `from` (the model's start when null).
// With `until_end`, stops at the first end state found (the shortest way to
// it is then known; what lies beyond is not explored): the hints need no more.
// `reduce`: take a safe action alone (Model::safe) where the model allows it;
// without, every move is explored and every way found is a shortest one.
Exploration explore(const Model& m, size_t bound, const State* from = nullptr, bool until_end = false,
                    bool reduce = true);

// The search of explore() a part at a time, into `e` (empty at the first
// call): looks into states until `stop()` says so or the search is over,
// and returns whether it is (`e.explored`). The states, moves and index are
// then explore()'s; can_finish and first_stuck are left empty.
bool explore_some(const Model& m, size_t bound, Exploration& e, const std::function<bool()>& stop,
                  const State* from = nullptr, bool until_end = false, bool reduce = true);

}  // namespace checker
