// The rules of the grid puzzles as plain data and pure functions, apart from
// drawing and input: a puzzle is a piece count, a neighbour table or a list of
// cycles, which pieces are empty cells, and an answer check. A move takes one
// arrangement to the next or is refused. The puzzle scripts ask these
// functions what a press does and animate the answer; the solver searches the
// same moves, so the tests, the scene checker and the walkthrough see exactly
// the moves a player can make.
//
// Cells are numbered like the pieces of the start layout: cell c is where
// piece c stands when the puzzle is first shown. An arrangement lists, for
// each piece 1..N, the cell it stands on now (index 0 is unused).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace grid {

using Arrangement = std::vector<int>;  // [piece] = cell; index 0 unused
using CellList = std::vector<int>;

// How the arrangement is judged.
struct Check {
    enum class Kind {
        Cells,      // piece i must stand on answer[i-1] (group tags make pieces interchangeable)
        GroupSets,  // piece i must stand on any cell of its group's set
        Rows15,     // the numbers shown add up to 15 in every row and column of a 3 x 3 square
    };
    Kind kind = Kind::Cells;
    // Cells: answer[i-1] is the cell of piece i; pieces 1..compare are compared
    // and the puzzle is solved when at least `need` of them match. An empty
    // answer counts nothing.
    std::vector<int> answer;
    int compare = 0;
    int need = 0;
    // Cells: the group tag of each piece (index 0 unused); "" and "0" are none.
    std::vector<std::string> tags;
    // GroupSets: group_of[piece] is an index into group_cells, -1 for none.
    std::vector<int> group_of;
    std::vector<CellList> group_cells;
    // Rows15: shows[piece] is the number the piece shows.
    std::vector<int> shows;
};

struct Grid {
    int pieces = 0;  // N
    // table[c]: the cells a piece on cell c may exchange with or slide into.
    // Entries past the end count as empty lists.
    std::vector<CellList> table;
    bool free_moves = false;  // no neighbour lists: every exchange or slide is allowed
    // Which pieces are empty cells (index 0 unused); none in exchange puzzles.
    std::vector<bool> empty;
    // cycles[k] for button k (index 0 unused): the cells c1, c2, ..., cL with
    // cL == c1; the piece on c(j) moves to c(j+1).
    std::vector<CellList> cycles;
    // Exchanges are offered besides the cycles (a piece can be selected only
    // when its cell has a non-empty list).
    bool exchanges_with_cycles = false;
    Check check;
    Arrangement start;  // where each piece stands when the puzzle is shown
};

// ---- arrangements ----------------------------------------------------------------

// Piece c on cell c.
Arrangement identity(int pieces);
// The piece standing on `cell`, 0 when none.
int piece_on(const Arrangement& a, int cell);
bool lists(const CellList& list, int cell);
const CellList& neighbours(const Grid& g, int cell);

// ---- moves -------------------------------------------------------------------------

// Exchange of two pieces: refused when they are the same piece or (with
// neighbour lists) the second one's cell is not in the list of the first
// one's cell. The order matters: the lists need not be symmetric.
std::optional<Arrangement> exchange(const Grid& g, const Arrangement& a, int first, int second);
// A movable piece slides into an empty cell (the empty cell's piece takes its
// place): refused when `piece` is empty, `empty_piece` is not, or the empty
// cell is not in the list of the piece's cell.
std::optional<Arrangement> slide(const Grid& g, const Arrangement& a, int piece, int empty_piece);

// One press of button k: every piece on the cells of cycle k moves one step,
// in list order, each piece at most once. A step that finds no piece on the
// cell it comes to, or whose next cell is not a cell of the puzzle, ends the
// rotation early (the pieces moved so far stay moved).
struct RotationStep {
    int piece = 0;
    int to = 0;  // cell
};
struct Rotation {
    Arrangement result;
    std::vector<RotationStep> steps;
    bool complete = true;  // false when it ended early
};
Rotation rotate(const Grid& g, const Arrangement& a, int button);
int buttons(const Grid& g);

// ---- what a control would do ------------------------------------------------------
// Worked out by making the control's moves on the arrangement, so that a view
// can show beforehand exactly what a press will change.

struct Step {
    int from = 0, to = 0;  // a piece would go from cell `from` to cell `to`
};
struct Preview {
    int from = 0;             // the cell of the piece it is for; 0 for a button
    CellList cells;           // every cell whose piece would change, in increasing order
    std::vector<Step> steps;  // where pieces would go: a rotation's in cycle order, a piece's one per move
};
// The cells whose pieces differ between two arrangements, in increasing order.
CellList changed_cells(const Arrangement& before, const Arrangement& after);
// A press of button k: the steps of its rotation (none for no such button).
Preview button_preview(const Grid& g, const Arrangement& a, int button);
// Piece p: each exchange or slide it may make, as a step from its cell to
// the other piece's cell; `cells` is their cells and its own (none when it
// has no move).
Preview piece_preview(const Grid& g, const Arrangement& a, int piece);

// ---- the check -----------------------------------------------------------------

// How many pieces match (Cells, GroupSets); for Rows15 the number of rows and
// columns that add up to 15.
int matching(const Grid& g, const Arrangement& a);
bool solved(const Grid& g, const Arrangement& a);

// ---- the solver ------------------------------------------------------------------

// A move as the solver writes it.
struct Move {
    enum class Kind { Exchange, Slide, Rotate };
    Kind kind = Kind::Exchange;
    int a = 0;  // Exchange: first piece; Slide: moving piece; Rotate: button
    int b = 0;  // Exchange: second piece; Slide: the empty cell's piece
    bool operator==(const Move&) const = default;
};
std::optional<Arrangement> apply(const Grid& g, const Arrangement& a, const Move& m);

struct Solution {
    enum class Status {
        Solved,      // `moves` is a shortest way from the start
        Unsolvable,  // every reachable arrangement was seen; none is solved
        Unknown,     // the search stopped at its bound
    };
    Status status = Status::Unknown;
    std::vector<Move> moves;
    size_t arrangements_seen = 0;
};
// Breadth-first over arrangements (ordered by an estimate of the moves still
// needed that never overestimates, so the first solution found is a shortest
// one), looking at no more than `bound` distinct arrangements. Pieces the
// check cannot tell apart are searched as one.
Solution solve(const Grid& g, const Arrangement& from, size_t bound = 2'000'000);
Solution solve(const Grid& g, size_t bound = 2'000'000);
const char* status_name(Solution::Status s);

// The presses that play `moves` from `from`, as object names ("b3", "btn2"):
// exchanges press both pieces; slides press the piece, and with several empty
// cells the empty cell too (`select_then_empty`); a piece that stays selected
// after a slide is not pressed again.
std::vector<std::string> presses(const Grid& g, const Arrangement& from, const std::vector<Move>& moves,
                                 bool select_then_empty);

// ---- text of the scene's settings ------------------------------------------------------

// Comma-separated decimal integers ("3, 5,7"); blanks around an item are
// allowed. `trailing_comma` lets the text end with one ",". Empty text is an
// empty list. On failure `error` says which item is wrong.
bool parse_cells(const std::string& text, bool trailing_comma, CellList& out, std::string& error);

}  // namespace grid
