// Graded hints from the progress model: for the player's current progress,
// the first step of a shortest way to the end, told in three grades (where
// to go, what to do there, the exact step). A step already done is never
// told: the way is searched from the progress as it is now.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "checker/model.h"
#include "platform/script.h"

class Global;

namespace checker {

struct Hint {
    bool found = false;  // a way to the end exists
    int action = -1;     // the first step's action
    std::string where, what, step;
    const std::string& grade(int g) const { return g <= 1 ? where : g == 2 ? what : step; }
};

// The model's state for the progress of a running game.
State state_of(const Model& m, const Global& g);

// Every state reachable from the model's start with its distance to the
// end, made once, so that a hint for any of them is a look-up.
struct WayTable {
    Exploration explored;
    std::unordered_map<State, int, StateHash> index;
    std::vector<int> to_end;  // steps to the nearest end; -1: none
};
WayTable make_way_table(const Model& m, size_t bound = 1'000'000);

// `here`: the room the player stands in (0: unknown), so that a step in it
// is told as "here". With `table`, a state it holds is answered from it;
// any other is searched from.
Hint hint_for(const Model& m, const State& now, size_t bound = 200'000, int here = 0,
              const WayTable* table = nullptr);

}  // namespace checker

// The hint button: each press shows the next grade of help for the progress
// as it is, in the text object `hint_text` (and the log: "hint 2: ..."). A
// new first step starts again at the first grade. The model comes from a
// fresh load of the scene file the game runs, made on the first use.
//
// It also reveals the hotspots: the space key, or a press held still for
// `long_press` seconds anywhere, outlines for `reveal_seconds` every object
// of the open room or view that can be acted on now (spots that open,
// collectables, doors, boards whose item is in the bar, passages, puzzles).
class Hint_Button : public eng::Script {
public:
    eng::Object* hint_text = nullptr;  // where the hint is written; none: the log only
    float hint_seconds = 6;            // how long a hint stays up
    int grade = 0;                     // the grade last shown
    int step = -1;                     // the action that grade was about
    std::string shown;                 // the text last shown
    float reveal_seconds = 1.5f;
    float long_press = 0.6f;
    int revealed = 0;  // hotspots outlined by the last reveal

    void on_release() override;
    void on_update() override;
    void hint_fun();
    void hint_hide_fun();
    void reveal_fun();
    static void describe(eng::TypeBuilder<Hint_Button>& t);
    ~Hint_Button() override;

private:
    struct Loaded;
    Loaded* loaded_ = nullptr;
    bool load_failed_ = false;
    double press_start_ = 0;
    eng::Vec2 press_at_{};
    bool long_done_ = true;
    ::Global* model_for(bool quiet);  // loads the model when needed; nullptr when there is none
};
