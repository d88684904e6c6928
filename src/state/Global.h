// The game's controller and its shared state.
//
// One Global script sits on the root canvas. Its members hold every piece of
// state that outlives a single scene object: the progress flags and the
// inventory list (saved after every change), where the player stands, the
// input gate and the sound switch. Every other script finds it through its
// own root object (::Global::of(object())) and keeps the pointer in a member
// named Global. Because the state lives in the script and not in static
// variables, each World is a fresh game.
//
// The methods are defined next to the subsystem they belong to:
//   state/Global.cpp          save file, start-up, per-frame work, sound, effects
//   ads/web_ads.cpp           the web build's portal advertisements and skip alert
//   items/global_inventory.cpp  bar scrolling and item removal, pickup sparkle
//   items/global_popup.cpp    opening the more-games popup
//
// The script references Zoom_Touch, box_add and MyScreenShot may be set in
// the scene; when they are not, those scripts set them on Global when they
// start. My_Ads belongs to the house ads, which set it themselves. The scripts
// they name sit in the folders above this one, so Global holds them as the
// interfaces of state/interfaces.h that those scripts implement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Progress.h"
#include "feeds.h"
#include "interfaces.h"
#include "platform/script.h"
#include "platform/world.h"

class My_Ads;
class Custom_Script;
class AudioManager;

// One entry of the ad-network list of the web build: which hosting sites use
// which network. Each field is a text searched for the site's domain.
struct WebNames {
    std::string gd_websites, a4g_websites, adinplay_websites, cpm_websites, others_ad;
};

class Global : public eng::Script {
public:
    // The Global script of the root of `o`'s hierarchy.
    static Global* of(eng::Object* o);

    // ---- progress (saved) ---------------------------------------------------
    // The plain record the save file holds; its fields are reachable here
    // under their own names (Global.hit_arr, Global.inv_arr, ...).
    Progress progress;
    Flags& hit_arr = progress.hit_arr;
    Flags& obj_arr = progress.obj_arr;
    Flags& obj_eff_arr1 = progress.obj_eff_arr1;
    Flags& seen_arr = progress.seen_arr;
    Flags& code_arr = progress.code_arr;
    Flags& door_arr = progress.door_arr;
    InvList& inv_arr = progress.inv_arr;
    bool& resume = progress.resume;

    // ---- where the player is ---------------------------------------------------
    int current_bg = 1;
    int left_bg_num = 0, right_bg_num = 0;
    bool zoom = false;
    int current_zoom = 1;
    bool inner_open = false;
    int current_inner_num = 0;
    eng::Object* current_inner_box = nullptr;
    // inner_arr[n] (n = 1..10) is the list of inner view n; entry 0 is a placeholder.
    std::vector<std::vector<std::string>> inner_arr = std::vector<std::vector<std::string>>(11);

    // ---- input gate and interface state --------------------------------------
    bool mouse_enabled = true;
    bool menu_open = false;
    int tween_val = 0;
    int remove_iobj = 0;
    bool i_box_move = true;
    bool ibox_moving = true;
    eng::Vec3 ibox_pos{};
    bool Bg_Entered = false;
    bool vfx_sound = true;
    float ss_scale = 1.0f;
    float screen_fit = 0.01f;
    int Score = 500;
    std::string game_name = "tavorlin_template_v29";
    std::string current_version = "Current version 0.0.29";
    bool Pause = false, bg_music = true;
    float ibox_gap = 1.0f;
    eng::Vec2 Canvas_scale{};
    eng::Object* current_zoom_mc = nullptr;

    // ---- web, advertising and popup status ------------------------------------
    std::string website_name;  // scene setting: the maker's web-site domain
    std::string web_package = "TVR_tavorlin";
    bool ad_json = false, ad_alert_val = false;
    bool popup_loaded = false;
    int popup_current_level = 2;
    bool my_ads_approved = false, my_Ita_ads_loaded = false, my_Bta_ads_loaded = false;
    std::string myad_json_url, popup_json_url;

    // ---- scene settings ----------------------------------------------------------
    std::vector<WebNames> web_names;  // the ad-network list, once loaded
    std::string walkthrough, youtube, android, instruction;
    bool testing = true;
    eng::Object* Canvas = nullptr;
    Screen_Capture* MyScreenShot = nullptr;
    eng::Object* zoom_container = nullptr;
    Zoom_Spot* Zoom_Touch = nullptr;
    Item_Bar* box_add = nullptr;
    Ad_Controller* ZED_Script = nullptr;
    ::My_Ads* My_Ads = nullptr;
    eng::Object* iBox = nullptr;
    eng::Object* obj_coll_eff = nullptr;
    eng::Object* BlueStar_eff = nullptr;
    eng::Object* Boxes = nullptr;
    ::Custom_Script* Custom_Script = nullptr;
    eng::Object* inst_txt = nullptr;
    eng::Object* tween_mc = nullptr;
    eng::Object* testing_mc = nullptr;
    eng::Object* Prefab_Move_effect = nullptr;
    int popup_number = 1;
    std::vector<Popup_Game> Popup_allGames;  // the more-games list, once loaded
    std::vector<std::string> game_type = {"Popular Game", "Latest Game", "Today Game", "Yesterday Game",
                                          "Popular Game"};

    // ---- save file (Part of state/) -------------------------------------------------
    std::string save_path() const;  // data folder + "/" + game_name + ".txt"
    void SaveGame();
    void LoadGame();
    void ResetData();
    bool save_exists() const;
    int saves_written = 0;  // successful saves, counted for the driver and benchmarks
    int save_failures = 0;  // saves that could not be written (each one logged)
    // What the last successful save wrote (for the random player's check of the file on disk).
    save::SaveData last_saved;
    bool has_last_saved = false;
    // The last LoadGame read the file (it was there and whole).
    bool save_loaded = false;

    // ---- controller -------------------------------------------------------------
    void on_start() override;
    void on_update() override;
    void mouse_enab_fun();
    void i_box_move_enab_fun();
    bool condition_check(int val1, int val2) const;
    void shake_effect();
    // Shows a short line (the canvas's "say" text) for a moment: the answer to
    // a press that does nothing yet, a locked board, a code given too early.
    void say(const std::string& line);
    void say_hide_fun();
    void open_eff_fun(eng::Object* node);
    void bg_change_eff() {}
    void test_fun(const std::string& zoomnum, bool clue, const std::string& remove, int hint);
    void testing_disable();
    void box_change_fun();
    int box_look = 0;  // the look box_change_fun chose (1..6), 0 before

    // ---- sound ----------------------------------------------------------------------
    void Play_Sound(const std::string& snd_name);
    void Stop_Sound(const std::string& snd_name);

    // ---- inventory bar (items/global_inventory.cpp) ---------------------------------
    void down_arw_fun();
    void up_arw_fun();
    void iobj_remove_fun(int remove_val);
    void iobj_remove_global();
    // Runs a removal list when its conditions hold; true when the first item
    // it takes is in the bar (so a line may tell the player it goes).
    bool iobj_remove_conditions(const std::string& cond_str, const std::string& iobj_str);
    void obj_col_eff_fun(eng::Object* node);

    // ---- more-games popup (promo/) -----------------------------------------------------
    void popup_open();

    // ---- web build: portal advertisements and the skip alert (ads/web_ads.cpp) ----------
    void check_website(int val);
    eng::Routine check_website_routine(int val);  // the fetch behind check_website
    void play_web_ad();
    void gd_ads_calling();
    void skip_adfun();
    void skip_ad_alert_show();
    void ad_alert_hide();
    void zelmo_call(const std::string& domain);
    // Calls a function of the hosting page (web build); logs when there is no page to call.
    void call_page_function(const std::string& name);

    // ---- helpers shared by the scripts ----------------------------------------------
    // Canvas child by path ("inventory/left_arw"); logs an error naming it when missing.
    eng::Object* canvas_find(std::string_view path) const;
    // Zoom-container child by path.
    eng::Object* zoom_find(std::string_view path) const;
    // Opens an address for the player: a new browser tab on the web build, the
    // platform's address opener elsewhere. Only http and https addresses open.
    void open_address(const std::string& url);
    // Switches a canvas child on or off by path; a missing one is logged.
    void show(std::string_view path, bool on);
    eng::PlatformKind platform() const { return world().services().platform; }
    bool android_build() const { return platform() == eng::PlatformKind::Android; }
    bool web_build() const { return platform() == eng::PlatformKind::Web; }

    static void describe(eng::TypeBuilder<Global>& t);

private:
    // Shown and hidden every frame; found once at start.
    eng::Object* pop_up_btn_ = nullptr;
    eng::Object* zoom_close_ = nullptr;
    std::vector<std::string> page_functions_warned_;
    bool gd_schedule_running_ = false;  // the repeating portal advertisement is scheduled
    int failing_saves_ = 0;             // saves failed since the last one that worked
    std::string save_error_;            // the reason logged for them
};

// Parses "n1,n2, n3" into numbers; a piece that is not a number is reported
// through `bad` (the piece's text) and skipped.
std::vector<int> parse_number_list(const std::string& text, std::vector<std::string>* bad = nullptr);
// Parses the decimal number that follows the first `skip` characters of `name`.
bool parse_name_number(const std::string& name, size_t skip, int& out);
// True when flag index `i` is inside `flags` and set (a safe read of a progress array).
inline bool flag(const Flags& flags, int i) {
    return i >= 0 && i < static_cast<int>(flags.size()) && flags[static_cast<size_t>(i)];
}
// The largest index of a progress array; scene fields that name one are
// bounded by it at load (TypeBuilder::range).
inline constexpr int kLastFlag = static_cast<int>(save::kFlagCount) - 1;
// Sets flag index `i`. An index past kLastFlag (a number in an object's name)
// is ignored, so no array, and no save file, grows past what the reader takes.
void set_flag(Flags& flags, int i, bool value = true);
