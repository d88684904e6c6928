// Find the same: a memory game of face-down cards turned two at a time.
#include <cmath>
#include <map>
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

// skip_visible, cond_chk, check_fun, enable_fun and open_fun are started by name through invoke(),
// so these strings and the ones used there must agree.
void FindSame::describe(eng::TypeBuilder<FindSame>& t) {
    t.field("total_objects", &FindSame::total_objects);
    t.field("Skip", &FindSame::Skip);
    t.field("skip_val", &FindSame::skip_val);
    t.field("move", &FindSame::move);
    t.field("current_target", &FindSame::current_target);
    t.field("mclip1", &FindSame::mclip1);
    t.field("mclip2", &FindSame::mclip2);
    t.method("skip_fun", &FindSame::skip_fun);
    t.method("skip_visible", &FindSame::skip_visible);
    t.method("cond_chk", &FindSame::cond_chk);
    t.method("check_fun", &FindSame::check_fun);
    t.method("enable_fun", &FindSame::enable_fun);
    t.method("open_fun", &FindSame::open_fun);
}

eng::Object* FindSame::card(int i) const { return object()->find("b" + std::to_string(i)); }

eng::Object* FindSame::skip_button() const { return Global ? scene::zoom_child(*Global, "skip") : nullptr; }

void FindSame::on_start() {
    Global = ::Global::of(object());
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* c = card(i);
        if (!c) {
            world().log().error("FindSame " + scene::where(object()) + ": no card \"b" + std::to_string(i) +
                                "\"; the cards cannot all be matched");
            continue;
        }
        // on_update finds the pressed card through its collider, so a card without one could not
        // be turned.
        if (!c->collider) c->add_collider();
        Property* p = c->get<Property>();
        if (!p) p = c->add<Property>();
        // The face is hidden by a zero scale, which turn() later sets to 1 or back to 0.
        if (eng::Object* ans = c->find("ans")) ans->local_scale = {0, 0, 0};
        p->val = i;
    }
}

void FindSame::on_enable() {
    if (!Global) Global = ::Global::of(object());
    if (!Global) return;
    Global->test_fun(std::to_string(Global->current_zoom), flag(Global->seen_arr, Global->current_zoom), "",
                     0);
    if (Skip) {
        // Drops a timer still running, so that one opening of the view leads to one skip_visible.
        cancel_invoke("skip_visible");
        invoke("skip_visible", 10);
    } else if (eng::Object* skip = skip_button()) {
        skip->set_active(false);
    }
}

void FindSame::skip_visible() {
    if (!object()->active_in_hierarchy() || !Global) return;
    if (eng::Object* skip = skip_button())
        skip->set_active(true);
    else
        world().log().warning("FindSame " + scene::where(object()) +
                              ": offers skip, but the zoom container has no \"skip\" button");
    Global->skip_ad_alert_show();
}

// Polls for presses and sorts them by what lies under the pointer. move is the gate: while it is
// false neither a card nor the skip button is taken, and a waiting card only shakes. Otherwise the
// object goes to click_fun through current_target.
void FindSame::on_update() {
    if (!Global || !Global->zoom || !world().pointer().down) return;
    eng::Object* o = world().collider_at(world().pointer().world);
    if (!o) return;
    const bool own_card = o->parent() == object() && o->get<Property>();
    if (!move) {
        // A pair is being compared: another face-down card is not taken,
        // but the press is answered, so the player sees it was felt.
        if (own_card && o != mclip1 && o != mclip2 && o->get<Property>()->pro == 0) wait_answer(o);
        return;
    }
    // The name alone is not enough: the object must also be the skip button of the zoom container.
    if (!own_card && !(o->name == "skip" && o == skip_button())) return;
    current_target = o;
    click_fun();
}

// A card pressed while a pair is compared: a soft sound and a short shake
// of the card, which ends where it began.
void FindSame::wait_answer(eng::Object* c) {
    if (wait_shake_.active()) return;
    Global->Play_Sound("move_btn_snd");
    const eng::Vec3 parent = c->parent() ? c->parent()->lossy_scale() : eng::Vec3{1, 1, 1};
    // Divides by the parent's scale so the shake looks equally wide in any view: a parent scaled
    // by 2 gives 0.03. A zero scale is kept out of the division.
    const float strength = parent.x != 0 ? 0.06f / std::fabs(parent.x) : 0.06f;
    wait_shake_ = world().tweens().shake_position(c, 0.3f, {strength, 0, 0}, 8, 20, false, true);
}

// A card turns over: edge-on at half time, where its face is shown or hidden.
// The engine draws turns about z only, so the card also narrows to its edge.
eng::Tween FindSame::turn(eng::Object* c, float face_scale) {
    auto& tw = world().tweens();
    const Property* p = c->get<Property>();
    // Uses the stored resting scale where there is one; the current scale may be that of a card
    // halfway through another turn.
    eng::Vec3 s = p ? p->scale : c->local_scale;
    eng::Object* ans = c->find("ans");
    // Two halves of 0.5 s, each turning and scaling together, with the face switched between them.
    // The whole takes 1 s, which the delays in click_fun and cond_chk count on.
    return tw.sequence()
        .append(tw.rotate(c, {0, 90, 0}, 0.5f))
        .join(tw.scale(c, {0, s.y, s.z}, 0.5f))
        .append_callback([ans, face_scale] {
            if (alive(ans)) ans->local_scale = {face_scale, face_scale, face_scale};
        })
        .append(tw.rotate(c, {0, 0, 0}, 0.5f))
        .join(tw.scale(c, s, 0.5f));
}

// The first card goes to mclip1 and leaves move true, so the second can be pressed while the first
// is still turning. The second goes to mclip2 and closes the gate until the pair has been judged.
void FindSame::click_fun() {
    eng::Object* target = current_target;
    if (!target || !Global) return;
    if (target->name == "skip" && target == skip_button()) {
        move = false;
        skip_val = true;
        skip_fun();
        return;
    }
    Property* p = target->get<Property>();
    if (!p || p->pro != 0) return;  // matched cards stay as they are
    if (!mclip1) {
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        scale_Sequence = turn(target, 1);
        current_target = nullptr;
        return;
    }
    // A second press on the same card must not make it a pair with itself.
    if (target == mclip1) return;
    mclip2 = target;
    move = false;
    scale_Sequence2 = turn(target, 1);
    // Waits out the 1 s turn, so the second card is fully face up before the two are compared.
    invoke("cond_chk", 1);
}

// Compares the pair numbers in pos. A match sets pro to 1 on both cards, which keeps them from
// being picked again, and goes on to check_fun, which reopens the gate or ends the game. A miss
// turns both back.
void FindSame::cond_chk() {
    if (!mclip1 || !mclip2) return;
    if (eng::Object* ans = mclip2->find("ans")) ans->set_active(true);
    Property* a = mclip1->get<Property>();
    Property* b = mclip2->get<Property>();
    if (a && b && small_puzzles::cards_match(a->pos, b->pos)) {
        world().log().info("correct...");
        a->pro = b->pro = 1;
        check_fun();
    } else {
        world().log().info("wrongg...");
        Global->Play_Sound("wrong_clk_snd");  // no pair: answered as the cards turn back
        scale_Sequence = turn(mclip1, 0);
        scale_Sequence2 = turn(mclip2, 0);
        // Slightly longer than the 1 s turn back, so no card is taken before both lie face down.
        invoke("enable_fun", 1.1f);
    }
    // The turns started above hold their own card pointers, so the pair can be forgotten at once.
    mclip1 = mclip2 = nullptr;
}

// Counts the cards whose pro is set. With 8 cards and three pairs found it gets 6 and reopens the
// gate for the next pick; with 8, or after a skip, the puzzle is marked solved and the view opens
// after 0.3 s.
void FindSame::check_fun() {
    if (!Global) return;
    int matched = 0;
    for (int i = 1; i <= total_objects; ++i)
        if (eng::Object* c = card(i))
            if (const Property* p = c->get<Property>(); p && p->pro != 0) ++matched;
    world().log().info("cnt..." + std::to_string(matched));
    if (small_puzzles::all_cards_matched(matched, total_objects) || skip_val) {
        // Keeps a repeated call from scheduling open_fun a second time.
        if (flag(Global->code_arr, Global->current_zoom)) return;  // already solved: the view is closing
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 0.3f);
        return;
    }
    move = true;
}

void FindSame::enable_fun() { move = true; }

// Sets skip_val first, so the check 0.1 s later passes whatever number of cards is matched.
void FindSame::skip_fun() {
    if (!Global) Global = ::Global::of(object());
    if (!Global) {
        world().log().warning("FindSame " + scene::where(object()) +
                              ": skip pressed before the puzzle found Global");
        return;
    }
    skip_val = true;
    Global->skip_adfun();
    invoke("check_fun", 0.1f);
}

void FindSame::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

void FindSame::on_disable() {
    // The skip button shows for the open view only; a view left and opened
    // again counts its 10 s afresh.
    cancel_invoke("skip_visible");
    if (!Global) return;
    if (eng::Object* skip = skip_button()) skip->set_active(false);
    // While inner_open is set the cards keep their state; otherwise leaving the view starts the
    // game over, matched pairs included.
    if (Global->inner_open) return;
    // The turns are stopped before the cards are reset, or they would go on changing scale and
    // rotation afterwards.
    scale_Sequence.kill();
    scale_Sequence2.kill();
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* c = card(i);
        Property* p = c ? c->get<Property>() : nullptr;
        if (!p) continue;
        world().tweens().kill_target(c);
        c->local_scale = p->scale;
        c->local_rotation = {0, 0, 0};
        p->val = i;
        p->pro = 0;
        if (eng::Object* ans = c->find("ans")) ans->local_scale = {0, 0, 0};
    }
    move = true;
    // With the pair cleared, a cond_chk still due returns at once unless two new cards have been
    // picked.
    mclip1 = mclip2 = nullptr;
}

// ---- the puzzle kind -------------------------------------------------------------------

namespace small_puzzles {

// The cards by pair number (Property.pos).
using CardPairs = std::map<int, std::vector<const eng::Object*>>;

// Groups the cards b1 to b10 by pair number, skipping names that are absent. A card without a
// Property falls under 0. Reading does not fail; bad pairs are left for solve_cards to report.
bool read_cards(const puzzles::Found& f, std::any& rules, std::string&) {
    CardPairs pairs;
    for (int i = 1; i <= 10; ++i)
        if (const eng::Object* c = f.object->find("b" + std::to_string(i))) {
            const Property* pr = c->get<Property>();
            pairs[pr ? pr->pos : 0].push_back(c);
        }
    rules = std::move(pairs);
    return true;
}

// Every pair number shared by exactly two cards: turn each pair in turn.
puzzles::Solving solve_cards(const eng::Object&, const puzzles::Found&, const std::any& rules, bool) {
    // The rules must come from read_cards: any_cast throws on any other type.
    const CardPairs& pairs = std::any_cast<const CardPairs&>(rules);
    puzzles::Solving p;
    bool ok = !pairs.empty();
    // Pair numbers 1, 1, 2, 2, 2 fail because 2 has three cards; an empty map fails too. Lines are
    // still written for the pairs that are right, here for 1.
    for (auto& [pos, cards] : pairs)
        if (cards.size() != 2) ok = false;
    p.solvable = ok;
    p.why = ok ? "its cards make pairs" : "a pair number is not shared by exactly two cards";
    for (auto& [pos, cards] : pairs)
        if (cards.size() == 2) {
            // 0.6 s is enough after the first card, as the second may be pressed during its turn.
            // After the second, 1.5 s covers the 1 s until cond_chk, which must reopen the gate
            // before the next pair.
            p.lines.push_back(puzzles::click_line(*cards[0], 0.6f));
            p.lines.push_back(puzzles::click_line(*cards[1], 1.5f));
        }
    return p;
}

}  // namespace small_puzzles

const puzzles::Kind FindSame::puzzle_kind{
    .name = "FindSame",
    .puzzle = puzzles::own_object<FindSame>,
    .read = small_puzzles::read_cards,
    .solve = small_puzzles::solve_cards,
    .effects = small_puzzles::no_effects,
};
