// The cycle-shift puzzles: move_puzzle1 (buttons only, four groups of
// pieces to gather) and Swap_Move (four buttons and a few exchanges).
#include "puzzles/grid/grid_describe.h"
#include "puzzles/grid/grid_scripts.h"
#include "state/Global.h"
#include "state/Property.h"

namespace {

// The number after the first three characters of a button's name ("btn12").
int button_number(const eng::Object* o) {
    // Buttons count from 1, so the 0 given for a null object or a name that does not parse stands
    // for no button.
    int k = 0;
    return o && parse_name_number(o->name, 3, k) ? k : 0;
}

}  // namespace

// ---- move_puzzle1 ----------------------------------------------------------------------------------

void move_puzzle1::describe(eng::TypeBuilder<move_puzzle1>& t) {
    describe_frame(t);
    // These texts are what invoke and cancel_invoke look up: "chk_fun" here has to match the
    // spelling in move_fun and in traits().
    t.method("chk_fun", &move_puzzle1::chk_fun);
    t.method("move_fun", &move_puzzle1::move_fun);
    t.method("on_clk", &move_puzzle1::on_clk);
}

const FrameTraits& move_puzzle1::traits() const {
    // Static because a reference to it is returned. The last entry names the check that skip_fun
    // schedules and cancel_pending cancels, so it must equal the name registered in describe.
    static const FrameTraits t{"move_puzzle1", false, false, false, true, "chk_fun"};
    return t;
}

bool move_puzzle1::set_up() {
    rules = grid::move_puzzle1();
    total_objects = rules.pieces;
    total_buttons = grid::buttons(rules);
    // A missing piece or button ends the set-up with false; ready_ then stays false and on_update
    // ignores presses.
    if (!find_pieces(total_objects, total_buttons)) return false;
    for (int p = 1; p <= total_objects; ++p) {
        Property& pr = ensure_property(piece(p));
        pr.id = "b_num";
        pr.pro = p;
    }
    // Has to follow the loop above, since set_arrangement writes val only into pieces that already
    // have a Property.
    set_arrangement(start_arrangement());
    for (int p = 1; p <= total_buttons; ++p) {
        eng::Object* b = button(p);
        log().info(std::to_string(p) + "........" + (b->text ? b->text->text : b->name));
        Property& pr = ensure_property(b);
        // The frame finds what was pressed through colliders; here the buttons get one and the
        // pieces do not.
        b->add_collider();
        pr.val = p;
        pr.pro = 1;
    }
    return true;
}

void move_puzzle1::press(eng::Object*) { on_clk(); }

// Works from current_target, which on_update sets just before it calls press. Clearing move here
// keeps further presses out until chk_fun has judged the result.
void move_puzzle1::on_clk() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    const int k = button_of(target);
    if (k == 0) return;  // a piece: no visible effect
    count1 = 1;
    Global->Play_Sound("clk_snd");
    for (int p = 1; p <= total_objects; ++p) prop(piece(p))->pro = 1;
    move = false;
    st = k;
    // The bump is built on the recorded scale, not the live one: a press during an earlier bump
    // would otherwise take the enlarged size as its base. With 1.2 and 0.2 the button grows for
    // 0.2 s and is back after 0.4 s.
    const eng::Vec3 base = recorded_scale(target);
    bump(target, base, 1.2f, 0.2f);
    move_fun();
}

// The whole rotation at once: every piece of the cycle starts its half-second
// move now, so they all arrive together.
void move_puzzle1::move_fun() {
    // press_done stays set from here until chk_fun or reset clears it, so one press cannot rotate
    // the cycle twice.
    if (press_done) return;
    const grid::Rotation r = grid::rotate(rules, arrangement(), st);
    // The result is stored before any piece has travelled; the tweens below only bring the picture
    // up to it.
    set_arrangement(r.result);
    for (const grid::RotationStep& step : r.steps) {
        log().info("move");
        ++count1;
        rotate_piece(step);
    }
    if (!r.complete)
        log().warning("move_puzzle1 " + where() + ": button " + std::to_string(st) +
                      " found no piece to move on its cycle; the rotation ends there");
    press_done = true;
    invoke("chk_fun", 0.5f);
}

// Runs 0.5 s after the rotation, or 0.1 s after a skip. With a piece still out of place and no
// skip it clears press_done and sets move, and both are needed for the next press to work.
void move_puzzle1::chk_fun() {
    const grid::Arrangement now = arrangement();
    const int count = grid::matching(rules, now);
    log_counts("ans...", count);
    if (count < total_objects && !skip_val) {
        move = true;
        press_done = false;
        return;
    }
    // The count has already decided, hence the plain true. When finish refuses because of the clue
    // gate it has set move itself, so press_done is what remains to clear.
    if (!finish(true)) press_done = false;
}

void move_puzzle1::reset() {
    cancel_pending();
    stop_tweens();
    for (int p = 1; p <= total_objects; ++p) {
        eng::Object* o = piece(p);
        // on_disable calls reset only after a successful set_up, which gave every piece a
        // Property, so pr is used unchecked.
        Property* pr = prop(o);
        o->local_position = pr->position;
        o->local_scale = pr->scale;
        pr->pro = 1;
    }
    // The positions just restored are the homes, where piece i stands on cell i, and the identity
    // says the same.
    set_arrangement(grid::identity(total_objects));
    // No check of the closed view runs, so nothing waits for one.
    press_done = false;
    move = true;
}

// ---- Swap_Move -------------------------------------------------------------------------------------

void Swap_Move::describe(eng::TypeBuilder<Swap_Move>& t) {
    describe_frame(t);
    t.method("check_fun", &Swap_Move::check_fun);
    t.method("move_fun", &Swap_Move::move_fun);
    t.method("click_fun", &Swap_Move::click_fun);
}

const FrameTraits& Swap_Move::traits() const {
    static const FrameTraits t{"Swap_Move"};
    return t;
}

bool Swap_Move::set_up() {
    rules = grid::swap_move();
    total_objects = rules.pieces;
    total_buttons = grid::buttons(rules);
    if (!find_pieces(total_objects, total_buttons)) return false;
    for (int i = 1; i <= total_objects; ++i) {
        ensure_property(piece(i));
        // Pieces get colliders as well as buttons, since a press on a piece picks it for an
        // exchange.
        piece(i)->add_collider();
    }
    set_arrangement(start_arrangement());
    for (int k = 1; k <= total_buttons; ++k) {
        ensure_property(button(k)).val = k;
        button(k)->add_collider();
    }
    return true;
}

void Swap_Move::press(eng::Object*) { click_fun(); }

void Swap_Move::click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    if (target->name == "view") {
        // The cell under the selected piece is val of its number; the pieces on the neighbouring
        // cells spin to show where it can go.
        if (mclip1)
            hint_spin(grid::neighbours(rules, val(number_of(mclip1))), 0.5f, 0.5f);
        else
            view_needs_selection();
        return;
    }
    if (button_of(target) > 0 && target->name.find("btn") != std::string::npos) {
        count1 = 1;
        Global->Play_Sound("clk_snd");
        for (int p = 1; p <= total_objects; ++p) prop(piece(p))->pro = 1;
        // Read from the name, so "btn3" gives 3. The button's val is not consulted.
        pressed_button = button_number(target);
        move_fun();
        return;
    }
    const int pressed = number_of(target);
    if (pressed == 0) return;
    // A piece with no neighbour to exchange with is not picked.
    exchange_press(target, pressed, !grid::neighbours(rules, val(pressed)).empty());
}

void Swap_Move::move_fun() {
    const grid::Rotation r = grid::rotate(rules, arrangement(), pressed_button);
    set_arrangement(r.result);
    // Used in the log lines only. The range check keeps 0, the answer for an unreadable name, from
    // being used as an index into cycles.
    const size_t items = pressed_button >= 1 && pressed_button <= grid::buttons(rules)
                             ? rules.cycles[static_cast<size_t>(pressed_button)].size() + 1
                             : 0;
    // count1 was set to 1 by click_fun and rises once per step: three steps log 1, 2 and 3, and
    // the line after the loop logs 4.
    for (const grid::RotationStep& step : r.steps) {
        log().info("000000000000" + std::to_string(count1) + "....." + std::to_string(items));
        move = false;
        log().info("11111111111");
        ++count1;
        rotate_piece(step);
    }
    if (!r.complete)
        log().warning("Swap_Move " + where() + ": button " + std::to_string(pressed_button) +
                      " found no piece to move on its cycle; the rotation ends there");
    log().info("000000000000" + std::to_string(count1) + "....." + std::to_string(items));
    log().info("2222222222222");
    move = false;
    invoke("check_fun", 0.5f);
}

void Swap_Move::check_fun() {
    // One check serves both kinds of move. An exchange has both clips set and its result still
    // waiting, so it is settled here; a rotation stored its result in move_fun and leaves mclip2
    // null, which skips this block.
    if (!skip_val && mclip1 && mclip2) {
        settle_move();
        lower(mclip1);
        lower(mclip2);
        mclip1 = mclip2 = nullptr;
    }
    const grid::Arrangement now = arrangement();
    // The count goes to the log alone; grid::solved decides.
    log_counts("", grid::matching(rules, now));
    finish(grid::solved(rules, now));
}

// ---- the puzzle kinds ------------------------------------------------------------------

const puzzles::Kind move_puzzle1::puzzle_kind{
    .name = "move_puzzle1",
    .grid = true,
    .puzzle = puzzles::own_object<move_puzzle1>,
    .read = grid::read_fixed<grid::move_puzzle1>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
// set_up loads the same grid::swap_move table; changing it in one place alone would leave the two
// on different rules.
const puzzles::Kind Swap_Move::puzzle_kind{
    .name = "Swap_Move",
    .grid = true,
    .puzzle = puzzles::own_object<Swap_Move>,
    .read = grid::read_fixed<grid::swap_move>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
