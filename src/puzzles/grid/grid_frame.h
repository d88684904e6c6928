// The frame every grid puzzle shares, written once: activation (test panel,
// the skip button 10 s later), deactivation (the reset, kept when an inner
// view covers the zoom view), the per-frame tap on the pieces' colliders,
// skip, the selection pulse, the "view" hint spin, the success steps and the
// close. Each puzzle class derives from it and supplies its set-up, its press
// handler, its check and the few differences of its frame (FrameTraits).
//
// The arrangement is a value the frame keeps: each accepted move is made by
// the rules of grid_rules.h (grid::exchange, grid::slide, grid::rotate), which
// return the next arrangement; the pieces are animated from the old one to
// the new one, and the new one is taken when the move's check runs (a
// rotation takes it at once). Every piece's `Property.val` is written from
// the arrangement, so saves and other code that read it see the same cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/tween.h"
#include "platform/world.h"
#include "puzzles/grid/grid_rules.h"

class Global;
class Property;

struct FrameTraits {
    const char* class_name;
    bool view_hint = true;      // presses on "view" reach the press handler
    bool test_panel = true;     // Global.test_fun on activation
    bool skip_alert = true;     // Global.skip_ad_alert_show with the skip button
    bool skip_by_view = false;  // skip_visible tests the open zoom view, not the puzzle
    const char* check = "check_fun";
};

class Grid_Frame : public eng::Script {
public:
    // ---- frame fields ----------------------------------------------------------------
    ::Global* Global = nullptr;
    eng::Object* current_target = nullptr;
    eng::Object* mclip1 = nullptr;
    eng::Object* mclip2 = nullptr;
    std::vector<int> temp_arr;
    eng::Vec2 temp_pos1{}, temp_pos2{};
    eng::Tween scale_Sequence, swap_Sequence;
    bool move = true;
    bool Skip = true;  // scene setting
    bool skip_val = false;
    int seen_val = 0;
    int saw_another_hint = 0;
    std::string iobj_remove, iobj_conditions;

    // The puzzle's rules, made by its set-up.
    grid::Grid rules;

    void on_enable() override;
    void on_disable() override;
    void on_start() override;
    void on_update() override;

    // Delayed calls.
    void skip_fun();
    void skip_visible();
    void open_fun();
    void move_enab_fun();

    // ---- read-outs for tests and tools ------------------------------------------------
    bool ready() const { return ready_; }
    // Where each piece stands now (the cell its `val` names), piece 1..N.
    const grid::Arrangement& arrangement() const { return arrangement_; }
    eng::Object* piece(int i) const;
    eng::Object* button(int k) const;
    int piece_count() const { return static_cast<int>(pieces_.size()) - 1; }

    // What the view marks now, worked out from the rules on the arrangement:
    // the moves of the selected piece, of the piece or button under the
    // pointer, of the button just pressed (while its pieces move), every
    // piece's moves after a press on "view" with nothing selected, or, in a
    // sliding puzzle left alone, the slides into its empty cells.
    // Refused: an exchange was refused, and the first piece's moves are
    // shown again for a moment.
    enum class Marking { None, Selected, Hovered, Pressed, Map, Idle, Refused };
    Marking marking() const { return marking_; }
    // The cells marked and the steps drawn (the union over pieces for Map
    // and Idle); `button` is the button the marks are for, 0 when none.
    const grid::Preview& marks() const { return marks_; }
    int marked_button() const { return marked_button_; }

protected:
    virtual const FrameTraits& traits() const = 0;
    // First-frame set-up: find the pieces, give them what they need, make
    // `rules`. False (after logging why) leaves the puzzle off.
    virtual bool set_up() = 0;
    // A press on a piece, a button, "skip" or "view".
    virtual void press(eng::Object* target) = 0;
    // The reset of a deactivation that is not caused by an inner view.
    virtual void reset();
    virtual bool clue_gate_open() const;
    // Every frame before the input.
    virtual void frame_work() {}
    // After the common close steps.
    virtual void after_close() {}
    // The line a failed clue gate writes (error log unless `info`).
    virtual void gate_closed_line();

    // ---- helpers for the classes ------------------------------------------------------------
    // Finds "b1".."bN" (and "btn1".."btnM") as direct children; logs and
    // returns false when one is missing.
    bool find_pieces(int n, int m = 0);
    Property* prop(eng::Object* o) const;
    Property& ensure_property(eng::Object* o);
    int number_of(eng::Object* o) const;  // piece number, 0 when not a piece
    int button_of(eng::Object* o) const;  // button number, 0 when not a button
    int val(int piece) const;             // the cell of `piece` in the arrangement
    // Takes `a` as the arrangement and writes each piece's `val` from it.
    void set_arrangement(grid::Arrangement a);
    // The arrangement the puzzle starts with.
    grid::Arrangement start_arrangement() const;
    // A move the rules allowed: the arrangement it leads to, taken by
    // settle_move when the move's check runs.
    void begin_move(grid::Arrangement next);
    // The check of the move under way: the arrangement it leads to becomes
    // the current one.
    void settle_move();
    eng::Vec3 home(int cell) const;  // the recorded local position of piece `cell`

    // Sorting order: raised above the puzzle, or back to the recorded one.
    // `like`: take the recorded order of that piece instead.
    virtual void raise(eng::Object* piece, eng::Object* like = nullptr);
    virtual void lower(eng::Object* piece);
    void set_order(eng::Object* piece, int order);
    int recorded_order(eng::Object* piece) const;
    eng::Vec3 recorded_scale(eng::Object* piece) const;

    // The selection pulse between `base` and 115% of it, without end.
    void pulse(eng::Object* piece, eng::Vec3 base);
    void stop_pulse();
    // One bump to `factor` of `base` and back, `half` seconds each way.
    eng::Tween bump(eng::Object* piece, eng::Vec3 base, float factor, float half);
    // The "view" hint: the pieces on the listed cells turn half a turn and back.
    void hint_spin(const std::vector<int>& cells, float first, float second);
    // "view" with nothing selected shows nothing, so it says what it needs.
    void view_needs_selection();
    // Both pieces to each other's place (z = 0) over `seconds`.
    void swap_places(eng::Object* a, eng::Object* b, float seconds, eng::Ease ease = eng::Ease::OutQuad);
    void refused();
    // One step of a cycle shift, whose arrangement is already taken: the
    // piece glides to its new cell in 0.5 s (marked as moved by the shift).
    void rotate_piece(const grid::RotationStep& step);
    // A press on piece `target` (cell `pressed`) in an exchange puzzle: the
    // first press picks it (when `pickable`), the second exchanges the two
    // when the rules allow it and checks 0.3 s later, else refuses.
    void exchange_press(eng::Object* target, int pressed, bool pickable = true);
    // The first branch of every press handler.
    void press_skip();
    // The end of every check: the success steps when `matched` or skipped,
    // else `move` = true. True when the puzzle was solved.
    bool finish(bool matched);
    // "v1,v2,...," of the pieces' cells, empty after skip.
    std::string value_list() const;
    void log_counts(const std::string& prefix, int count);
    // Ends every tween of the pieces and buttons and puts them back.
    void stop_tweens();
    void cancel_pending();
    eng::Log& log() const { return world().log(); }
    // The marks of what a control will do (grid_marks.cpp): chosen each frame
    // and drawn over the puzzle as an overlay when they change.
    void update_marks();
    void draw_marks();
    void forget_marks();
    void note_marks_order();
    std::string where() const;

    std::vector<eng::Object*> pieces_;            // [1..N]
    std::vector<eng::Object*> buttons_;           // [1..M]
    std::vector<eng::Tween> spins_;               // [1..N] the running "view" hint turn of each piece
    grid::Arrangement arrangement_{0};            // [piece] = cell, index 0 unused
    std::optional<grid::Arrangement> moving_to_;  // the arrangement of the move under way
    bool ready_ = false;
    bool set_up_done_ = false;

    Marking marking_ = Marking::None;
    grid::Preview marks_;
    int marked_button_ = 0;
    bool marks_drawn_ = false;
    int marks_order_ = 0;             // the highest sprite or mask order of the pieces and buttons at set-up
    int pressed_button_ = 0;          // the button last pressed, marked while its pieces move
    grid::Arrangement pressed_from_;  // the arrangement before that press
    double pressed_until_ = -1;
    double map_until_ = -1;      // "view" with nothing selected: every piece's moves until then
    int refused_piece_ = 0;      // the first piece of an exchange refused...
    double refused_until_ = -1;  // ...whose moves are marked until then
    static constexpr double kRefusedMarkSeconds = 2.0;
};
