// Swap_All_in_One: one class for exchange puzzles and sliding puzzles with one
// or several empty cells, set up entirely from the scene.
#include <algorithm>

#include "puzzles/grid/grid_describe.h"
#include "puzzles/grid/grid_scripts.h"
#include "state/Global.h"
#include "state/Property.h"

void Swap_All_in_One::describe(eng::TypeBuilder<Swap_All_in_One>& t) {
    describe_frame(t);
    t.field("answer", &Swap_All_in_One::answer);
    t.field("how_many_empty", &Swap_All_in_One::how_many_empty);
    t.template field<int>("saw_another_hint", &Swap_All_in_One::saw_another_hint).range(0, kLastFlag);
    t.template field<std::string>("iobj_remove", &Swap_All_in_One::iobj_remove);
    t.template field<std::string>("iobj_conditions", &Swap_All_in_One::iobj_conditions);
    t.field("self_puzzle", &Swap_All_in_One::self_puzzle);
    t.field("check_value_only", &Swap_All_in_One::check_value_only);
    t.field("_moveDuration", &Swap_All_in_One::_moveDuration);
    t.enum_field("_moveEffect", &Swap_All_in_One::_moveEffect, eng::ease_names());
    t.field("path_arr", &Swap_All_in_One::path_arr);
    t.field("path_available", &Swap_All_in_One::path_available);
    t.field("move_effect", &Swap_All_in_One::move_effect);
    t.field("move_with_rot", &Swap_All_in_One::move_with_rot);
    t.method("check_fun", &Swap_All_in_One::check_fun);
    t.method("click_fun", &Swap_All_in_One::click_fun);
    t.method("single_empty_click_fun", &Swap_All_in_One::single_empty_click_fun);
    t.method("multi_empty_click_fun", &Swap_All_in_One::multi_empty_click_fun);
}

const FrameTraits& Swap_All_in_One::traits() const {
    static const FrameTraits t{"Swap_All_in_One"};
    return t;
}

// With self_puzzle the gate is open from the start. Otherwise the seen_arr flag of the current
// zoom must be set, and without Global the gate counts as closed.
bool Swap_All_in_One::clue_gate_open() const {
    return self_puzzle || (Global && flag(Global->seen_arr, Global->current_zoom));
}

// Turns the scene settings and the pieces' Property values into `rules`. A missing piece, an empty
// path_arr or settings that make no puzzle return false; a doubtful answer or empty count is only
// warned about and the puzzle still starts.
bool Swap_All_in_One::set_up() {
    const std::string name = "Swap_All_in_One " + where();
    if (_moveDuration < 0.2f || _moveDuration > 2.0f) {
        const float kept = std::clamp(_moveDuration, 0.2f, 2.0f);
        log().warning(name + ": _moveDuration " + std::to_string(_moveDuration) + " is outside 0.2..2 s; " +
                      std::to_string(kept) + " is used");
        _moveDuration = kept;
    }
    // The number of path_arr entries is the number of pieces, even when path_available is false:
    // nine entries mean b1 to b9.
    const int n = static_cast<int>(path_arr.size());
    if (n == 0) {
        log().error(name + ": path_arr is empty, so the puzzle has no pieces; it stays off");
        return false;
    }
    if (!find_pieces(n)) return false;
    grid::AllInOneSettings s;
    s.answer = answer;
    s.how_many_empty = how_many_empty;
    s.check_value_only = check_value_only;
    s.path_arr = path_arr;
    s.path_available = path_available;
    s.tags.assign(static_cast<size_t>(n) + 1, "");
    s.markers.assign(static_cast<size_t>(n) + 1, 0);
    for (int a = 1; a <= n; ++a) {
        eng::Object* o = piece(a);
        if (!o->collider) o->add_collider();
        Property& p = ensure_property(o);
        // With 9 pieces and how_many_empty 2, pieces 1 to 7 become movable, while 8 and 9 keep the
        // marker the scene gave them. With 0 or 1 empty cells no marker is changed.
        if (how_many_empty > 1 && a <= n - how_many_empty) p.pro = 1;
        // Copied after the marker is written, so the rules see the same pro value that
        // multi_empty_click_fun will test.
        s.tags[static_cast<size_t>(a)] = p.id;
        s.markers[static_cast<size_t>(a)] = p.pro;
    }
    // The scene's layout is the start, so each piece begins on the cell of its own number.
    set_arrangement(grid::identity(n));
    std::string error;
    if (!grid::all_in_one(s, rules, error)) {
        log().error(name + ": " + error + "; the puzzle stays off");
        return false;
    }
    answer_arr = rules.check.answer;
    // An empty answer is left out of this warning. With three items and five compared pieces,
    // pieces 4 and 5 can never match.
    if (!answer_arr.empty() && static_cast<int>(answer_arr.size()) < rules.check.compare)
        log().warning(name + ": answer names " + std::to_string(answer_arr.size()) + " cells but " +
                      std::to_string(rules.check.compare) + " pieces are compared; the others never count");
    if (how_many_empty < 0 || how_many_empty >= n)
        log().warning(name + ": how_many_empty " + std::to_string(how_many_empty) +
                      " leaves no piece to move among " + std::to_string(n));
    for (size_t i = 0; i < answer_arr.size(); ++i)
        if (answer_arr[i] < 1 || answer_arr[i] > n)
            log().warning(name + ": answer item " + std::to_string(i + 1) + " names cell " +
                          std::to_string(answer_arr[i]) +
                          ", which the puzzle does not have; that piece never counts");
    // The single empty cell is the last piece, b9 of nine, and mclip2 holds it for as long as the
    // puzzle is in use.
    if (how_many_empty == 1) mclip2 = piece(n);
    return true;
}

// ---- input ---------------------------------------------------------------------------------

void Swap_All_in_One::frame_work() {
    // The trail: one fading copy of the moving piece a frame.
    if (move || !mclip1 || !move_effect || !Global || !Global->Prefab_Move_effect) return;
    eng::Object* copy = world().instantiate(Global->Prefab_Move_effect, object());
    if (!copy) return;
    copy->set_world_position(object()->world_position());
    copy->local_rotation = {0, 0, 0};
    // The recorded scale is used because the piece's live scale may be in the middle of a bump.
    copy->local_scale = recorded_scale(mclip1);
    copy->local_position = mclip1->local_position;
    if (mclip1->sprite) {
        if (!copy->sprite) copy->sprite = std::make_unique<eng::Sprite>();
        copy->sprite->image = mclip1->sprite->image;
        copy->sprite->image_id = mclip1->sprite->image_id;
        copy->sprite->size = mclip1->sprite->size;
        // One layer below the piece, so the trail is drawn behind it.
        copy->sprite->sorting_order = mclip1->sprite->sorting_order - 1;
        copy->sprite->color.a = 0.5f;
    }
    copy->set_active(true);
    // The callback captures the world and the copy rather than the script. The fade lasts half a
    // move, 0.15 s for a duration of 0.3, and then the copy is destroyed.
    eng::World* w = &world();
    world().tweens().fade_sprite(copy, 0, _moveDuration * 0.5f).on_complete([w, copy] { w->destroy(copy); });
}

// how_many_empty picks the handler, and each handler reads current_target instead of the
// parameter. Any value other than 0 and 1 goes to the several-empty handler.
void Swap_All_in_One::press(eng::Object*) {
    if (how_many_empty == 0)
        click_fun();
    else if (how_many_empty == 1)
        single_empty_click_fun();
    else
        multi_empty_click_fun();
}

void Swap_All_in_One::view_press() {
    if (!mclip1) return view_needs_selection();
    // Neighbour lists belong to cells, not pieces, so the piece's present cell is looked up first:
    // piece 3 standing on cell 5 shows the list of cell 5.
    temp_arr = grid::neighbours(rules, val(number_of(mclip1)));
    hint_spin(temp_arr, 0.2f, 0.5f);
}

// Exchange mode. The first press selects a piece and the second asks grid::exchange to trade the
// two; pressing the selected piece again changes nothing. The order of the presses matters,
// because the list of the first piece's cell decides.
void Swap_All_in_One::click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    if (target->name == "view") return view_press();
    const int pressed = number_of(target);
    if (pressed == 0) return;
    if (!mclip1) {
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        pulse(target, recorded_scale(target));
        raise(target);
        current_target = nullptr;
        return;
    }
    if (target == mclip1) return;
    mclip2 = target;
    // The pulse is stopped before the scale is restored, otherwise it could go on changing the
    // size.
    stop_pulse();
    mclip1->local_scale = recorded_scale(mclip1);
    temp_arr = grid::neighbours(rules, val(number_of(mclip1)));
    auto next = grid::exchange(rules, arrangement(), number_of(mclip1), pressed);
    // Unlike the several-empty mode, a refusal here clears both pieces, so the next press starts a
    // new selection.
    if (!next) {
        refused();
        lower(mclip1);
        lower(mclip2);
        mclip1 = mclip2 = nullptr;
        return;
    }
    begin_move(std::move(*next));
    Global->mouse_enabled = false;
    // Records that this puzzle's own move closed mouse_enabled, so reset can open it again without
    // opening a gate that was closed for another reason.
    gate_closed_by_move_ = true;
    move = false;
    make_move();
}

// One-empty mode, where a single press is the whole move because the other piece is already known:
// mclip2, the empty cell. There is no selection to show neighbours for, so "view" does nothing.
void Swap_All_in_One::single_empty_click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    if (target->name == "view") return;
    const int pressed = number_of(target);
    if (pressed == 0) return;
    lower(target);
    // A set mclip1 means a slide is still running, and the empty cell has nowhere to slide to;
    // both presses end before the input gate is closed.
    if (mclip1 || target == mclip2) return;
    Global->mouse_enabled = false;
    gate_closed_by_move_ = true;
    move = false;
    Global->Play_Sound("clk_snd");
    mclip1 = target;
    const eng::Vec3 base = recorded_scale(target);
    scale_Sequence.kill();
    scale_Sequence = bump(target, base, 1.2f, 0.2f);
    raise(target);
    temp_arr = grid::neighbours(rules, val(pressed));
    // Without an empty piece the press counts as refused. That path must also run, since
    // mouse_enabled is already false and the refusal is what reopens it.
    if (auto next = mclip2 ? grid::slide(rules, arrangement(), pressed, number_of(mclip2)) : std::nullopt) {
        begin_move(std::move(*next));
        make_move();
        return;
    }
    refused();
    mclip1 = nullptr;
    // Opens `move` and mouse_enabled again after 0.2 s. The accepted path leaves that to
    // check_fun.
    invoke("move_enab_fun", 0.2f);
}

// Several-empty mode: select a piece with marker 1, then press one with marker 0 to slide into.
// Presses are held off by `move` alone; this handler does not close mouse_enabled.
void Swap_All_in_One::multi_empty_click_fun() {
    eng::Object* target = current_target;
    if (!target) return;
    if (target->name == "skip") return press_skip();
    if (target->name == "view") return view_press();
    const int pressed = number_of(target);
    if (pressed == 0 || !move) return;
    // The marker is read without a null test because set_up gave each piece a Property.
    Property* p = prop(target);
    if (p->pro == 1) {
        if (mclip1) mclip1->local_scale = recorded_scale(mclip1);
        stop_pulse();
        target->local_scale = recorded_scale(target);
        lower(target);
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        pulse(target, recorded_scale(target));
        raise(target);
        return;
    }
    // An empty cell pressed with nothing selected is ignored, as is a piece whose marker is
    // neither 0 nor 1.
    if (p->pro != 0 || !mclip1) return;
    mclip2 = target;
    move = false;
    mclip1->local_scale = recorded_scale(mclip1);
    temp_arr = grid::neighbours(rules, val(number_of(mclip1)));
    if (auto next = grid::slide(rules, arrangement(), number_of(mclip1), pressed)) {
        begin_move(std::move(*next));
        swap_Sequence.kill();
        swap_Sequence = bump(mclip1, recorded_scale(mclip1), 1.4f, 0.2f);
        make_move();
        return;
    }
    refused();
    lower(mclip2);
    // The selected piece stays in mclip1 after a refusal, so the player can press another empty
    // cell once `move` is true again.
    mclip2 = nullptr;
    invoke("move_enab_fun", 0.2f);
}

// The move the rules allowed: both pieces to each other's place.
void Swap_All_in_One::make_move() {
    // Shared by the three modes. The caller has already passed the new arrangement to begin_move
    // and set both mclip1 and mclip2; this part animates the pair and schedules check_fun.
    Global->Play_Sound("move_btn_snd");
    swap_places(mclip1, mclip2, _moveDuration, _moveEffect);
    if (move_with_rot) {
        auto& tw = world().tweens();
        for (eng::Object* o : {mclip1, mclip2}) {
            // The full turn is made of two half turns, each half the move long, with targets
            // worked out before either starts. Rounding keeps small fractions from building up:
            // 89.9998 gives 270 and then 450, which is the 90 degree position again.
            const float r = std::nearbyint(o->local_rotation.z + 180.0f);
            tw.sequence()
                .append(tw.rotate(o, {o->local_rotation.x, o->local_rotation.y, r}, _moveDuration * 0.5f))
                .append(tw.rotate(o, {o->local_rotation.x, o->local_rotation.y, r + 180.0f},
                                  _moveDuration * 0.5f));
        }
    }
    raise(mclip2, mclip1);
    // The check waits 0.1 s beyond the slide, so a duration of 0.3 is checked at 0.4 s.
    // walkthrough_lines counts on this margin when it writes its waits.
    invoke("check_fun", _moveDuration + 0.1f);
}

// Ends the pause after a refused slide by reopening both gates, `move` and mouse_enabled.
void Swap_All_in_One::move_enab_fun() {
    move = true;
    if (Global) Global->mouse_enabled = true;
    gate_closed_by_move_ = false;
}

// ---- check ---------------------------------------------------------------------------------

void Swap_All_in_One::check_fun() {
    // From here on this function decides about the input gate, so a later reset must not reopen it
    // on the move's account.
    gate_closed_by_move_ = false;
    if (!skip_val && mclip1 && mclip2) {
        settle_move();
        lower(mclip1);
        lower(mclip2);
        // What stays set depends on the mode: nothing after an exchange, the empty cell in mclip2
        // with one empty cell, and the still selected piece in mclip1 with several.
        if (how_many_empty == 0) {
            mclip1 = mclip2 = nullptr;
        } else if (how_many_empty == 1) {
            mclip1 = nullptr;
        } else {
            mclip2 = nullptr;
        }
    }
    const grid::Arrangement now = arrangement();
    log_counts("", grid::matching(rules, now));
    const bool matched = grid::solved(rules, now);
    // A skip counts as a win even when the pieces do not match, but either way the clue gate must
    // be open. On this path mouse_enabled is left as it is.
    if ((matched || skip_val) && clue_gate_open()) {
        move = true;
        finish(true);
        return;
    }
    // Reached when the pieces do not match or the clue has not been seen. The true result is still
    // handed to finish, and then both gates open so the player can continue.
    finish(matched);
    move = true;
    if (Global) Global->mouse_enabled = true;
}

// May come in the middle of a move, before check_fun or move_enab_fun has reopened input, so a
// gate closed by the move is opened here first.
void Swap_All_in_One::reset() {
    if (gate_closed_by_move_ && Global) Global->mouse_enabled = true;
    gate_closed_by_move_ = false;
    // Saved before the shared reset, since set_up is the one place that assigns the empty cell. In
    // the other modes mclip2 is just half of a move and ends up null.
    eng::Object* empty_cell = how_many_empty == 1 ? mclip2 : nullptr;
    Grid_Frame::reset();
    mclip2 = empty_cell;
}

void Swap_All_in_One::after_close() {
    // On Android builds closing the puzzle calls for the mid-game interstitial; a Global without
    // ZED_Script gets a warning instead of a call through null.
    if (Global && Global->android_build()) {
        if (Global->ZED_Script)
            Global->ZED_Script->ita_mid_call();
        else
            log().warning("Swap_All_in_One " + where() +
                          ": Global has no ZED_Script for the mid-game interstitial");
    }
}

// ---- the puzzle kind -------------------------------------------------------------------

namespace grid {

// The settings of the scene and the pieces' tags and markers, as the set-up
// reads them, whether or not the puzzle has started.
bool read_all_in_one(const puzzles::Found& f, std::any& rules, std::string& error) {
    const Swap_All_in_One& all = puzzles::script_of<Swap_All_in_One>(f);
    AllInOneSettings settings;
    settings.answer = all.answer;
    settings.how_many_empty = all.how_many_empty;
    settings.check_value_only = all.check_value_only;
    settings.path_arr = all.path_arr;
    settings.path_available = all.path_available;
    const int n = static_cast<int>(all.path_arr.size());
    settings.tags.assign(static_cast<size_t>(n) + 1, "");
    settings.markers.assign(static_cast<size_t>(n) + 1, 0);
    for (int a = 1; a <= n; ++a) {
        // The pieces are looked up by name under the puzzle object, because find_pieces may not
        // have run. The first missing one ends the read with its name in `error`.
        eng::Object* piece = f.object->find("b" + std::to_string(a));
        if (!piece) {
            error = "no piece \"b" + std::to_string(a) + "\"";
            return false;
        }
        const Property* p = piece->get<Property>();
        if (p) settings.tags[static_cast<size_t>(a)] = p->id;
        // The same rule as in set_up, but worked out without writing to the piece. The two must be
        // changed together, or the solver would search other moves than the player has. A piece
        // with no Property counts as untagged with marker 0.
        const bool movable = all.how_many_empty > 1 && a <= n - all.how_many_empty;
        settings.markers[static_cast<size_t>(a)] = movable ? 1 : (p ? p->pro : 0);
    }
    Grid g;
    if (!all_in_one(settings, g, error)) return false;
    // Stored as a plain Grid, the type that puzzle_rules and solve_puzzle cast back to.
    rules = std::move(g);
    return true;
}

// Its clue gate is self_puzzle, the other way round.
puzzles::Effects all_in_one_effects(const puzzles::Found& f) {
    puzzles::Effects e = frame_effects(f);
    // Replaces the value frame_effects took from seen_val: self_puzzle true means no clue is
    // needed, matching clue_gate_open.
    e.needs_clue = !puzzles::script_of<Swap_All_in_One>(f).self_puzzle;
    return e;
}

}  // namespace grid

// Reading the rules and reporting the effects are this class's own, since both depend on scene
// settings; solving is shared with the fixed-table puzzles.
const puzzles::Kind Swap_All_in_One::puzzle_kind{
    .name = "Swap_All_in_One",
    .grid = true,
    .puzzle = puzzles::own_object<Swap_All_in_One>,
    .read = grid::read_all_in_one,
    .solve = grid::solve_puzzle,
    .effects = grid::all_in_one_effects,
};
