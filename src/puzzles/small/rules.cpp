/*
 * Decides moves and solutions from the arguments alone, keeping no state between calls, so callers
 * must store each result and pass it back in. Codes are texts in which a comma follows every
 * value; this lets an unfinished entry be compared as a prefix without "1" passing for the start
 * of "12". Angles are wrapped into one turn before a step is added and then rounded to whole
 * degrees, which keeps them comparable with such texts.
 */
#include "puzzles/small/rules.h"

#include <cmath>

namespace small_puzzles {

bool answer_values(const std::string& answer, std::vector<std::string>& out) {
    out.clear();
    if (answer.empty() || answer.back() != ',') return false;
    std::string cur;
    for (char c : answer) {
        if (c == ',') {
            // An empty value fails here, as in "3,,4,", and out then still holds the "3" read
            // before it.
            if (cur.empty()) return false;
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return true;
}

int name_number(const std::string& name, size_t skip) {
    if (name.size() <= skip) return -1;
    const std::string s = name.substr(skip);
    // Nine digits give at most 999999999, which fits a 32-bit int; a longer number could overflow
    // the sum below.
    if (s.empty() || s.size() > 9) return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

LockKind lock_kind(bool order_click, bool click_count, float rot_angle) {
    // The order decides when several fields are set: order_click wins over click_count, and that
    // over rot_angle.
    if (order_click) return LockKind::Sequence;
    if (click_count) return LockKind::Counting;
    if (rot_angle != 0) return LockKind::Dial;
    return LockKind::Wheel;
}

std::string state_text(const std::vector<int>& values, int first, int count) {
    std::string out;
    for (int i = first; i < first + count; ++i) {
        // Indexes outside the vector on either side read as 0: {7,5,3} from 1 with count 3 gives
        // "5,3,0,".
        int v = i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : 0;
        out += std::to_string(v);
        out += ',';
    }
    return out;
}

std::string entered_text(const std::vector<std::string>& symbols) {
    std::string out;
    for (const auto& s : symbols) {
        out += s;
        out += ',';
    }
    return out;
}

bool answer_starts_with(const std::string& answer, const std::string& entered) {
    return answer.compare(0, entered.size(), entered) == 0 && entered.size() <= answer.size();
}

int count_index(int name_position, bool background_available) {
    int i = background_available ? name_position : name_position - 1;
    return i >= 0 && i < kLockSlots ? i : -1;
}

float wrap_degrees(float angle) {
    if (!std::isfinite(angle)) return 0;
    // fmod keeps the sign, so -405 becomes -45 and the next line lifts it to 315.
    float a = std::fmod(angle, 360.0f);
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;  // -1e-7 + 360 rounds to 360 in float
    return a;
}

int round_half_even(float v) {
    if (!std::isfinite(v)) return 0;
    double r = std::nearbyint(static_cast<double>(v));  // the default rounding mode: half to even
    // Limits the value before the cast, since converting a double beyond the range of int is
    // undefined. Halves go to even: 22.5 gives 22 and 23.5 gives 24.
    if (r > 1e9) r = 1e9;
    if (r < -1e9) r = -1e9;
    return static_cast<int>(r);
}

DialPress dial_press(float world_angle, float rot_angle, int pos_limit) {
    DialPress p;
    p.angle = round_half_even(wrap_degrees(world_angle) + rot_angle);
    // With a limit of 180 and a step of 45, a press at 180 reaches 225, so the dial restarts and
    // stores 45.
    if (pos_limit != 0 && p.angle > pos_limit) {
        p.restart_from_0 = true;
        p.angle = round_half_even(rot_angle);
    }
    if (p.angle >= 360) p.angle = 0;
    // A dial turning backwards (a negative step) stores its angle the same
    // way: whole degrees in [0, 360), so the state text compares.
    if (p.angle < 0) p.angle = static_cast<int>(wrap_degrees(static_cast<float>(p.angle)));
    return p;
}

int wheel_next(int current, int last_index) {
    int n = current + 1;
    return n > last_index || n < 0 ? 0 : n;
}

bool sum_lock_holds(const std::vector<int>& v) {
    // Entry 0 is unused and the sums read up to v[12], so 13 entries are needed.
    if (v.size() < 13) return false;
    return v[1] + v[2] + v[3] == 6 && v[4] + v[5] + v[6] == 7 && v[7] + v[8] + v[9] == 8 &&
           v[1] + v[4] + v[10] == 8 && v[2] + v[5] + v[7] == 9 && v[3] + v[8] + v[11] == 7 &&
           v[6] + v[9] + v[12] == 6;
}

std::string count_drag_text(const std::vector<int>& slot_values) {
    return state_text(slot_values, 1, kCountDragCompared);
}

bool count_drag_accepted(const std::vector<int>& slot_values) {
    const std::string t = count_drag_text(slot_values);
    return t == "5,3,1,2,4," || t == "3,5,1,2,4,";
}

int count_drag_target(const std::vector<int>& touching, const std::vector<int>& holder, int piece_id) {
    // Walks backwards to prefer the slot entered last. With {2,4} touched, 4 held by another piece
    // and 2 free, the result is 2.
    for (auto it = touching.rbegin(); it != touching.rend(); ++it) {
        int n = *it;
        if (n < 1 || n >= static_cast<int>(holder.size())) continue;
        int h = holder[static_cast<size_t>(n)];
        if (h == 0 || h == piece_id) return n;
    }
    return 0;
}

int64_t row_sum(const std::vector<Block>& blocks) {
    int64_t s = 0;
    for (const Block& b : blocks)
        if (b.y == 0) s += b.number;
    return s;
}

int64_t column_sum(const std::vector<Block>& blocks) {
    int64_t s = 0;
    for (const Block& b : blocks)
        if (b.x == 0) s += b.number;
    return s;
}

bool count_puzzle_solved(const std::vector<Block>& blocks) {
    // A block at x 0 and y 0 counts in both sums.
    return row_sum(blocks) == 11 && column_sum(blocks) == 11;
}

bool cards_match(int pair_a, int pair_b) { return pair_a == pair_b; }

bool all_cards_matched(int matched, int total) { return matched >= total; }

DialSwing rot_step(float world_angle, float step, bool clock_rot) {
    DialSwing s;
    s.clock_rot = clock_rot;
    float a = wrap_degrees(world_angle) + (clock_rot ? step : -step);
    s.angle = round_half_even(a);
    if (s.angle >= 360) s.angle = 0;
    // The direction turns only on exactly 135 or 0, and takes effect at the next step. From 180
    // going down, 45 leads to 135 and then back to 180. A step of 50 from 0 passes from 160 to 110
    // without turning.
    if (s.angle == 135)
        s.clock_rot = true;
    else if (s.angle == 0)
        s.clock_rot = false;
    return s;
}

bool confirmations_fit(const std::string& answer, const std::string& confirmed) {
    return confirmed.size() <= answer.size() && answer.compare(0, confirmed.size(), confirmed) == 0;
}

}  // namespace small_puzzles
