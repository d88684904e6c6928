// What the game state asks of the scripts above it.
//
// The folders only look down (docs/engine.md): state/ includes nothing of
// scene/, items/, puzzles/, ads/ or promo/. Where a lower layer gives a
// higher one a command (the back key asks the quit question, the dispatcher
// presses a lock's key, a solved puzzle closes its view or asks for the
// mid-game interstitial), it calls one of these abstract scripts, and the
// script of the higher layer derives from it. Global's references keep their
// names (Global.ZED_Script, Global.Zoom_Touch, ...), and the scene sets them
// as before: a reference to one of these names the class that implements it
// (ScriptRegistry::add_interface).
#pragma once

#include "platform/object.h"
#include "platform/script.h"

// The advertising controller (ads/ZED_Script).
class Ad_Controller : public eng::Script {
public:
    virtual void ShowBannerAds() = 0;    // a room was entered
    virtual void ShowRewardedAds() = 0;  // the walkthrough, behind a rewarded advertisement
    virtual void ita_mid_call() = 0;     // a number lock or an all-in-one puzzle was solved
    virtual void Rating_Game() = 0;      // the rate button of the Android game-complete page
    virtual void Quit_fun() = 0;         // the back key
};

// A zoom spot (scene/Zoom_Touch): a solved puzzle closes its view through it.
class Zoom_Spot : public eng::Script {
public:
    virtual void hide_show_fun() = 0;
};

// The inventory bar (items/box_add): a pickup adds the slot of its item,
// a removal destroys one.
class Item_Bar : public eng::Script {
public:
    virtual void add_btn1() = 0;
    virtual void i_remove(eng::Object* remove_box) = 0;
};

// The screen-capture script (scene/MyScreenShot): rooms ask for a capture.
class Screen_Capture : public eng::Script {
public:
    virtual void Capture() = 0;
};

// The keypad of a number lock (puzzles/small/NumberLock): a dispatcher
// button whose parent carries one hands its release to it.
class Lock_Keypad : public eng::Script {
public:
    virtual void click_fun(eng::Object* clk_node) = 0;
    // The keypad `key` belongs to (the lock on its parent), or null.
    static Lock_Keypad* of_key(const eng::Object* key) {
        eng::Object* parent = key ? key->parent() : nullptr;
        return parent ? parent->get<Lock_Keypad>() : nullptr;
    }
};

// The carousel of the more-games popup (promo/swipe): the title and the
// popup put it back on its first page.
class Popup_Carousel : public eng::Script {
public:
    virtual void pos_set() = 0;
};
