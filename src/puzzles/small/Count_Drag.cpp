// The count drag: numbered pieces dragged onto numbered slots.
#include <algorithm>
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

namespace {

bool is_slot(const eng::Object* o) { return o && o->name.find("num_hit") != std::string::npos; }

// Reads the number that follows the seven characters of "num_hit", wherever they stand in the
// name: "num_hit12" gives 12. 0 means no number, which is safe as slots count from 1.
int slot_number(const eng::Object* o) {
    int n = 0;
    size_t at = o->name.find("num_hit");
    if (at == std::string::npos || !parse_name_number(o->name, at + 7, n)) return 0;
    return n;
}

Property* property_of(eng::Object* o) { return o ? o->get<Property>() : nullptr; }

// A dragged piece is drawn this far in front of where the scene put it
// (its pieces lie in a zoom view, in front of the zoom backdrop).
constexpr int kLift = 11;

}  // namespace

// The names given to invoke() below must match the method names registered here.
void Count_Drag::describe(eng::TypeBuilder<Count_Drag>& t) {
    t.field("total_objects", &Count_Drag::total_objects);
    t.field("offset", &Count_Drag::offset);
    t.field("hit_node", &Count_Drag::hit_node);
    t.field("hitted", &Count_Drag::hitted);
    t.field("cnt_arr", &Count_Drag::cnt_arr);
    t.method("check_fun", &Count_Drag::check_fun);
    t.method("open_fun", &Count_Drag::open_fun);
}

void Count_Drag::on_start() {
    Global = ::Global::of(object());
    if (!object()->get<Property>()) {
        world().log().error("Count_Drag " + scene::where(object()) +
                            ": the piece has no Property (its identifier and value); it gets an empty one");
        object()->add<Property>();
    } else if (object()->get<Property>()->val == 0)
        world().log().warning(
            "Count_Drag " + scene::where(object()) +
            ": the piece's Property.val (its identifier) is 0; a slot it lies in counts as free");
    if (!object()->collider) object()->add_collider();
    // cnt_arr has 25 entries and entry 0 is unused, so 24 is the highest slot number check_fun can
    // store.
    total_objects = std::clamp(total_objects, 0, 24);
}

int Count_Drag::me_order() const {
    const Property* me = object()->get<Property>();
    return me ? me->sort_order : 0;
}

// Slots are looked up by name under the piece's parent, so pieces and slots must share that
// parent. nullptr when there is no parent or no such slot.
eng::Object* Count_Drag::slot(int n) const {
    eng::Object* parent = object()->parent();
    return parent ? parent->find("num_hit" + std::to_string(n)) : nullptr;
}

// Clears the slot this piece was last dropped in, but only while that slot still carries this
// piece's val or is already free; a slot since taken by another piece keeps its record. pos is
// left as it was, so calling this twice does no harm.
void Count_Drag::free_own_slot() {
    Property* me = property_of(object());
    if (!me || me->pos == 0) return;
    if (Property* s = property_of(slot(me->pos)); s && (s->pro == me->val || s->pro == 0)) {
        s->pro = 0;
        s->have_box = 0;
    }
}

void Count_Drag::on_press() {
    if (!Global) Global = ::Global::of(object());
    // A drop is being checked: the pieces wait for the gate, so that a piece
    // never moves without its release being handled.
    if (!Global || !Global->mouse_enabled) return;
    if (object()->sprite) object()->sprite->sorting_order = me_order() + kLift;
    hit_node = nullptr;
    hitted = false;
    touching_.clear();
    world().statics<Count_Drag_statics>().dragging = true;
    held_ = true;
    eng::Vec2 p = world().pointer().world;
    // Keeps the grabbed point under the pointer instead of jumping the piece's origin to it. The
    // pointer's z is taken as 0, so the offset also carries the piece's own z through the drag.
    offset = object()->world_position() - eng::Vec3{p.x, p.y, 0};
}

void Count_Drag::on_drag() {
    if (!held_) return;
    eng::Vec2 p = world().pointer().world;
    eng::Vec3 to = eng::Vec3{p.x, p.y, 0} + offset;
    object()->set_world_position(to);
}

void Count_Drag::on_overlap_begin(eng::Object* other) {
    if (!held_ || !is_slot(other)) return;
    // Occupied slots are remembered too, since on_release weighs each touched slot with its
    // holder; only a free one becomes hit_node.
    if (std::find(touching_.begin(), touching_.end(), other) == touching_.end()) touching_.push_back(other);
    if (Property* s = property_of(other); s && s->pro == 0) {
        hit_node = other;
        hitted = true;
    }
}

void Count_Drag::on_overlap_end(eng::Object* other) {
    if (!held_ || !is_slot(other)) return;
    touching_.erase(std::remove(touching_.begin(), touching_.end(), other), touching_.end());
    free_own_slot();
    if (other == hit_node) {
        // Leaving one slot while still lying on another free one keeps that one.
        hit_node = nullptr;
        hitted = false;
        // Searches from the newest touch backwards, so the free slot entered last wins.
        for (auto it = touching_.rbegin(); it != touching_.rend(); ++it)
            if (Property* s = property_of(*it); s && s->pro == 0) {
                hit_node = *it;
                hitted = true;
                break;
            }
    }
}

void Count_Drag::on_release() {
    if (!held_) return;
    if (object()->sprite) object()->sprite->sorting_order = me_order();
    held_ = false;
    auto& dragging = world().statics<Count_Drag_statics>().dragging;
    Property* me = property_of(object());
    // Must be read before dragging is reset, as dragging is a reference to the state the pieces
    // share.
    const bool gate_open = Global && Global->mouse_enabled && dragging;
    dragging = false;

    int target = 0;
    if (gate_open && me) {
        // holder is indexed by slot number, hence the extra entry; 0 there means the slot is free
        // or missing.
        std::vector<int> touching, holder(static_cast<size_t>(total_objects) + 1, 0);
        // Only this puzzle's own slots, the ones the check reads, take pieces.
        for (eng::Object* o : touching_)
            if (int n = slot_number(o); n >= 1 && n <= total_objects && slot(n) == o && property_of(o))
                touching.push_back(n);
        for (int n = 1; n <= total_objects; ++n)
            if (Property* s = property_of(slot(n))) holder[static_cast<size_t>(n)] = s->pro;
        target = small_puzzles::count_drag_target(touching, holder, me->val);
    }
    touching_.clear();

    // Target 0 stands for no slot and leads to the return home below.
    eng::Object* s_obj = target != 0 ? slot(target) : nullptr;
    if (Property* s = property_of(s_obj)) {
        hit_node = s_obj;
        hitted = true;
        // Closes the gate to presses until check_fun has judged this drop.
        Global->mouse_enabled = false;
        // The old slot is freed before the new one is written. For a piece dropped back into slot
        // 3, the other order would find its own val there and wipe the record just made.
        free_own_slot();
        s->pro = me->val;
        s->have_box = me->have_box;
        me->pos = target;  // the slot's number, as its name and its val carry it
        world().tweens().kill_target(object());
        world().tweens().move(object(), s->position, 0.2f);
        // Same 0.2 s as the move, so the check comes as the piece arrives.
        invoke("check_fun", 0.2f);
        return;
    }
    hit_node = nullptr;
    hitted = false;
    // No slot took the piece: it gives up its old one and glides back to its home position. No
    // check follows, and the gate is left as it was.
    if (me) {
        free_own_slot();
        me->pos = 0;
        world().tweens().kill_target(object());
        world().tweens().move(object(), me->position, 0.2f);
    }
}

// Collects the have_box value of each slot by slot number; an absent slot counts as 0. With three
// slots holding 2, nothing and 5, cnt_arr starts 0, 2, 0, 5. An accepted arrangement leaves the
// gate closed here and opens the view a second later; any other reopens it for the next drag.
void Count_Drag::check_fun() {
    if (!Global) return;
    cnt_arr.assign(25, 0);
    for (int i = 1; i <= total_objects; ++i)
        if (Property* s = property_of(slot(i))) cnt_arr[static_cast<size_t>(i)] = s->have_box;
    if (small_puzzles::count_drag_accepted(cnt_arr)) {
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 1);
        return;
    }
    Global->mouse_enabled = true;
}

void Count_Drag::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

// The script sits on each piece, so the puzzle reported is the parent that holds pieces and slots
// together.
const puzzles::Kind Count_Drag::puzzle_kind{
    .name = "Count_Drag",
    .puzzle = small_puzzles::drag_parent<Count_Drag>,
    .read = small_puzzles::read_drag,
    .solve = small_puzzles::solve_drag,
    .effects = small_puzzles::no_effects,
};
