// The small puzzles inside zoom views: number locks of four kinds, the count
// drag, the clue pieces, the count puzzle, find the same and the rotation
// dial. Each script draws, animates and takes input; what a move does and
// whether a state solves the puzzle is decided by the rules in rules.h.
//
// Every puzzle, once solved, sets code_arr of the open zoom view, saves,
// and a moment later plays "Dooropen_snd" and closes the view through the
// zoom spot (Zoom_Touch::hide_show_fun), re-opening the input gate.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "puzzles/puzzle_kinds.h"
#include "puzzles/small/rules.h"
#include "state/interfaces.h"

class Global;

// ---- number lock ------------------------------------------------------------------

// A row of buttons or dials inside a zoom view whose state forms a code. The
// kind follows the fields: order_click (press in order), click_count (press
// each button a number of times), a non-zero rot_angle (dials), else a
// symbol wheel per button. The buttons are the lock's children (from child 1
// when child 0 is a background); their presses come through the button
// dispatcher (Click_fun), which the lock adds where missing; the dispatcher
// and the room arrows tell a lock key by Lock_Keypad::of_key.
class NumberLock : public Lock_Keypad {
public:
    // ---- scene settings ---------------------------------------------------------
    std::string answer;
    bool order_click = false;
    bool click_count = false;
    float rot_angle = 0;
    bool background_available = false;
    bool click_eff = true;
    bool Skip = false;
    int saw_another_hint = 0;
    std::string iobj_remove;
    std::string iobj_conditions;
    // ---- state ----------------------------------------------------------------------
    bool skip_val = false;
    std::vector<int> val_arr = std::vector<int>(small_puzzles::kLockSlots, 0);
    std::vector<std::string> val_get_arr;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_enable() override;
    void on_disable() override;

    void click_fun(eng::Object* clk_node) override;
    void check_fun();
    void skip_fun();
    void open_fun();

    small_puzzles::LockKind kind() const {
        return small_puzzles::lock_kind(order_click, click_count, rot_angle);
    }
    // False for a lock the scene set up wrongly (too many children): it stays locked.
    bool usable() const { return usable_; }

    static void describe(eng::TypeBuilder<NumberLock>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    bool find_global();
    int first_button() const { return background_available ? 1 : 0; }
    void reset_sequence_looks();
    void reset();
    bool usable_ = true;
    bool set_up_ = false;
    std::vector<eng::Vec3> rest_scale_;  // each child's scale before any bounce
};

// ---- count drag ---------------------------------------------------------------------

// A numbered piece dragged onto the slots "num_hit" + n of its parent; the
// puzzle is solved when the slots, in order, read one of the accepted
// sequences (rules.h). Pieces and slots carry a Property.
class Count_Drag : public eng::Script {
public:
    int total_objects = 6;
    eng::Vec3 offset{};
    eng::Object* hit_node = nullptr;
    bool hitted = false;
    std::vector<int> cnt_arr = std::vector<int>(25, 0);

    ::Global* Global = nullptr;

    void on_start() override;
    void on_press() override;
    void on_drag() override;
    void on_release() override;
    void on_overlap_begin(eng::Object* other) override;
    void on_overlap_end(eng::Object* other) override;
    void check_fun();
    void open_fun();

    static void describe(eng::TypeBuilder<Count_Drag>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    eng::Object* slot(int n) const;
    int me_order() const;  // the sorting order the scene gave the piece
    void free_own_slot();
    bool held_ = false;                   // this piece's press was accepted
    std::vector<eng::Object*> touching_;  // the slots the piece lies on, in the order entered
};

struct Count_Drag_statics {
    bool dragging = false;
};

// ---- clue pieces ---------------------------------------------------------------------

// A picture piece dragged onto its invisible outline "image" + id; when every
// outline is filled the puzzle is solved.
class clue_drag_piece : public eng::Script {
public:
    int total_objects = 6;
    eng::Vec3 offset{};
    eng::Vec3 start_pos{};
    eng::Object* current_hit_mc = nullptr;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_press() override;
    void on_drag() override;
    void on_release() override;
    void on_overlap_begin(eng::Object* other) override;
    void on_overlap_end(eng::Object* other) override;
    void open_fun();

    static void describe(eng::TypeBuilder<clue_drag_piece>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    bool held_ = false;
};

struct clue_drag_piece_statics {
    bool dragging = false;  // set by the first press and kept
};

// ---- count puzzle --------------------------------------------------------------------

// Nine numbered blocks "b1".."b9": tap one (it pulses), tap another, they swap.
// Solved when the middle row and the middle column each add up to 11.
class count_puzzle : public eng::Script {
public:
    int total_objects = 9;
    bool move = true;
    eng::Object* current_target = nullptr;
    eng::Object* mclip1 = nullptr;
    eng::Object* mclip2 = nullptr;
    eng::Vec2 temp_pos1{}, temp_pos2{};
    eng::Tween scale_Sequence;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void click_fun();
    void check_fun();
    void open_fun();

    static void describe(eng::TypeBuilder<count_puzzle>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    eng::Object* block(int i) const;
    void stop_pulse();
};

// ---- find the same --------------------------------------------------------------------

// Ten face-down cards "b1".."b10"; two turned cards stay up when their pair
// numbers (Property.pos) match. Offers the zoom container's skip button 10 s
// after the view opens.
class FindSame : public eng::Script {
public:
    int total_objects = 10;
    bool Skip = true;
    bool skip_val = false;
    bool move = true;
    eng::Object* current_target = nullptr;
    eng::Object* mclip1 = nullptr;
    eng::Object* mclip2 = nullptr;
    eng::Tween scale_Sequence, scale_Sequence2;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void click_fun();
    void skip_fun();
    void skip_visible();
    void cond_chk();
    void check_fun();
    void enable_fun();
    void open_fun();
    // The card turn, both ways: edge-on after 0.5 s, where the face's scale is
    // set to `face_scale` (1 shows it, 0 hides it), and back in 0.5 s.
    eng::Tween turn(eng::Object* c, float face_scale);
    // The answer to a press on a card while a pair is being compared.
    void wait_answer(eng::Object* c);

    static void describe(eng::TypeBuilder<FindSame>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    eng::Object* card(int i) const;
    eng::Tween wait_shake_;
    eng::Object* skip_button() const;
};

// ---- rotation dial ---------------------------------------------------------------------

// One dial that swings between 0 and 135 degrees a step at a time (rot_fun)
// and a button that confirms the angle it points at (ok_fun); the confirmed
// angles must follow the answer.
class rot_puzzle : public eng::Script {
public:
    std::string answer;
    eng::Object* round_mc = nullptr;
    eng::Object* mclip = nullptr;
    float rot_angle = 45;
    bool clock_rot = false;
    bool rot_clk = true;
    std::string clk_str;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_enable() override;
    void on_disable() override;
    void rot_fun();
    void ok_fun();
    void move_enab_fun();
    void open_fun();

    static void describe(eng::TypeBuilder<rot_puzzle>& t);
    // Its entry in the table of puzzle kinds.
    static const puzzles::Kind puzzle_kind;

private:
    bool solved() const;
};

namespace small_puzzles {

// What every small puzzle does when it is solved: mark code_arr of the open
// view and save. The opening that follows closes the view through the zoom
// spot and opens the gate.
void mark_solved(::Global& g);
void open_view_after_solve(eng::Script& puzzle, ::Global* g);

// For the puzzle kinds: a puzzle that marks no clue and removes no item.
puzzles::Effects no_effects(const puzzles::Found&);
// The drag puzzles (Count_Drag, clue_drag_piece): the parent of the pieces,
// each of which carries the script, is the puzzle; every slot must find a
// piece that carries what it wants.
template <class T>
const eng::Object* drag_parent(const eng::Object& on, const eng::Script& s) {
    return dynamic_cast<const T*>(&s) ? on.parent() : nullptr;
}
bool read_drag(const puzzles::Found& f, std::any& rules, std::string& error);
puzzles::Solving solve_drag(const eng::Object& view, const puzzles::Found& f, const std::any& rules, bool);

}  // namespace small_puzzles
