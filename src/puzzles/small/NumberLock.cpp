// The number lock: four kinds of code lock inside a zoom view.
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Click_fun.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

using small_puzzles::LockKind;

namespace {

// Both a missing object and a missing child are passed over, so a key drawn without "top" or
// "bot", or a view without glows, needs no check by the caller. The name may be a path such as
// "bg/glow1".
void show_child(eng::Object* o, const char* name, bool on) {
    if (!o) return;
    if (eng::Object* c = o->find(name)) c->set_active(on);
}

}  // namespace

// check_fun and open_fun are started through invoke by these very names, so renaming a method
// means changing its text here and at each invoke.
void NumberLock::describe(eng::TypeBuilder<NumberLock>& t) {
    t.field("answer", &NumberLock::answer);
    t.field("order_click", &NumberLock::order_click);
    t.field("click_count", &NumberLock::click_count);
    t.field("rot_angle", &NumberLock::rot_angle);
    t.field("background_available", &NumberLock::background_available);
    t.field("click_eff", &NumberLock::click_eff);
    t.field("Skip", &NumberLock::Skip);
    // An index into Global's seen_arr, hence the range; 0 stands for no further hint, as check_fun
    // sets a flag just for other values.
    t.field("saw_another_hint", &NumberLock::saw_another_hint).range(0, kLastFlag);
    t.field("iobj_remove", &NumberLock::iobj_remove);
    t.field("iobj_conditions", &NumberLock::iobj_conditions);
    t.field("skip_val", &NumberLock::skip_val);
    t.field("val_arr", &NumberLock::val_arr);
    t.field("val_get_arr", &NumberLock::val_get_arr);
    t.method("check_fun", &NumberLock::check_fun);
    t.method("skip_fun", &NumberLock::skip_fun);
    t.method("open_fun", &NumberLock::open_fun);
}

// Looks Global up once and keeps it. Each entry point calls this or tests the pointer first, so a
// lock without a Global returns early instead of reading through null. The member hides the type
// of the same name, hence the leading colons.
bool NumberLock::find_global() {
    if (!Global) Global = ::Global::of(object());
    return Global != nullptr;
}

// Readies the keys for pressing: state slots, resting scales, click script and collider. A key
// that already has a click script or collider keeps its own.
void NumberLock::on_start() {
    if (!find_global())
        world().log().error("NumberLock " + scene::where(object()) +
                            ": no Global on the root; the lock does nothing");
    // The state holds one entry per child: a lock with more children cannot
    // keep them apart, so it refuses to work rather than mix them up.
    if (object()->child_count() > small_puzzles::kLockSlots) {
        // Not fatal here: the rest of the set-up still runs, but click_fun ignores presses and
        // check_fun just opens the mouse gate again.
        usable_ = false;
        world().log().error("NumberLock " + scene::where(object()) + ": " +
                            std::to_string(object()->child_count()) + " children, more than the " +
                            std::to_string(small_puzzles::kLockSlots) +
                            " a lock can hold; the lock stays locked");
    }
    // Grows the list but does not shrink it, so values already there stay. Later code indexes it
    // by child position without a size check.
    if (val_arr.size() < static_cast<size_t>(small_puzzles::kLockSlots))
        val_arr.resize(small_puzzles::kLockSlots, 0);
    // Taken before the first press can shrink a key, and for all children, background included, so
    // that a child's position is also its index here.
    rest_scale_.clear();
    for (eng::Object* c : object()->children()) rest_scale_.push_back(c->local_scale);
    for (int i = first_button(); i < object()->child_count(); ++i) {
        eng::Object* b = object()->child(i);
        if (!b->get<Click_fun>()) b->add<Click_fun>();
        if (!b->collider) b->add_collider();
    }
    // Set last: skip_fun refuses until the lock has been through this set-up.
    set_up_ = true;
}

// Hides the shared skip button first and shows it again just when this lock offers skip and the
// view's clue has been seen, so that a button left on by another view does not linger. Then it
// reports the view, with its seen flag, to Global.
void NumberLock::on_enable() {
    if (!find_global()) return;
    eng::Object* skip = scene::zoom_child(*Global, "skip");
    if (skip) skip->set_active(false);
    const bool seen = flag(Global->seen_arr, Global->current_zoom);
    if (Skip && !skip)
        world().log().warning("NumberLock " + scene::where(object()) +
                              ": offers skip, but the zoom container has no \"skip\" button");
    if (Skip && seen && skip) {
        skip->set_active(true);
        Global->skip_ad_alert_show();
    }
    Global->test_fun(std::to_string(Global->current_zoom), seen, iobj_remove, saw_another_hint);
}

// The skip button goes in either case; the entered values are wiped only when the view really
// closes, not when an item is opened on top of it.
void NumberLock::on_disable() {
    if (!Global) return;
    if (eng::Object* skip = scene::zoom_child(*Global, "skip")) skip->set_active(false);
    // The player only looks at an item: the lock keeps what was entered.
    if (Global->inner_open) return;
    reset();
}

// Puts the keys back to the unpressed look, "top" shown and "bot" hidden: the opposite of what
// click_fun does to a pressed sequence key.
void NumberLock::reset_sequence_looks() {
    for (int i = first_button(); i < object()->child_count(); ++i) {
        eng::Object* b = object()->child(i);
        show_child(b, "top", true);
        show_child(b, "bot", false);
    }
}

// Returns keys and state to the start. val_arr is cleared last because the wheel branch still
// needs the old values to know which face to hide.
void NumberLock::reset() {
    val_get_arr.clear();
    const LockKind k = kind();
    for (int i = first_button(); i < object()->child_count(); ++i) {
        eng::Object* b = object()->child(i);
        // Running tweens are stopped before scale and rotation are written; a tween left alive
        // would go on and overwrite them.
        world().tweens().kill_target(b);
        if (static_cast<size_t>(i) < rest_scale_.size()) b->local_scale = rest_scale_[static_cast<size_t>(i)];
        if (k == LockKind::Sequence) {
            show_child(b, "top", true);
            show_child(b, "bot", false);
        } else if (k == LockKind::Dial) {
            b->local_rotation = {0, 0, 0};
        } else if (k == LockKind::Wheel && i < small_puzzles::kLockSlots) {
            // A wheel showing face 3 has child 3 hidden and child 0 shown, which matches the 0 its
            // slot gets below.
            if (eng::Object* shown = b->child(val_arr[static_cast<size_t>(i)])) shown->set_active(false);
            if (eng::Object* first = b->child(0)) first->set_active(true);
        }
    }
    if (Global && Global->current_zoom == 2) {
        show_child(object(), "bg/glow1", false);
        show_child(object(), "bg/glow2", false);
    }
    val_arr.assign(small_puzzles::kLockSlots, 0);
}

// Takes one press: updates the state for the lock's kind, starts the matching animation and leaves
// the verdict to check_fun. Only direct children count as keys, since the sibling index is used as
// the slot.
void NumberLock::click_fun(eng::Object* clk_node) {
    if (!find_global() || !clk_node || clk_node->parent() != object()) return;
    // A view already solved takes no more presses, so its code flag and its effects are not set
    // off twice.
    if (flag(Global->code_arr, Global->current_zoom) || !usable_) return;
    // Closed until this press is judged; check_fun opens it again unless the lock has been solved.
    Global->mouse_enabled = false;
    Global->Play_Sound("Clk_snd");
    auto& tw = world().tweens();
    // The position among all children, background included. val_arr and rest_scale_ use the same
    // numbering, so no offset is taken off here.
    const int index = clk_node->sibling_index();
    const size_t slot = static_cast<size_t>(index);  // below kLockSlots: usable_ holds

    switch (kind()) {
        case LockKind::Sequence:
            // In view 0 the key's own sprite flashes: 0.1 s up to full alpha, 0.1 s held, 0.1 s
            // back to none. An older flash is stopped first, or the two would fight over the
            // alpha.
            if (Global->current_zoom == 0 && clk_node->sprite) {
                tw.kill_target(clk_node);
                tw.sequence()
                    .append(tw.fade_sprite(clk_node, 1, 0.1f))
                    .append_interval(0.1f)
                    .append(tw.fade_sprite(clk_node, 0, 0.1f));
            }
            show_child(clk_node, "top", false);
            show_child(clk_node, "bot", true);
            // The symbol is the key's name without its first character: a key named "k7" enters
            // "7". solve_lock finds keys by the same cut, so the two must agree.
            val_get_arr.push_back(clk_node->name.size() > 1 ? clk_node->name.substr(1) : std::string());
            break;
        case LockKind::Counting: {
            int a = 0;
            // The slot comes from the number in the key's name, not from its place among the
            // children. A name without a number and a number that fits no slot both end as -1, and
            // then nothing is counted.
            int at = parse_name_number(clk_node->name, 1, a)
                         ? small_puzzles::count_index(a, background_available)
                         : -1;
            if (at < 0)
                world().log().warning("NumberLock " + scene::where(object()) + ": key " +
                                      scene::where(clk_node) + " carries no position the lock can count");
            else
                ++val_arr[static_cast<size_t>(at)];
            // A rung key swings (a bell): a rock each way and back to rest.
            tw.kill_target(clk_node);
            // A swing cut off halfway leaves the key tilted, so it is set upright before the next
            // one starts.
            clk_node->local_rotation = {0, 0, 0};
            tw.sequence()
                .append(tw.rotate(clk_node, {0, 0, 16}, 0.08f, true))
                .append(tw.rotate(clk_node, {0, 0, -12}, 0.12f, true))
                .append(tw.rotate(clk_node, {0, 0, 0}, 0.08f, true));
            break;
        }
        case LockKind::Dial: {
            const Property* p = clk_node->get<Property>();
            // dial_press works out both the next angle and whether the turn has to begin from 0
            // again. solve_lock runs the same function to count presses, so a change to it reaches
            // play and solver together.
            small_puzzles::DialPress d =
                small_puzzles::dial_press(clk_node->world_rotation(), rot_angle, p ? p->pos : 0);
            if (d.restart_from_0) {
                // The old turn is stopped before the rotation is set, otherwise it would pull the
                // dial away from 0 again.
                tw.kill_target(clk_node);
                clk_node->local_rotation = {0, 0, 0};
            }
            // The slot keeps the angle the dial is turning to, not a count of presses. It is
            // written at once, so check_fun does not depend on the 0.2 s turn having finished.
            val_arr[slot] = d.angle;
            tw.rotate(clk_node, {0, 0, static_cast<float>(d.angle)}, 0.2f, true);
            break;
        }
        case LockKind::Wheel: {
            const int last = clk_node->child_count() - 1;
            // The order matters: the old value names the face to hide, then the value moves on,
            // then the new value names the face to show. With ten faces `last` is 9.
            if (eng::Object* c = clk_node->child(val_arr[slot])) c->set_active(false);
            val_arr[slot] = small_puzzles::wheel_next(val_arr[slot], last);
            if (eng::Object* c = clk_node->child(val_arr[slot])) c->set_active(true);
            break;
        }
        case LockKind::None:
            break;
    }

    if (click_eff) {
        // The pulse starts from and returns to the resting scale. Were the current scale used, a
        // press that came while the key stood at 0.9 would leave it at 0.9, and each such press
        // would shrink it further.
        eng::Vec3 s = slot < rest_scale_.size() ? rest_scale_[slot] : clk_node->local_scale;
        clk_node->local_scale = s;
        tw.sequence()
            .append(tw.scale(clk_node, {0.8f * s.x, 0.8f * s.y, s.z}, 0.1f))
            .append(tw.scale(clk_node, s, 0.1f));
    }
    invoke("check_fun", 0.2f);
}

// Judges the state after a press or a skip. A sequence lock is compared by the symbols entered so
// far, the other kinds by the values of all their keys in child order. The text must equal the
// answer exactly, separators included; for a lock with the answer "3,0,7," the three keys have to
// stand at 3, 0 and 7.
void NumberLock::check_fun() {
    if (!find_global()) return;
    // The gate is opened before leaving; a return without it would keep the mouse shut.
    if (!usable_) {
        Global->mouse_enabled = true;
        return;
    }
    const int z = Global->current_zoom;
    std::string text;
    if (kind() == LockKind::Sequence) {
        text = small_puzzles::entered_text(val_get_arr);
        // Sequences are judged press by press. With the answer "3,1,4," the presses 3 and 1 pass
        // as a beginning; a 5 after them fails, and all three are dropped, so the player starts
        // again from the first symbol.
        if (!small_puzzles::answer_starts_with(answer, text)) {
            if (z == 2) {
                show_child(object(), "bg/glow1", false);
                show_child(object(), "bg/glow2", false);
            }
            val_get_arr.clear();
            reset_sequence_looks();
            // A wrong key is answered: the refused-move sound and the shake.
            Global->Play_Sound("wrong_clk_snd");
            Global->shake_effect();
            Global->mouse_enabled = true;
            return;
        }
        // The glows mark progress by text length. With symbols of one character, each followed by
        // a comma, 8 characters are four right keys and 16 are eight.
        if (z == 2 && flag(Global->seen_arr, 2)) {
            if (text.size() >= 8) show_child(object(), "bg/glow1", true);
            if (text.size() >= 16) show_child(object(), "bg/glow2", true);
        }
    } else {
        const int first = first_button();
        text = small_puzzles::state_text(val_arr, first, object()->child_count() - first);
    }
    // View 101 is judged by its sums instead of one fixed answer. Setting skip_val sends it down
    // the same path as a matching text.
    if (z == 101 && small_puzzles::sum_lock_holds(val_arr)) skip_val = true;

    if (text == answer || skip_val) {
        // Even the right answer, or a skip, opens nothing until the view's clue has been seen.
        if (flag(Global->seen_arr, z)) {
            small_puzzles::mark_solved(*Global);
            // The gate stays closed until the view has closed: the key's own
            // re-opening, due now, is dropped.
            Global->cancel_invoke("mouse_enab_fun");
            // Hands on what the solution brings: the next hint's seen flag and the objects to
            // remove, each left out when the lock names none.
            if (saw_another_hint != 0) set_flag(Global->seen_arr, saw_another_hint);
            if (!iobj_remove.empty()) Global->iobj_remove_conditions(iobj_conditions, iobj_remove);
            // The early return leaves the mouse gate closed; open_fun opens it 0.3 s later through
            // open_view_after_solve.
            invoke("open_fun", 0.3f);
            return;
        }
        // Only a sequence lock empties what it shows here. The other kinds leave val_arr alone, so
        // their keys still show the values that are kept.
        val_get_arr.clear();
        // What is shown follows what is kept: the pressed keys come up again.
        if (kind() == LockKind::Sequence) reset_sequence_looks();
        world().log().error("Please Watch Hint...." + std::to_string(z));
        Global->say("Nothing happens. A clue is still to be found.");
        Global->Play_Sound("wrong_clk_snd");
    }
    Global->mouse_enabled = true;
}

// Acts for this lock when it is visible, otherwise passes the call to the visible lock of the
// current view. The skip itself just sets skip_val and lets check_fun run, so it goes through the
// same clue test and the same effects as a real answer.
void NumberLock::skip_fun() {
    if (!find_global()) {
        world().log().warning("NumberLock " + scene::where(object()) +
                              ": skip pressed before the lock found Global");
        return;
    }
    // The skip button belongs to the zoom container; it skips the lock of the
    // open view, whichever lock the scene bound it to.
    if (!object()->active_in_hierarchy()) {
        eng::Object* view = Global->zoom
                                ? scene::zoom_child(*Global, "zoom" + std::to_string(Global->current_zoom))
                                : nullptr;
        NumberLock* open = nullptr;
        if (view && view->active_in_hierarchy()) {
            // Walks the view's tree with a stack instead of recursion and stops at the first lock
            // that is active; hidden locks are passed over, though their children are still
            // searched.
            std::vector<eng::Object*> todo{view};
            while (!todo.empty() && !open) {
                eng::Object* o = todo.back();
                todo.pop_back();
                if (NumberLock* l = o->get<NumberLock>(); l && o->active_in_hierarchy()) open = l;
                for (eng::Object* c : o->children()) todo.push_back(c);
            }
        }
        // The lock found is active, so its own call does not come back into this search; the test
        // against `this` keeps the lock from calling itself.
        if (open && open != this) open->skip_fun();
        return;
    }
    // Refused when the lock offers no skip, has not been set up yet, or is already solved.
    if (!Skip || !set_up_ || flag(Global->code_arr, Global->current_zoom)) return;
    skip_val = true;
    invoke("check_fun", 0.2f);
}

// Closes the view first; on an Android build the mid-game advertisement call follows.
void NumberLock::open_fun() {
    if (!find_global()) return;
    small_puzzles::open_view_after_solve(*this, Global);
    if (Global->android_build()) {
        if (Global->ZED_Script)
            Global->ZED_Script->ita_mid_call();
        else
            world().log().warning(
                "NumberLock: Global has no ad controller (ZED_Script); no mid-game advertisement");
    }
}

// ---- the puzzle kind -------------------------------------------------------------------

namespace small_puzzles {

// The lock's answer, one text per value.
struct LockRules {
    // The values without their commas. For a sequence lock they are symbols in the order of
    // pressing, for the other kinds one value per key in child order.
    std::vector<std::string> values;
};

// Turns the answer text into LockRules and refuses a lock that could not work in play. The limit
// on children is the one on_start applies, and it counts the background too.
bool read_lock(const puzzles::Found& f, std::any& rules, std::string& error) {
    const NumberLock& lock = puzzles::script_of<NumberLock>(f);
    LockRules r;
    if (!answer_values(lock.answer, r.values)) {
        error = "answer \"" + lock.answer + "\" is not a list of values each followed by \",\"";
        return false;
    }
    if (f.object->child_count() > kLockSlots) {
        error = "more than " + std::to_string(kLockSlots) + " children";
        return false;
    }
    rules = std::move(r);
    return true;
}

// The presses that enter the answer: for a sequence lock the key of each
// symbol in turn, else each key as often as it takes to show its value.
puzzles::Solving solve_lock(const eng::Object&, const puzzles::Found& f, const std::any& rules, bool) {
    const NumberLock& lock = puzzles::script_of<NumberLock>(f);
    const eng::Object& o = *f.object;
    // The cast needs the very type read_lock stored; with another type std::any_cast throws. The
    // reference stays good as long as `rules` does.
    const std::vector<std::string>& values = std::any_cast<const LockRules&>(rules).values;
    const LockKind kind = lock.kind();
    puzzles::Solving p;
    const int first = lock.background_available ? 1 : 0;
    const int keys = o.child_count() - first;
    std::vector<std::string> lines;
    if (kind == LockKind::Sequence) {
        for (const std::string& v : values) {
            const eng::Object* key = nullptr;
            // The first match in child order wins, so of two keys with the same symbol the earlier
            // one is pressed.
            for (int i = first; i < o.child_count() && !key; ++i)
                if (o.child(i)->name.size() > 1 && o.child(i)->name.substr(1) == v) key = o.child(i);
            if (!key) {
                p.why = "no key enters \"" + v + "\" of the answer \"" + lock.answer + "\"";
                return p;
            }
            lines.push_back(puzzles::click_line(*key, 0.4f));
        }
    } else {
        // Without exactly one value per key, values and keys could not be paired by position
        // below.
        if (static_cast<int>(values.size()) != keys) {
            p.why = "answer \"" + lock.answer + "\" has " + std::to_string(values.size()) + " values for " +
                    std::to_string(keys) + " keys";
            return p;
        }
        for (int k = 0; k < keys; ++k) {
            const eng::Object* key = o.child(first + k);
            int want = name_number(values[static_cast<size_t>(k)], 0);
            if (want < 0) {
                p.why =
                    "value \"" + values[static_cast<size_t>(k)] + "\" of the answer is not a whole number";
                return p;
            }
            // -1 means no way found yet. Each kind replaces it with a count, and what is still -1
            // after that is reported as a value the key never shows.
            int presses = -1;
            if (kind == LockKind::Counting) {
                int pos = name_number(key->name, 1);
                // The key must count into the slot of its own position. Otherwise its presses
                // would raise another key's value and the pairing with `want` would be wrong.
                if (pos < 0 || count_index(pos, lock.background_available) != first + k) {
                    p.why = "key " + key->path() + " is not named with its position";
                    return p;
                }
                // Counting starts at 0 and each press adds one, so a value of 4 takes four
                // presses.
                presses = want;
            } else if (kind == LockKind::Wheel) {
                const int last = key->child_count() - 1;
                int v = 0;
                // Plays the wheel forward from face 0 until the wanted face shows. With last = 9,
                // n runs from 0 to 10, so the start and ten further steps are tried; a wanted 0 is
                // met at n = 0 and needs no press.
                for (int n = 0; n <= last + 1 && presses < 0; ++n) {
                    if (v == want) presses = n;
                    v = wheel_next(v, last);
                }
            } else if (kind == LockKind::Dial) {
                const Property* pr = key->get<Property>();
                float angle = key->world_rotation();
                int v = round_half_even(wrap_degrees(angle));
                if (v == want && want != 0) presses = 0;
                // Each simulated press starts from the angle the one before it reached, as in
                // play. The limit of 720 ends the search for a dial whose steps never land on the
                // wanted angle.
                for (int n = 1; n <= 720 && presses < 0; ++n) {
                    DialPress d = dial_press(angle, lock.rot_angle, pr ? pr->pos : 0);
                    angle = static_cast<float>(d.angle);
                    if (d.angle == want) presses = n;
                }
            }
            if (presses < 0) {
                p.why = "key " + key->path() + " never shows " + values[static_cast<size_t>(k)];
                return p;
            }
            for (int n = 0; n < presses; ++n) lines.push_back(puzzles::click_line(*key, 0.4f));
        }
        // check_fun runs after a press or a skip, not by itself. A counting lock whose values are
        // all 0 therefore gives no lines that could prove anything.
        if (lines.empty()) {
            p.why = "the lock already reads its answer, so no press can check it";
            return p;
        }
    }
    p.solvable = true;
    p.why = "its keys enter the answer";
    p.lines = lines;
    // Leaves room for the 0.2 s before check_fun and the 0.3 s before open_fun, 0.5 s together.
    p.lines.push_back("wait 1.5");
    return p;
}

puzzles::Effects lock_effects(const puzzles::Found& f) {
    const NumberLock& lock = puzzles::script_of<NumberLock>(f);
    // Every lock waits for its view's clue.
    return {true, lock.saw_another_hint, lock.iobj_remove, lock.iobj_conditions};
}

// Makes the answer readable: "3,1,4," first becomes "3 1 4 ", then the space from the last comma
// is cut, which gives "The lock opens with 3 1 4."
std::string lock_hint(const puzzles::Found& f) {
    std::string code;
    for (char c : puzzles::script_of<NumberLock>(f).answer) code += c == ',' ? ' ' : c;
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return "The lock opens with " + code + ".";
}

}  // namespace small_puzzles

// read_lock's result is handed to solve_lock as std::any, so the type one stores and the other
// casts to must change together.
const puzzles::Kind NumberLock::puzzle_kind{
    .name = "NumberLock",
    .puzzle = puzzles::own_object<NumberLock>,
    .read = small_puzzles::read_lock,
    .solve = small_puzzles::solve_lock,
    .effects = small_puzzles::lock_effects,
    .hint = small_puzzles::lock_hint,
};
