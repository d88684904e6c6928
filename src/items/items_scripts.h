// Collectables, bar items and the boards that accept them.
#pragma once

#include <string>
#include <vector>

#include "items/box_add.h"
#include "platform/script.h"
#include "platform/world.h"

class Global;

// On every collectable "obj" + n.
class Object_Collect : public eng::Script {
public:
    enum class effectz { None = 0, Thunder1 = 1, BlueStar = 2, Ground = 3, Blast = 4 };
    effectz appear_effect = effectz::None;
    std::string iobj_remove;      // removal list run when collected
    std::string iobj_conditions;  // condition list for that removal
    std::string remove_line;      // said when that removal takes an item from the bar
    eng::Vec3 target{};
    ::Global* Global = nullptr;

    void on_create() override;
    void on_start() override;
    void on_press() override;
    void obj_showing_fun1();
    void obj_showing_fun2();
    static void describe(eng::TypeBuilder<Object_Collect>& t);

private:
    // Finds Global and destroys the object when it was collected; false then.
    bool remove_if_collected();
    void start_appear_effect(eng::Object* effect_template, const char* method, float delay);
    void show_up();
    int item = -1;  // -1 until the name was parsed, -2 when it cannot be
};

// A board: waits for one item (single-slot) or a range of items (multi-slot).
class HitScript : public eng::Script {
public:
    enum class MyEnum { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };
    std::vector<int> hit_arr;
    std::vector<eng::Object*> hide_arr, show_arr;
    bool Panel_Active = false;
    int Hit_Type = 1;
    float Animation_Time = 1.5f;
    int Saw_Another_Hint = 0;
    float char_scale = 0;
    int Board_val = 0;
    MyEnum Hit_move_type = MyEnum::None;
    eng::Tween scale_Sequence;
    ::Global* Global = nullptr;

    void on_start() override;
    void hide_show();
    void hide_show_fun(float anim_time);
    void object_mc_visible_fun(float time_cnt);
    void call_fun();
    void hit_obj_anim(eng::Object* hit_obj, MyEnum move_type);
    // The final board's ending when a resumed game had already used it
    // (resume_interrupted_ending): the same steps the used item runs.
    void game_complete_fun();
    void congrts_page();
    static void describe(eng::TypeBuilder<HitScript>& t);

private:
    void prepare_single(int n);
    bool prepare_multi();  // true when every slot is filled
    void complete_at_start();
};

// On every item graphic of the slot template (named with its item number).
class Inventory_Script : public eng::Script {
public:
    int drag_val = 0;
    bool dragging = false;
    eng::Vec3 offset{};
    bool hitted = false;
    eng::Object* hit_node = nullptr;
    // What of the room or the open view the dragged item lies on now: a drop
    // there that nothing takes is answered, as one on a board is.
    std::vector<eng::Object*> touching;
    eng::Object* board = nullptr;
    bool hit = false;
    bool hit_complete = false;
    bool repeat_hit = false;
    ::Global* Global = nullptr;

    void on_start() override;
    void on_update() override;
    void on_press() override;
    void on_drag() override;
    void on_release() override;
    void on_overlap_begin(eng::Object* other) override;
    void on_overlap_end(eng::Object* other) override;
    void repeat_inv_fun();
    void game_complete_fun();
    void congrts_page();
    static void describe(eng::TypeBuilder<Inventory_Script>& t);

private:
    bool find_global();
    bool open_inner_view();
    eng::MaskInteraction home_mask_ = eng::MaskInteraction::None;  // the sprite's mask setting in its slot
    void drop_on_single(HitScript& hs);
    void drop_on_multi(HitScript& hs);
    void drop_on_key_lock();
    eng::Vec3 pointer_world() const;
};

struct Inventory_Script_statics {
    ::HitScript* HitScript = nullptr;  // board being used
    float char_scale = 0;
    bool game_end = false;
};

// Destroys an object's child after a delay: how "panel" leaves a used board.
void destroy_after(eng::Object* o, float seconds);

// The first step of the final board's ending: "Gameover_snd", the
// congratulation graphic flying in and the board's "char" growing to
// `char_scale`. The page follows 3 s later.
void play_board_ending(Global& g, eng::Object* board, float char_scale);

// A game saved after its final step but before its game-complete page (the
// player left during the ending) plays that ending again when it resumes:
// called when play starts, this finds a final board (non-zero char_scale)
// that is complete or a last zoom spot whose puzzle is solved, holds input
// and schedules the ending with its usual timings. false when there is none.
bool resume_interrupted_ending(Global& g);
