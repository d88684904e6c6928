// Small helpers that the scripts of every folder share: finding canvas and
// zoom-container objects, switching them, effects, the cursor and the end of
// the game.
#pragma once

#include <string>
#include <string_view>

#include "platform/script.h"
#include "platform/world.h"
#include "state/Global.h"

namespace scene {

// The canvas: Global.Canvas, or the object that carries Global.
eng::Object* canvas(const Global& g);
// A canvas child by path, or nullptr without a log line (for optional parts).
eng::Object* canvas_child(const Global& g, std::string_view path);
// A zoom-container child by path, or nullptr without a log line.
eng::Object* zoom_child(const Global& g, std::string_view path);
// Switches an object when it exists.
void show(eng::Object* o, bool on);
// Enables or disables an object's collider when it has one.
void enable_collider(eng::Object* o, bool on);

// A particle effect of the look-and-feel settings: "hit_eff", "open_eff" or
// "obj_col_eff"; nullptr when the scene sets none.
eng::Object* custom_object(const Global& g, const char* field);
// Sets the pointer to cursor image `index` of the look-and-feel settings.
void set_cursor(const Global& g, int index);

// Plays a particle effect object at the world position of `at`.
void play_effect_at(eng::Object* effect, const eng::Object* at);

// Asks the ad controller for the banner advertisement.
void show_banner(const Global& g);

// The ending holds input from the final use (or the end of the last spot's
// puzzle) until the game-complete page shows: the input gate stays closed,
// whatever re-opens it in between (a room change's pending mouse_enab_fun, a
// pickup's clk_enab_fun, the finished puzzle itself), and the controls that
// do not wait for the gate (bar items, doors) ignore presses.
struct Ending_statics {
    bool holding = false;
    eng::Tween gate_shut;  // closes the gate again every frame
};
void hold_input_for_ending(Global& g);
bool ending_holds_input(const Global& g);

// The end of the game: hides the bar, the box, the congratulation graphic and
// the room, shows the build's game-complete page, ends the ending's hold and
// opens the input gate.
void show_game_complete_page(Global& g);

// "Canvas/Bg1/door2" for log lines.
std::string where(const eng::Object* o);

}  // namespace scene
