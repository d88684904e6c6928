// The eight grid puzzle classes. Each is a scene script on the puzzle object,
// whose direct children "b1".."bN" are the pieces (and "btn1".."btnM" the
// buttons of the cycle puzzles). docs/puzzles-grid.md says how a scene sets
// each one up.
#pragma once

#include <string>
#include <vector>

#include "platform/tween.h"
#include "puzzles/grid/grid_frame.h"
#include "puzzles/grid/grid_tables.h"
#include "puzzles/puzzle_kinds.h"

// The configurable puzzle: exchange (how_many_empty 0), one empty cell (1) or
// several empty cells (2 or more), with neighbour lists, an answer, group
// tags, a trail and a turn while pieces move.
class Swap_All_in_One : public Grid_Frame {
public:
    std::string answer;
    int how_many_empty = 0;
    bool self_puzzle = false;
    int check_value_only = 0;
    float _moveDuration = 0.3f;
    eng::Ease _moveEffect = eng::Ease::OutQuad;
    std::vector<std::string> path_arr;
    bool path_available = true;
    bool move_effect = true;
    bool move_with_rot = false;

    std::vector<int> answer_arr;

    void click_fun();
    void single_empty_click_fun();
    void multi_empty_click_fun();
    void check_fun();
    void move_enab_fun();

    static void describe(eng::TypeBuilder<Swap_All_in_One>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void press(eng::Object* target) override;
    void reset() override;
    bool clue_gate_open() const override;
    void frame_work() override;
    void after_close() override;

private:
    void make_move();
    void view_press();
    bool gate_closed_by_move_ = false;
};

// The shared press handler and move of the three fixed-table exchange puzzles.
class Exchange_Puzzle : public Grid_Frame {
public:
    void click_fun();
    virtual void check_fun();

protected:
    void press(eng::Object* target) override;
    // Exchanges the values of the selected pair, lowers and clears it.
    void settle_pair();
};

class backup_Swap_Puzzle1 : public Exchange_Puzzle {
public:
    static void describe(eng::TypeBuilder<backup_Swap_Puzzle1>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
};

class Swap_Puzzle_No_crop : public Exchange_Puzzle {
public:
    std::string swap_image;  // scene setting: the picture shown through every piece
    std::vector<int> change_arr;

    void pos_fun();
    static void describe(eng::TypeBuilder<Swap_Puzzle_No_crop>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void reset() override;
    void raise(eng::Object* piece, eng::Object* like) override;
    void lower(eng::Object* piece) override;

private:
    void set_mask(eng::Object* piece, int front);
};

class Count_Equal_Swap : public Exchange_Puzzle {
public:
    std::vector<int> cnt_arr;
    void check_fun() override;
    static void describe(eng::TypeBuilder<Count_Equal_Swap>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
};

// One empty cell; pressing a piece next to it slides the piece in.
class backup_empty1 : public Grid_Frame {
public:
    int empty_val = 1;
    void click_fun();
    void check_fun();
    static void describe(eng::TypeBuilder<backup_empty1>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void press(eng::Object* target) override;
    void reset() override;
    void gate_closed_line() override;
};

// Several empty cells; select a piece, then the empty cell to slide into.
class backup_swap_empty1 : public Grid_Frame {
public:
    void click_fun();
    void check_fun();
    static void describe(eng::TypeBuilder<backup_swap_empty1>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void press(eng::Object* target) override;
};

// Buttons only: each turns the pieces on its cycle one step; solved when four
// groups of pieces stand on their own sets of cells.
class move_puzzle1 : public Grid_Frame {
public:
    int total_objects = 16, total_buttons = 16;
    int count1 = 1;
    int st = 1;
    bool press_done = false;  // `press`: a rotation has finished and awaits its check

    void on_clk();
    void move_fun();
    void chk_fun();
    static void describe(eng::TypeBuilder<move_puzzle1>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void press(eng::Object* target) override;
    void reset() override;
};

// Four rotation buttons and a few allowed exchanges.
class Swap_Move : public Grid_Frame {
public:
    int total_objects = 12, total_buttons = 4;
    int count1 = 1;
    int pressed_button = 0;

    void click_fun();
    void move_fun();
    void check_fun();
    static void describe(eng::TypeBuilder<Swap_Move>& t);
    static const puzzles::Kind puzzle_kind;

protected:
    const FrameTraits& traits() const override;
    bool set_up() override;
    void press(eng::Object* target) override;
};

namespace grid {

// The rules of the grid puzzle whose script sits on `puzzle`, read by its
// kind (puzzles/puzzle_kinds.h) from its scene settings and its pieces (the
// group tags and markers set in the scene), whether or not the puzzle has
// started: for scene checks and for writing walkthroughs from the solver's
// moves. False, with `error`, when the object carries no grid puzzle or its
// settings make none.
bool puzzle_rules(const eng::Object& puzzle, Grid& out, std::string& error);

// What the grid kinds share. A fixed-table class reads the table of its class;
// every class is solved by the solver, and its frame says what solving it
// takes and changes (its clue gate seen_val, saw_another_hint, iobj_remove).
template <Grid (*table)()>
bool read_fixed(const puzzles::Found&, std::any& rules, std::string&) {
    rules = table();
    return true;
}
puzzles::Solving solve_puzzle(const eng::Object& view, const puzzles::Found& f, const std::any& rules,
                              bool with_lines);
puzzles::Effects frame_effects(const puzzles::Found& f);

// The object names to press for the solver's shortest way, as the script's
// press handler expects them ("b3", "btn2"); false when the solver finds none.
bool solving_presses(const eng::Object& puzzle, std::vector<std::string>& out, std::string& error,
                     size_t bound = 2'000'000);

// The automation-driver lines that solve the puzzle the shortest way once its
// view is open ("click PATH" for each press, "wait S" after each move, long
// enough for the move and its check), for walkthrough scripts.
bool walkthrough_lines(const eng::Object& puzzle, std::vector<std::string>& out, std::string& error,
                       size_t bound = 2'000'000);

}  // namespace grid
