#include "checker/hints.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

#include "checker/move_words.h"
#include "checker/scene_text.h"
#include "checker/words.h"
#include "items/items_scripts.h"
#include "platform/backend.h"
#include "platform/engine.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "puzzles/puzzle_kinds.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace checker {

// The result has to equal, bit for bit, the form in which the exploration stores its states, or
// the look-up in the way table misses. That is why the seen flags are masked and the room is made
// canonical.
State state_of(const Model& m, const Global& g) {
    State s;
    auto copy = [&s](FlagKind k, const Flags& f) {
        // Both limits count: a shorter array leaves the remaining bits clear, and entries past
        // kFlagCount are ignored.
        for (int i = 0; i < kFlagCount && i < static_cast<int>(f.size()); ++i)
            if (f[static_cast<size_t>(i)]) s.flags[k].set(i);
    };
    copy(kObj, g.obj_arr);
    copy(kSeen, g.seen_arr);
    copy(kCode, g.code_arr);
    copy(kDoor, g.door_arr);
    copy(kHit, g.hit_arr);
    // Seen flags outside the model's relevant set are dropped, so two states that differ only in
    // those compare equal.
    s.flags[kSeen].w[0] &= m.relevant_seen.w[0];
    s.flags[kSeen].w[1] &= m.relevant_seen.w[1];
    for (int item : g.inv_arr.items())
        if (item > 0) s.flags[kInv].set(item);
    // A room number outside 1..m.rooms falls back to 1: with 9 rooms, both 0 and 10 become 1.
    // canonical receives s, so every flag must be filled in before this point.
    int room = g.current_bg >= 1 && g.current_bg <= m.rooms ? g.current_bg : 1;
    s.room = static_cast<int16_t>(m.canonical(s, room));
    return s;
}

WayTable make_way_table(const Model& m, size_t bound) {
    WayTableBuilder b(m, bound);
    while (!b.step(1e9)) {
    }
    return std::move(b.table());
}

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

WayTableBuilder::WayTableBuilder(const Model& m, size_t bound) : m_(m), bound_(bound) {}

bool WayTableBuilder::step(double ms) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double, std::milli>(ms));
    // The clock is read every few hundred pieces of work (every few
    // states looked into, each of which tries every action).
    auto out_of_time = [&, n = 0]() mutable { return (++n & 255) == 0 && Clock::now() >= until; };
    Exploration& e = t_.explored;
    for (;;) {
        switch (phase_) {
            case Phase::Explore:
                if (!explore_some(m_, bound_, e,
                                  [&, n = 0]() mutable { return (++n & 15) == 0 && Clock::now() >= until; }))
                    return false;
                phase_ = Phase::Index;
                break;
            case Phase::Index:
                // The search's own index of the states is the table's; of
                // the rest only the moves and which states end are kept.
                t_.index = std::move(e.index);
                e.index = {};
                ended_.resize(e.states.size());
                for (size_t i = 0; i < e.states.size(); ++i) ended_[i] = e.states[i].ended;
                e.states = {};
                e.parent = {};
                e.via = {};
                e.depth = {};
                e.expanded = {};
                e.can_finish = {};
                phase_ = Phase::Back;
                at_ = 0;
                back_.assign(ended_.size(), {});
                break;
            case Phase::Back:
                // Backwards from the ends over the explored moves: each state's distance.
                for (; at_ < ended_.size(); ++at_) {
                    if (out_of_time()) return false;
                    for (int j : e.next[at_]) back_[static_cast<size_t>(j)].push_back(static_cast<int>(at_));
                }
                e.next = {};
                phase_ = Phase::Ends;
                at_ = 0;
                t_.to_end.assign(ended_.size(), -1);
                break;
            case Phase::Ends:
                for (; at_ < ended_.size(); ++at_) {
                    if (out_of_time()) return false;
                    if (ended_[at_]) {
                        t_.to_end[at_] = 0;
                        queue_.push_back(static_cast<int>(at_));
                    }
                }
                phase_ = Phase::Distances;
                break;
            case Phase::Distances:
                while (!queue_.empty()) {
                    if (out_of_time()) return false;
                    const int j = queue_.front();
                    queue_.pop_front();
                    for (int i : back_[static_cast<size_t>(j)])
                        if (t_.to_end[static_cast<size_t>(i)] < 0) {
                            t_.to_end[static_cast<size_t>(i)] = t_.to_end[static_cast<size_t>(j)] + 1;
                            queue_.push_back(i);
                        }
                }
                back_ = {};
                ended_ = {};
                // A look-up needs only the index and the distances.
                e = Exploration{};
                phase_ = Phase::Done;
                break;
            case Phase::Done:
                return true;
        }
    }
}

namespace {

// The first step of a shortest way from `now` by the table: an action to a
// state one step nearer the end. -1 when the table cannot tell.
int first_step_by_table(const Model& m, const WayTable& t, const State& now) {
    auto it = t.index.find(now);
    if (it == t.index.end()) return -1;
    const int d = t.to_end[static_cast<size_t>(it->second)];
    // 0 means the state is an end already, -1 that the table knows no way on; the caller then
    // searches afresh.
    if (d <= 0) return -1;
    const std::vector<bool> reach = m.reachable_rooms(now);
    // The table keeps distances, not actions, so each enabled action is tried on the state until
    // one lands at d - 1. Among equally short ways the lowest action index wins, which keeps the
    // hint the same from press to press.
    for (size_t a = 0; a < m.actions.size(); ++a) {
        if (!m.enabled(m.actions[a], now, reach)) continue;
        State next = m.apply(m.actions[a], now);
        if (next == now) continue;
        auto n = t.index.find(next);
        if (n != t.index.end() && t.to_end[static_cast<size_t>(n->second)] == d - 1)
            return static_cast<int>(a);
    }
    return -1;
}

}  // namespace

LiveStep grid_step(const eng::Object& puzzle, const grid::Arrangement* from, const std::string& name,
                   size_t bound, int toward) {
    LiveStep out;
    const NextMove next = next_grid_move(puzzle, from, bound, toward);
    out.presses = next.presses;
    out.puzzle = puzzle.path();
    out.toward = next.toward;
    if (next.found) {
        out.text = next.text;
    } else {
        // No short way seen from here within the search a press may make:
        // the rule again, with a word on how to go about it.
        const std::string what = name.empty() ? std::string("the puzzle") : name;
        out.text = puzzle.rule.empty() ? "Bring a few pieces of " + what + " to their places, then ask again."
                                       : "A few pieces at a time. " + puzzle.rule;
    }
    return out;
}

LiveStep live_step(const Model& m, const Hint& h, const eng::World& live, int toward) {
    LiveStep out;
    if (!h.found || h.action < 0) return out;
    const Action& a = m.actions[static_cast<size_t>(h.action)];
    out.text = h.step;
    if (a.kind != ActionKind::Puzzle) return out;
    const ::puzzles::Kind* kind = ::puzzles::kind_named(m.puzzles[static_cast<size_t>(a.puzzle)].kind);
    if (!kind || !kind->grid || !m.puzzles[static_cast<size_t>(a.puzzle)].hint.empty()) return out;
    const eng::Object* running = live.find(a.object->path());
    const grid::Arrangement* from = running ? live_arrangement(*running) : nullptr;
    return grid_step(*a.object, from, Words{m}.puzzle(a), kMoveSolveBound, toward);
}

Hint hint_for(const Model& m, const State& now, size_t bound, int here, const WayTable* table) {
    Hint h;
    int first = table ? first_step_by_table(m, *table, now) : -1;
    if (first < 0) {
        Exploration e = explore(m, bound, &now, /*until_end=*/true);
        if (e.first_end < 0) {
            h.where = h.what = h.step = e.bound_hit ? "Keep exploring: every room may hold something."
                                                    : "No way to the end is left from here.";
            return h;
        }
        std::vector<int> path = e.path_to(e.first_end);
        if (path.empty()) return h;
        first = path.front();
    }
    h.found = true;
    h.action = first;
    const Action& a = m.actions[static_cast<size_t>(h.action)];
    const Words w{m};
    const std::vector<bool> reach = m.reachable_rooms(now);
    int spot = -1;
    const bool walk = a.kind == ActionKind::Arrow || a.kind == ActionKind::Passage;
    const int room = walk ? a.room : m.place(a, now, reach, &spot);
    const std::string in_room = w.place(room, here);
    const std::string spot_title = spot >= 0 ? Words::of(m.actions[static_cast<size_t>(spot)].object) : "";
    // Where the thing is, said after its name: " in the close-up of the desk", " in the cellar", " here".
    std::string at;
    if (a.zoom != 0)
        at = " in the close-up of " + (spot_title.empty() ? std::string("a spot") : spot_title);
    else
        at = in_room == "this room" ? " here" : " in " + in_room;
    auto either = [](const std::string& title, const char* generic) {
        return title.empty() ? std::string(generic) : title;
    };

    if (walk)
        h.where = "Go to " + either(w.room(a.target), "another room") + ".";
    else if (a.zoom != 0 && spot >= 0)
        h.where = "Look closer at " + either(spot_title, "a spot") +
                  (in_room == "this room" ? "" : " in " + in_room) + ".";
    else if (a.kind == ActionKind::Inner)
        h.where = "Look at the items in your bar.";
    else if (room > 0 && room == here)
        h.where = "Look around this room.";
    else
        h.where = "Go to " + in_room + ".";
    switch (a.kind) {
        case ActionKind::Collect:
            h.what = "There is something to pick up there.";
            h.step = "Pick up " + either(w.item(a.item), "the item") + at + ".";
            break;
        case ActionKind::Use: {
            const eng::Object* board = Words::board(a);
            const std::string place = Words::of(board);
            const HitScript* hs = board->get<HitScript>();
            int empty = 0;
            if (hs && hs->hit_arr.size() > 1)
                for (int n : hs->hit_arr)
                    if (!now.has({kHit, n})) ++empty;
            if (empty > 1)
                h.what = capitalised(either(place, "something there")) + " has " + number_word(empty) +
                         " empty places.";
            else if (!place.empty())
                h.what = capitalised(place) + " needs something from your bar.";
            else
                h.what = "An item from your bar is needed there.";
            h.step = "Drag " + either(w.item(a.item), "the right item") + " from your bar onto " +
                     either(place, "the place it fits") + (place.empty() || at == " here" ? "" : at) + ".";
            break;
        }
        case ActionKind::Door:
            h.what = "Something there opens.";
            h.step = "Tap " + either(Words::of(a.object), "the door") + at + " to open it.";
            break;
        case ActionKind::Puzzle: {
            const PuzzleInfo& p = m.puzzles[static_cast<size_t>(a.puzzle)];
            const std::string name = w.puzzle(a);
            // The second grade tells how the puzzle works and where its
            // clue is, in the scene's own words; without them, only that
            // it can be solved.
            if (!a.object->rule.empty())
                h.what = a.object->rule;
            else
                h.what = name.empty() ? "A puzzle there can be solved now."
                                      : capitalised(name) + " can be solved now.";
            const ::puzzles::Kind* kind = ::puzzles::kind_named(p.kind);
            if (!p.hint.empty())
                h.step = p.hint;
            else if (kind && kind->grid)
                // Without the running game the arrangement is not known: the
                // button tells the move (live_step); this is the rule's step.
                h.step = grid_step(*a.object, nullptr, name, 0).text;
            else
                h.step =
                    "Solve " + either(name, "the puzzle") + (p.gated ? ": you have seen its clue." : ".");
            break;
        }
        case ActionKind::Inner:
            h.what = "One of them shows more when you tap it.";
            h.step = "Tap " + either(w.item(a.item), "the item") + " in your bar to look at it closely.";
            break;
        case ActionKind::Arrow:
        case ActionKind::Passage: {
            h.what = "Something there is worth a look.";
            const std::string from = a.room == here ? "" : " in " + w.place(a.room, here);
            const std::string to = " to " + either(w.room(a.target), "the next room");
            if (a.kind == ActionKind::Arrow)
                h.step = std::string("Take the arrow on the ") +
                         (a.object->name == "left_arw" ? "left" : "right") + from + to + ".";
            else
                h.step = "Go through " + either(Words::of(a.object), "the passage") + from + to + ".";
            break;
        }
        case ActionKind::OpenZoom:
        case ActionKind::CloseZoom:
            h.what = "A spot there shows something new.";
            h.step =
                "Look closer at " + either(Words::of(a.object), "a spot") + at + " and read what it shows.";
            break;
    }
    return h;
}

}  // namespace checker

// ---- the button ----------------------------------------------------------------------------

namespace {

// How long the making of the hints' model and table may take of a frame.
constexpr double kPrepareMsPerFrame = 3.0;
const char* const kThinking = "Thinking\u2026";

// A long hint's font and width against the scene's.
constexpr float kLongTextScale = 0.82f;
constexpr float kLongTextWiden = 1.35f;
// Over an open view: the width, and the smallest font a long hint is set in.
constexpr float kViewWiden = 1.1f;
constexpr float kSmallestFont = 14.0f;

// The time a hint stays up beyond `hint_seconds`: a second for every 25
// characters past the 80 of a short hint.
float read_more_seconds(const std::string& text) {
    return text.size() > 80 ? static_cast<float>(text.size() - 80) / 25.0f : 0.0f;
}

// How many lines `text` takes wrapped at `width` em, as the backends wrap it
// (greedy, at spaces).
int wrapped_lines(const std::string& text, float width) {
    const float space = eng::text_width_em(" ");
    int lines = 1;
    float line = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t stop = text.find_first_of(" \n", at);
        if (stop == std::string::npos) stop = text.size();
        const float word = eng::text_width_em(std::string_view(text).substr(at, stop - at));
        if (word > 0) {
            const float with = line == 0 ? word : line + space + word;
            if (with > width && line > 0) {
                ++lines;
                line = word;
            } else {
                line = with;
            }
        }
        if (stop < text.size() && text[stop] == '\n') {
            ++lines;
            line = 0;
        }
        at = stop + 1;
    }
    return lines;
}

}  // namespace

struct Hint_Button::Loaded {
    eng::Engine engine;
    bool scene_loaded = false;
    checker::Model model;
    // Made with the model, a slice a frame: each press is then a look-up.
    std::unique_ptr<checker::WayTableBuilder> ways;
};

Hint_Button::~Hint_Button() { delete loaded_; }

void Hint_Button::describe(eng::TypeBuilder<Hint_Button>& t) {
    t.field("hint_text", &Hint_Button::hint_text);
    t.field("hint_seconds", &Hint_Button::hint_seconds);
    t.method("hint_hide_fun", &Hint_Button::hint_hide_fun);
    t.field("grade", &Hint_Button::grade);
    t.field("step", &Hint_Button::step);
    t.field("shown", &Hint_Button::shown);
    t.field("reveal_seconds", &Hint_Button::reveal_seconds);
    t.field("move_outline_seconds", &Hint_Button::move_outline_seconds);
    t.field("view_grow", &Hint_Button::view_grow);
    t.field("long_press", &Hint_Button::long_press);
    t.field("revealed", &Hint_Button::revealed);
    t.method("hint_fun", &Hint_Button::hint_fun);
    t.method("reveal_fun", &Hint_Button::reveal_fun);
}

void Hint_Button::on_release() { hint_fun(); }

bool Hint_Button::ready() const { return loaded_ && loaded_->ways && loaded_->ways->done(); }

bool Hint_Button::prepare(double ms) {
    if (ready()) return true;
    if (load_failed_) return false;
    if (!loaded_) {
        // The model is made from the scene as the file holds it, before any
        // script has changed it: first its load, in a frame of its own.
        const std::string& file = world().services().scene_file;
        auto l = std::make_unique<Loaded>();
        l->engine.services.log.sink = nullptr;
        // The scene is loaded with the running game's own script types; the
        // model's engine never runs a frame, so it needs no other service.
        eng::EngineSetup setup;
        setup.scene = file;
        setup.register_scripts = [&types = world().registry()](eng::ScriptRegistry& r) { r.add_all(types); };
        if (file.empty() || !l->engine.start(setup, eng::make_headless_backend())) {
            world().log().error("Hint_Button: cannot read the scene file \"" + file + "\" for hints");
            load_failed_ = true;
            return false;
        }
        loaded_ = l.release();
        return false;
    }
    if (!loaded_->ways) {
        // Then the model, in the next.
        std::vector<checker::Finding> findings;
        loaded_->model =
            checker::build_model(*loaded_->engine.world, findings, false, /*solve_puzzles=*/false);
        loaded_->ways = std::make_unique<checker::WayTableBuilder>(loaded_->model);
        return false;
    }
    // Then the table, a slice a frame; what its making used goes back to
    // the system at once, not at the next large allocation.
    if (!loaded_->ways->step(ms)) return false;
    eng::give_back_free_memory();
    return true;
}

void Hint_Button::finish_now() {
    while (!load_failed_ && !prepare(1e9)) {
    }
}

::Global* Hint_Button::model_for(bool quiet) {
    Global* g = Global::of(object());
    if (!g) {
        if (!quiet)
            world().log().error("Hint_Button " + scene::where(object()) + ": the root has no Global script");
        return nullptr;
    }
    return ready() ? g : nullptr;
}

void Hint_Button::hint_fun() {
    if (!ready()) {
        Global* g = Global::of(object());
        if (load_failed_ || !g || g->menu_open || scene::ending_holds_input(*g)) {
            model_for(false);
            return;
        }
        // Not made yet: the panel says so, and the hint follows once it is.
        hint_waiting_ = true;
        shown = kThinking;
        if (hint_text && hint_text->text) {
            show_text(shown);
            cancel_invoke("hint_hide_fun");
        }
        return;
    }
    hint_waiting_ = false;
    Global* g = model_for(false);
    if (!g || g->menu_open || scene::ending_holds_input(*g)) return;
    const auto& ways = loaded_->ways->table();
    checker::State now = checker::state_of(loaded_->model, *g);
    checker::Hint h = checker::hint_for(loaded_->model, now, 200'000, g->current_bg, &ways);
    if (h.action != step) {
        step = h.action;
        grade = 0;
        // Already in the view where the step is made, where it lies is no
        // news: the first press tells what to do there.
        if (h.action >= 0) {
            const checker::Action& a = loaded_->model.actions[static_cast<size_t>(h.action)];
            if (a.zoom > 0 && g->zoom && g->current_zoom == a.zoom) grade = 1;
        }
    }
    if (grade < 3) ++grade;
    shown = h.grade(grade);
    if (grade == 3) {
        // The exact step as the game stands: a grid puzzle's next move from
        // its pieces as they are now, its controls outlined in the open view.
        // A stepping stone told before for the same puzzle is kept while the
        // player walks to it, so the moves told one after another get on.
        const checker::LiveStep live =
            checker::live_step(loaded_->model, h, world(), h.action == stone_step_ ? stone_ : 0);
        stone_step_ = h.action;
        stone_ = live.toward;
        shown = live.text;
        outline_controls(live);
    }
    if (hint_text && hint_text->text) {
        show_text(shown);
        // The hint stays up long enough to read (a longer one longer), then
        // clears the view.
        cancel_invoke("hint_hide_fun");
        invoke("hint_hide_fun", hint_seconds + read_more_seconds(shown));
    }
    world().log().info("hint " + std::to_string(grade) + ": " + shown);
}

void Hint_Button::show_text(const std::string& text) {
    if (!hint_text || !hint_text->text) return;
    // The panel grows upwards from its place in the scene to hold every
    // line: a puzzle's rule takes several.
    if (!panel_sized_) {
        panel_sized_ = true;
        text_rect_ = hint_text->rect_size;
        text_at_ = hint_text->local_position;
        font_size_ = hint_text->text->font_size;
        if (const eng::Object* panel = hint_text->find("panel")) panel_rect_ = panel->rect_size;
    }
    // A text of more than two lines is set a little smaller on a wider
    // panel. Over a room the panel grows upwards to hold it; over an open
    // view it stays clear of the view's panel, growing by `view_grow` at
    // most, and the text is set as large as fits there.
    float f = font_size_, width = text_rect_.x;
    auto lines_height = [&](float size) {
        return static_cast<float>(wrapped_lines(text, width / size)) * size * eng::kTextLineHeightEm +
               size * 0.3f;
    };
    const ::Global* g = ::Global::of(object());
    const bool over_view = g && g->zoom;
    if (f > 0 && width > 0 && wrapped_lines(text, width / f) > 2) {
        if (over_view) {
            width *= kViewWiden;
            const float room = text_rect_.y + view_grow;
            while (f > kSmallestFont && lines_height(f) > room) f -= 1;
            // Past the smallest font the panel still keeps its place.
            if (lines_height(f) > room) width = text_rect_.x * kLongTextWiden;
        } else {
            f *= kLongTextScale;
            width *= kLongTextWiden;
        }
    }
    float height = text_rect_.y;
    if (f > 0 && width > 0) height = std::max(text_rect_.y, lines_height(f));
    const float grow = height - text_rect_.y, widen = width - text_rect_.x;
    // Over a view a widened panel moves towards the middle, up to the middle,
    // so it keeps its right end off the view's skip button at the corner.
    const float shift = over_view && widen > 0 && text_at_.x > 0 ? -std::min(widen / 2, text_at_.x) : 0.0f;
    hint_text->text->font_size = f;
    hint_text->rect_size = {width, height};
    hint_text->local_position = {text_at_.x + shift, text_at_.y + grow / 2, text_at_.z};
    if (eng::Object* panel = hint_text->find("panel"))
        panel->rect_size = {panel_rect_.x + widen, panel_rect_.y + grow};
    hint_text->text->text = text;
    if (!hint_text->active_self()) hint_text->set_active(true);
}

void Hint_Button::outline_controls(const checker::LiveStep& live) {
    std::vector<eng::Rect> rects;
    for (const std::string& name : live.presses) {
        const eng::Object* o = world().find(live.puzzle + "/" + name);
        if (!o || !o->active_in_hierarchy()) continue;
        const eng::Rect r = o->collider ? o->collider_bounds() : o->bounds();
        if (r.width() > 0 && r.height() > 0) rects.push_back(r);
    }
    if (rects.empty()) return;
    const size_t n = rects.size();
    world().show_outlines(std::move(rects), world().time() + move_outline_seconds);
    world().log().info("hint controls shown: " + std::to_string(n));
}

void Hint_Button::hint_hide_fun() {
    if (hint_text) hint_text->set_active(false);
}

void Hint_Button::on_update() {
    // The model and table are made from the first room on (or from a press
    // before it), a few milliseconds a frame.
    if (!ready() && !load_failed_) {
        const Global* g = Global::of(object());
        if ((g && g->Bg_Entered) || hint_waiting_ || reveal_waiting_) prepare(kPrepareMsPerFrame);
    }
    if (ready() && hint_waiting_) hint_fun();
    if (ready() && reveal_waiting_) {
        reveal_waiting_ = false;
        reveal_fun();
    }
    const eng::PointerState& p = world().pointer();
    if (p.down) {
        press_start_ = world().time();
        press_at_ = p.screen;
        long_done_ = false;
    }
    if (!p.held) long_done_ = true;
    bool held_long = false;
    if (!long_done_ && world().time() - press_start_ >= long_press) {
        long_done_ = true;
        const float dx = p.screen.x - press_at_.x, dy = p.screen.y - press_at_.y;
        held_long = dx * dx + dy * dy < 16 * 16;  // a drag is no long press
    }
    if (world().key_down(eng::Key::Space) || held_long) reveal_fun();
}

void Hint_Button::reveal_fun() {
    if (!ready() && !load_failed_) {
        reveal_waiting_ = true;  // shown once the model is made
        return;
    }
    Global* g = model_for(true);
    if (!g || g->menu_open || g->inner_open || scene::ending_holds_input(*g)) return;
    const checker::Model& m = loaded_->model;
    checker::State now = checker::state_of(m, *g);
    const std::vector<bool> reach = m.reachable_rooms(now);
    std::vector<eng::Rect> rects;
    for (const checker::Action& a : m.actions) {
        using checker::ActionKind;
        if (a.kind == ActionKind::Arrow || a.kind == ActionKind::CloseZoom || a.kind == ActionKind::Inner)
            continue;
        if (g->zoom ? a.zoom != g->current_zoom : a.zoom != 0 || a.room != g->current_bg) continue;
        if (!m.enabled(a, now, reach)) continue;
        if (a.kind == ActionKind::OpenZoom && checker::holds(a.exhausted, now)) continue;
        eng::Object* live = world().find(a.object->path());
        if (!live || !live->active_in_hierarchy()) continue;
        eng::Rect r = live->collider ? live->collider_bounds() : live->bounds();
        if (r.width() <= 0 || r.height() <= 0) {
            // A puzzle: the pieces and keys its object holds.
            bool any = false;
            for (const eng::Object* c : live->children()) {
                if (!c->active_in_hierarchy() || !c->collider) continue;
                eng::Rect b = c->collider_bounds();
                r = any ? eng::Rect{std::min(r.min_x, b.min_x), std::min(r.min_y, b.min_y),
                                    std::max(r.max_x, b.max_x), std::max(r.max_y, b.max_y)}
                        : b;
                any = true;
            }
            if (!any) continue;
        }
        bool again = false;  // a board of several slots is one action per item
        for (const eng::Rect& q : rects)
            if (q.min_x == r.min_x && q.min_y == r.min_y && q.max_x == r.max_x && q.max_y == r.max_y)
                again = true;
        if (!again) rects.push_back(r);
    }
    revealed = static_cast<int>(rects.size());
    world().show_outlines(std::move(rects), world().time() + reveal_seconds);
    world().log().info("hotspots shown: " + std::to_string(revealed));
}

namespace game {

void register_checker_scripts(eng::ScriptRegistry& r) { r.add<Hint_Button>("Hint_Button"); }

}  // namespace game
