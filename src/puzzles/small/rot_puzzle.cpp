// The rotation puzzle: a swinging dial and a button that confirms its angle.
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

// Registers the members under the names that other code looks up: invoke asks for move_enab_fun
// and open_fun, and button_calling searches for rot_fun and ok_fun, so a rename here must reach
// those strings too.
void rot_puzzle::describe(eng::TypeBuilder<rot_puzzle>& t) {
    t.field("answer", &rot_puzzle::answer);
    t.field("round_mc", &rot_puzzle::round_mc);
    t.field("mclip", &rot_puzzle::mclip);
    t.field("rot_angle", &rot_puzzle::rot_angle);
    t.field("clock_rot", &rot_puzzle::clock_rot);
    t.field("rot_clk", &rot_puzzle::rot_clk);
    t.field("clk_str", &rot_puzzle::clk_str);
    t.method("rot_fun", &rot_puzzle::rot_fun);
    t.method("ok_fun", &rot_puzzle::ok_fun);
    t.method("move_enab_fun", &rot_puzzle::move_enab_fun);
    t.method("open_fun", &rot_puzzle::open_fun);
}

void rot_puzzle::on_start() {
    Global = ::Global::of(object());
    if (!round_mc) {
        world().log().error("rot_puzzle " + scene::where(object()) +
                            ": no dial (round_mc); the puzzle does nothing");
        return;
    }
    // The Property carries the dial's angle in val: rot_fun writes it and ok_fun reads it, and
    // both return early without one.
    if (!round_mc->get<Property>()) round_mc->add<Property>();
}

void rot_puzzle::on_enable() {
    // Looks Global up again when it is still null, so enabling does not depend on on_start having
    // run first.
    if (!Global) Global = ::Global::of(object());
    if (Global)
        Global->test_fun(std::to_string(Global->current_zoom), flag(Global->seen_arr, Global->current_zoom),
                         "", 0);
}

// A missing Global counts as solved, so rot_fun and ok_fun stop at this test and ok_fun can use
// Global afterwards without its own null check.
bool rot_puzzle::solved() const { return !Global || flag(Global->code_arr, Global->current_zoom); }

void rot_puzzle::rot_fun() {
    // rot_clk shuts out presses while the dial moves. The next step starts from the rotation read
    // off the dial, so a press in mid-swing would start from an angle between two stops.
    if (!rot_clk || !alive(round_mc) || solved()) return;
    Property* p = round_mc->get<Property>();
    if (!p) return;
    rot_clk = false;
    small_puzzles::DialSwing s = small_puzzles::rot_step(round_mc->world_rotation(), rot_angle, clock_rot);
    clock_rot = s.clock_rot;
    // val takes the end angle of the swing at once, while the dial still needs 0.2 s to get there.
    p->val = s.angle;
    world().tweens().kill_target(round_mc);
    world().tweens().rotate(round_mc, {0, 0, static_cast<float>(s.angle)}, 0.2f, true);
    // The delay equals the tween's duration, so turning is allowed again when the dial should have
    // arrived. Change the two together.
    invoke("move_enab_fun", 0.2f);
}

void rot_puzzle::ok_fun() {
    // Once solved the dial only waits for the view to close.
    if (!alive(round_mc) || solved()) return;
    Property* p = round_mc->get<Property>();
    if (!p) return;
    rot_clk = false;
    // Appends the angle in the answer's own format, so progress can be checked as a text prefix.
    // With the answer "270,135," a first confirmation at 270 gives "270,", and one at 135 then
    // gives the whole text.
    clk_str += std::to_string(p->val);
    clk_str += ',';
    // Progress needs both a fitting prefix and the seen_arr flag of the current zoom; a right
    // angle without that flag falls through to the reset below.
    if (small_puzzles::confirmations_fit(answer, clk_str) && flag(Global->seen_arr, Global->current_zoom)) {
        // A fitting text shorter than the answer is a correct but unfinished entry, such as 4 of
        // the 8 characters of "270,135,". It is kept, and the dial may turn on to the next angle.
        if (clk_str.size() < answer.size()) {
            rot_clk = true;
            return;
        }
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 0.3f);
        return;
    }
    // The refusal is answered: a right angle before its clue is told so, a
    // wrong one sounds and shakes.
    if (small_puzzles::confirmations_fit(answer, clk_str)) {
        Global->say("Nothing happens. A clue is still to be found.");
        Global->Play_Sound("wrong_clk_snd");
    } else {
        Global->Play_Sound("wrong_clk_snd");
        Global->shake_effect();
    }
    // A refusal discards the earlier right confirmations as well. Text, dial, val and direction
    // all go back to the start together, so the next step leads down from 0 again.
    clk_str.clear();
    world().tweens().kill_target(round_mc);
    world().tweens().rotate(round_mc, {0, 0, 0}, 0.2f, true);
    p->val = 0;
    clock_rot = false;
    invoke("move_enab_fun", 0.2f);
}

void rot_puzzle::move_enab_fun() { rot_clk = true; }

void rot_puzzle::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

void rot_puzzle::on_disable() {
    // Confirmed angles survive a disable while inner_open is set; otherwise the entry starts
    // afresh. The direction below is cleared in both cases.
    if (mclip && Global && !Global->inner_open && alive(round_mc)) {
        rot_clk = true;
        clk_str.clear();
        // The running tween has to end before the rotation is written, or it would go on turning
        // the dial away from 0.
        world().tweens().kill_target(round_mc);
        round_mc->local_rotation = {0, 0, 0};
        // The angle read back follows the dial, which is at 0 again.
        if (Property* p = round_mc->get<Property>()) p->val = 0;
    }
    clock_rot = false;
}

// ---- the puzzle kind -------------------------------------------------------------------

namespace small_puzzles {

// The angles to confirm, one text each.
struct DialRules {
    std::vector<std::string> values;
};

bool read_dial(const puzzles::Found& f, std::any& rules, std::string& error) {
    const rot_puzzle& r = puzzles::script_of<rot_puzzle>(f);
    DialRules d;
    // Refuses a malformed answer before solving. "270,135" fails for want of the last comma, while
    // "270,135," yields two values.
    if (!answer_values(r.answer, d.values)) {
        error = "answer \"" + r.answer + "\" is not a list of angles each followed by \",\"";
        return false;
    }
    if (!r.round_mc) {
        error = "no dial (round_mc)";
        return false;
    }
    // solve_dial casts the rules back to DialRules and uses round_mc unchecked, so both rely on
    // this function having succeeded.
    rules = std::move(d);
    return true;
}

// The button under `view` whose click listeners call `method` of the script on `target`.
const eng::Object* button_calling(const eng::Object& view, const eng::Object& target,
                                  const std::string& method) {
    if (view.button)
        for (const auto& l : view.button->on_click)
            if (l.target == &target && l.method == method) return &view;
    // Searches the children depth first and returns the first match, so with several matching
    // buttons the earliest in child order is used.
    for (const eng::Object* c : view.children())
        if (const eng::Object* b = button_calling(*c, target, method)) return b;
    return nullptr;
}

// Follows the swinging dial from where it starts to each angle in turn.
puzzles::Solving solve_dial(const eng::Object& view, const puzzles::Found& f, const std::any& rules, bool) {
    const rot_puzzle& r = puzzles::script_of<rot_puzzle>(f);
    puzzles::Solving p;
    const eng::Object* turn = button_calling(view, *f.object, "rot_fun");
    const eng::Object* ok = button_calling(view, *f.object, "ok_fun");
    float angle = r.round_mc->world_rotation();
    bool clock = r.clock_rot;
    int current = round_half_even(wrap_degrees(angle));
    std::vector<std::string> lines;
    for (const std::string& v : std::any_cast<const DialRules&>(rules).values) {
        int want = name_number(v, 0);
        int steps = 0;
        // The swing repeats itself and may never meet the wanted angle, so the search stops after
        // 64 steps. A step of 45 from 0 is back at 0 after 10. An angle equal to the current one
        // needs no turn.
        while (current != want && steps < 64) {
            // Uses the same step rule as rot_fun and carries angle and direction over to the next
            // value, as the real dial does between confirmations.
            DialSwing s = rot_step(angle, r.rot_angle, clock);
            angle = static_cast<float>(s.angle);
            clock = s.clock_rot;
            current = s.angle;
            ++steps;
            if (turn) lines.push_back(puzzles::click_line(*turn, 0.4f));
        }
        if (current != want) {
            p.why = "the dial never points at " + v;
            return p;
        }
        if (ok) lines.push_back(puzzles::click_line(*ok, 0.4f));
    }
    p.solvable = true;
    p.why = "the dial reaches every angle of the answer";
    // Being solvable depends on the angles alone; the click lines also need both buttons, and
    // without them an error text is given instead.
    if (turn && ok) {
        p.lines = lines;
        p.lines.push_back("wait 1.5");
    } else {
        p.lines_error = "no button calls its rot_fun and ok_fun";
    }
    return p;
}

// The dial waits for its view's clue.
puzzles::Effects dial_effects(const puzzles::Found&) { return {true, 0, "", ""}; }

std::string dial_hint(const puzzles::Found& f) {
    std::string angles = puzzles::script_of<rot_puzzle>(f).answer;
    if (!angles.empty() && angles.back() == ',') angles.pop_back();
    return "Turn the dial to " + angles + " degrees and confirm each.";
}

}  // namespace small_puzzles

const puzzles::Kind rot_puzzle::puzzle_kind{
    .name = "rot_puzzle",
    .puzzle = puzzles::own_object<rot_puzzle>,
    .read = small_puzzles::read_dial,
    .solve = small_puzzles::solve_dial,
    .effects = small_puzzles::dial_effects,
    .hint = small_puzzles::dial_hint,
};
