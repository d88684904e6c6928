// An item in the bar: pressing it opens its inner view or starts a drag;
// releasing it over a board uses it. Items scrolled out of the bar's window
// cannot be grabbed.
#include <string>
#include <utility>
#include <vector>

#include "items/items_scripts.h"
#include "scene/Zoom_Touch.h"
#include "state/Global.h"
#include "state/scene_util.h"

using scene::canvas_child;
using scene::show;
using scene::zoom_child;

namespace {

// A room (Bg + n) or the zoom container is above it: a thing of the scene the
// player may try an item on, not the bar or a fixed button.
bool in_room_or_view(const eng::Object& o) {
    // The walk starts at the object itself, so a room dropped on directly counts too. "Bg3" is a
    // room, while a name that starts with "Bg" but has no number after it is passed over.
    for (const eng::Object* p = &o; p; p = p->parent()) {
        if (p->name == "Zoom") return true;
        int n = 0;
        if (p->name.rfind("Bg", 0) == 0 && parse_name_number(p->name, 2, n)) return true;
    }
    return false;
}

// A piece of a number list: one decimal number, blanks around it allowed.
bool one_number(const std::string& piece, int& out) {
    // A piece that yields no number, more than one, or any unreadable part is refused, and out
    // then keeps its value.
    std::vector<std::string> bad;
    std::vector<int> v = parse_number_list(piece, &bad);
    if (v.size() != 1 || !bad.empty()) return false;
    out = v[0];
    return true;
}

}  // namespace

void Inventory_Script::describe(eng::TypeBuilder<Inventory_Script>& t) {
    t.field("drag_val", &Inventory_Script::drag_val).range(0, kLastFlag);
    t.field("dragging", &Inventory_Script::dragging);
    // Registered by name for the delayed calls in drop_on_key_lock, on_release and
    // game_complete_fun.
    t.method("repeat_inv_fun", &Inventory_Script::repeat_inv_fun);
    t.method("game_complete_fun", &Inventory_Script::game_complete_fun);
    t.method("congrts_page", &Inventory_Script::congrts_page);
}

// on_update and on_press call this as well, so the lookup is repeated for as long as it finds
// nothing.
bool Inventory_Script::find_global() {
    if (!Global) Global = ::Global::of(object());
    return Global != nullptr;
}

void Inventory_Script::on_start() {
    find_global();
    // The mask the sprite starts with is kept, because on_update switches it off during a drag and
    // has to put the same one back.
    if (object()->sprite) home_mask_ = object()->sprite->mask;
}

eng::Vec3 Inventory_Script::pointer_world() const {
    eng::Vec2 p = world().pointer().world;
    return {p.x, p.y, 0};
}

// The collider window: only items whose slot lies between the two scroll
// buttons can be grabbed; the empty-slot graphic never can.
void Inventory_Script::on_update() {
    // The bar's window clips the item only while it sits in its slot: a
    // dragged item stays visible wherever it is carried.
    if (eng::Sprite* s = object()->sprite.get()) {
        // Comparing with exact zero works because on_release and repeat_inv_fun write plain zeros
        // when they return an item to its slot.
        const eng::Vec3& at = object()->local_position;
        s->mask = at.x == 0 && at.y == 0 ? home_mask_ : eng::MaskInteraction::None;
    }
    if (!object()->collider || !find_global()) return;
    if (object()->name == "0") {
        object()->collider->enabled = false;
        return;
    }
    eng::Object* slot = object()->parent();
    eng::Object* down = canvas_child(*Global, "inventory/i_btn/ipanel_down");
    eng::Object* up = canvas_child(*Global, "inventory/i_btn/ipanel_up");
    if (!slot || !down || !up) return;
    eng::Vec3 s = slot->world_position(), d = down->world_position(), u = up->world_position();
    // A slot 2 or more units to the right of the down button is not subject to the height window.
    // For the others the lower edge belongs to the window and the upper does not: with buttons at
    // -3 and 3, a slot at -3 can be grabbed and one at 3 cannot.
    if (s.x >= d.x + 2)
        object()->collider->enabled = true;
    else
        object()->collider->enabled = s.y >= d.y && s.y < u.y;
}

// Each entry of inner_arr holds the opening item first and then the clues its view reveals; entry
// 0 is not used. If entry 2 is {"14", "30", "31"}, pressing item 14 marks clues 30 and 31 as seen
// and opens "inner2". True tells on_press that no drag begins.
bool Inventory_Script::open_inner_view() {
    const auto& lists = Global->inner_arr;
    for (size_t k = 1; k < lists.size(); ++k) {
        const auto& entry = lists[k];
        if (entry.empty()) continue;
        int opener = 0;
        if (!one_number(entry[0], opener) || opener != drag_val) continue;
        bool seen_changed = false;
        for (size_t m = 1; m < entry.size(); ++m) {
            int n = 0;
            if (one_number(entry[m], n) && n >= 0) {
                // The flag is read before it is set on the next line; the other way round no clue
                // would ever count as new and nothing would be saved.
                seen_changed = seen_changed || !flag(Global->seen_arr, n);
                set_flag(Global->seen_arr, n);
            } else {
                world().log().warning("inner view " + std::to_string(k) + ": clue \"" + entry[m] +
                                      "\" is not a number; skipped");
            }
        }
        // A clue seen is progress: saved at once, like every other change.
        if (seen_changed) Global->SaveGame();
        // on_press has already set this to true, so it is taken back when the press opens a view.
        dragging = false;
        Global->current_inner_num = static_cast<int>(k);
        object()->set_active(false);
        Global->inner_open = true;
        // The item has just been hidden, and this pointer keeps it reachable while the view is
        // open.
        Global->current_inner_box = object();
        show(canvas_child(*Global, "Menu"), false);
        if (Global->current_zoom != 0)
            show(zoom_child(*Global, "zoom" + std::to_string(Global->current_zoom)), false);
        show(canvas_child(*Global, "Bg" + std::to_string(Global->current_bg)), false);
        show(canvas_child(*Global, "inventory/left_arw"), false);
        show(canvas_child(*Global, "inventory/right_arw"), false);
        show(zoom_child(*Global, "zoom_close"), true);
        show(zoom_child(*Global, "ibg"), true);
        eng::Object* view = zoom_child(*Global, "inner" + std::to_string(k));
        if (view)
            view->set_active(true);
        else
            world().log().error("the zoom container has no \"inner" + std::to_string(k) + "\"");
        return true;
    }
    return false;
}

// drag_val comes from the item's name on each press. While an inner view is open the press goes
// straight to a drag, so items can be used inside the view.
void Inventory_Script::on_press() {
    if (!find_global() || Global->menu_open || scene::ending_holds_input(*Global)) return;
    if (!parse_name_number(object()->name, 0, drag_val)) {
        world().log().warning("Inventory_Script " + scene::where(object()) +
                              ": the name is not an item number; the item cannot be used");
        dragging = false;
        return;
    }
    dragging = true;
    if (!Global->inner_open && open_inner_view()) return;
    // Keeps the grabbed point under the pointer. An item at x 4 pressed at x 4.5 has an offset of
    // -0.5 and does not jump when the drag starts.
    offset = object()->world_position() - pointer_world();
}

void Inventory_Script::on_drag() {
    // A drag that has begun goes on even if mouse_enabled turns false meanwhile.
    if (!Global || Global->menu_open || (!dragging && !Global->mouse_enabled)) return;
    object()->set_world_position(pointer_world() + offset);
}

// The target touched last wins and becomes hit_node. Other things of the room or view are only
// collected, so that on_release can tell a failed try from an item let go over nothing.
void Inventory_Script::on_overlap_begin(eng::Object* other) {
    if (!dragging || !other) return;
    if (other->tag == "Finish") {
        hitted = true;
        hit_node = other;
    } else if (in_room_or_view(*other)) {
        touching.push_back(other);
    }
}

void Inventory_Script::on_overlap_end(eng::Object* other) {
    // Only leaving the current target clears the hit. When the item slides from one target onto
    // the next, the end of the old overlap may arrive after the new one began and must not cancel
    // it.
    if (dragging && other && other->tag == "Finish" && other == hit_node) hitted = false;
    std::erase(touching, other);
}

// A board's panel may carry a clip that shows the solved board: play it, and
// unless the panel stays, show the after-state and remove the panel once the
// clip has run. false when the panel has no clip.
static bool play_panel_clip(HitScript& hs, eng::Object* panel) {
    if (!panel || !panel->has_animation()) return false;
    panel->play_animation();
    if (!hs.Panel_Active) {
        hs.object_mc_visible_fun(hs.Animation_Time);
        destroy_after(panel, hs.Animation_Time);
    }
    return true;
}

// The board takes only hit_arr[0], and only once. Returning early leaves hit false, which sends
// the item back to its slot in on_release.
void Inventory_Script::drop_on_single(HitScript& hs) {
    if (flag(Global->hit_arr, drag_val) || hs.hit_arr.empty() || drag_val != hs.hit_arr[0]) return;
    hit = hit_complete = true;
    set_flag(Global->hit_arr, drag_val);
    if (hs.Saw_Another_Hint != 0) set_flag(Global->seen_arr, hs.Saw_Another_Hint);
    eng::Object* piece = board->find("panel/" + std::to_string(drag_val));
    if (piece && piece->sprite) piece->sprite->visible = true;
    eng::Object* panel = board->find("panel");
    if (!play_panel_clip(hs, panel)) {
        if (hs.Panel_Active) {
            show(board->find("object"), true);
        } else {
            // With a piece to show, the panel stays 0.3 seconds so that the placed piece can be
            // seen; without one it goes after 0.1. "object" appears at the same moment.
            float t = piece ? 0.3f : 0.1f;
            hs.object_mc_visible_fun(t);
            destroy_after(panel, t);
        }
    }
    Global->Play_Sound("Dooropen_snd");
}

// p is the place that gets filled, which need not be the item's own number. With hit_arr {10, 11,
// 12} and item 11 dropped on target "12", Hit_Type 1 sets flag 12 and Hit_Type 2 sets flag 11. The
// item used up is drag_val either way.
void Inventory_Script::drop_on_multi(HitScript& hs) {
    int p = 0;
    if (hs.Hit_Type == 2)
        p = drag_val;
    else if (hs.Hit_Type == 1 && !parse_name_number(hit_node->name, 0, p)) {
        world().log().warning("board " + scene::where(board) + ": target " + scene::where(hit_node) +
                              " is not named with an item number");
        return;
    }
    // Only the first and last number are compared, so hit_arr has to be in ascending order, and a
    // number between them is accepted even if the list leaves it out.
    if (hs.hit_arr.empty() || drag_val < hs.hit_arr.front() || drag_val > hs.hit_arr.back() ||
        flag(Global->hit_arr, p))
        return;
    hit = true;
    Global->Play_Sound("Objhit_snd");
    set_flag(Global->hit_arr, p);
    eng::Object* piece = board->find("panel/" + std::to_string(p));
    if (piece) {
        if (piece->sprite) piece->sprite->visible = true;
        scene::enable_collider(piece, false);
        if (hs.Hit_move_type != HitScript::MyEnum::None) hs.hit_obj_anim(piece, hs.Hit_move_type);
    }
    // The check gets the first number and the count, 10 and 3 for {10, 11, 12}. Until it holds,
    // the use counts as a hit but the board stays open for further items.
    if (!Global->condition_check(hs.hit_arr.front(), static_cast<int>(hs.hit_arr.size()))) return;
    hit_complete = true;
    if (hs.Saw_Another_Hint != 0) set_flag(Global->seen_arr, hs.Saw_Another_Hint);
    eng::Object* panel = board->find("panel");
    if (!play_panel_clip(hs, panel)) {
        hs.object_mc_visible_fun(0.5f);
        if (!hs.Panel_Active) destroy_after(panel, 0.5f);
    }
    Global->Play_Sound("Dooropen_snd");
    scene::enable_collider(board, false);
}

// Item 6 is a key that serves two locks: after the first it returns to the
// bar, after the second it is used up.
void Inventory_Script::drop_on_key_lock() {
    board = hit_node;
    auto& st = world().statics<Inventory_Script_statics>();
    struct Lock {
        const char* name;
        int flag_index;
        float time;
    };
    // The names differ, so at most one lock matches per drop. The time is the length of the wait
    // after which the panel goes, "object" appears and the key returns.
    for (Lock lock : {Lock{"key_hit1", 6, 2.2f}, Lock{"key_hit2", 50, 2.5f}}) {
        if (hit_node->name != lock.name || drag_val != 6) continue;
        // repeat_hit makes on_release park the key out of view instead of removing it, until
        // repeat_inv_fun puts it back in its slot.
        hit = repeat_hit = true;
        set_flag(Global->hit_arr, lock.flag_index);
        st.HitScript = board->get<::HitScript>();
        if (st.HitScript && st.HitScript->Saw_Another_Hint != 0)
            set_flag(Global->seen_arr, st.HitScript->Saw_Another_Hint);
        eng::Object* panel = board->find("panel");
        if (panel) panel->play_animation();
        invoke("repeat_inv_fun", lock.time);
        destroy_after(panel, lock.time);
        Global->Play_Sound("Dooropen_snd");
        if (st.HitScript) st.HitScript->object_mc_visible_fun(lock.time);
    }
    // Both locks are open, in whichever order: with repeat_hit off, on_release removes the key
    // from the bar for good.
    if (flag(Global->hit_arr, 50) && flag(Global->hit_arr, 6)) repeat_hit = false;
    if (hit) scene::enable_collider(board, false);
}

void Inventory_Script::on_release() {
    if (!Global || Global->menu_open || (!dragging && !Global->mouse_enabled)) return;
    hit = hit_complete = false;
    // Takes the list and leaves it empty in one step, so things touched in this drag do not count
    // in the next.
    const std::vector<eng::Object*> touched = std::exchange(touching, {});
    auto& st = world().statics<Inventory_Script_statics>();
    if (hitted && eng::alive(hit_node)) {
        board = hit_node;
        // The two kinds of board follow from how HitScript prepared its targets: a single board is
        // itself the target, while a piece sits two levels below its board, as in
        // "board4/panel/11".
        if (hit_node->name.find("board") != std::string::npos) {
            st.HitScript = hit_node->get<::HitScript>();
            if (st.HitScript) drop_on_single(*st.HitScript);
            if (hit && board->collider) board->collider->enabled = false;
        } else if (eng::Object* gp = hit_node->parent() ? hit_node->parent()->parent() : nullptr;
                   gp && gp->name.find("board") != std::string::npos) {
            board = gp;
            st.HitScript = gp->get<::HitScript>();
            if (st.HitScript) drop_on_multi(*st.HitScript);
        }
        if (hit_node->name.find("key_hit") != std::string::npos) drop_on_key_lock();
    }
    // The statics are shared by all items, but hit is reset on each release and only the drop
    // functions set it, after storing the script of the board just used. So the pointer belongs to
    // this drop.
    if (hit && st.HitScript) {
        ::HitScript& hs = *st.HitScript;
        if (hit_complete) {
            eng::Object* panel = board->find("panel");
            // With a clip the change of scenery waits until it has run; otherwise it happens at
            // once.
            if (panel && panel->has_animation())
                hs.hide_show_fun(hs.Animation_Time);
            else
                hs.hide_show();
        }
        // A nonzero char_scale marks a board whose completion ends the game. The ending starts
        // after 2 seconds and the page opens 3 seconds after that.
        if (hs.char_scale != 0 && hit_complete) {
            st.char_scale = hs.char_scale;
            st.game_end = true;
            scene::hold_input_for_ending(*Global);  // closes the gate until the page shows
            Global->Stop_Sound("Bg_snd");
            invoke("game_complete_fun", 2);
        }
        scene::play_effect_at(scene::custom_object(*Global, "hit_eff"), hit_node);
        // The delayed calls game_complete_fun and repeat_inv_fun belong to this item's script, so
        // the item is only moved far out of view. It also stays in inv_arr.
        if (st.game_end || repeat_hit)
            object()->local_position = {5000, 5000, 1000};
        else
            Global->iobj_remove_fun(drag_val);
        // iobj_remove_fun saves by itself, but a parked item does not pass through it, and the
        // flags set by this drop would not be stored.
        Global->SaveGame();
    } else if (hit) {
        // A key lock without a board script still takes the key.
        if (repeat_hit)
            object()->local_position = {5000, 5000, 1000};
        else
            Global->iobj_remove_fun(drag_val);
        Global->SaveGame();
    }
    if (!hit) {
        // Dropped on a board, a lock, a door or anything else of the room or
        // the view that does not take it: the item goes back to its slot, and
        // the player is told why nothing happened.
        bool tried = hitted && eng::alive(hit_node);
        // Things destroyed or hidden since the item touched them do not count as a try.
        for (eng::Object* o : touched) tried = tried || (eng::alive(o) && o->active_in_hierarchy());
        if (tried) Global->say("That does not fit here.");
        // Zero is the item's place within its slot; on_update gives the sprite its mask back
        // there.
        object()->local_position = {0, 0, 0};
    }
}

void Inventory_Script::repeat_inv_fun() { object()->local_position = {0, 0, 0}; }

// Shared by the item that completed a board and by the board itself after a resume. If the board
// is gone or has no "char", only the "complete" banner plays.
void play_board_ending(Global& g, eng::Object* board, float char_scale) {
    eng::World& w = g.world();
    g.Play_Sound("Gameover_snd");
    if (eng::Object* complete = canvas_child(g, "complete")) {
        complete->set_active(true);
        eng::Vec3 home = complete->local_position;
        // Set to zero before the tween so that the banner grows from nothing to scale 100 within a
        // second.
        complete->local_scale = {0, 0, 0};
        w.tweens().move(complete, {home.x, home.y, 0}, 1);
        w.tweens().scale(complete, {100, 100, 100}, 1);
    }
    if (eng::Object* ch = eng::alive(board) ? board->find("char") : nullptr) {
        ch->set_active(true);
        w.tweens().scale(ch, {char_scale, char_scale, char_scale}, 0.5f);
    }
}

// board is still the one on_release stored, and the scale comes from the statics filled there.
void Inventory_Script::game_complete_fun() {
    if (!Global) return;
    play_board_ending(*Global, board, world().statics<Inventory_Script_statics>().char_scale);
    invoke("congrts_page", 3);
}

void Inventory_Script::congrts_page() {
    if (Global) scene::show_game_complete_page(*Global);
}

// ---- a game left during its ending ----------------------------------------------------

namespace {

// Collects, parents before children, the boards and spots with a nonzero char_scale, the mark of a
// step that ends the game.
void find_final_steps(eng::Object* o, std::vector<HitScript*>& boards, std::vector<Zoom_Touch*>& spots) {
    if (auto* hs = o->get<HitScript>(); hs && hs->char_scale != 0) boards.push_back(hs);
    if (auto* spot = o->get<Zoom_Touch>(); spot && spot->char_scale != 0) spots.push_back(spot);
    for (eng::Object* c : o->children()) find_final_steps(c, boards, spots);
}

// Complete by the rule a use completes it: its one item, or all of its range.
bool board_complete(const Global& g, const HitScript& hs) {
    // An empty list has no first number to check, and hide_kept_items relies on this refusal when
    // it reads front().
    if (hs.hit_arr.empty()) return false;
    if (hs.hit_arr.size() == 1) return flag(g.hit_arr, hs.hit_arr[0]);
    return g.condition_check(hs.hit_arr.front(), static_cast<int>(hs.hit_arr.size()));
}

// The used item stays in the inventory out of view, as after the use itself.
void hide_kept_items(const Global& g, const HitScript& hs) {
    // For {10, 11, 12} the range is 10 to 12; with a single number both ends are the same.
    int lo = hs.hit_arr.front(), hi = hs.hit_arr.size() == 1 ? lo : hs.hit_arr.back();
    for (eng::Object* slot : live_slots(g.Boxes))
        for (eng::Object* item : slot->children()) {
            int n = 0;
            // A slot carries a graphic for each item it could show, and make_slot switches on only
            // one, so the active one tells which item the slot holds.
            if (item->active_self() && item->get<Inventory_Script>() && parse_name_number(item->name, 0, n) &&
                n >= lo && n <= hi)
                item->local_position = {5000, 5000, 1000};
        }
}

}  // namespace

// box_add::on_start calls this after building the slots, because hide_kept_items needs them. It
// does nothing unless the game was resumed and no ending holds the input yet. True means that an
// ending has been started.
bool resume_interrupted_ending(Global& g) {
    if (!g.resume || scene::ending_holds_input(g)) return false;
    std::vector<HitScript*> boards;
    std::vector<Zoom_Touch*> spots;
    find_final_steps(scene::canvas(g), boards, spots);
    // Boards are tried before spots, and the first complete one wins, so only one ending is
    // started.
    for (HitScript* hs : boards) {
        if (!board_complete(g, *hs)) continue;
        g.world().log().info("the saved game had ended at " + scene::where(hs->object()) +
                             ": its ending plays");
        // The same state on_release leaves behind when a board ends the game.
        auto& st = g.world().statics<Inventory_Script_statics>();
        st.HitScript = hs;
        st.char_scale = hs->char_scale;
        st.game_end = true;
        scene::hold_input_for_ending(g);
        g.Stop_Sound("Bg_snd");
        hide_kept_items(g, *hs);
        // Invoked on the board, since no item was dropped this time; the 2 seconds match those in
        // on_release.
        hs->invoke("game_complete_fun", 2);
        return true;
    }
    for (Zoom_Touch* spot : spots) {
        int n = spot->zoom_num;
        // A zoom_num of 0 means that the number is in the name, so "zoom7" gives 7. A spot with
        // neither is passed over.
        if (n == 0 && !parse_name_number(spot->object()->name, 4, n)) continue;
        // For a spot the solved state is kept in code_arr, not in hit_arr as for boards.
        if (!flag(g.code_arr, n)) continue;
        g.world().log().info("the saved game had ended at " + scene::where(spot->object()) +
                             ": its ending plays");
        scene::hold_input_for_ending(g);
        spot->invoke("game_complete_fun", 3);
        return true;
    }
    return false;
}
