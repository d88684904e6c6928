// The fixed-table sliding puzzles: backup_empty1 (one empty cell) and
// backup_swap_empty1 (two empty cells, select a piece then a cell).
#include "puzzles/grid/grid_describe.h"
#include "puzzles/grid/grid_scripts.h"
#include "state/Global.h"
#include "state/Property.h"

// ---- backup_empty1 ---------------------------------------------------------------------------------

void backup_empty1::describe(eng::TypeBuilder<backup_empty1>& t) {
    describe_frame(t);
    t.method("check_fun", &backup_empty1::check_fun);
}

const FrameTraits& backup_empty1::traits() const {
    static const FrameTraits t{"backup_empty1", false};
    return t;
}

bool backup_empty1::set_up() {
    rules = grid::backup_empty1();
    if (!find_pieces(rules.pieces)) return false;
    for (int i = 1; i <= rules.pieces; ++i) {
        ensure_property(piece(i));
        piece(i)->add_collider();
    }
    // The empty cell is itself a piece, number empty_val. mclip2 holds it from here on, and
    // click_fun and check_fun rely on it staying set between moves.
    set_arrangement(start_arrangement());
    mclip2 = piece(empty_val);
    return true;
}

void backup_empty1::press(eng::Object*) { click_fun(); }

// One press is a whole move: the pressed piece becomes mclip1 and grid::slide decides whether it
// may trade places with the empty piece in mclip2. Pressing the empty piece itself is refused by
// the same call.
void backup_empty1::click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    const int pressed = number_of(target);
    if (pressed == 0) return;
    lower(target);
    // mclip1 stays set from an accepted press until check_fun clears it, so a press during the
    // slide ends here.
    if (mclip1) return;
    move = false;
    Global->Play_Sound("clk_snd");
    mclip1 = target;
    scale_Sequence.kill();
    scale_Sequence = bump(target, target->local_scale, 1.4f, 0.2f);
    raise(target);
    if (auto next = grid::slide(rules, arrangement(), pressed, empty_val)) {
        begin_move(std::move(*next));
        Global->Play_Sound("move_btn_snd");
        swap_places(mclip1, mclip2, 0.4f);
        raise(mclip2, mclip1);
        // The slide takes 0.4 s and the check comes at 0.5 s, after the pieces have arrived.
        // Lengthening the slide means moving the check as well.
        invoke("check_fun", 0.5f);
        return;
    }
    refused();
    mclip1 = nullptr;
    invoke("move_enab_fun", 0.5f);
}

// Settles the finished slide, then judges the arrangement. Just mclip1 is cleared, since mclip2
// remains the empty cell for the next press. With skip_val set no move is settled.
void backup_empty1::check_fun() {
    if (!skip_val && mclip1 && mclip2) {
        settle_move();
        lower(mclip2);
        mclip1 = nullptr;
    }
    const grid::Arrangement now = arrangement();
    if (!skip_val) log_counts("", grid::matching(rules, now));
    finish(grid::solved(rules, now));
}

void backup_empty1::gate_closed_line() { log().info("hint_false"); }

void backup_empty1::reset() {
    // The empty cell is put back after the shared reset, because set_up is where it is otherwise
    // assigned and the next slide needs it.
    eng::Object* empty_cell = mclip2;
    Grid_Frame::reset();
    mclip2 = empty_cell;
}

// ---- backup_swap_empty1 ------------------------------------------------------------------------------

void backup_swap_empty1::describe(eng::TypeBuilder<backup_swap_empty1>& t) {
    describe_frame(t);
    t.method("check_fun", &backup_swap_empty1::check_fun);
}

const FrameTraits& backup_swap_empty1::traits() const {
    static const FrameTraits t{"backup_swap_empty1"};
    return t;
}

bool backup_swap_empty1::set_up() {
    rules = grid::backup_swap_empty1();
    if (!find_pieces(rules.pieces)) return false;
    for (int i = 1; i <= rules.pieces; ++i) {
        eng::Object* o = piece(i);
        o->add_collider();
        Property& p = ensure_property(o);
        // Pieces 1 and 2 are made movable whatever the scene says; the others keep their own
        // marker. The `empty` list is then filled from the markers, so that grid::slide and the
        // pro tests in click_fun agree on which pieces are empty cells.
        if (i <= 2) p.pro = 1;
        rules.empty[static_cast<size_t>(i)] = p.pro == 0;
    }
    set_arrangement(start_arrangement());
    return true;
}

void backup_swap_empty1::press(eng::Object*) { click_fun(); }

// A move takes two presses: a piece with pro 1 becomes the selection in mclip1, then a piece with
// pro 0 is the empty cell it should slide into. Pressing another movable piece first just changes
// the selection.
void backup_swap_empty1::click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    if (target->name == "view") {
        if (mclip1)
            hint_spin(grid::neighbours(rules, val(number_of(mclip1))), 0.2f, 0.5f);
        else
            view_needs_selection();
        return;
    }
    const int pressed = number_of(target);
    // The selection outlives a move here, so `move` rather than mclip1 keeps presses out while a
    // slide or a refusal is running.
    if (pressed == 0 || !move) return;
    Property* p = prop(target);
    if (p->pro == 1) {
        stop_pulse();
        // The pulse may have stopped at any size, so the old selection goes back to its recorded
        // scale before the new one starts pulsing.
        if (mclip1) mclip1->local_scale = recorded_scale(mclip1);
        target->local_scale = recorded_scale(target);
        lower(target);
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        pulse(target, target->local_scale);
        raise(target);
        return;
    }
    if (p->pro != 0 || !mclip1) return;
    mclip2 = target;
    move = false;
    // bump below takes local_scale as its base, so the piece must first be back at its recorded
    // size or the pulse's momentary size would become the base.
    mclip1->local_scale = recorded_scale(mclip1);
    if (auto next = grid::slide(rules, arrangement(), number_of(mclip1), pressed)) {
        begin_move(std::move(*next));
        Global->Play_Sound("move_btn_snd");
        swap_Sequence.kill();
        swap_Sequence = bump(mclip1, mclip1->local_scale, 1.4f, 0.2f);
        swap_places(mclip1, mclip2, 0.4f);
        raise(mclip2, mclip1);
        invoke("check_fun", 0.5f);
        return;
    }
    refused();
    lower(mclip2);
    // A refusal drops the empty cell and keeps the selected piece, so another empty cell can be
    // tried without selecting again.
    mclip2 = nullptr;
    invoke("move_enab_fun", 0.5f);
}

void backup_swap_empty1::check_fun() {
    if (!skip_val && mclip1 && mclip2) {
        settle_move();
        lower(mclip2);
        // mclip1 is left set: the piece that slid is still selected and can go on to another empty
        // cell with one press.
        mclip2 = nullptr;
    }
    // Read after settle_move, so that the count and the result are for the arrangement with the
    // move made.
    const grid::Arrangement now = arrangement();
    log_counts("ans...", grid::matching(rules, now));
    finish(grid::solved(rules, now));
}

// ---- the puzzle kinds ------------------------------------------------------------------

const puzzles::Kind backup_empty1::puzzle_kind{
    .name = "backup_empty1",
    .grid = true,
    .puzzle = puzzles::own_object<backup_empty1>,
    .read = grid::read_fixed<grid::backup_empty1>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
const puzzles::Kind backup_swap_empty1::puzzle_kind{
    .name = "backup_swap_empty1",
    .grid = true,
    .puzzle = puzzles::own_object<backup_swap_empty1>,
    .read = grid::read_fixed<grid::backup_swap_empty1>,
    .solve = grid::solve_puzzle,
    .effects = grid::frame_effects,
};
