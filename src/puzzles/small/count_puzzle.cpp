// The count puzzle: swap numbered blocks until the middle row and column add up.
#include <algorithm>
#include <functional>
#include <string>

#include "puzzles/small/small_puzzles.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

// check_fun and open_fun are started through invoke by these names. The other entries are the
// state of a swap: the two blocks, their old places and whether taps are taken.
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

// Finds a block by its name, which stays with it when swaps change its position. Null when there
// is no such block.
eng::Object* count_puzzle::block(int i) const { return object()->find("b" + std::to_string(i)); }

// Numbers the blocks by name, val 1 for "b1" and so on. A missing block is logged and passed over,
// so the others are still set up.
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
        p->val = i;
    }
}

// Reports the view to Global with nothing to remove and no further hint.
void count_puzzle::on_enable() {
    if (!Global) Global = ::Global::of(object());
    if (Global)
        Global->test_fun(std::to_string(Global->current_zoom), flag(Global->seen_arr, Global->current_zoom),
                         "", 0);
}

// Polls the pointer itself and hands the object under it to click_fun through current_target.
// While `move` is false, during a swap and after the solution, taps are ignored.
void count_puzzle::on_update() {
    if (!Global || !move || !Global->zoom || !world().pointer().down) return;
    eng::Object* o = world().collider_at(world().pointer().world);
    if (!o) return;
    current_target = o;
    click_fun();
}

// The pulse loops without end, so it has to be stopped by hand, and before the block's scale is
// set back, or it would write over that scale. The handle is emptied so that a second call finds
// nothing old.
void count_puzzle::stop_pulse() {
    scale_Sequence.kill();
    scale_Sequence = {};
}

// Works in two taps: the first chooses a block and makes it pulse, the second names its partner
// and starts the swap. mclip1 being null tells the two apart.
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
        // Swings between the block's stored scale and 1.15 times that, 2 to 2.3 for example. Using
        // the stored scale instead of the current one keeps repeated choices from making the block
        // grow.
        scale_Sequence = tw.scale(target, {1.15f * s.x, 1.15f * s.y, s.z}, 0.5f)
                             .loops(-1, eng::LoopType::Yoyo)
                             .keep_alive();
        current_target = nullptr;
        // Raised by 5 over its usual order, to be drawn above its neighbours while it is chosen.
        if (target->sprite) target->sprite->sorting_order = p->sort_order + 5;
        return;
    }
    if (target == mclip1) return;  // the chosen block stays chosen
    mclip2 = target;
    stop_pulse();
    const Property* p1 = mclip1->get<Property>();
    mclip1->local_scale = p1->scale;
    Global->Play_Sound("move_btn_snd");
    // Shuts out taps until check_fun has judged this swap; a tap in between could replace mclip1
    // or mclip2 under the running moves.
    move = false;
    // Both places are noted before either block moves, since each one's goal is the other's start:
    // blocks at (-2, 0) and (0, 0) simply trade them.
    temp_pos1 = mclip1->local_position.xy();
    temp_pos2 = mclip2->local_position.xy();
    tw.kill_target(mclip1);
    tw.kill_target(mclip2);
    tw.move(mclip1, {temp_pos2.x, temp_pos2.y, 0}, 0.2f);
    tw.move(mclip2, {temp_pos1.x, temp_pos1.y, 0}, 0.2f);
    if (mclip2->sprite) mclip2->sprite->sorting_order = p1->sort_order + 5;
    // The moves take 0.2 s and the check comes at 0.3 s, so it reads the final positions.
    invoke("check_fun", 0.3f);
}

// Finishes a swap and tests the sums. The sums come from where the blocks now stand and from the
// number in pro, which stays with its block; exchanging val has no part in them.
void count_puzzle::check_fun() {
    if (!Global) return;
    if (mclip1 && mclip2) {
        Property* a = mclip1->get<Property>();
        Property* b = mclip2->get<Property>();
        if (a && b) std::swap(a->val, b->val);
    }
    mclip1 = mclip2 = nullptr;
    std::vector<small_puzzles::Block> blocks;
    for (int i = 1; i <= total_objects; ++i)
        if (eng::Object* b = block(i))
            if (const Property* p = b->get<Property>())
                blocks.push_back({b->local_position.x, b->local_position.y, p->pro});
    if (small_puzzles::count_puzzle_solved(blocks)) {
        // `move` stays false on this path, so no tap can start another swap before open_fun closes
        // the view.
        small_puzzles::mark_solved(*Global);
        invoke("open_fun", 0.3f);
        return;
    }
    move = true;
}

void count_puzzle::open_fun() { small_puzzles::open_view_after_solve(*this, Global); }

// Puts the blocks back to the start when the view closes, but leaves them alone while just an item
// is looked at.
void count_puzzle::on_disable() {
    if (!Global || Global->inner_open) return;
    stop_pulse();
    // A swap still under way when the view closes is dropped with the rest.
    cancel_invoke("check_fun");
    for (int i = 1; i <= total_objects; ++i) {
        eng::Object* b = block(i);
        Property* p = b ? b->get<Property>() : nullptr;
        if (!p) continue;
        // Stopped before the position is written; a move still running would carry the block off
        // again.
        world().tweens().kill_target(b);
        b->local_position = p->position;
        b->local_scale = p->scale;
        if (b->sprite) b->sprite->sorting_order = p->sort_order;
        p->val = i;
    }
    mclip1 = mclip2 = nullptr;
    current_target = nullptr;
    // Needed because a swap dropped above left `move` false and its check_fun will not come to set
    // it. A solved puzzle keeps it false.
    if (!flag(Global->code_arr, Global->current_zoom)) move = true;
}

// ---- the puzzle kind -------------------------------------------------------------------

namespace small_puzzles {

// Stores the blocks in name order, "b1" at index 0, which solve_blocks relies on when it turns an
// index back into a name. A block without a Property counts as 0.
bool read_blocks(const puzzles::Found& f, std::any& rules, std::string& error) {
    std::vector<Block> blocks;
    for (int i = 1; i <= puzzles::script_of<count_puzzle>(f).total_objects; ++i) {
        const eng::Object* b = f.object->find("b" + std::to_string(i));
        if (!b) {
            error = "no block \"b" + std::to_string(i) + "\"";
            return false;
        }
        const Property* pr = b->get<Property>();
        blocks.push_back({b->local_position.x, b->local_position.y, pr ? pr->pro : 0});
    }
    rules = std::move(blocks);
    return true;
}

// Some way to swap the nine blocks leaves 11 on the middle row and column;
// the lines swap the chosen blocks onto those cells.
puzzles::Solving solve_blocks(const eng::Object&, const puzzles::Found& f, const std::any& rules, bool) {
    const eng::Object& o = *f.object;
    const std::vector<Block>& blocks = std::any_cast<const std::vector<Block>&>(rules);
    puzzles::Solving p;
    std::vector<int> row, col;  // block indices standing on the middle row and column
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The block's index also stands for the cell it starts on. A block at (0, 0) is in both
        // lists.
        if (blocks[i].y == 0) row.push_back(static_cast<int>(i));
        if (blocks[i].x == 0) col.push_back(static_cast<int>(i));
    }
    // Swaps reach every arrangement: look for blocks to put on the row and
    // column cells.
    const size_t n = blocks.size();
    // The cells of row and column without the shared one twice: three and three with a common
    // middle make five.
    std::vector<int> cells = row;
    for (int ci : col)
        if (std::find(cells.begin(), cells.end(), ci) == cells.end()) cells.push_back(ci);
    bool found = false;
    std::vector<Block> moved = blocks;
    std::vector<size_t> chosen(cells.size(), 0);  // the block for each of `cells`
    // Tries blocks for cells[k] and goes one cell deeper, stepping back when the sums fail. Nine
    // blocks on five cells give at most 9 * 8 * 7 * 6 * 5 = 15120 trials.
    std::function<void(size_t, std::vector<bool>&)> place = [&](size_t k, std::vector<bool>& used) {
        if (found) return;
        if (k == cells.size()) {
            // The blocks not chosen fill the other cells in some order.
            std::vector<Block> trial = moved;
            size_t next = 0;
            // There are as many unused blocks as cells left over, so `next` finds one for each and
            // does not run past the end.
            for (size_t c = 0; c < n; ++c) {
                if (std::find(cells.begin(), cells.end(), static_cast<int>(c)) != cells.end()) continue;
                while (used[next]) ++next;
                trial[c].number = blocks[next++].number;
            }
            if (count_puzzle_solved(trial)) found = true;
            return;
        }
        for (size_t b = 0; b < n && !found; ++b) {
            if (used[b]) continue;
            used[b] = true;
            chosen[k] = b;
            moved[static_cast<size_t>(cells[k])].number = blocks[b].number;
            place(k + 1, used);
            // Once a solution is found nothing is undone and the loops end, so `chosen` still
            // holds the winning blocks for the lines below.
            if (!found) used[b] = false;
        }
    };
    std::vector<bool> used(n, false);
    place(0, used);
    p.solvable = found;
    p.why = found ? "its numbers can add up to 11 on the middle row and column"
                  : "no swap of its numbers makes the middle row and column add up to 11";
    if (!found) return p;
    // Still solvable, but without lines: the sums are tested after a swap, and a swap could spoil
    // them.
    if (count_puzzle_solved(blocks)) {
        p.lines_error = "the blocks already add up at the start, so no swap can check them";
        return p;
    }
    // Swap the chosen blocks onto their cells, one tap on each of the two,
    // until the sums hold (the puzzle closes at once then).
    std::vector<size_t> at_cell(n), cell_of(n);  // cell -> block, block -> cell
    // At the start block i stands on cell i. The two lists mirror each other, so each swap has to
    // update both.
    for (size_t i = 0; i < n; ++i) at_cell[i] = cell_of[i] = i;
    std::vector<Block> now = blocks;
    for (size_t k = 0; k < cells.size(); ++k) {
        size_t c = static_cast<size_t>(cells[k]), want = chosen[k];
        size_t here = at_cell[c];
        // The block is already in place, and two taps on the same block would not be a swap.
        if (here == want) continue;
        size_t other = cell_of[want];
        // Names count from 1, indices from 0. If cell 4 holds block 4 and wants block 7, the taps
        // go to "b5" and "b8", and block 4 then stands on the cell that block 7 left.
        p.lines.push_back(puzzles::click_line(*o.find("b" + std::to_string(here + 1)), 0.3f));
        p.lines.push_back(puzzles::click_line(*o.find("b" + std::to_string(want + 1)), 0.6f));
        std::swap(now[c].number, now[other].number);
        at_cell[c] = want;
        at_cell[other] = here;
        cell_of[want] = c;
        cell_of[here] = other;
        if (count_puzzle_solved(now)) break;
    }
    // Gives open_fun, due 0.3 s after the last check, time to close the view.
    p.lines.push_back("wait 1");
    return p;
}

}  // namespace small_puzzles

// read_blocks stores a plain vector of blocks, and solve_blocks casts to just that type; change
// both together.
const puzzles::Kind count_puzzle::puzzle_kind{
    .name = "count_puzzle",
    .puzzle = puzzles::own_object<count_puzzle>,
    .read = small_puzzles::read_blocks,
    .solve = small_puzzles::solve_blocks,
    .effects = small_puzzles::no_effects,
};
