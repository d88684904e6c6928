// The rules of the small puzzles as plain functions over plain data: what a
// press, a step or a drop does to a puzzle's state and whether that state
// solves it. The scripts beside them draw, animate and take input; these
// decide, so they can be tested and solved on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace small_puzzles {

// ---- answers and names ------------------------------------------------------------

// "3,1,4," -> {"3","1","4"}: every value is followed by ","; false for any
// other text (empty, no final ",", an empty value).
bool answer_values(const std::string& answer, std::vector<std::string>& out);
// The whole decimal number (no sign, at most 9 digits) after the first `skip`
// characters of `name` ("b12", 1 -> 12); -1 when there is none.
int name_number(const std::string& name, size_t skip);

// ---- number lock ----------------------------------------------------------------

// The per-child state a lock can hold: one entry per child, so a lock has at
// most this many children.
constexpr int kLockSlots = 33;

// The four kinds of lock, chosen by the lock's fields.
enum class LockKind { Sequence, Counting, Dial, Wheel, None };
LockKind lock_kind(bool order_click, bool click_count, float rot_angle);

// "v0,v1,...," over the entries [first, first + count) of `values` (the state
// text of counting, dial and wheel locks; entries past the end read 0).
std::string state_text(const std::vector<int>& values, int first, int count);
// "s1,s2,...," of the symbols entered on a sequence lock.
std::string entered_text(const std::vector<std::string>& symbols);
// A sequence entry is still right while the answer starts with it.
bool answer_starts_with(const std::string& answer, const std::string& entered);

// The index of val_arr a counting-lock button counts at: its 1-based position
// from its name, shifted down by one when the lock has no background child.
// -1 when the index falls outside the lock's state.
int count_index(int name_position, bool background_available);

// An angle in degrees brought into [0, 360).
float wrap_degrees(float angle);
// Nearest whole number, a half going to the even neighbour.
int round_half_even(float v);

// One press on a dial: the dial reads `world_angle` degrees (any value: it is
// brought into [0, 360) first), turns by `rot_angle`; `pos_limit` (0 for
// none) sends it back to one step when it would pass the limit.
struct DialPress {
    int angle = 0;                // the stored state, in [0, 360)
    bool restart_from_0 = false;  // the limit was passed: the dial jumps to 0 first
};
DialPress dial_press(float world_angle, float rot_angle, int pos_limit);

// The next symbol of a wheel with children 0..last_index.
int wheel_next(int current, int last_index);

// The sums the lock of zoom view 101 accepts in place of its answer.
bool sum_lock_holds(const std::vector<int>& v);

// ---- count drag ----------------------------------------------------------------------

// The slots whose values are compared: the first five of the six. The sixth
// slot takes the piece that is left over (or none).
constexpr int kCountDragCompared = 5;
// slot_values[i] is the value in slot i (index 0 unused); accepted when the
// first five slots read "5,3,1,2,4," or "3,5,1,2,4,".
bool count_drag_accepted(const std::vector<int>& slot_values);
std::string count_drag_text(const std::vector<int>& slot_values);

// Which slot a released piece goes to: the free slot (or its own) among those
// it lies on, the one entered last first. `touching` lists the slot numbers
// the piece overlaps, in the order it entered them; `holder[n]` is the piece
// identifier in slot n (0 free). 0 when none takes it.
int count_drag_target(const std::vector<int>& touching, const std::vector<int>& holder, int piece_id);

// ---- count puzzle --------------------------------------------------------------------

struct Block {
    float x = 0, y = 0;  // local position
    int number = 0;      // the number shown (Property.pro)
};
// The middle row (local y exactly 0) and the middle column (local x exactly 0),
// summed wide: a scene's numbers may be any int, and an int sum of them could
// overflow (and wrap round to 11).
int64_t row_sum(const std::vector<Block>& blocks);
int64_t column_sum(const std::vector<Block>& blocks);
bool count_puzzle_solved(const std::vector<Block>& blocks);

// ---- find the same ---------------------------------------------------------------------

bool cards_match(int pair_a, int pair_b);
bool all_cards_matched(int matched, int total);

// ---- rotation dial ---------------------------------------------------------------------

// One step of the swinging dial: from `world_angle` (brought into [0, 360))
// one `step` up when turning clockwise, down otherwise. 0, -45, 270, 225,
// 180, 135, 180, ... for a step of 45 from 0.
struct DialSwing {
    int angle = 0;
    bool clock_rot = false;
};
DialSwing rot_step(float world_angle, float step, bool clock_rot);
// The confirmations so far are a beginning of the answer.
bool confirmations_fit(const std::string& answer, const std::string& confirmed);

}  // namespace small_puzzles
