#include "checker/move_words.h"

#include <algorithm>
#include <cmath>

#include "puzzles/grid/grid_scripts.h"

namespace checker {

namespace {

const char* ordinal(int n) {
    static const char* const words[] = {"first", "second",  "third",  "fourth", "fifth",
                                        "sixth", "seventh", "eighth", "ninth",  "tenth"};
    return n >= 1 && n <= 10 ? words[n - 1] : "next";
}

// The distinct values of `v`, those closer than `tolerance` counted as one.
std::vector<float> levels(std::vector<float> v, float tolerance) {
    std::sort(v.begin(), v.end());
    std::vector<float> out;
    for (float x : v)
        if (out.empty() || x - out.back() > tolerance) out.push_back(x);
    return out;
}

int level_of(const std::vector<float>& ls, float x) {
    int best = 0;
    for (size_t i = 1; i < ls.size(); ++i)
        if (std::fabs(ls[i] - x) < std::fabs(ls[static_cast<size_t>(best)] - x)) best = static_cast<int>(i);
    return best;
}

// The puzzle's pieces and buttons as the scene has them: what each shows and
// where each cell lies.
struct Board {
    const eng::Object& puzzle;
    int pieces;
    std::vector<float> rows, columns;  // rows from the top, columns from the left

    Board(const eng::Object& p, int n) : puzzle(p), pieces(n) {
        std::vector<float> ys, xs;
        for (int c = 1; c <= n; ++c)
            if (const eng::Object* o = puzzle.find("b" + std::to_string(c))) {
                ys.push_back(-o->local_position.y);
                xs.push_back(o->local_position.x);
            }
        rows = levels(ys, 0.05f);
        columns = levels(xs, 0.05f);
    }

    // "in the second row, third from the left" for the place of `cell`.
    std::string place(int cell) const {
        const eng::Object* o = puzzle.find("b" + std::to_string(cell));
        if (!o) return "";
        const int r = level_of(rows, -o->local_position.y), c = level_of(columns, o->local_position.x);
        std::string row;
        if (rows.size() > 1)
            row = r == 0                                   ? "in the top row"
                  : r == static_cast<int>(rows.size()) - 1 ? "in the bottom row"
                                                           : std::string("in the ") + ordinal(r + 1) + " row";
        std::string column;
        if (columns.size() > 1) column = std::string(ordinal(c + 1)) + " from the left";
        if (row.empty()) return column;
        return column.empty() ? row : row + ", " + column;
    }

    // What the player reads for `o`: its title (else `noun`), and the number
    // or word written on it; without one, where it stands (`cell`; 0: nowhere
    // to tell).
    static std::string label_of(const eng::Object* o) {
        const eng::Object* label = o ? o->find("label") : nullptr;
        return label && label->text ? label->text->text : std::string();
    }
    std::string piece(int p, int cell) const {
        const eng::Object* o = puzzle.find("b" + std::to_string(p));
        std::string noun = o && !o->title.empty() ? o->title : std::string("the piece");
        const std::string label = label_of(o);
        if (!label.empty()) return noun + " marked " + label;
        const std::string at = place(cell);
        return at.empty() ? noun : noun + " " + at;
    }
    std::string empty_place(int cell) const {
        const std::string at = place(cell);
        return at.empty() ? std::string("the empty place") : "the empty place " + at;
    }
    std::string button(int k) const {
        const eng::Object* o = puzzle.find("btn" + std::to_string(k));
        std::string noun = o && !o->title.empty() ? o->title : std::string("the button");
        const std::string label = label_of(o);
        return label.empty() ? noun : noun + " marked " + label;
    }
};

}  // namespace

NextMove next_grid_move(const eng::Object& puzzle, const grid::Arrangement* from, size_t bound, int toward) {
    NextMove out;
    grid::Grid g;
    std::string error;
    if (!grid::puzzle_rules(puzzle, g, error)) return out;
    const grid::Arrangement a = from && static_cast<int>(from->size()) == g.pieces + 1 ? *from : g.start;
    if (grid::solved(g, a)) {
        out.solved = true;
        return out;
    }
    // A way to an arrangement with `stone` pieces in place (0: to the end).
    grid::Solution s;
    auto way_to = [&](int stone) {
        grid::Grid nearer = g;
        if (stone > 0) nearer.check.need = stone;
        s = grid::solve(nearer, a, bound);
        const bool found = s.status == grid::Solution::Status::Solved && !s.moves.empty();
        if (found) out.toward = stone;
        return found;
    };
    // While a stone told before is ahead, the way to it (one search a press);
    // else the way to the end, and when that is beyond the search, a stone of
    // one more piece in place. A puzzle judged by sums has no such count.
    const bool counts = g.check.kind != grid::Check::Kind::Rows15;
    const int here = counts ? grid::matching(g, a) : 0;
    const bool ahead = counts && toward > here && toward < g.check.need;
    if (!(ahead && way_to(toward)) && !way_to(0) && !(counts && here + 1 < g.check.need && way_to(here + 1)))
        return out;
    const grid::Move& m = s.moves.front();
    out.move = m;
    const bool several_empty = std::count(g.empty.begin(), g.empty.end(), true) > 1;
    out.presses = grid::presses(g, a, {m}, several_empty);
    const Board b(puzzle, g.pieces);
    auto cell_of = [&a](int p) {
        return p >= 1 && p < static_cast<int>(a.size()) ? a[static_cast<size_t>(p)] : 0;
    };
    switch (m.kind) {
        case grid::Move::Kind::Rotate:
            out.text = "Press " + b.button(m.a) + ".";
            break;
        case grid::Move::Kind::Exchange:
            out.text = "Tap " + b.piece(m.a, cell_of(m.a)) + ", then " + b.piece(m.b, cell_of(m.b)) + ".";
            break;
        case grid::Move::Kind::Slide:
            if (several_empty)
                out.text =
                    "Tap " + b.piece(m.a, cell_of(m.a)) + ", then " + b.empty_place(cell_of(m.b)) + ".";
            else
                out.text = "Tap " + b.piece(m.a, cell_of(m.a)) + " to slide it into the empty place.";
            break;
    }
    out.found = true;
    return out;
}

const grid::Arrangement* live_arrangement(const eng::Object& live) {
    const Grid_Frame* f = live.get<Grid_Frame>();
    return f && f->ready() ? &f->arrangement() : nullptr;
}

}  // namespace checker
