// The button dispatcher: buttons that act by the name of their object (the
// bar's scroll buttons, the more-games button, the close button of zoom and
// inner views, the site, store, walkthrough and sound buttons) and the keys
// of number locks. Every button shrinks on press and springs back on
// release; an accepted release closes the input gate, acts, re-opens the gate
// and the press counter 0.2 s later and saves the game.
#pragma once

#include <string>

#include "platform/script.h"

class Global;

// A number lock takes the keys of its keypad: a dispatcher button whose
// parent carries a NumberLock (a Lock_Keypad) hands its release to it.
class Lock_Keypad;

// Shared by every dispatcher button.
struct Click_statics {
    int clk_enable = 0;  // 1 from an accepted press until 0.2 s after its release
};

class Click_fun : public eng::Script {
public:
    ::Global* Global = nullptr;
    // Address opened by the "Web_logo" button: the maker's web site (a scene setting).
    std::string address;
    eng::Vec3 temp_scale{1, 1, 1};

    void on_start() override;
    void on_press() override;
    void on_release() override;
    void clk_enab_fun();

    Click_statics& statics() const;
    static void describe(eng::TypeBuilder<Click_fun>& t);

    static constexpr float kCoolDown = 0.2f;

private:
    Lock_Keypad* lock() const;
    void show_glow(bool on);
    void act();
    void close_view();
    bool held_ = false;  // this button's press was accepted and its release has not come yet
};
