/*
 * Models puzzles in which numbered pieces stand on numbered cells: it carries out moves, tests
 * whether an arrangement is solved and searches for a way to solve it. An arrangement holds each
 * piece's cell at the piece's own index, with slot 0 unused, and a move yields a new arrangement
 * instead of changing the one it gets. The solver gives pieces that are alike one shared label,
 * rewrites moves as moves between cells and searches over strings of labels, from both ends or by
 * estimate. The cell moves it finds are replayed on the real start arrangement, which turns them
 * back into piece numbers.
 */
#include "puzzles/grid/grid_rules.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <queue>
#include <string_view>
#include <unordered_map>

namespace grid {

namespace {

// Lives as long as the program, so neighbours can return it by reference for a cell without a row
// in the table.
const CellList kNoCells;

bool is_cell(const Grid& g, int c) { return c >= 1 && c <= g.pieces; }
// A piece number beyond the end of g.empty counts as not empty, so a puzzle without holes can
// leave that vector empty.
bool is_empty(const Grid& g, int piece) {
    return piece >= 0 && piece < static_cast<int>(g.empty.size()) && g.empty[static_cast<size_t>(piece)];
}
// The tag "0" means the same as no tag: such a piece is matched on its own and shares no answer
// with others.
bool no_tag(const std::string& t) { return t.empty() || t == "0"; }
const std::string& tag_of(const Check& c, int piece) {
    static const std::string none;
    return piece >= 0 && piece < static_cast<int>(c.tags.size()) ? c.tags[static_cast<size_t>(piece)] : none;
}

}  // namespace

// The extra slot 0 lets piece numbers serve as indexes. A negative count gives just that one slot.
Arrangement identity(int pieces) {
    Arrangement a(static_cast<size_t>(std::max(pieces, 0)) + 1, 0);
    for (int i = 1; i <= pieces; ++i) a[static_cast<size_t>(i)] = i;
    return a;
}

// Returns 0 when nothing stands on the cell, which cannot be a piece since numbering starts at 1.
// If two pieces share the cell, the lower number is returned.
int piece_on(const Arrangement& a, int cell) {
    for (size_t p = 1; p < a.size(); ++p)
        if (a[p] == cell) return static_cast<int>(p);
    return 0;
}

bool lists(const CellList& list, int cell) { return std::find(list.begin(), list.end(), cell) != list.end(); }

const CellList& neighbours(const Grid& g, int cell) {
    return cell >= 0 && cell < static_cast<int>(g.table.size()) ? g.table[static_cast<size_t>(cell)]
                                                                : kNoCells;
}

// Unless free_moves is set, the second piece's cell has to be in the neighbour list of the first
// one's. Only that direction is looked up, so with a table that is not symmetric the order of the
// arguments matters.
std::optional<Arrangement> exchange(const Grid& g, const Arrangement& a, int first, int second) {
    const int n = static_cast<int>(a.size()) - 1;
    if (first < 1 || second < 1 || first > n || second > n || first == second) return std::nullopt;
    const int c1 = a[static_cast<size_t>(first)], c2 = a[static_cast<size_t>(second)];
    if (!g.free_moves && !lists(neighbours(g, c1), c2)) return std::nullopt;
    Arrangement r = a;
    std::swap(r[static_cast<size_t>(first)], r[static_cast<size_t>(second)]);
    return r;
}

// A hole is itself a piece, marked in g.empty, so a slide is a swap of a real piece with an empty
// one and no cell is left without an entry. Two real pieces or two holes are refused.
std::optional<Arrangement> slide(const Grid& g, const Arrangement& a, int piece, int empty_piece) {
    const int n = static_cast<int>(a.size()) - 1;
    if (piece < 1 || empty_piece < 1 || piece > n || empty_piece > n) return std::nullopt;
    if (is_empty(g, piece) || !is_empty(g, empty_piece)) return std::nullopt;
    const int from = a[static_cast<size_t>(piece)], to = a[static_cast<size_t>(empty_piece)];
    if (!g.free_moves && !lists(neighbours(g, from), to)) return std::nullopt;
    Arrangement r = a;
    std::swap(r[static_cast<size_t>(piece)], r[static_cast<size_t>(empty_piece)]);
    return r;
}

// Slot 0 of cycles is not a button. Buttons are numbered from 1, so four entries mean three
// buttons.
int buttons(const Grid& g) { return g.cycles.empty() ? 0 : static_cast<int>(g.cycles.size()) - 1; }

// Sends the piece on each cell of the cycle to the next cell in the list. A closed ring has to
// repeat its first cell at the end: with {1, 2, 3, 1} and piece i on cell i, piece 1 goes to 2,
// piece 2 to 3 and piece 3 to 1.
Rotation rotate(const Grid& g, const Arrangement& a, int button) {
    Rotation rot;
    rot.result = a;
    if (button < 1 || button > buttons(g)) {
        rot.complete = false;
        return rot;
    }
    const CellList& cycle = g.cycles[static_cast<size_t>(button)];
    // After the first step two pieces may stand on the next cell, the one that just arrived and
    // the one still to go. The flags make the search below pick the latter; without them an
    // arrival with a low number would be carried on round the ring.
    std::vector<bool> moved(a.size(), false);
    for (size_t j = 0; j + 1 < cycle.size(); ++j) {
        const int from = cycle[j], to = cycle[j + 1];
        int piece = 0;
        for (size_t p = 1; p < rot.result.size(); ++p)
            if (rot.result[p] == from && !moved[p]) {
                piece = static_cast<int>(p);
                break;
            }
        // The rotation breaks off here, but the steps already made stay in the result, and
        // complete tells the caller.
        if (piece == 0 || !is_cell(g, to)) {
            rot.complete = false;
            break;
        }
        rot.result[static_cast<size_t>(piece)] = to;
        moved[static_cast<size_t>(piece)] = true;
        rot.steps.push_back({piece, to});
    }
    return rot;
}

// ---- what a control would do --------------------------------------------------------

CellList changed_cells(const Arrangement& before, const Arrangement& after) {
    // No grid is passed in, so the highest cell found in either arrangement gives the size of the
    // lists.
    int top = 0;
    for (int c : before) top = std::max(top, c);
    for (int c : after) top = std::max(top, c);
    // The pieces on each cell, in piece order: an unfinished rotation may
    // leave two pieces on one cell and none on another.
    auto on_cells = [top](const Arrangement& a) {
        std::vector<std::vector<int>> on(static_cast<size_t>(top) + 1);
        for (size_t p = 1; p < a.size(); ++p)
            if (a[p] >= 1) on[static_cast<size_t>(a[p])].push_back(static_cast<int>(p));
        return on;
    };
    const auto was = on_cells(before), now = on_cells(after);
    CellList out;
    for (int c = 1; c <= top; ++c)
        if (was[static_cast<size_t>(c)] != now[static_cast<size_t>(c)]) out.push_back(c);
    return out;
}

Preview button_preview(const Grid& g, const Arrangement& a, int button) {
    Preview p;
    if (button < 1 || button > buttons(g)) return p;
    const Rotation r = rotate(g, a, button);
    // A piece moves at most once in a rotation, so its cell in the untouched arrangement is where
    // its step began.
    for (const RotationStep& s : r.steps) p.steps.push_back({a[static_cast<size_t>(s.piece)], s.to});
    p.cells = changed_cells(a, r.result);
    return p;
}

// Tries the piece against every other one through apply, so the preview shows just the moves the
// rules allow. In a sliding puzzle an empty piece is refused each time, and only from is filled
// in.
Preview piece_preview(const Grid& g, const Arrangement& a, int piece) {
    Preview p;
    const int n = static_cast<int>(a.size()) - 1;
    if (piece < 1 || piece > n) return p;
    p.from = a[static_cast<size_t>(piece)];
    bool slides = false;
    for (bool e : g.empty) slides = slides || e;
    for (int other = 1; other <= n; ++other) {
        const Move m{slides ? Move::Kind::Slide : Move::Kind::Exchange, piece, other};
        const auto next = apply(g, a, m);
        if (!next) continue;
        p.steps.push_back({p.from, a[static_cast<size_t>(other)]});
        for (int c : changed_cells(a, *next)) p.cells.push_back(c);
    }
    // The piece's own cell changes with each possible move and so turns up repeatedly. unique only
    // drops equal values that are adjacent, hence the sort.
    std::sort(p.cells.begin(), p.cells.end());
    p.cells.erase(std::unique(p.cells.begin(), p.cells.end()), p.cells.end());
    return p;
}

// ---- the check ------------------------------------------------------------------

int matching(const Grid& g, const Arrangement& a) {
    // The count is of pieces for Cells and GroupSets, but of lines with the right sum for Rows15;
    // solved has to treat them differently.
    const Check& c = g.check;
    const int n = static_cast<int>(a.size()) - 1;
    int count = 0;
    switch (c.kind) {
        case Check::Kind::Cells: {
            if (c.answer.empty()) return 0;
            const int k = std::min(c.compare, n);
            for (int i = 1; i <= k; ++i) {
                if (i - 1 >= static_cast<int>(c.answer.size())) break;
                const int want = c.answer[static_cast<size_t>(i - 1)];
                if (a[static_cast<size_t>(i)] == want) {
                    ++count;
                    continue;
                }
                // A piece off its own answer cell still counts when one with the same tag stands
                // there. With pieces 1 and 2 tagged alike and answers {1, 2}, piece 1 on cell 2
                // and piece 2 on cell 1 give two matches, as each finds the other on its answer.
                const std::string& tag = tag_of(c, i);
                if (no_tag(tag)) continue;
                for (int other = 1; other <= k; ++other)
                    if (tag_of(c, other) == tag && a[static_cast<size_t>(other)] == want) {
                        ++count;
                        break;
                    }
            }
            return count;
        }
        case Check::Kind::GroupSets:
            for (int i = 1; i <= n; ++i) {
                const int grp =
                    i < static_cast<int>(c.group_of.size()) ? c.group_of[static_cast<size_t>(i)] : -1;
                if (grp >= 0 && grp < static_cast<int>(c.group_cells.size()) &&
                    lists(c.group_cells[static_cast<size_t>(grp)], a[static_cast<size_t>(i)]))
                    ++count;
            }
            return count;
        case Check::Kind::Rows15: {
            // Values are laid out by cell, for a board of three by three numbered along the rows.
            // A cell without a piece shows 0.
            int shown[10] = {0};
            for (int i = 1; i <= n; ++i) {
                const int cell = a[static_cast<size_t>(i)];
                if (cell >= 1 && cell <= 9)
                    shown[cell] = i < static_cast<int>(c.shows.size()) ? c.shows[static_cast<size_t>(i)] : 0;
            }
            // Rows and columns are summed but not the diagonals, so 6 is the highest count. Rows
            // of 2 7 6, 9 5 1 and 4 3 8 reach it.
            for (int r = 0; r < 3; ++r)
                if (shown[3 * r + 1] + shown[3 * r + 2] + shown[3 * r + 3] == 15) ++count;
            for (int col = 1; col <= 3; ++col)
                if (shown[col] + shown[col + 3] + shown[col + 6] == 15) ++count;
            return count;
        }
    }
    return count;
}

bool solved(const Grid& g, const Arrangement& a) {
    if (g.check.kind == Check::Kind::Rows15) return matching(g, a) == 6;
    return matching(g, a) >= g.check.need;
}

// For Exchange and Slide, m.a and m.b are pieces; for Rotate, m.a is a button and m.b is not read.
std::optional<Arrangement> apply(const Grid& g, const Arrangement& a, const Move& m) {
    switch (m.kind) {
        case Move::Kind::Exchange:
            return exchange(g, a, m.a, m.b);
        case Move::Kind::Slide:
            return slide(g, a, m.a, m.b);
        case Move::Kind::Rotate: {
            // rotate answers an unknown button with an unchanged copy, so the number is tested
            // here to turn that case into a refusal.
            if (m.a < 1 || m.a > buttons(g)) return std::nullopt;
            return rotate(g, a, m.a).result;
        }
    }
    return std::nullopt;
}

const char* status_name(Solution::Status s) {
    switch (s) {
        case Solution::Status::Solved:
            return "solved";
        case Solution::Status::Unsolvable:
            return "unsolvable";
        case Solution::Status::Unknown:
            return "unknown";
    }
    return "?";
}

// ---- the solver ------------------------------------------------------------------------

namespace {

// Marks a cell that cannot be reached. Real distances stay below the number of cells and so far
// below this.
constexpr int kFar = std::numeric_limits<int>::max() / 4;

// A move between cells, as the search makes it; turned into pieces when the
// way is read back from the start arrangement.
struct CellMove {
    Move::Kind kind;
    int a, b;  // cells (Exchange, Slide) or the button (Rotate)
};

// Holds what the searches share and do not change while they run. make_estimate reads moves and
// rotation_maps, so it has to come after make_moves, and encode and decode need make_labels first.
// The grid is held by reference and must outlive the object.
struct Search {
    const Grid& g;
    int n = 0;
    std::vector<int> label;                 // [piece]
    std::vector<std::vector<int>> members;  // [label] -> pieces
    // [button][cell] -> the cell to which a press sends whatever stands there. Entry 0 stays
    // empty.
    std::vector<std::vector<int>> rotation_maps;
    std::vector<CellMove> moves;  // every move that may apply, by cells
    // dist[from][to]: the fewest moves that take one piece from cell to cell.
    std::vector<std::vector<int>> dist;
    // How the distances of single pieces are combined: not at all, half the sum when a move shifts
    // two pieces, the sum when it shifts one real piece, the largest when it may shift many.
    enum class Estimate { None, HalfSum, Sum, Max } estimate = Estimate::None;
    std::vector<CellList> targets;  // [piece]: the cells on which it counts (empty: not needed)

    explicit Search(const Grid& grid) : g(grid), n(grid.pieces) {}

    // Gives pieces one label when trading them changes neither the check nor the moves. Two alike
    // pieces already halve the number of arrangements to search. The first letter of a key tells
    // the cases apart, and role keeps holes and real pieces from sharing a label.
    void make_labels() {
        std::map<std::string, int> ids;
        label.assign(static_cast<size_t>(n) + 1, 0);
        const Check& c = g.check;
        const int k = std::min(c.compare, n);
        for (int p = 1; p <= n; ++p) {
            std::string role = is_empty(g, p) ? "e" : "m";
            std::string key;
            switch (c.kind) {
                case Check::Kind::Cells:
                    // An untagged compared piece has to reach its own cell, so its number goes
                    // into the key and makes it one of a kind. Pieces past the compared range
                    // differ only in being empty or not.
                    if (p <= k && !c.answer.empty())
                        key = no_tag(tag_of(c, p)) ? "p" + std::to_string(p) : "t" + role + tag_of(c, p);
                    else
                        key = "x" + role;
                    break;
                case Check::Kind::GroupSets: {
                    const int grp =
                        p < static_cast<int>(c.group_of.size()) ? c.group_of[static_cast<size_t>(p)] : -1;
                    key = grp >= 0 ? "g" + role + std::to_string(grp) : "x" + role;
                    break;
                }
                case Check::Kind::Rows15:
                    key = "n" + role +
                          std::to_string(
                              p < static_cast<int>(c.shows.size()) ? c.shows[static_cast<size_t>(p)] : 0);
                    break;
            }
            // emplace leaves a known key alone and returns its entry, while a new key gets the
            // next number. Labels thus run from 0 without gaps and can index members.
            auto it = ids.emplace(key, static_cast<int>(ids.size())).first;
            label[static_cast<size_t>(p)] = it->second;
        }
        members.assign(ids.size(), {});
        for (int p = 1; p <= n; ++p) members[static_cast<size_t>(label[static_cast<size_t>(p)])].push_back(p);
    }

    void make_moves() {
        if (!g.cycles.empty()) {
            rotation_maps.assign(g.cycles.size(), {});
            for (int k = 1; k <= buttons(g); ++k) {
                // On the identity, piece c stands on cell c, so where it ends up is where the
                // press sends anything standing on c.
                Rotation r = rotate(g, identity(n), k);
                std::vector<int> map(static_cast<size_t>(n) + 1);
                for (int c = 1; c <= n; ++c) map[static_cast<size_t>(c)] = r.result[static_cast<size_t>(c)];
                rotation_maps[static_cast<size_t>(k)] = map;
                if (!r.steps.empty()) moves.push_back({Move::Kind::Rotate, k, 0});
            }
        }
        const bool slides = std::find(g.empty.begin(), g.empty.end(), true) != g.empty.end();
        // With cycles, the buttons are the only moves unless the puzzle allows exchanges beside
        // them.
        if (!g.cycles.empty() && !g.exchanges_with_cycles) return;
        for (int a = 1; a <= n; ++a) {
            if (g.free_moves) {
                // Exchanging a with b is the same as b with a, so three cells need only 1-2, 1-3
                // and 2-3. A slide runs from piece to hole, so both orders are listed and three
                // cells give six moves.
                for (int b = 1; b <= n; ++b)
                    if (b != a && (slides || b > a))
                        moves.push_back({slides ? Move::Kind::Slide : Move::Kind::Exchange, a, b});
                continue;
            }
            for (int b : neighbours(g, a))
                if (is_cell(g, b) && b != a)
                    moves.push_back({slides ? Move::Kind::Slide : Move::Kind::Exchange, a, b});
        }
    }

    // The cells each piece counts on, and how far apart cells are, for the
    // estimate of the moves still needed.
    void make_estimate() {
        // The kind of estimate is set only at the very end. An early return leaves it at None, and
        // estimate_of then answers 0 without looking at targets or dist.
        const Check& c = g.check;
        targets.assign(static_cast<size_t>(n) + 1, {});
        if (c.kind == Check::Kind::Rows15) return;
        int needed = 0;
        if (c.kind == Check::Kind::Cells) {
            const int k = std::min(c.compare, n);
            // Distances are of use here only when each compared piece has to count. If fewer would
            // do, a piece far from its cell might not need to move at all.
            if (c.answer.empty() || c.need < k || static_cast<int>(c.answer.size()) < k) return;
            // With two answers on one cell a group need not fill all its cells:
            // no estimate then.
            std::vector<int> wanted(c.answer.begin(), c.answer.begin() + k);
            std::sort(wanted.begin(), wanted.end());
            if (std::adjacent_find(wanted.begin(), wanted.end()) != wanted.end()) return;
            // Piece i counts when a piece of its group stands on its answer
            // cell, so in a solved arrangement every piece of a group stands
            // on one of the group's answer cells.
            for (int i = 1; i <= k; ++i) {
                // With answers {4, 7, 9} and pieces 1 and 3 tagged alike, both get the targets {4,
                // 9} and piece 2 gets {7}.
                CellList& t = targets[static_cast<size_t>(i)];
                const std::string& tag = tag_of(c, i);
                for (int j = 1; j <= k; ++j)
                    if (j == i || (!no_tag(tag) && tag_of(c, j) == tag))
                        t.push_back(c.answer[static_cast<size_t>(j - 1)]);
                ++needed;
            }
        } else {
            for (int i = 1; i <= n; ++i) {
                const int grp =
                    i < static_cast<int>(c.group_of.size()) ? c.group_of[static_cast<size_t>(i)] : -1;
                if (grp < 0 || grp >= static_cast<int>(c.group_cells.size()))
                    return;  // a piece that never counts
                targets[static_cast<size_t>(i)] = c.group_cells[static_cast<size_t>(grp)];
                ++needed;
            }
            if (needed < c.need) return;
        }
        // Cell graph: which cell a single piece can reach in one move.
        std::vector<std::vector<int>> step(static_cast<size_t>(n) + 1);
        // A slide takes the real piece from a to b only, while an exchange also takes a piece from
        // b to a. A rotation adds a step for each cell it shifts.
        for (const CellMove& m : moves) {
            if (m.kind == Move::Kind::Rotate) {
                const auto& map = rotation_maps[static_cast<size_t>(m.a)];
                for (int cell = 1; cell <= n; ++cell)
                    if (map[static_cast<size_t>(cell)] != cell)
                        step[static_cast<size_t>(cell)].push_back(map[static_cast<size_t>(cell)]);
            } else {
                step[static_cast<size_t>(m.a)].push_back(m.b);
                if (m.kind == Move::Kind::Exchange) step[static_cast<size_t>(m.b)].push_back(m.a);
            }
        }
        dist.assign(static_cast<size_t>(n) + 1, std::vector<int>(static_cast<size_t>(n) + 1, kFar));
        // Breadth-first from each cell in turn, so the first time a cell is met gives its
        // distance. Cells that are not met keep kFar.
        for (int s = 1; s <= n; ++s) {
            auto& d = dist[static_cast<size_t>(s)];
            std::deque<int> q{s};
            d[static_cast<size_t>(s)] = 0;
            while (!q.empty()) {
                int at = q.front();
                q.pop_front();
                for (int nx : step[static_cast<size_t>(at)])
                    if (d[static_cast<size_t>(nx)] == kFar) {
                        d[static_cast<size_t>(nx)] = d[static_cast<size_t>(at)] + 1;
                        q.push_back(nx);
                    }
            }
        }
        // Cycles are tested first because one press may shift many pieces, even where exchanges
        // are allowed too. Sums would then count the same press several times.
        if (!g.cycles.empty())
            estimate = Estimate::Max;
        else if (std::find(g.empty.begin(), g.empty.end(), true) != g.empty.end())
            estimate = Estimate::Sum;
        else
            estimate = Estimate::HalfSum;
    }

    // Never more than the moves still needed; kFar when a needed piece can no
    // longer reach any cell it counts on.
    int estimate_of(const Arrangement& a) const {
        if (estimate == Estimate::None) return 0;
        int sum = 0, most = 0;
        for (int p = 1; p <= n; ++p) {
            const CellList& t = targets[static_cast<size_t>(p)];
            if (t.empty()) continue;
            // Each slide shifts a hole as well. Adding the hole's way would make the sum larger
            // than the number of slides.
            if (estimate == Estimate::Sum && is_empty(g, p)) continue;
            int best = kFar;
            for (int cell : t)
                if (is_cell(g, cell))
                    best = std::min(
                        best,
                        dist[static_cast<size_t>(a[static_cast<size_t>(p)])][static_cast<size_t>(cell)]);
            if (best == kFar) return kFar;
            sum += best;
            most = std::max(most, best);
        }
        if (estimate == Estimate::Max) return most;
        // One exchange brings two pieces a step nearer at best, so the sum falls by at most 2 a
        // move. A sum of 5 takes at least 3 moves, hence the rounding up.
        if (estimate == Estimate::HalfSum) return (sum + 1) / 2;
        return sum;
    }

    // One character per cell, holding the label of the piece on it. Each piece must stand on a
    // different cell from 1 to n. With labels 0, 0, 1 for pieces 1 to 3 on cells 3, 2, 1, the key
    // is 1, 0, 0, and it stays the same when pieces 1 and 2 trade cells.
    std::string encode(const Arrangement& a) const {
        std::string key(static_cast<size_t>(n), '\0');
        for (int p = 1; p <= n; ++p)
            key[static_cast<size_t>(a[static_cast<size_t>(p)] - 1)] =
                static_cast<char>(label[static_cast<size_t>(p)]);
        return key;
    }
    // An arrangement with these labels (which piece of a label stands where
    // does not matter to the check or to the moves).
    Arrangement decode(std::string_view key, std::vector<size_t>& used) const {
        // Pieces of a label are handed out in the order of their numbers as its cells come up: the
        // key 1, 0, 0 puts piece 3 on cell 1, piece 1 on cell 2 and piece 2 on cell 3. The
        // caller's used needs one slot per label; it is reset here, so it can be passed in again.
        Arrangement a(static_cast<size_t>(n) + 1, 0);
        std::fill(used.begin(), used.end(), 0);
        for (int c = 1; c <= n; ++c) {
            // A label above 127 may be negative as a plain char and would index outside members,
            // hence the unsigned char.
            const auto l = static_cast<size_t>(static_cast<unsigned char>(key[static_cast<size_t>(c - 1)]));
            a[static_cast<size_t>(members[l][used[l]++])] = c;
        }
        return a;
    }

    // The arrangement after a cell move, or nothing when it does not apply.
    bool step_by(const Arrangement& a, const std::vector<int>& on_cell, const CellMove& m,
                 Arrangement& out) const {
        if (m.kind == Move::Kind::Rotate) {
            const auto& map = rotation_maps[static_cast<size_t>(m.a)];
            out = a;
            for (int p = 1; p <= n; ++p)
                out[static_cast<size_t>(p)] = map[static_cast<size_t>(a[static_cast<size_t>(p)])];
            return true;
        }
        // on_cell has to be the inverse of a, so the caller rebuilds it for each arrangement
        // before trying the moves from there.
        const int pa = on_cell[static_cast<size_t>(m.a)], pb = on_cell[static_cast<size_t>(m.b)];
        if (m.kind == Move::Kind::Slide && (is_empty(g, pa) || !is_empty(g, pb))) return false;
        out = a;
        std::swap(out[static_cast<size_t>(pa)], out[static_cast<size_t>(pb)]);
        return true;
    }
};

// Each cell from 1 to g.pieces must be taken exactly once. encode relies on it: if two pieces
// shared a cell, one would overwrite the other in the key.
bool valid_arrangement(const Grid& g, const Arrangement& a) {
    if (static_cast<int>(a.size()) != g.pieces + 1) return false;
    std::vector<bool> seen(static_cast<size_t>(g.pieces) + 1, false);
    for (int p = 1; p <= g.pieces; ++p) {
        const int c = a[static_cast<size_t>(p)];
        if (!is_cell(g, c) || seen[static_cast<size_t>(c)]) return false;
        seen[static_cast<size_t>(c)] = true;
    }
    return true;
}

// The one labelled arrangement that is solved, when there is only one: then
// the search can also run backwards from it.
bool single_goal(const Search& s, std::string& goal) {
    // Fills the goal label by label as an encoded key and gives up when a cell is claimed twice or
    // the filling stays open. On false, goal may be half filled and is not to be used.
    const Grid& g = s.g;
    const int n = g.pieces;
    // 0xff marks a cell not yet filled. It cannot be taken for a label, because solve admits at
    // most 250 pieces and labels therefore end at 249.
    goal.assign(static_cast<size_t>(n), '\xff');
    const Check& c = g.check;
    std::vector<size_t> placed(s.members.size(), 0);
    if (c.kind == Check::Kind::Cells) {
        const int k = std::min(c.compare, n);
        if (c.answer.empty() || c.need < k || static_cast<int>(c.answer.size()) < k) return false;
        for (int i = 1; i <= k; ++i) {
            const int cell = c.answer[static_cast<size_t>(i - 1)];
            if (!is_cell(g, cell) || goal[static_cast<size_t>(cell - 1)] != '\xff') return false;
            const int l = s.label[static_cast<size_t>(i)];
            goal[static_cast<size_t>(cell - 1)] = static_cast<char>(l);
            ++placed[static_cast<size_t>(l)];
        }
    } else if (c.kind == Check::Kind::GroupSets) {
        // Fewer pieces needed than there are: many arrangements end it.
        if (c.need < n) return false;
        for (int p = 1; p <= n; ++p) {
            const int grp = p < static_cast<int>(c.group_of.size()) ? c.group_of[static_cast<size_t>(p)] : -1;
            if (grp < 0 || grp >= static_cast<int>(c.group_cells.size())) return false;
        }
        for (size_t grp = 0; grp < c.group_cells.size(); ++grp) {
            int l = -1;
            for (int p = 1; p <= n; ++p)
                if (c.group_of[static_cast<size_t>(p)] == static_cast<int>(grp))
                    l = s.label[static_cast<size_t>(p)];
            if (l < 0) continue;
            // A group has to fill its cells exactly. With two pieces for three cells, it would be
            // open which cell they leave free.
            if (c.group_cells[grp].size() != s.members[static_cast<size_t>(l)].size()) return false;
            for (int cell : c.group_cells[grp]) {
                if (!is_cell(g, cell) || goal[static_cast<size_t>(cell - 1)] != '\xff') return false;
                goal[static_cast<size_t>(cell - 1)] = static_cast<char>(l);
                ++placed[static_cast<size_t>(l)];
            }
        }
    } else {
        return false;
    }
    // The pieces the check does not name must all be alike to fill the rest.
    int rest = -1;
    // Each label must be placed in full or not at all, and only one may be left over. With eight
    // untagged compared pieces and one hole that is not compared, the hole is that label and takes
    // the last cell.
    for (size_t l = 0; l < s.members.size(); ++l) {
        if (placed[l] > s.members[l].size()) return false;
        if (placed[l] == s.members[l].size()) continue;
        if (placed[l] != 0 || rest >= 0) return false;
        rest = static_cast<int>(l);
    }
    for (char& ch : goal)
        if (ch == '\xff') {
            if (rest < 0) return false;
            ch = static_cast<char>(rest);
        }
    // The filling above goes by labels and counts alone, so the finished goal is put to the real
    // check before the search uses it.
    std::vector<size_t> used(s.members.size());
    return solved(g, s.decode(goal, used));
}

// None means that one side ran out of new arrangements; Bound only means that the limit was hit,
// which says nothing about whether a way exists.
enum class Found { Way, None, Bound };

// Breadth-first from both ends, a whole layer at a time on the smaller side,
// until the two meet; the way is the shortest through the layer where they
// first meet.
Found search_both_ways(const Search& s, const std::string& start, const std::string& goal, size_t bound,
                       std::vector<CellMove>& way, size_t& seen) {
    // start and goal must differ, which solve ensures by testing the start first. Only newly added
    // arrangements are looked up on the other side, so two equal ends would go unnoticed.
    const Grid& g = s.g;
    const int n = g.pieces;
    std::vector<bool> empty_label(s.members.size(), false);
    // One piece can speak for its whole label, since make_labels does not mix holes and real
    // pieces.
    for (size_t l = 0; l < s.members.size(); ++l) empty_label[l] = is_empty(g, s.members[l].front());
    std::vector<std::vector<int>> inverse(s.rotation_maps.size());
    for (size_t k = 1; k < s.rotation_maps.size(); ++k) {
        // If a press sends 1 to 2, 2 to 3 and 3 to 1, the inverse sends 2 to 1, 3 to 2 and 1 to 3.
        inverse[k].assign(static_cast<size_t>(n) + 1, 0);
        for (int c = 1; c <= n; ++c)
            inverse[k][static_cast<size_t>(s.rotation_maps[k][static_cast<size_t>(c)])] = c;
    }
    // Forward: the move applied to `from`; backward: the state whose move leads to `from`.
    auto step = [&](const std::string& from, const CellMove& m, bool backward, std::string& to) {
        if (m.kind == Move::Kind::Rotate) {
            const auto& map =
                backward ? inverse[static_cast<size_t>(m.a)] : s.rotation_maps[static_cast<size_t>(m.a)];
            to.resize(from.size());
            for (int c = 1; c <= n; ++c)
                to[static_cast<size_t>(map[static_cast<size_t>(c)] - 1)] = from[static_cast<size_t>(c - 1)];
            return true;
        }
        const auto a = static_cast<size_t>(m.a - 1), b = static_cast<size_t>(m.b - 1);
        if (m.kind == Move::Kind::Slide) {
            // A slide from a to b leaves the piece on b and the hole on a, so a step backwards
            // expects them that way round.
            const size_t piece_at = backward ? b : a, hole_at = backward ? a : b;
            if (empty_label[static_cast<unsigned char>(from[piece_at])] ||
                !empty_label[static_cast<unsigned char>(from[hole_at])])
                return false;
        }
        to = from;
        std::swap(to[a], to[b]);
        // Trading two equal labels gives the same key again, so it does not count as a move.
        return from[a] != from[b];
    };
    // The tree grown from one end. An arrangement's number is its position in both keys and via.
    // index holds views into keys, which stay valid because a deque does not move its elements
    // when more are added at the end.
    struct Side {
        std::deque<std::string> keys;
        std::unordered_map<std::string_view, uint32_t> index;
        std::vector<std::pair<uint32_t, CellMove>> via;  // parent and the move between them
        std::vector<uint32_t> layer;
        bool backward = false;
        void add(std::string key, uint32_t parent, CellMove m) {
            keys.push_back(std::move(key));
            index.emplace(keys.back(), static_cast<uint32_t>(via.size()));
            via.push_back({parent, m});
        }
    } fw, bw;
    bw.backward = true;
    fw.add(start, UINT32_MAX, {});
    bw.add(goal, UINT32_MAX, {});
    fw.layer = {0};
    bw.layer = {0};
    std::string next;
    while (!fw.layer.empty() && !bw.layer.empty()) {
        Side& grow = fw.layer.size() <= bw.layer.size() ? fw : bw;
        Side& other = &grow == &fw ? bw : fw;
        std::vector<uint32_t> layer;
        uint32_t best_here = UINT32_MAX, best_there = UINT32_MAX;
        size_t best_len = SIZE_MAX;
        for (uint32_t id : grow.layer) {
            const std::string from = grow.keys[id];
            for (const CellMove& m : s.moves) {
                if (!step(from, m, grow.backward, next)) continue;
                if (grow.index.count(next)) continue;
                if (fw.via.size() + bw.via.size() >= bound) {
                    seen = fw.via.size() + bw.via.size();
                    return Found::Bound;
                }
                grow.add(next, id, m);
                const uint32_t mine = static_cast<uint32_t>(grow.via.size() - 1);
                layer.push_back(mine);
                auto hit = other.index.find(grow.keys.back());
                if (hit != other.index.end()) {
                    // Arrangements in the new layer are equally deep on this side, so the depth on
                    // the other side alone decides which meeting gives the shortest way.
                    size_t len = 0;
                    for (uint32_t at = hit->second; other.via[at].first != UINT32_MAX;
                         at = other.via[at].first)
                        ++len;
                    if (len < best_len) {
                        best_len = len;
                        best_here = mine;
                        best_there = hit->second;
                    }
                }
            }
        }
        if (best_here != UINT32_MAX) {
            const uint32_t f_end = &grow == &fw ? best_here : best_there;
            const uint32_t b_end = &grow == &fw ? best_there : best_here;
            // Forward parents lead from the meeting point back to the start, so these moves come
            // out last first and are reversed. Backward parents lead on towards the goal, and each
            // stored move goes from an arrangement to its parent, so those are appended as they
            // come.
            for (uint32_t at = f_end; fw.via[at].first != UINT32_MAX; at = fw.via[at].first)
                way.push_back(fw.via[at].second);
            std::reverse(way.begin(), way.end());
            for (uint32_t at = b_end; bw.via[at].first != UINT32_MAX; at = bw.via[at].first)
                way.push_back(bw.via[at].second);
            seen = fw.via.size() + bw.via.size();
            return Found::Way;
        }
        grow.layer = std::move(layer);
    }
    seen = fw.via.size() + bw.via.size();
    return Found::None;
}

// The way found, in pieces, read from the real start arrangement.
Solution& read_back(const Grid& g, const Arrangement& from, const std::vector<CellMove>& way, Solution& out) {
    // Read the way back from the real start arrangement, in pieces.
    Arrangement a = from;
    // Cells become pieces by looking at who stands there at that moment, so a has to follow each
    // move. The search cannot name the pieces itself, because decode hands out alike ones afresh.
    for (const CellMove& m : way) {
        Move mv;
        mv.kind = m.kind;
        if (m.kind == Move::Kind::Rotate) {
            mv.a = m.a;
        } else {
            mv.a = piece_on(a, m.a);
            mv.b = piece_on(a, m.b);
        }
        std::optional<Arrangement> nx = apply(g, a, mv);
        if (!nx) return out;  // not met: the search only makes legal moves
        a = *nx;
        out.moves.push_back(mv);
    }
    // Set only after each move has applied, so the status, and not a filled list of moves, tells
    // whether there is a solution.
    out.status = Solution::Status::Solved;
    return out;
}
}  // namespace

// A puzzle without a start of its own begins with each piece on the cell of its number.
Solution solve(const Grid& g, size_t bound) {
    return solve(g, g.start.empty() ? identity(g.pieces) : g.start, bound);
}

Solution solve(const Grid& g, const Arrangement& from, size_t bound) {
    Solution out;
    // Labels have to fit in one character of a key with 0xff kept free, hence the limit. Such a
    // grid or a malformed start returns the Solution as constructed.
    if (!valid_arrangement(g, from) || g.pieces > 250) return out;
    if (solved(g, from)) {
        out.status = Solution::Status::Solved;
        out.arrangements_seen = 1;
        return out;
    }
    Search s(g);
    s.make_labels();
    s.make_moves();
    s.make_estimate();

    std::vector<CellMove> way;
    std::string goal;
    // The estimate of exchange and slide puzzles guides the search well; the
    // cycle puzzles, whose estimate is weak, meet faster from both ends.
    const bool guided = s.estimate == Search::Estimate::HalfSum || s.estimate == Search::Estimate::Sum;
    if (!guided && single_goal(s, goal)) {
        Found f = search_both_ways(s, s.encode(from), goal, bound, way, out.arrangements_seen);
        if (f != Found::Way) {
            out.status = f == Found::Bound ? Solution::Status::Unknown : Solution::Status::Unsolvable;
            return out;
        }
        return read_back(g, from, way, out);
    }

    struct Node {
        uint32_t parent;
        int moves_so_far;
        CellMove move;
    };
    std::deque<std::string> keys;  // stable storage for the map's views
    std::unordered_map<std::string_view, uint32_t> index;
    std::vector<Node> nodes;
    struct Open {
        int f, g;
        uint32_t node;
        // priority_queue hands out its largest element, so the comparison of f is turned round to
        // bring the lowest total first. Between equal totals the one with more moves made wins: of
        // f 8, g 3 and f 8, g 5 the latter is taken.
        bool operator<(const Open& o) const { return f != o.f ? f > o.f : g < o.g; }
    };
    std::priority_queue<Open> open;
    std::vector<bool> closed;

    keys.push_back(s.encode(from));
    index.emplace(keys.back(), 0);
    nodes.push_back({UINT32_MAX, 0, {Move::Kind::Exchange, 0, 0}});
    closed.push_back(false);
    open.push({s.estimate_of(from), 0, 0});

    std::vector<size_t> used(s.members.size());
    std::vector<int> on_cell(static_cast<size_t>(g.pieces) + 1);
    Arrangement next;
    int found = -1;
    bool stopped = false;
    // Without an estimate the order is breadth-first and the first solved
    // arrangement met is a nearest one; with one, only the arrangement taken
    // from the open list is known to be reached the shortest way.
    const bool early = s.estimate == Search::Estimate::None;
    while (!open.empty() && found < 0) {
        Open top = open.top();
        open.pop();
        if (closed[top.node]) continue;
        closed[top.node] = true;
        const Arrangement a = s.decode(keys[top.node], used);
        if (!early && top.node != 0 && solved(g, a)) {
            found = static_cast<int>(top.node);
            break;
        }
        for (int p = 1; p <= g.pieces; ++p) on_cell[static_cast<size_t>(a[static_cast<size_t>(p)])] = p;
        for (const CellMove& m : s.moves) {
            if (!s.step_by(a, on_cell, m, next)) continue;
            std::string key = s.encode(next);
            auto it = index.find(key);
            if (it != index.end()) continue;
            // nodes already holds the start, so a bound of 1 stops at the first new arrangement.
            if (nodes.size() >= bound) {
                stopped = true;
                break;
            }
            const auto id = static_cast<uint32_t>(nodes.size());
            keys.push_back(std::move(key));
            index.emplace(keys.back(), id);
            nodes.push_back({top.node, top.g + 1, m});
            closed.push_back(false);
            if (early && solved(g, next)) {
                found = static_cast<int>(id);
                break;
            }
            const int h = s.estimate_of(next);
            // With an estimate of kFar the arrangement is not opened, but it stays in index, so it
            // is not estimated again when another way leads to it.
            if (h < kFar) open.push({top.g + 1 + h, top.g + 1, id});
        }
        if (stopped) break;
    }
    out.arrangements_seen = nodes.size();
    if (found < 0) {
        out.status = stopped ? Solution::Status::Unknown : Solution::Status::Unsolvable;
        return out;
    }
    // The start has UINT32_MAX as parent and no real move, so the walk ends there without adding
    // one.
    for (uint32_t at = static_cast<uint32_t>(found); nodes[at].parent != UINT32_MAX; at = nodes[at].parent)
        way.push_back(nodes[at].move);
    std::reverse(way.begin(), way.end());

    return read_back(g, from, way, out);
}

// Names the controls to press for a list of moves: "btn" with a number for a rotation, "b" with a
// piece number for the others.
std::vector<std::string> presses(const Grid& g, const Arrangement& from, const std::vector<Move>& moves,
                                 bool select_then_empty) {
    std::vector<std::string> out;
    Arrangement a = from;
    int selected = 0;
    for (const Move& m : moves) {
        switch (m.kind) {
            case Move::Kind::Rotate:
                out.push_back("btn" + std::to_string(m.a));
                break;
            case Move::Kind::Exchange:
                out.push_back("b" + std::to_string(m.a));
                out.push_back("b" + std::to_string(m.b));
                break;
            case Move::Kind::Slide:
                // A piece that has just slid stays selected, so it is not pressed again. Sliding
                // piece 3 into hole 9 and then into hole 8 gives b3, b9, b8 with
                // select_then_empty, and b3, b3 without it.
                if (!select_then_empty || selected != m.a) out.push_back("b" + std::to_string(m.a));
                if (select_then_empty) out.push_back("b" + std::to_string(m.b));
                selected = m.a;
                break;
        }
        if (auto nx = apply(g, a, m)) a = *nx;
    }
    return out;
}

// ---- text of the scene's settings --------------------------------------------------------

bool parse_cells(const std::string& text, bool trailing_comma, CellList& out, std::string& error) {
    // out is emptied first and again on failure, so the caller does not get half a list. Empty
    // text is a valid empty list, and error is written only on failure.
    out.clear();
    std::string body = text;
    if (body.empty()) return true;
    // Just one comma at the end is dropped: "1,2," gives 1 and 2, while "1,2,," leaves an empty
    // third item and fails.
    if (trailing_comma && body.back() == ',') body.pop_back();
    size_t start = 0;
    for (int item = 1;; ++item) {
        const size_t at = body.find(',', start);
        std::string piece = body.substr(start, at == std::string::npos ? std::string::npos : at - start);
        const size_t b = piece.find_first_not_of(" \t");
        const size_t e = piece.find_last_not_of(" \t");
        piece = b == std::string::npos ? "" : piece.substr(b, e - b + 1);
        size_t i = (!piece.empty() && (piece[0] == '-' || piece[0] == '+')) ? 1 : 0;
        // At least one digit and at most nine: 999999999 still fits in a 32-bit int, so std::stoi
        // below cannot run out of range and throw.
        bool ok = i < piece.size() && piece.size() - i <= 9;
        for (; ok && i < piece.size(); ++i) ok = piece[i] >= '0' && piece[i] <= '9';
        if (!ok) {
            error = "item " + std::to_string(item) + " (\"" + piece + "\") is not a whole number";
            out.clear();
            return false;
        }
        out.push_back(std::stoi(piece));
        if (at == std::string::npos) return true;
        start = at + 1;
    }
}

}  // namespace grid
