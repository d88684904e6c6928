// Clue pieces: picture pieces dragged onto their invisible outlines.
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

namespace {

// Goes by name alone: "image3" passes, and so does any other name with "image" in it. Null is no
// outline.
bool is_outline(const eng::Object* o) { return o && o->name.find("image") != std::string::npos; }

// An object that is missing or has no sprite counts as fully transparent, which on_release takes
// as not lying on an outline.
float sprite_alpha(const eng::Object* o) { return o && o->sprite ? o->sprite->color.a : 0.0f; }

void set_sprite_alpha(eng::Object* o, float a) {
    if (o && o->sprite) o->sprite->color.a = a;
}

}  // namespace

void clue_drag_piece::describe(eng::TypeBuilder<clue_drag_piece>& t) {
    t.field("total_objects", &clue_drag_piece::total_objects);
    t.field("offset", &clue_drag_piece::offset);
    t.field("start_pos", &clue_drag_piece::start_pos);
    t.field("current_hit_mc", &clue_drag_piece::current_hit_mc);
    t.method("open_fun", &clue_drag_piece::open_fun);
}

// Makes sure the piece can be grabbed and has a Property, so that the later handlers find one to
// read.
void clue_drag_piece::on_start() {
    Global = ::Global::of(object());
    if (!object()->get<Property>()) {
        world().log().error("clue_drag_piece " + scene::where(object()) +
                            ": the piece has no Property (its identifier); it fits no outline");
        object()->add<Property>();
    }
    if (!object()->collider) object()->add_collider();
}

// Keeps the distance between pointer and piece, so the piece does not jump to the pointer. Gripped
// at (2, 1) while it stands at (2.5, 1), it has an offset of 0.5 in x and follows to 4.5 when the
// pointer reaches 4.
void clue_drag_piece::on_press() {
    if (!Global) Global = ::Global::of(object());
    world().statics<clue_drag_piece_statics>().dragging = true;
    held_ = true;
    eng::Vec2 p = world().pointer().world;
    offset = object()->world_position() - eng::Vec3{p.x, p.y, 0};
    start_pos = object()->local_position;
}

void clue_drag_piece::on_drag() {
    if (!held_ || !Global) return;
    if (!world().statics<clue_drag_piece_statics>().dragging && !Global->mouse_enabled) return;
    eng::Vec2 p = world().pointer().world;
    object()->set_world_position(eng::Vec3{p.x, p.y, 0} + offset);
}

// Accepts an outline just when it is still open (val not 0) and carries this piece's own val.
void clue_drag_piece::on_overlap_begin(eng::Object* other) {
    if (!is_outline(other)) return;
    const Property* outline = other->get<Property>();
    const Property* me = object()->get<Property>();
    if (!outline || !me || outline->val == 0 || me->pro != 0 || outline->val != me->val) return;
    current_hit_mc = other;
    // Too faint to notice, yet not 0, and not 0 is what on_release tests.
    set_sprite_alpha(other, 0.01f);  // marks that the piece lies on its own outline
}

// current_hit_mc is left as it is; the alpha going back to 0 is what tells on_release that the
// piece has moved off. A filled outline has val 0 and so keeps its full alpha.
void clue_drag_piece::on_overlap_end(eng::Object* other) {
    if (!is_outline(other)) return;
    const Property* outline = other->get<Property>();
    if (outline && outline->val != 0) set_sprite_alpha(other, 0);
}

// Either fills the outline and hides the piece, or sends the piece home; then it counts the filled
// outlines to see whether the picture is complete.
void clue_drag_piece::on_release() {
    if (!held_) return;
    held_ = false;
    Property* me = object()->get<Property>();
    eng::Object* parent = object()->parent();
    const Property* hit = alive(current_hit_mc) ? current_hit_mc->get<Property>() : nullptr;
    if (me && hit && sprite_alpha(current_hit_mc) != 0 && me->val == hit->val && parent) {
        // The outline to fill is looked up by number: a piece with val 3 fills "image3".
        eng::Object* outline = parent->find("image" + std::to_string(me->val));
        if (Property* o = outline ? outline->get<Property>() : nullptr) {
            set_sprite_alpha(outline, 1);
            // 0 marks the outline as filled. The count below and both overlap handlers rely on it.
            o->val = 0;
        }
        current_hit_mc = nullptr;
        object()->set_active(false);
    } else {
        world().tweens().kill_target(object());
        // Home is the position in the Property; the place where the drag began serves only when
        // there is none.
        world().tweens().move(object(), me ? me->position : start_pos, 0.3f);
    }

    if (!parent || !Global) return;
    // A missing outline is not counted, so with six expected and five found the sum stays at 5 and
    // the puzzle stays open. The code flag keeps a solved view from being solved again.
    int filled = 0;
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* o = parent->find("image" + std::to_string(i));
        const Property* p = o ? o->get<Property>() : nullptr;
        if (p && p->val == 0) ++filled;
    }
    if (filled >= total_objects && !flag(Global->code_arr, Global->current_zoom)) {
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 0.3f);
        world().log().info("success");
    }
}

void clue_drag_piece::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

// The puzzle is the pieces' parent, not one piece; reading and solving are shared with Count_Drag.
const puzzles::Kind clue_drag_piece::puzzle_kind{
    .name = "clue_drag_piece",
    .puzzle = small_puzzles::drag_parent<clue_drag_piece>,
    .read = small_puzzles::read_drag,
    .solve = small_puzzles::solve_drag,
    .effects = small_puzzles::no_effects,
};
