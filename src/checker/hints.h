// Graded hints from the progress model: for the player's current progress,
// the first step of a shortest way to the end, told in three grades (where
// to go, what to do there, the exact step). A step already done is never
// told: the way is searched from the progress as it is now.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/model.h"
#include "platform/script.h"
#include "puzzles/grid/grid_rules.h"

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
    Exploration explored;  // the search it was made from; emptied once it is made
    std::unordered_map<State, int, StateHash> index;
    std::vector<int> to_end;  // steps to the nearest end; -1: none
};
WayTable make_way_table(const Model& m, size_t bound = 1'000'000);

// The same table made a slice at a time: each `step` works for about the
// time it is given and returns true once the table is made, so a game can
// build it over its frames without one long one.
class WayTableBuilder {
public:
    explicit WayTableBuilder(const Model& m, size_t bound = 1'000'000);
    bool step(double ms);
    bool done() const { return phase_ == Phase::Done; }
    // The table; valid once done.
    WayTable& table() { return t_; }

private:
    enum class Phase { Explore, Index, Back, Ends, Distances, Done };
    const Model& m_;
    size_t bound_;
    WayTable t_;
    Phase phase_ = Phase::Explore;
    size_t at_ = 0;  // how far the phase has gone
    std::vector<std::vector<int>> back_;
    std::vector<bool> ended_;
    std::deque<int> queue_;
};

// `here`: the room the player stands in (0: unknown), so that a step in it
// is told as "here". With `table`, a state it holds is answered from it;
// any other is searched from.
Hint hint_for(const Model& m, const State& now, size_t bound = 200'000, int here = 0,
              const WayTable* table = nullptr);

// The exact step of a hint as the running game `live` stands: for a grid
// puzzle, the next move from the arrangement its pieces stand in there (a
// short search, within a frame), with the controls to press; for any other
// hint its own step and no controls. The model knows only the puzzle's start.
struct LiveStep {
    std::string text;
    std::vector<std::string> presses;  // the objects to press, by name under `puzzle`
    std::string puzzle;                // the puzzle's path
    int toward = 0;  // the stepping stone the move leads to (0: the end; see next_grid_move)
};
// `toward`: the stone the last step told for the same puzzle (0: none).
LiveStep live_step(const Model& m, const Hint& h, const eng::World& live, int toward = 0);
// The same for a grid puzzle as the scene file has it (`puzzle`, its pieces
// on their home places), standing in `from` (nullptr: its start); `name`:
// what the player calls it; `bound`: the arrangements the search may look at
// (0: none, the rule's step only).
LiveStep grid_step(const eng::Object& puzzle, const grid::Arrangement* from, const std::string& name,
                   size_t bound, int toward = 0);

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
    float hint_seconds = 6;            // how long a short hint stays up (a long one longer)
    int grade = 0;                     // the grade last shown
    int step = -1;                     // the action that grade was about
    std::string shown;                 // the text last shown
    float reveal_seconds = 1.5f;
    float view_grow = 0;             // how far a long hint's panel may grow upwards over an open view
    float move_outline_seconds = 4;  // how long the third grade outlines the controls of a move
    float long_press = 0.6f;
    int revealed = 0;  // hotspots outlined by the last reveal

    void on_release() override;
    void on_update() override;
    // Whether the hints' model and table are made; they are made a few
    // milliseconds a frame from the first room on, and a press before then
    // shows "Thinking…" and the hint once they are.
    bool ready() const;
    // Makes what is left of them now, in one go (for tools and tests).
    void finish_now();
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
    int stone_step_ = -1;          // the step a grid puzzle's stepping stone was told for
    int stone_ = 0;                // that stone (see checker::next_grid_move)
    bool hint_waiting_ = false;    // a press came before the table was made
    bool reveal_waiting_ = false;  // so did a reveal
    // Takes the making of the model and table one part further within about
    // `ms` (the scene's load and the model are one part each); true once made.
    bool prepare(double ms);
    ::Global* model_for(
        bool quiet);  // the game's Global once the model is made; nullptr before or without one
    // Writes `text` into `hint_text` and shows it, its panel as tall as its lines.
    void show_text(const std::string& text);
    // Outlines the controls of a puzzle's next move where they are shown.
    void outline_controls(const checker::LiveStep& live);
    bool panel_sized_ = false;
    eng::Vec2 text_rect_{}, panel_rect_{};
    eng::Vec3 text_at_{};
    float font_size_ = 0;
};
