// A zoom spot in a room: tapping it opens its close-up view "zoom" + n under
// the zoom container. When the view's puzzle is solved the puzzle calls
// hide_show_fun, which closes the view and switches the spot to its solved
// look; the spot with a non-zero char_scale also plays the ending.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/world.h"
#include "state/interfaces.h"

class Global;

class Zoom_Touch : public Zoom_Spot {
public:
    // ---- scene settings ------------------------------------------------------------
    int zoom_num = 0;  // 0: from the name, four characters then the number
    std::string seen_true;
    std::string zoom_end_conditions;
    float char_scale = 0;
    float hide_show_time = 0;
    bool quick_object_show = false;
    std::vector<eng::Object*> hide_arr, show_arr;
    bool solved_zoom = false;

    ::Global* Global = nullptr;

    void on_start() override;
    void on_enter() override;
    void on_exit() override;
    void on_release() override;

    // Closes the open zoom view after its puzzle is solved and reveals the spot
    // last opened (not necessarily this one).
    void hide_show_fun() override;
    // The ending: the congratulation graphic, then the game-complete page.
    void game_complete_fun();
    // Checks the end conditions; disables the spot when they all hold.
    void condition_fun();

    static void describe(eng::TypeBuilder<Zoom_Touch>& t);

private:
    void hide_show_time_fun();
    void congrts_page();
    void size_zoom_backdrop();
    eng::Object* part(const char* name) const { return object()->find(name); }
};

// What every zoom spot shares within one game.
struct Zoom_Touch_statics {
    Zoom_Touch* current_zoom_mc = nullptr;  // the spot last opened
    float zoombg_scaleX = 0;                // width factor of the backdrop (Android build)
};

// Condition lists ("obj3,door1,seen7"): true when every token names a flag
// that is set. The empty text and "0" hold trivially here; callers that
// treat them otherwise check first. A kind word other than obj, seen, code
// or door never holds.
bool conditions_hold(const Global& g, const std::string& list);
// Number of tokens of a condition list, and of them how many hold.
void count_conditions(const Global& g, const std::string& list, int& tokens, int& holding);
