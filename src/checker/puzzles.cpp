/*
 * Walks the object tree of one view, recognises its puzzles by the scripts on the objects, and
 * works out for each whether it can be solved from its starting layout and by which clicks or
 * drags. find_puzzles picks the kind and fills a PuzzleInfo, through one of the helpers above it
 * for the locks, dials and number blocks and inline for the rest. The helpers step copies of the
 * puzzle's values through the rule functions of small_puzzles, and grid puzzles go to the grid
 * solver, so the scene itself is only read. A failed check sets `why` and leaves `solvable` at its
 * default of false. A puzzle that can be solved may still lack driver lines, which `lines_error`
 * then explains.
 */
#include "checker/puzzles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "checker/scene_text.h"
#include "puzzles/grid/grid_scripts.h"
#include "puzzles/small/rules.h"
#include "puzzles/small/small_puzzles.h"
#include "state/Property.h"

namespace checker {

namespace {

using small_puzzles::LockKind;

// "3,1,4," -> {"3","1","4"}; every value is followed by ",".
bool answer_values(const std::string& answer, std::vector<std::string>& out) {
    // The closing comma ends a value, so "3,1" is refused for its unterminated last value and
    // "3,,4," for its empty one. On success there is at least one value. On failure `out` may hold
    // the values read so far, so callers use it only after a true result.
    out.clear();
    if (answer.empty() || answer.back() != ',') return false;
    std::string cur;
    for (char c : answer) {
        if (c == ',') {
            if (cur.empty()) return false;
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return true;
}

// Accepts null so that the result of a find() can be passed straight in; a missing object and a
// missing Property look the same to the caller.
const Property* prop(const eng::Object* o) { return o ? o->get<Property>() : nullptr; }

// One entry holds two driver lines, the click and its wait. std::to_string gives six decimals, so
// 0.4 becomes "0.400000" and is cut to "0.40"; the cut at four characters suits waits below 10.
std::string click(const eng::Object* o, float wait) {
    return "click " + o->path() + "\nwait " + std::to_string(wait).substr(0, 4);
}

// A number lock: the kind its fields choose, checked against its keys; the
// presses that enter its answer.
void number_lock(const eng::Object& o, const NumberLock& lock, PuzzleInfo& p) {
    p.gated = true;  // every lock waits for its view's clue
    LockKind kind = small_puzzles::lock_kind(lock.order_click, lock.click_count, lock.rot_angle);
    std::vector<std::string> values;
    if (!answer_values(lock.answer, values)) {
        p.why = "answer \"" + lock.answer + "\" is not a list of values each followed by \",\"";
        return;
    }
    if (o.child_count() > small_puzzles::kLockSlots) {
        p.why = "more than " + std::to_string(small_puzzles::kLockSlots) + " children";
        return;
    }
    // With a background, child 0 is not a key: 5 children then mean 4 keys, starting at child 1.
    const int first = lock.background_available ? 1 : 0;
    const int keys = o.child_count() - first;
    std::vector<std::string> lines;
    // A sequence lock reads the answer as keys to press in order, so its length is free and a key
    // may be used again. A key enters its name without the first character: one named "b3" enters
    // "3". The first matching child wins.
    if (kind == LockKind::Sequence) {
        for (const std::string& v : values) {
            const eng::Object* key = nullptr;
            for (int i = first; i < o.child_count() && !key; ++i)
                if (o.child(i)->name.size() > 1 && o.child(i)->name.substr(1) == v) key = o.child(i);
            if (!key) {
                p.why = "no key enters \"" + v + "\" of the answer \"" + lock.answer + "\"";
                return;
            }
            lines.push_back(click(key, 0.4f));
        }
    } else {
        // In the other kinds each key shows a value of its own, so the answer is matched to the
        // keys one to one in child order.
        if (static_cast<int>(values.size()) != keys) {
            p.why = "answer \"" + lock.answer + "\" has " + std::to_string(values.size()) + " values for " +
                    std::to_string(keys) + " keys";
            return;
        }
        for (int k = 0; k < keys; ++k) {
            const eng::Object* key = o.child(first + k);
            int want = name_number(values[static_cast<size_t>(k)], 0);
            if (want < 0) {
                p.why =
                    "value \"" + values[static_cast<size_t>(k)] + "\" of the answer is not a whole number";
                return;
            }
            // -1 means no press count has been found; 0 is a valid result for a key that needs no
            // press.
            int presses = -1;
            if (kind == LockKind::Counting) {
                int pos = name_number(key->name, 1);
                // The position in the key's name must lead back to the key's own child index,
                // otherwise its presses would count for another place in the answer. The wanted
                // value is then simply the number of presses.
                if (pos < 0 || small_puzzles::count_index(pos, lock.background_available) != first + k) {
                    p.why = "key " + key->path() + " is not named with its position";
                    return;
                }
                presses = want;
            } else if (kind == LockKind::Wheel) {
                // The wheel is stepped from 0, and n counts the steps taken before v is compared.
                // A wanted 0 therefore costs no press, and the loop ends after last + 2
                // comparisons if the value never turns up.
                const int last = key->child_count() - 1;
                int v = 0;
                for (int n = 0; n <= last + 1 && presses < 0; ++n) {
                    if (v == want) presses = n;
                    v = small_puzzles::wheel_next(v, last);
                }
            } else if (kind == LockKind::Dial) {
                const Property* pr = prop(key);
                float angle = key->world_rotation();
                int v = small_puzzles::round_half_even(small_puzzles::wrap_degrees(angle));
                // A dial already at its wanted angle needs no press, except when that angle is 0:
                // then the loop below looks for the first press that brings it to 0 again. Each
                // press starts from the angle the previous one left, and the search gives up after
                // 720.
                if (v == want && want != 0) presses = 0;
                for (int n = 1; n <= 720 && presses < 0; ++n) {
                    small_puzzles::DialPress d =
                        small_puzzles::dial_press(angle, lock.rot_angle, pr ? pr->pos : 0);
                    angle = static_cast<float>(d.angle);
                    if (d.angle == want) presses = n;
                }
            }
            if (presses < 0) {
                p.why = "key " + key->path() + " never shows " + values[static_cast<size_t>(k)];
                return;
            }
            for (int n = 0; n < presses; ++n) lines.push_back(click(key, 0.4f));
        }
        // The answer is checked by a press, so a lock whose keys all need none cannot be opened
        // this way. A counting lock with the answer "0,0," ends here.
        if (lines.empty()) {
            p.why = "the lock already reads its answer, so no press can check it";
            return;
        }
    }
    p.solvable = true;
    p.why = "its keys enter the answer";
    p.lines = lines;
    p.lines.push_back("wait 1.5");
}

// The buttons whose click listeners call `method` of the puzzle's script.
const eng::Object* button_calling(const eng::Object& view, const eng::Object& target,
                                  const std::string& method) {
    // Searches depth first, the view itself before its children, and returns the first match or
    // null. The listener's target is compared by address, so a button calling the same method on
    // another object is passed over.
    if (view.button)
        for (const auto& l : view.button->on_click)
            if (l.target == &target && l.method == method) return &view;
    for (const eng::Object* c : view.children())
        if (const eng::Object* b = button_calling(*c, target, method)) return b;
    return nullptr;
}

// Angle and direction carry over from one answer value to the next, because the dial continues
// from where it was confirmed. For "90,90," the second value needs no turn, only another press of
// the ok button.
void rotation_dial(const eng::Object& view, const eng::Object& o, const rot_puzzle& r, PuzzleInfo& p) {
    p.gated = true;
    std::vector<std::string> values;
    if (!answer_values(r.answer, values)) {
        p.why = "answer \"" + r.answer + "\" is not a list of angles each followed by \",\"";
        return;
    }
    if (!r.round_mc) {
        p.why = "no dial (round_mc)";
        return;
    }
    const eng::Object* turn = button_calling(view, o, "rot_fun");
    const eng::Object* ok = button_calling(view, o, "ok_fun");
    // Follow the swinging dial from where it starts to each angle in turn.
    float angle = r.round_mc->world_rotation();
    bool clock = r.clock_rot;
    int current = small_puzzles::round_half_even(small_puzzles::wrap_degrees(angle));
    std::vector<std::string> lines;
    for (const std::string& v : values) {
        int want = name_number(v, 0);
        int steps = 0;
        // The swing can change direction, so the step function returns the new direction along
        // with the angle and both feed the next step. The limit of 64 steps per value ends the
        // search for an angle the dial does not reach.
        while (current != want && steps < 64) {
            small_puzzles::DialSwing s = small_puzzles::rot_step(angle, r.rot_angle, clock);
            angle = static_cast<float>(s.angle);
            clock = s.clock_rot;
            current = s.angle;
            ++steps;
            if (turn) lines.push_back(click(turn, 0.4f));
        }
        if (current != want) {
            p.why = "the dial never points at " + v;
            return;
        }
        if (ok) lines.push_back(click(ok, 0.4f));
    }
    p.solvable = true;
    p.why = "the dial reaches every angle of the answer";
    // Missing buttons do not make the dial unsolvable here; they only leave the plan without
    // lines.
    if (turn && ok) {
        p.lines = lines;
        p.lines.push_back("wait 1.5");
    } else {
        p.lines_error = "no button calls its rot_fun and ok_fun";
    }
}

// Nine blocks: some way to swap them leaves 11 on the middle row and column.
void count_blocks(const eng::Object& o, const count_puzzle& c, PuzzleInfo& p) {
    // Index i in `blocks` stands for the object "b" plus i + 1, and the tap lines below rely on
    // that offset. A block without a Property counts as 0.
    std::vector<small_puzzles::Block> blocks;
    for (int i = 1; i <= c.total_objects; ++i) {
        const eng::Object* b = o.find("b" + std::to_string(i));
        if (!b) {
            p.why = "no block \"b" + std::to_string(i) + "\"";
            return;
        }
        const Property* pr = prop(b);
        blocks.push_back({b->local_position.x, b->local_position.y, pr ? pr->pro : 0});
    }
    std::vector<int> row, col;  // block indices standing on the middle row and column
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].y == 0) row.push_back(static_cast<int>(i));
        if (blocks[i].x == 0) col.push_back(static_cast<int>(i));
    }
    // Swaps reach every arrangement: look for blocks to put on the row and
    // column cells.
    const size_t n = blocks.size();
    // The block at the centre stands on both the row and the column and must be listed once. Nine
    // blocks in a 3 by 3 square give 3 + 3 - 1 = 5 cells.
    std::vector<int> cells = row;
    for (int ci : col)
        if (std::find(cells.begin(), cells.end(), ci) == cells.end()) cells.push_back(ci);
    bool found = false;
    std::vector<small_puzzles::Block> moved = blocks;
    std::vector<size_t> chosen(cells.size(), 0);  // the block for each of `cells`
    // Tries each choice of distinct blocks for the cells, at most 9*8*7*6*5 = 15120 for five cells
    // and nine blocks. `moved` needs no undoing, since each cell is written again before the next
    // full choice is tested. Once `found` is set nothing changes `chosen`, which the swap plan
    // below depends on.
    std::function<void(size_t, std::vector<bool>&)> place = [&](size_t k, std::vector<bool>& used) {
        if (found) return;
        if (k == cells.size()) {
            // The blocks not chosen fill the other cells in some order.
            std::vector<small_puzzles::Block> trial = moved;
            // As many blocks are unused as there are cells left to fill, so `next` stays within
            // range.
            size_t next = 0;
            for (size_t c = 0; c < n; ++c) {
                if (std::find(cells.begin(), cells.end(), static_cast<int>(c)) != cells.end()) continue;
                while (used[next]) ++next;
                trial[c].number = blocks[next++].number;
            }
            if (small_puzzles::count_puzzle_solved(trial)) found = true;
            return;
        }
        for (size_t b = 0; b < n && !found; ++b) {
            if (used[b]) continue;
            used[b] = true;
            chosen[k] = b;
            moved[static_cast<size_t>(cells[k])].number = blocks[b].number;
            place(k + 1, used);
            if (!found) used[b] = false;
        }
    };
    std::vector<bool> used(n, false);
    place(0, used);
    p.solvable = found;
    p.why = found ? "its numbers can add up to 11 on the middle row and column"
                  : "no swap of its numbers makes the middle row and column add up to 11";
    if (!found) return;
    if (small_puzzles::count_puzzle_solved(blocks)) {
        p.lines_error = "the blocks already add up at the start, so no swap can check them";
        return;
    }
    // Swap the chosen blocks onto their cells, one tap on each of the two,
    // until the sums hold (the puzzle closes at once then).
    std::vector<size_t> at_cell(n), cell_of(n);  // cell -> block, block -> cell
    // The two arrays are inverse permutations and must be updated together: taps name a block,
    // while the sums depend on which cell it stands in.
    for (size_t i = 0; i < n; ++i) at_cell[i] = cell_of[i] = i;
    std::vector<small_puzzles::Block> now = blocks;
    for (size_t k = 0; k < cells.size(); ++k) {
        size_t c = static_cast<size_t>(cells[k]), want = chosen[k];
        size_t here = at_cell[c];
        // Suppose cell 3 still holds block 3 and wants block 0, standing in cell 0: the taps are
        // b4, then b1, after which cell 3 holds block 0 and cell 0 block 3. A cell already settled
        // is not disturbed, because it holds its own chosen block and the choices are distinct.
        if (here == want) continue;
        size_t other = cell_of[want];
        p.lines.push_back(click(o.find("b" + std::to_string(here + 1)), 0.3f));
        p.lines.push_back(click(o.find("b" + std::to_string(want + 1)), 0.6f));
        std::swap(now[c].number, now[other].number);
        at_cell[c] = want;
        at_cell[other] = here;
        cell_of[want] = c;
        cell_of[here] = other;
        // An intermediate swap can already meet the sums with another arrangement; further taps
        // would then come after the puzzle has closed.
        if (small_puzzles::count_puzzle_solved(now)) break;
    }
    p.lines.push_back("wait 1");
}

}  // namespace

// Results come in tree order, parents before children and the view itself first. One object can
// yield several puzzles, since each of its scripts is examined separately.
std::vector<FoundPuzzle> find_puzzles(const eng::Object& view, int zoom, bool with_lines) {
    std::vector<FoundPuzzle> out;
    std::map<const eng::Object*, size_t> drag_parents;  // drag puzzles: one per pieces' parent
    std::function<void(const eng::Object&)> walk = [&](const eng::Object& o) {
        for (const auto& s : o.scripts()) {
            const eng::Script* sc = s.get();
            FoundPuzzle f;
            f.object = &o;
            if (auto* lock = dynamic_cast<const NumberLock*>(sc)) {
                f.info.kind = "NumberLock";
                number_lock(o, *lock, f.info);
            } else if (auto* dial = dynamic_cast<const rot_puzzle*>(sc)) {
                f.info.kind = "rot_puzzle";
                rotation_dial(view, o, *dial, f.info);
            } else if (auto* cp = dynamic_cast<const count_puzzle*>(sc)) {
                f.info.kind = "count_puzzle";
                count_blocks(o, *cp, f.info);
            } else if (dynamic_cast<const FindSame*>(sc)) {
                f.info.kind = "FindSame";
                std::map<int, std::vector<const eng::Object*>> pairs;
                // Cards are grouped by their pair number; missing names are skipped and a card
                // without a Property falls under 0. Three cards sharing a number fail just as a
                // lone one does.
                for (int i = 1; i <= 10; ++i)
                    if (const eng::Object* c = o.find("b" + std::to_string(i)))
                        pairs[prop(c) ? prop(c)->pos : 0].push_back(c);
                bool ok = !pairs.empty();
                for (auto& [pos, cards] : pairs)
                    if (cards.size() != 2) ok = false;
                f.info.solvable = ok;
                f.info.why = ok ? "its cards make pairs" : "a pair number is not shared by exactly two cards";
                for (auto& [pos, cards] : pairs)
                    if (cards.size() == 2) {
                        f.info.lines.push_back(click(cards[0], 0.6f));
                        f.info.lines.push_back(click(cards[1], 1.5f));
                    }
            } else if (dynamic_cast<const Count_Drag*>(sc) || dynamic_cast<const clue_drag_piece*>(sc)) {
                const eng::Object* parent = o.parent();
                // The first piece met reports the whole puzzle under its parent, and its sibling
                // pieces are skipped from then on.
                if (drag_parents.count(parent)) continue;
                drag_parents[parent] = out.size();
                f.object = parent;
                const bool count = dynamic_cast<const Count_Drag*>(sc) != nullptr;
                f.info.kind = count ? "Count_Drag" : "clue_drag_piece";
                // Pieces by what they carry, slots by what they want.
                std::multimap<int, const eng::Object*> pieces;
                for (const eng::Object* c : parent->children()) {
                    bool piece =
                        count ? c->get<Count_Drag>() != nullptr : c->get<clue_drag_piece>() != nullptr;
                    if (piece && prop(c)) pieces.emplace(count ? prop(c)->have_box : prop(c)->val, c);
                }
                std::vector<std::pair<const eng::Object*, int>> want;  // slot, value
                if (count) {
                    // The wanted values are fixed here, not read from the slots: num_hit1 takes
                    // the piece whose have_box is 5, num_hit2 the one with 3.
                    const int answer[] = {5, 3, 1, 2, 4};
                    for (int i = 1; i <= 5; ++i)
                        want.emplace_back(parent->find("num_hit" + std::to_string(i)), answer[i - 1]);
                } else {
                    for (int i = 1; i <= 6; ++i) {
                        const eng::Object* slot = parent->find("image" + std::to_string(i));
                        want.emplace_back(slot, prop(slot) ? prop(slot)->val : -1);
                    }
                }
                bool ok = true;
                for (auto& [slot, v] : want) {
                    auto it = pieces.find(v);
                    if (!slot || it == pieces.end()) {
                        ok = false;
                        f.info.why = std::string(slot ? "no piece carries " + std::to_string(v)
                                                      : "a slot is missing") +
                                     " for " + (slot ? slot->path() : parent->path());
                        break;
                    }
                    f.info.lines.push_back("drag " + it->second->path() + " " + slot->path() + "\nwait 0.6");
                    // A piece fills one slot only. If two slots want 3 and a single piece carries
                    // it, the second slot finds none and the puzzle is unsolvable.
                    pieces.erase(it);
                }
                // Drags for earlier slots may already be listed when a later slot fails, so the
                // partial plan is dropped.
                f.info.solvable = ok;
                if (ok)
                    f.info.why = "every slot has its piece";
                else
                    f.info.lines.clear();
            } else if (dynamic_cast<const Grid_Frame*>(sc)) {
                f.info.kind = sc->type() ? sc->type()->name : "grid puzzle";
                if (auto* all = dynamic_cast<const Swap_All_in_One*>(sc))
                    f.info.gated = !all->self_puzzle;
                else
                    f.info.gated = static_cast<const Grid_Frame*>(sc)->seen_val != 0;
                grid::Grid rules;
                std::string error;
                if (!grid::puzzle_rules(o, rules, error)) {
                    f.info.why = error;
                } else {
                    grid::Solution sol = grid::solve(rules);
                    // Only the Solved status counts; with other outcomes the puzzle stays
                    // unsolvable and `why` reports the status and how many arrangements were seen.
                    f.info.solvable = sol.status == grid::Solution::Status::Solved;
                    f.info.why = std::string("solver: ") + grid::status_name(sol.status) + " after " +
                                 std::to_string(sol.arrangements_seen) + " arrangements";
                    if (f.info.solvable && with_lines && !grid::walkthrough_lines(o, f.info.lines, error))
                        f.info.lines_error = error;
                }
            } else {
                continue;
            }
            (void)zoom;
            // Keeps the rule that a solvable puzzle has either lines or a reason for having none.
            // A solvable grid puzzle examined with `with_lines` off gets this message too.
            if (f.info.solvable && f.info.lines.empty() && f.info.lines_error.empty())
                f.info.lines_error = "no driver lines for this puzzle";
            out.push_back(std::move(f));
        }
        for (const eng::Object* c : o.children()) walk(*c);
    };
    walk(view);
    return out;
}

}  // namespace checker
