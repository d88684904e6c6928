// Boards: the scene objects that wait for inventory items. They prepare
// their targets at start (restoring what an earlier run completed), reveal
// their content when complete, and slide placed pieces in.
#include <string>

#include "items/items_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::show;

// The tween changes nothing; it runs only for its completion callback, so a caller needs no script
// of its own to wait with. The callback tests the object again because something else may have
// destroyed it during the delay, and a second destroy is skipped.
void destroy_after(eng::Object* o, float seconds) {
    if (!eng::alive(o)) return;
    eng::World* w = &o->world();
    w->tweens().value(0, 1, seconds, [](float) {}).on_complete([w, o] {
        if (o->alive() && !o->destroy_pending()) w->destroy(o);
    });
}

void HitScript::describe(eng::TypeBuilder<HitScript>& t) {
    t.field("hit_arr", &HitScript::hit_arr).range(0, kLastFlag);
    t.field("hide_arr", &HitScript::hide_arr);
    t.field("show_arr", &HitScript::show_arr);
    t.field("Panel_Active", &HitScript::Panel_Active);
    t.field("Hit_Type", &HitScript::Hit_Type);
    t.field("Animation_Time", &HitScript::Animation_Time);
    t.field("Saw_Another_Hint", &HitScript::Saw_Another_Hint).range(0, kLastFlag);
    t.field("char_scale", &HitScript::char_scale);
    t.field("Board_val", &HitScript::Board_val);
    t.enum_field("Hit_move_type", &HitScript::Hit_move_type,
                 {{"None", MyEnum::None},
                  {"Top", MyEnum::Top},
                  {"Bottom", MyEnum::Bottom},
                  {"Left", MyEnum::Left},
                  {"Right", MyEnum::Right}});
    // invoke finds a method by the name given here, so these strings must match those in
    // hide_show_fun, object_mc_visible_fun and game_complete_fun, and the one
    // resume_interrupted_ending uses from outside.
    t.method("hide_show", &HitScript::hide_show);
    t.method("call_fun", &HitScript::call_fun);
    t.method("game_complete_fun", &HitScript::game_complete_fun);
    t.method("congrts_page", &HitScript::congrts_page);
}

namespace {

eng::Object* piece_of(eng::Object* board, int n) { return board->find("panel/" + std::to_string(n)); }

void show_sprite(eng::Object* o, bool on) {
    if (o && o->sprite) o->sprite->visible = on;
}

}  // namespace

void HitScript::on_start() {
    Global = ::Global::of(object());
    if (!Global) return;
    // A Board_val set on the object wins; otherwise the number is read from the name after its
    // fifth character, so "board12" gives 12. Zero counts as no number.
    if (Board_val == 0 && (!parse_name_number(object()->name, 5, Board_val) || Board_val == 0)) {
        Board_val = 0;
        world().log().warning("HitScript " + scene::where(object()) +
                              ": no board number in the name and Board_val is 0; the board is not prepared");
        return;
    }
    // This must come before the choice below: prepare_multi would count 0 of 0 pieces and report
    // an empty board as complete.
    if (hit_arr.empty()) {
        world().log().warning("HitScript " + scene::where(object()) +
                              ": hit_arr is empty; the board takes nothing");
        return;
    }
    if (hit_arr.size() == 1)
        prepare_single(hit_arr[0]);
    else if (prepare_multi())
        complete_at_start();
}

// With one item the whole board is the drop target, so the collider and the "Finish" tag go on the
// board object. Inventory_Script::on_overlap_begin accepts a target by that tag.
void HitScript::prepare_single(int n) {
    eng::Object* piece = piece_of(object(), n);
    show_sprite(piece, false);
    if (!flag(Global->hit_arr, n)) {
        show(object()->find("panel"), true);
        show(object()->find("object"), false);
        object()->add_collider().overlap_only = true;
        object()->tag = "Finish";
        return;
    }
    show(object()->find("panel"), false);
    complete_at_start();
}

// With several items each piece under the panel is a target of its own. The result is true only
// when each number in hit_arr has both its piece and its flag; a missing piece is logged and not
// counted.
bool HitScript::prepare_multi() {
    size_t count = 0;
    for (int n : hit_arr) {
        eng::Object* piece = piece_of(object(), n);
        if (!piece) {
            world().log().warning("HitScript " + scene::where(object()) + ": no child \"panel/" +
                                  std::to_string(n) + "\"");
            continue;
        }
        if (flag(Global->hit_arr, n)) {
            show_sprite(piece, true);
            scene::enable_collider(piece, false);
            ++count;
        } else {
            show_sprite(piece, false);
            // A piece that brings its own collider keeps it, with its size and settings.
            if (!piece->collider) {
                eng::BoxCollider& c = piece->add_collider();
                c.size = {0.05f, 0.05f};
                c.overlap_only = true;
            }
            piece->tag = "Finish";
        }
    }
    if (count < hit_arr.size()) {
        show(object()->find("panel"), true);
        show(object()->find("object"), false);
        return false;
    }
    show(object()->find("panel"), false);
    return true;
}

// hide_show comes last so that the board's own lists decide: they may hide "object" again, and
// Panel_Active may bring back the panel that the prepare step has just hidden.
void HitScript::complete_at_start() {
    show(object()->find("object"), true);
    scene::enable_collider(object(), false);
    hide_show();
}

// Hiding runs before showing, so an object named in both lists ends up visible. A panel that stays
// is switched on again here, and the sprites of its placed pieces with it, because prepare_single
// hides the sprite even when the flag is set.
void HitScript::hide_show() {
    for (eng::Object* o : hide_arr) show(o, false);
    for (eng::Object* o : show_arr) show(o, true);
    eng::Object* panel = object()->find("panel");
    if (Panel_Active && panel) {
        panel->set_active(true);
        if (Global)
            for (int n : hit_arr)
                if (flag(Global->hit_arr, n)) show_sprite(piece_of(object(), n), true);
    }
}

void HitScript::hide_show_fun(float anim_time) { invoke("hide_show", anim_time); }

void HitScript::object_mc_visible_fun(float time_cnt) { invoke("call_fun", time_cnt); }

void HitScript::call_fun() { show(object()->find("object"), true); }

// The piece ends where it began: it is set beside its place by its own width or height, slides
// back in 0.3 seconds, swells to 115 percent and shrinks again. With a height of 2 and a local y
// of 5, Top starts it at 7 and Bottom at 3.
void HitScript::hit_obj_anim(eng::Object* hit_obj, MyEnum move_type) {
    if (!eng::alive(hit_obj)) return;
    eng::Vec3 p = hit_obj->local_position;
    eng::Vec3 s = hit_obj->local_scale;
    if (move_type == MyEnum::None) return;
    eng::Rect b = hit_obj->bounds();
    float w = b.width(), h = b.height();
    eng::Vec3 start = p;
    switch (move_type) {
        case MyEnum::Top:
            start.y += h;
            break;
        case MyEnum::Bottom:
            start.y -= h;
            break;
        case MyEnum::Left:
            start.x -= w;
            break;
        case MyEnum::Right:
            start.x += w;
            break;
        case MyEnum::None:
            break;
    }
    auto& tw = world().tweens();
    if (scale_Sequence.active()) scale_Sequence.kill(true);
    scale_Sequence = tw.sequence();
    // The move of zero seconds puts the piece at its starting point as the first step of the
    // sequence.
    scale_Sequence.append(tw.move(hit_obj, start, 0))
        .append(tw.move(hit_obj, p, 0.3f))
        .append(tw.scale(hit_obj, {1.15f * s.x, 1.15f * s.y, s.z}, 0.1f))
        .append(tw.scale(hit_obj, s, 0.1f));
}

// resume_interrupted_ending invokes this by name after 2 seconds. The page follows 3 seconds
// later, so it opens 5 seconds after the resume.
void HitScript::game_complete_fun() {
    if (!Global) Global = ::Global::of(object());
    if (!Global) return;
    play_board_ending(*Global, object(), char_scale);
    invoke("congrts_page", 3);
}

void HitScript::congrts_page() {
    if (Global) scene::show_game_complete_page(*Global);
}
