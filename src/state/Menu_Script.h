// The settings menu: a panel that slides in from the right. Its four
// controls ("setting_btn", "Walkthrough", "sfx_sound", "bg_sound") carry this
// script and are siblings under one parent.
#pragma once

#include "platform/script.h"

class Global;

// Shared by the four controls.
struct Menu_statics {
    int clk_enab = 0;  // 1 from an accepted press until 0.3 s after its release
    eng::Vec3 temp_scale{1, 1, 1};
};

class Menu_Script : public eng::Script {
public:
    ::Global* Global = nullptr;

    void on_start() override;
    void on_press() override;
    void on_release() override;
    void clk_enab_fun();
    void menu_closed();

    Menu_statics& statics() const;
    static void describe(eng::TypeBuilder<Menu_Script>& t);

    static constexpr float kOpenX = 256;
    static constexpr float kClosedX = 639;
    static constexpr float kSlideTime = 0.3f;

private:
    eng::Object* sibling(const char* name) const;
    // Child "name" of this control is shown.
    bool child_shown(const char* name) const;
    void show_child(const char* name, bool on);
    // This control's press was accepted and its release has not come yet.
    bool held_ = false;
};
