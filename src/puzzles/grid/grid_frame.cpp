/*
 * Carries a grid puzzle from opening to closing, with pieces and buttons numbered from 1 and an
 * arrangement that gives each piece's cell. on_start runs the puzzle's set_up once; from then on
 * on_update turns a pointer press into current_target and a call of press, which starts the tweens
 * and schedules a check by name. The check ends in finish, which either lets presses in again or
 * saves and schedules open_fun to close the view. move is the lock between these steps: while it
 * is false no press is taken. on_disable cancels what is pending and resets the pieces.
 */
#include "puzzles/grid/grid_frame.h"

#include <algorithm>
#include <cmath>

#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

// ---- activation and deactivation ----------------------------------------------------------

void Grid_Frame::on_enable() {
    Global = ::Global::of(object());
    if (!Global) {
        log().error(std::string(traits().class_name) + " " + where() +
                    ": no Global controller above the puzzle");
        return;
    }
    if (traits().test_panel)
        Global->test_fun(std::to_string(Global->current_zoom), flag(Global->seen_arr, Global->current_zoom),
                         iobj_remove, saw_another_hint);
    // A skip offered by an earlier opening was cancelled when the view closed,
    // so the button shows 10 s after this opening.
    cancel_invoke("skip_visible");
    // With Skip off or the clue gate closed the button is hidden and nothing is scheduled, so a
    // gate that opens during this view has no effect on it here.
    if (Skip && clue_gate_open())
        invoke("skip_visible", 10);
    else
        scene::show(Global->zoom_find("skip"), false);
}

void Grid_Frame::on_disable() {
    if (!Global) return;
    scene::show(Global->zoom_find("skip"), false);
    cancel_invoke("skip_visible");
    // An inner view covers the zoom view: the puzzle stays as it is.
    if (Global->inner_open) return;
    forget_marks();
    // Without a successful set_up the tables hold no pieces to put back.
    if (!ready_) return;
    reset();
}

void Grid_Frame::on_start() {
    if (!Global) Global = ::Global::of(object());
    // set_up is tried once, even when it fails; ready_ then stays false and keeps on_update and
    // reset from working on missing pieces.
    if (set_up_done_) return;
    set_up_done_ = true;
    ready_ = set_up();
    if (ready_) note_marks_order();
}

void Grid_Frame::on_update() {
    if (!ready_ || !Global) return;
    frame_work();
    const eng::PointerState& p = world().pointer();
    // The collider lookup is made only in the frame the pointer goes down, with move set and a
    // zoom view open; otherwise hit is null and the rest is skipped.
    eng::Object* hit = p.down && move && Global->zoom ? world().collider_at(p.world) : nullptr;
    const bool mine = hit && (number_of(hit) > 0 || button_of(hit) > 0);
    // A piece or button counts only if it has a Property, while skip and view go by their names.
    // View is taken only by puzzles with view_hint.
    if (hit && ((mine && prop(hit)) || hit->name == "skip" || (traits().view_hint && hit->name == "view"))) {
        current_target = hit;
        // What the press is about to do stays marked while it happens.
        pressed_button_ = button_of(hit);
        // Copied before press runs, because a rotation replaces the arrangement during that call.
        pressed_from_ = arrangement();
        // End times for the marks, with -1 for none: a button pressed at 20 s is marked until 21.5
        // s, and view without a selection shows the map until 24 s. They are set ahead of press
        // because exchange_press may start the map or the refusal marks anew.
        pressed_until_ = pressed_button_ > 0 ? world().time() + 1.5 : -1;
        map_until_ = hit->name == "view" && !mclip1 ? world().time() + 4.0 : -1;
        refused_until_ = -1;
        press(hit);
    }
    update_marks();
}

void Grid_Frame::reset() {
    // Delayed calls and tweens have to stop before the pieces are put back, or a running move
    // would carry them off again.
    cancel_pending();
    stop_tweens();
    for (int i = 1; i <= piece_count(); ++i) {
        eng::Object* o = pieces_[static_cast<size_t>(i)];
        Property* pr = prop(o);
        if (!pr) continue;
        o->local_position = pr->position;
        o->local_scale = pr->scale;
        o->local_rotation = pr->rotation;
        lower(o);
    }
    set_arrangement(grid::identity(piece_count()));
    mclip1 = nullptr;
    mclip2 = nullptr;
    move = true;
}

// The check a closed view had scheduled must not run on the reset puzzle.
void Grid_Frame::cancel_pending() {
    // Drops an exchange whose pieces were still travelling; the arrangement keeps the cells from
    // before it.
    moving_to_.reset();
    cancel_invoke(traits().check);
    cancel_invoke("move_enab_fun");
    cancel_invoke("move_fun");
}

void Grid_Frame::stop_tweens() {
    scale_Sequence.kill();
    swap_Sequence.kill();
    auto& tw = world().tweens();
    for (size_t i = 1; i < pieces_.size(); ++i) tw.kill_target(pieces_[i]);
    for (size_t k = 1; k < buttons_.size(); ++k) {
        tw.kill_target(buttons_[k]);
        // A bump killed halfway leaves its button enlarged, so the recorded scale is restored
        // here. Pieces are left as the kill found them, and reset places them.
        if (Property* pr = prop(buttons_[k])) buttons_[k]->local_scale = pr->scale;
    }
}

bool Grid_Frame::clue_gate_open() const {
    // A seen_val of 0 means the puzzle asks for no clue; otherwise the current zoom's flag in
    // seen_arr must be set.
    return seen_val == 0 || (Global && flag(Global->seen_arr, Global->current_zoom));
}

// ---- skip ----------------------------------------------------------------------------------

void Grid_Frame::skip_visible() {
    if (!Global) return;
    // Ten seconds have passed since on_enable, so the view is checked again before the button
    // appears. With skip_by_view the zoom object decides instead of this one, for example "zoom3"
    // when current_zoom is 3.
    bool showing = object()->active_self();
    if (traits().skip_by_view) {
        eng::Object* view = Global->zoom_find("zoom" + std::to_string(Global->current_zoom));
        showing = view && view->active_self();
    }
    if (!showing) return;
    scene::show(Global->zoom_find("skip"), true);
    if (traits().skip_alert) Global->skip_ad_alert_show();
}

void Grid_Frame::press_skip() {
    move = false;
    skip_val = true;
    skip_fun();
}

// A skip takes the same road as a solved puzzle: the check runs 0.1 s later, and finish accepts
// any arrangement because skip_val is set. The clue gate still applies.
void Grid_Frame::skip_fun() {
    skip_val = true;
    if (Global) Global->skip_adfun();
    invoke(traits().check, 0.1f);
}

void Grid_Frame::move_enab_fun() { move = true; }

// ---- success and close ---------------------------------------------------------------------

void Grid_Frame::gate_closed_line() {
    log().error("Please Watch Hint...." + std::to_string(Global ? Global->current_zoom : 0));
}

// True means the puzzle is done and open_fun is on its way. An arrangement that does not match,
// without a skip, or a closed clue gate gives false and sets move, so the player can go on.
bool Grid_Frame::finish(bool matched) {
    if (!matched && !skip_val) {
        move = true;
        return false;
    }
    if (!Global) return false;
    if (!clue_gate_open()) {
        gate_closed_line();
        move = true;
        return false;
    }
    log().info("sucesss");
    // Input stays off for the 0.3 s until open_fun turns it on again.
    Global->mouse_enabled = false;
    set_flag(Global->code_arr, Global->current_zoom);
    Global->SaveGame();
    if (saw_another_hint != 0) set_flag(Global->seen_arr, saw_another_hint);
    if (!iobj_remove.empty()) Global->iobj_remove_conditions(iobj_conditions, iobj_remove);
    invoke("open_fun", 0.3f);
    return true;
}

void Grid_Frame::open_fun() {
    if (!Global) return;
    Global->Play_Sound("Dooropen_snd");
    if (Global->Zoom_Touch)
        Global->Zoom_Touch->hide_show_fun();
    else
        log().error(std::string(traits().class_name) + " " + where() +
                    ": Global has no Zoom_Touch to close the solved view");
    // Done even when there was no Zoom_Touch to call, so the input that finish took away comes
    // back in either case.
    Global->mouse_enabled = true;
    Global->zoom = false;
    after_close();
}

// ---- pieces --------------------------------------------------------------------------------

bool Grid_Frame::find_pieces(int n, int m) {
    // Slot 0 is a null filler, so piece i sits at index i: four pieces make a table of five.
    pieces_.assign(1, nullptr);
    buttons_.assign(1, nullptr);
    bool ok = true;
    for (int i = 1; i <= n; ++i) {
        eng::Object* o = object()->find("b" + std::to_string(i));
        if (!o) {
            log().error(std::string(traits().class_name) + " " + where() + ": no piece \"b" +
                        std::to_string(i) + "\" among its children; the puzzle stays off");
            // The search goes on after a miss, so one run logs everything that is absent. A single
            // miss empties both tables at the end.
            ok = false;
        }
        pieces_.push_back(o);
    }
    for (int k = 1; k <= m; ++k) {
        eng::Object* o = object()->find("btn" + std::to_string(k));
        if (!o) {
            log().error(std::string(traits().class_name) + " " + where() + ": no button \"btn" +
                        std::to_string(k) + "\" among its children; the puzzle stays off");
            ok = false;
        }
        buttons_.push_back(o);
    }
    if (!ok) {
        pieces_.assign(1, nullptr);
        buttons_.assign(1, nullptr);
    }
    return ok;
}

// A number out of range gives null, and that includes the 0 number_of returns for a foreign
// object.
eng::Object* Grid_Frame::piece(int i) const {
    return i >= 1 && i < static_cast<int>(pieces_.size()) ? pieces_[static_cast<size_t>(i)] : nullptr;
}
eng::Object* Grid_Frame::button(int k) const {
    return k >= 1 && k < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(k)] : nullptr;
}

Property* Grid_Frame::prop(eng::Object* o) const { return o ? o->get<Property>() : nullptr; }

Property& Grid_Frame::ensure_property(eng::Object* o) {
    // A Property already on the object is kept with its values; a new one is added only where
    // there is none.
    if (Property* p = o->get<Property>()) return *p;
    return *o->add<Property>();
}

// The answer 0 means the object is not one of the pieces, which the press handlers use to ignore
// it.
int Grid_Frame::number_of(eng::Object* o) const {
    for (size_t i = 1; i < pieces_.size(); ++i)
        if (pieces_[i] == o) return static_cast<int>(i);
    return 0;
}

int Grid_Frame::button_of(eng::Object* o) const {
    for (size_t k = 1; k < buttons_.size(); ++k)
        if (buttons_[k] == o) return static_cast<int>(k);
    return 0;
}

// The cell that piece i stands on, or 0 for a number outside the arrangement.
int Grid_Frame::val(int i) const {
    return i >= 1 && i < static_cast<int>(arrangement_.size()) ? arrangement_[static_cast<size_t>(i)] : 0;
}

// ---- the arrangement -----------------------------------------------------------------------

void Grid_Frame::set_arrangement(grid::Arrangement a) {
    // arrangement_ is what the rules read; val in each Property is a copy refreshed here, so
    // changing val alone would not move a piece for the check.
    arrangement_ = std::move(a);
    for (int i = 1; i <= piece_count() && i < static_cast<int>(arrangement_.size()); ++i)
        if (Property* p = prop(piece(i))) p->val = arrangement_[static_cast<size_t>(i)];
}

grid::Arrangement Grid_Frame::start_arrangement() const {
    // The start table counts only if it also has the unused slot 0, so nine pieces need ten
    // entries. Any other size starts each piece on its own cell.
    return rules.start.size() == pieces_.size() ? rules.start : grid::identity(piece_count());
}

// Holds the result of an exchange back until the pieces arrive: settle_move stores it,
// cancel_pending throws it away.
void Grid_Frame::begin_move(grid::Arrangement next) { moving_to_ = std::move(next); }

void Grid_Frame::settle_move() {
    if (!moving_to_) return;
    grid::Arrangement next = std::move(*moving_to_);
    moving_to_.reset();
    set_arrangement(std::move(next));
}

eng::Vec3 Grid_Frame::home(int cell) const {
    // Cells share the pieces' numbers: cell 4 is the place recorded for piece 4, whichever piece
    // stands there now.
    Property* p = prop(piece(cell));
    return p ? p->position : eng::Vec3{};
}

int Grid_Frame::recorded_order(eng::Object* o) const {
    Property* p = prop(o);
    return p ? p->sort_order : 0;
}

eng::Vec3 Grid_Frame::recorded_scale(eng::Object* o) const {
    Property* p = prop(o);
    // Falls back to the live scale without a Property, and to 1 for a null object.
    return p ? p->scale : (o ? o->local_scale : eng::Vec3{1, 1, 1});
}

void Grid_Frame::set_order(eng::Object* o, int order) {
    if (o && o->sprite) o->sprite->sorting_order = order;
}

void Grid_Frame::raise(eng::Object* o, eng::Object* like) {
    // Counts from the recorded order, so repeated calls do not climb. With like given, both pieces
    // of an exchange get the same order: a recorded 2 for the first makes 7 for each.
    set_order(o, recorded_order(like ? like : o) + 5);
}

void Grid_Frame::lower(eng::Object* o) { set_order(o, recorded_order(o)); }

// ---- animations ----------------------------------------------------------------------------

void Grid_Frame::pulse(eng::Object* o, eng::Vec3 base) {
    // One piece pulses at a time. A kill can leave it between sizes, which is why exchange_press
    // restores the recorded scale after stop_pulse.
    scale_Sequence.kill();
    auto& tw = world().tweens();
    scale_Sequence = tw.sequence();
    scale_Sequence.append(tw.scale(o, {base.x * 1.15f, base.y * 1.15f, base.z}, 0.5f))
        .append(tw.scale(o, base, 0.5f))
        .loops(-1, eng::LoopType::Yoyo);
}

void Grid_Frame::stop_pulse() { scale_Sequence.kill(); }

eng::Tween Grid_Frame::bump(eng::Object* o, eng::Vec3 base, float factor, float half) {
    auto& tw = world().tweens();
    eng::Tween seq = tw.sequence();
    // Takes twice half in all; the sequence is returned so that a caller can keep hold of it.
    seq.append(tw.scale(o, {base.x * factor, base.y * factor, base.z}, half)).append(tw.scale(o, base, half));
    return seq;
}

void Grid_Frame::view_needs_selection() {
    if (!Global) return;
    Global->say("Arrows show every move; tap a piece to see its own.");
    Global->Play_Sound("clk_snd");
}

void Grid_Frame::hint_spin(const std::vector<int>& cells, float first, float second) {
    auto& tw = world().tweens();
    for (int c : cells)
        for (int i = 1; i <= piece_count(); ++i) {
            // The hint names cells, not pieces: if piece 2 stands on cell 5, a 5 in the list turns
            // piece 2.
            if (val(i) != c) continue;
            eng::Object* o = piece(i);
            // A turn still running ends first (back where it started), so
            // repeated presses never leave a piece tilted.
            if (spins_.size() <= static_cast<size_t>(i)) spins_.resize(static_cast<size_t>(i) + 1);
            spins_[static_cast<size_t>(i)].kill(true);
            // Halves round to the even neighbour, as the default rounding mode does.
            const float r = std::nearbyint(o->local_rotation.z + 180.0f);
            // Turns half a circle and back. From 0 degrees r is 180 and the second target 0; from
            // 0.4 it is also 180, so the piece ends at exactly 0.
            spins_[static_cast<size_t>(i)] = tw.sequence();
            spins_[static_cast<size_t>(i)]
                .append(tw.rotate(o, {o->local_rotation.x, o->local_rotation.y, r}, first))
                .append(tw.rotate(o, {o->local_rotation.x, o->local_rotation.y, r - 180.0f}, second));
        }
}

void Grid_Frame::swap_places(eng::Object* a, eng::Object* b, float seconds, eng::Ease ease) {
    // Both places are read before either tween is made. The pieces land with z at 0, whatever
    // depth they had.
    temp_pos1 = a->local_position.xy();
    temp_pos2 = b->local_position.xy();
    auto& tw = world().tweens();
    tw.move(a, {temp_pos2.x, temp_pos2.y, 0}, seconds).ease(ease);
    tw.move(b, {temp_pos1.x, temp_pos1.y, 0}, seconds).ease(ease);
}

// Handles both presses of an exchange. With nothing selected the target becomes mclip1 and pulses;
// the next piece becomes mclip2, and the rules either accept the pair or both are let go.
void Grid_Frame::exchange_press(eng::Object* target, int pressed, bool pickable) {
    if (!mclip1) {
        if (!pickable) {
            // A piece that never exchanges: the line says so, and the marks
            // show the pieces that do, and where.
            if (Global)
                Global->say("That one only moves with the buttons; the arrows show the ones that swap.");
            map_until_ = world().time() + kRefusedMarkSeconds;
            return;
        }
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        pulse(target, target->local_scale);
        current_target = nullptr;
        raise(target);
        return;
    }
    // A second press on the selected piece leaves it selected and still pulsing.
    if (target == mclip1) return;
    mclip2 = target;
    stop_pulse();
    mclip1->local_scale = recorded_scale(mclip1);
    // An empty result means the rules forbid this pair; otherwise it holds the whole arrangement
    // after the exchange.
    if (auto next = grid::exchange(rules, arrangement(), number_of(mclip1), pressed)) {
        begin_move(std::move(*next));
        Global->Play_Sound("move_btn_snd");
        move = false;
        swap_places(mclip1, mclip2, 0.2f);
        raise(mclip2, mclip1);
        // The move takes 0.2 s, so the check at 0.3 s finds the pieces in place and can settle the
        // result.
        invoke("check_fun", 0.3f);
        return;
    }
    refused();
    // Where the first piece may go is shown again for a moment, with a line
    // saying why nothing moved.
    refused_piece_ = number_of(mclip1);
    refused_until_ = world().time() + kRefusedMarkSeconds;
    if (Global) Global->say("It cannot go there: the gold frames show where it may.");
    lower(mclip1);
    lower(mclip2);
    mclip1 = mclip2 = nullptr;
}

void Grid_Frame::rotate_piece(const grid::RotationStep& step) {
    Property* p = prop(piece(step.piece));
    // The press handlers set pro to 1 on all pieces first, so a 2 marks those this rotation moved.
    // The half-second tween ends as the 0.5 s check delay in the cycle puzzles runs out; a longer
    // one would still be running at the check.
    p->pro = 2;
    const eng::Vec3 to = home(step.to);
    world().tweens().move(piece(step.piece), {to.x, to.y, 0}, 0.5f);
}

void Grid_Frame::refused() {
    if (!Global) return;
    Global->Play_Sound("wrong_clk_snd");
    Global->shake_effect();
}

// ---- log lines -----------------------------------------------------------------------------

std::string Grid_Frame::value_list() const {
    std::string s;
    // After a skip the list stays empty; otherwise three pieces on cells 2, 1 and 3 give "2,1,3,"
    // with the closing comma.
    if (skip_val) return s;
    for (int i = 1; i <= piece_count(); ++i) s += std::to_string(val(i)) + ",";
    return s;
}

void Grid_Frame::log_counts(const std::string& prefix, int count) {
    log().info(prefix + value_list());
    log().info("cnt..." + std::to_string(count));
}

std::string Grid_Frame::where() const { return scene::where(object()); }
