// The count puzzle: swap numbered blocks until the middle row and column add up.
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

void count_puzzle::describe(eng::TypeBuilder<count_puzzle>& t) {
    t.field("total_objects", &count_puzzle::total_objects);
    t.field("move", &count_puzzle::move);
    t.field("current_target", &count_puzzle::current_target);
    t.field("mclip1", &count_puzzle::mclip1);
    t.field("mclip2", &count_puzzle::mclip2);
    t.field("temp_pos1", &count_puzzle::temp_pos1);
    t.field("temp_pos2", &count_puzzle::temp_pos2);
    t.method("check_fun", &count_puzzle::check_fun);
    t.method("open_fun", &count_puzzle::open_fun);
}

eng::Object* count_puzzle::block(int i) const { return object()->find("b" + std::to_string(i)); }

void count_puzzle::on_start() {
    Global = ::Global::of(object());
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* b = block(i);
        if (!b) {
            world().log().error("count_puzzle " + scene::where(object()) + ": no block \"b" +
                                std::to_string(i) + "\"; the puzzle cannot be solved");
            continue;
        }
        Property* p = b->get<Property>();
        if (!p) {
            p = b->add<Property>();
            if (!b->collider) b->add_collider();
        }
        // Numbers the blocks by their starting place. Swaps exchange these values, while the solve
        // test reads only positions and pro.
        p->val = i;
    }
}

void count_puzzle::on_enable() {
    if (!Global) Global = ::Global::of(object());
    if (Global)
        Global->test_fun(std::to_string(Global->current_zoom), flag(Global->seen_arr, Global->current_zoom),
                         "", 0);
}

void count_puzzle::on_update() {
    // move is false from the start of a swap until check_fun has run, so no tap can pick up a
    // block that is still travelling.
    if (!Global || !move || !Global->zoom || !world().pointer().down) return;
    eng::Object* o = world().collider_at(world().pointer().world);
    if (!o) return;
    current_target = o;
    click_fun();
}

void count_puzzle::stop_pulse() {
    // The pulse loops without end, so it has to be killed explicitly; the handle is then emptied.
    scale_Sequence.kill();
    scale_Sequence = {};
}

// Handles both taps of a swap. With mclip1 empty the tapped block becomes the first choice and
// starts to pulse; a tap on a different block then makes it mclip2 and starts the exchange.
void count_puzzle::click_fun() {
    eng::Object* target = current_target;
    // Only this puzzle's own blocks take taps.
    if (!target || target->parent() != object() || !target->get<Property>() || !Global) return;
    auto& tw = world().tweens();
    if (!mclip1) {
        Global->Play_Sound("clk_snd");
        mclip1 = target;
        const Property* p = target->get<Property>();
        eng::Vec3 s = p->scale;
        stop_pulse();
        // Scales from the resting size in Property, not the current one, so repeated choices can't
        // make a block grow. A resting x of 2 pulses between 2 and 2.3.
        scale_Sequence = tw.scale(target, {1.15f * s.x, 1.15f * s.y, s.z}, 0.5f)
                             .loops(-1, eng::LoopType::Yoyo)
                             .keep_alive();
        current_target = nullptr;
        // Lifts the chosen block above neighbours whose sorting order is less than 5 higher.
        if (target->sprite) target->sprite->sorting_order = p->sort_order + 5;
        return;
    }
    if (target == mclip1) return;  // the chosen block stays chosen
    mclip2 = target;
    stop_pulse();
    const Property* p1 = mclip1->get<Property>();
    // The pulse may have been stopped at any size between the two ends, so the resting scale is
    // put back by hand.
    mclip1->local_scale = p1->scale;
    Global->Play_Sound("move_btn_snd");
    move = false;
    // Both places are noted before either block moves, as each one is the other's destination.
    temp_pos1 = mclip1->local_position.xy();
    temp_pos2 = mclip2->local_position.xy();
    tw.kill_target(mclip1);
    tw.kill_target(mclip2);
    tw.move(mclip1, {temp_pos2.x, temp_pos2.y, 0}, 0.2f);
    tw.move(mclip2, {temp_pos1.x, temp_pos1.y, 0}, 0.2f);
    if (mclip2->sprite) mclip2->sprite->sorting_order = p1->sort_order + 5;
    // The moves take 0.2 s and the check waits 0.3 s, so both blocks have arrived. The sums count
    // only coordinates of exactly 0, and a block still moving would be missed.
    invoke("check_fun", 0.3f);
}

void count_puzzle::check_fun() {
    if (!Global) return;
    if (mclip1 && mclip2) {
        Property* a = mclip1->get<Property>();
        Property* b = mclip2->get<Property>();
        if (a && b) std::swap(a->val, b->val);
    }
    mclip1 = mclip2 = nullptr;
    std::vector<small_puzzles::Block> blocks;
    // Builds the board from where the blocks stand now. A missing block is skipped and adds
    // nothing to either sum.
    for (int i = 1; i <= total_objects; ++i)
        if (eng::Object* b = block(i))
            if (const Property* p = b->get<Property>())
                blocks.push_back({b->local_position.x, b->local_position.y, p->pro});
    if (small_puzzles::count_puzzle_solved(blocks)) {
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 0.3f);
        // Leaves move false, so a solved board takes no more taps while it waits for open_fun.
        return;
    }
    move = true;
}

void count_puzzle::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

void count_puzzle::on_disable() {
    // With inner_open set, the board, the chosen block and a pending check are all kept as they
    // are.
    if (!Global || Global->inner_open) return;
    stop_pulse();
    // A swap still under way when the view closes is dropped with the rest.
    cancel_invoke("check_fun");
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* b = block(i);
        Property* p = b ? b->get<Property>() : nullptr;
        if (!p) continue;
        // Comes before the position is restored, since a running move would otherwise carry the
        // block away from its starting place again.
        world().tweens().kill_target(b);
        b->local_position = p->position;
        b->local_scale = p->scale;
        if (b->sprite) b->sprite->sorting_order = p->sort_order;
        p->val = i;
    }
    mclip1 = mclip2 = nullptr;
    current_target = nullptr;
    // A solved view keeps move as it is, which is false after a solve in this session.
    if (!flag(Global->code_arr, Global->current_zoom)) move = true;
}
