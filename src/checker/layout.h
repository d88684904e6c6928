// The static form of the readable check (platform/readable.h, rules (b) and
// (c)) on a scene as loaded: warnings naming the object and how far it
// stands out, before anyone plays the scene.
#pragma once

#include <vector>

#include "checker/model.h"
#include "platform/world.h"

namespace checker {

// The objects the bundled game's layout rules speak of, by path under the
// canvas; the run-time roles (game_readable.cpp) use the same lists.
inline constexpr const char* kFixedButtons[] = {
    "inventory/hint_btn", "inventory/pop_up_btn", "inventory/Android_link",
    "inventory/Web_logo", "inventory/sound",      "inventory/Android_banner",
    "Menu/setting_btn",   "Menu/Walkthrough",     "Menu/sfx_sound",
    "Menu/bg_sound",      "Title/title_banner",   "Title/My_Ads/My_Bta",
    "Zoom/skip",          "Zoom/zoom_close"};
// The fixed buttons a close-up view shows with it (the menu and the title's
// banners are hidden while a view is open; the view's own buttons are not
// shown over the rooms).
inline constexpr const char* kViewButtons[] = {
    "inventory/hint_btn", "inventory/pop_up_btn", "inventory/Android_link",
    "inventory/Web_logo", "inventory/sound",      "inventory/Android_banner",
    "Zoom/skip",          "Zoom/zoom_close"};
inline constexpr const char* kRoomButtons[] = {
    "inventory/hint_btn", "inventory/pop_up_btn",     "inventory/Android_link", "inventory/Web_logo",
    "inventory/sound",    "inventory/Android_banner", "Menu/setting_btn"};
// Pages and banners whose parts lie inside their card.
// Each with its border in canvas units, inside which its parts lie: the
// pages' picture (art/ui/panel.svg) draws its inner frame 21 units in at its
// own size; the house ads' (menu_panel.svg) has a rim of 6, which the
// interstitial stretches to 28 from top and bottom, the banner to some 14;
// the popup stretches the pages' picture to the screen, its frame 33 in.
struct CardFrame {
    const char* path;  // under the canvas
    float border;
};
inline constexpr CardFrame kCards[] = {{"GameComplete", 21},        {"AndroidComplete", 21},
                                       {"Title/inst", 0},           {"Title/Play_Page/Alert", 0},
                                       {"Popup_Test", 0},           {"Game_Popup", 33},
                                       {"Title/My_Ads/My_Ita", 28}, {"Title/My_Ads/My_Bta", 14},
                                       {"Title/title_banner", 0},   {"Menu/panel", 0}};
// A view's backdrop has a rim of this many of its units round its panel.
inline constexpr float kViewRim = 0.6f;

// Adds a warning for each part of a view past its panel (inside the rim),
// each part of a card past the card, and each fixed button over a room's
// hotspot, sign or scenery (a door in its open place too) or a view's panel.
void layout_checks(const eng::World& world, std::vector<Finding>& out);

}  // namespace checker
