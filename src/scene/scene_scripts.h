// Rooms, the controls that move between them, doors, the zoom container's
// inner-view lists, the game-complete pages and the small tool scripts.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/world.h"
#include "scene/MyScreenShot.h"
#include "scene/Zoom_Touch.h"
#include "state/Property.h"
#include "state/feeds.h"

class Global;

// On every room "Bg" + n: its exits and the clues it shows.
class Bg_Enter : public eng::Script {
public:
    int left_bg_num = 0;
    int right_bg_num = 0;
    int left_bg_rot = 180;
    int right_bg_rot = 0;
    std::string seen_true;
    ::Global* Global = nullptr;

    void on_enable() override;
    void on_start() override;
    void on_update() override;
    static void describe(eng::TypeBuilder<Bg_Enter>& t);
};

struct Bg_Enter_statics {
    eng::Object* left_arw = nullptr;
    eng::Object* right_arw = nullptr;
};

// On every control that leads to another room: the two bar arrows and the
// passages ("pas" + room number) inside rooms.
class Bgmove : public eng::Script {
public:
    ::Global* Global = nullptr;

    void on_start() override;
    void on_press() override;
    void on_release() override;
    static void describe(eng::TypeBuilder<Bgmove>& t);

private:
    void clk_enab_fun();
    bool shrinks() const;  // false inside a number lock, which bounces its own buttons
};

struct Bgmove_statics {
    int bgmove_enable = 0;  // 0 idle, 1 pressed, 2 released and cooling down
    eng::Vec3 temp_bgscale{1, 1, 1};
};

// On the zoom container: which bar item opens which inner view.
class Container_Zoom : public eng::Script {
public:
    std::string inner1, inner2, inner3, inner4, inner5, inner6, inner7, inner8, inner9, inner10;
    ::Global* Global = nullptr;

    void on_start() override;
    static void describe(eng::TypeBuilder<Container_Zoom>& t);
};

// A door: opens once when tapped and stays open (door_arr), optionally
// sliding a part of the scene aside.
class Door_script : public eng::Script {
public:
    int door_val = 0;  // 0: from the name, four characters then the number
    eng::Object* move_clip = nullptr;
    float moveX = 0, moveY = 0;
    float Animation_Time = 0;
    bool zooming = false;
    int saw_another_hint = 0;
    int iobj_remove = 0;
    bool open_eff = true;
    std::vector<eng::Object*> hide_arr, show_arr;
    ::Global* Global = nullptr;

    void on_start() override;
    void on_press() override;
    void hide_show_fun();
    static void describe(eng::TypeBuilder<Door_script>& t);

private:
    bool door_number();  // fills door_val from the name when 0; false (logged) if it cannot
};

// The game-complete page of every build but Android ("GameComplete").
// Its game list and icon buttons are in promo/game_complete.cpp.
class GameComplete : public eng::Script {
public:
    using Game = promo::Game;
    std::vector<Game> allGames;
    ::Global* Global = nullptr;
    void on_start() override;
    eng::Routine GetGames();
    eng::Routine GetGamesIcones();
    void ItemClicked(int itemIndex);
    void more_game();
    void fb_fun();
    static void describe(eng::TypeBuilder<GameComplete>& t);
};

// The Android game-complete page ("AndroidComplete").
class AndroidComplete : public eng::Script {
public:
    ::Global* Global = nullptr;
    void on_start() override;
    void RequestRating();
    static void describe(eng::TypeBuilder<AndroidComplete>& t);
};

// ---- tool scripts: none of them changes the game's state ----------------------

// Shows the look of a spot that the flags say is done, on every frame its
// object is active, so a resumed game shows what the last one left: while
// every token of `conditions` holds (a condition list, with "hit" + n for a
// use made as well), `show_arr` is shown and `hide_arr` hidden; while not,
// `show_arr` is hidden.
class Flag_Look : public eng::Script {
public:
    std::string conditions;
    std::vector<eng::Object*> show_arr, hide_arr;
    ::Global* Global = nullptr;
    void on_enable() override;
    void on_update() override;
    static void describe(eng::TypeBuilder<Flag_Look>& t);

private:
    void apply();
};

// Answers a press on something that does nothing yet, or on a lock: a short
// line on the canvas and a sound; on a button only while the button has
// nothing else to do.
class Press_Line : public eng::Script {
public:
    std::string line;
    std::string sound = "wrong_clk_snd";
    bool shake = false;
    ::Global* Global = nullptr;
    void on_release() override;
    static void describe(eng::TypeBuilder<Press_Line>& t);
};

// Gives its sprite the whole of an image.
class SimpleRectangle : public eng::Script {
public:
    std::string m_Texture;  // image resource
    eng::Sprite* sr = nullptr;
    void on_enable() override;
    static void describe(eng::TypeBuilder<SimpleRectangle>& t);
};

// Sets its particle effect's start size from a slider value each frame.
class particle_size_change : public eng::Script {
public:
    float hSliderValue = 1;
    eng::ParticleEffect* effect = nullptr;
    void on_start() override;
    void on_update() override;
    static void describe(eng::TypeBuilder<particle_size_change>& t);
};

// Logs the size of its child "b1" in design pixels.
class Auto_Align : public eng::Script {
public:
    void on_start() override;
    static void describe(eng::TypeBuilder<Auto_Align>& t);
};

class try_script : public eng::Script {
public:
    static void describe(eng::TypeBuilder<try_script>&) {}
};
class EmptyClass : public eng::Script {
public:
    static void describe(eng::TypeBuilder<EmptyClass>&) {}
};
