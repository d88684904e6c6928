// The automation driver's view of the shared state: `expect state FIELD VALUE`
// and `dump FILE` read the controller's fields and the shared fields of the
// other scripts of this folder by their names.
//
// FIELD is a name ("inv_arr", "mouse_enabled", "alert_display"), an element
// ("obj_arr[7]", "inner_arr[2]"), or, for the flag arrays, "obj_arr.set" (the
// numbers of the set flags, "3,7") and "obj_arr.length".
#include <cstdio>

#include "Click_fun.h"
#include "Global.h"
#include "Menu_Script.h"
#include "Title.h"
#include "ads/ZED_Script.h"
#include "game.h"
#include "platform/driver.h"

namespace game {

namespace {

using eng::json;

// Asks alive before path(), so a reference that fails the test reads as JSON null.
json object_path(const eng::Object* o) { return alive(o) ? json(o->path()) : json(nullptr); }

// The overloads let the generic lambda in state_of convert each progress field by its type. A
// field of another type needs its own overload here.
json progress_json(const Flags& flags) { return flags; }
json progress_json(const InvList& list) { return list.items(); }
json progress_json(bool b) { return b; }

// Builds a fresh snapshot on each call. The keys are the names read_global_state looks up and
// dump_global_state prints, so a field is visible to the driver only once it is entered here, and
// renaming a key breaks the scripts that use it.
json state_of(eng::World& world, Global& g) {
    json s = json::object();
    visit_progress(g.progress, [&s](const char* name, const auto& field) { s[name] = progress_json(field); });
    s["inv_arr_capacity"] = g.inv_arr.capacity();

    s["current_bg"] = g.current_bg;
    s["left_bg_num"] = g.left_bg_num;
    s["right_bg_num"] = g.right_bg_num;
    s["zoom"] = g.zoom;
    s["current_zoom"] = g.current_zoom;
    s["inner_open"] = g.inner_open;
    s["current_inner_num"] = g.current_inner_num;
    s["current_inner_box"] = object_path(g.current_inner_box);
    s["inner_arr"] = g.inner_arr;
    // Starts at 1, so four elements give inner1 to inner3; element 0 is reached only as
    // inner_arr[0].
    for (size_t n = 1; n < g.inner_arr.size(); ++n) s["inner" + std::to_string(n)] = g.inner_arr[n];

    s["mouse_enabled"] = g.mouse_enabled;
    s["menu_open"] = g.menu_open;
    s["tween_val"] = g.tween_val;
    s["remove_iobj"] = g.remove_iobj;
    s["i_box_move"] = g.i_box_move;
    s["ibox_moving"] = g.ibox_moving;
    // The braces make a JSON array, so the y coordinate is read as ibox_pos[1].
    s["ibox_pos"] = {g.ibox_pos.x, g.ibox_pos.y, g.ibox_pos.z};
    s["Bg_Entered"] = g.Bg_Entered;
    s["vfx_sound"] = g.vfx_sound;
    s["ss_scale"] = g.ss_scale;
    s["screen_fit"] = g.screen_fit;
    s["Score"] = g.Score;
    s["game_name"] = g.game_name;
    s["current_version"] = g.current_version;
    s["Pause"] = g.Pause;
    s["bg_music"] = g.bg_music;
    s["ibox_gap"] = g.ibox_gap;
    s["Canvas_scale"] = {g.Canvas_scale.x, g.Canvas_scale.y};
    s["current_zoom_mc"] = object_path(g.current_zoom_mc);

    s["website_name"] = g.website_name;
    s["web_package"] = g.web_package;
    s["ad_json"] = g.ad_json;
    s["ad_alert_val"] = g.ad_alert_val;
    s["popup_loaded"] = g.popup_loaded;
    s["popup_current_level"] = g.popup_current_level;
    s["my_ads_approved"] = g.my_ads_approved;
    s["my_Ita_ads_loaded"] = g.my_Ita_ads_loaded;
    s["my_Bta_ads_loaded"] = g.my_Bta_ads_loaded;
    // Feed addresses may carry the API key: shown hidden.
    s["myad_json_url"] = feeds::shown(world, g.myad_json_url);
    s["popup_json_url"] = feeds::shown(world, g.popup_json_url);

    s["testing"] = g.testing;
    s["walkthrough"] = g.walkthrough;
    s["youtube"] = g.youtube;
    s["android"] = g.android;
    s["box_look"] = g.box_look;
    s["save_path"] = g.save_path();
    s["save_exists"] = g.save_exists();
    s["saves_written"] = g.saves_written;
    s["save_failures"] = g.save_failures;

    // Shared fields of the title, the menu, the dispatcher and the ad controller.
    s["alert_display"] = world.statics<Title_statics>().alert_display;
    // Not the same flag as clk_enable in the next entry: the names are nearly alike, but they come
    // from different statics.
    s["clk_enab"] = world.statics<Menu_statics>().clk_enab;
    s["clk_enable"] = world.statics<Click_statics>().clk_enable;
    const ZED_statics& z = world.statics<ZED_statics>();
    s["walkthrough_enabled"] = z.walkthrough_enabled;
    s["ad_value"] = z.ad_value;
    s["banner_id"] = z.banner_id;
    s["interestial_id"] = z.interestial_id;
    eng::Audio* audio = world.services().audio;
    // False also when there is no audio service, so it does not prove that sound is running.
    s["audio_paused"] = audio ? audio->paused() : false;
    return s;
}

Global* find_global(eng::World& world) { return world.find_script<Global>(); }

}  // namespace

// Returns false when there is no Global, the name is unknown or the form does not suit the field;
// `value` is then left as it was.
bool read_global_state(eng::World& world, const std::string& field, std::string& value) {
    Global* g = find_global(world);
    if (!g) return false;
    json s = state_of(world, *g);

    std::string name = field, suffix;
    long index = -1;
    // The suffix is split off before the index is parsed, so that the closing bracket is the last
    // character of what remains. For "obj_arr[7].set" the name becomes "obj_arr[7]", and the
    // combination is refused further down.
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        suffix = name.substr(dot + 1);
        name.resize(dot);
    }
    if (!name.empty() && name.back() == ']') {
        size_t open = name.find('[');
        if (open == std::string::npos) return false;
        // Leaves out both brackets: "obj_arr[7]" has 10 characters with the bracket at 7, so 10 -
        // 7 - 2 = 1 digit is taken from position 8.
        std::string digits = name.substr(open + 1, name.size() - open - 2);
        // Nine digits at most keep the number within a 32-bit long, so stol cannot throw. Refusing
        // a sign keeps the index at 0 or above, which leaves -1 free to mean that none was given.
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        index = std::stol(digits);
        name.resize(open);
    }
    auto it = s.find(name);
    if (it == s.end()) return false;
    const json& j = *it;
    if (!suffix.empty()) {
        // Suffixes apply to a whole array, not to a single value or one element.
        if (!j.is_array() || index >= 0) return false;
        if (suffix == "length") {
            value = std::to_string(j.size());
            return true;
        }
        if (suffix == "set") {
            // With no flag set the result is an empty string and still a success. Elements that
            // are not booleans are skipped, so a list of numbers gives an empty string too.
            value.clear();
            for (size_t i = 0; i < j.size(); ++i)
                if (j[i].is_boolean() && j[i].get<bool>())
                    value += (value.empty() ? "" : ",") + std::to_string(i);
            return true;
        }
        return false;
    }
    if (index >= 0) {
        // An index past the end of a flag array reads as an unset flag, as the game reads it.
        if (!j.is_array()) return false;
        if (static_cast<size_t>(index) >= j.size()) {
            // The first element tells a flag array from the others. With 105 flags, index 200
            // reads "false", while the same index on an empty array or a list of numbers is
            // refused.
            if (j.empty() || !j[0].is_boolean()) return false;
            value = "false";
            return true;
        }
        value = eng::value_text(j[static_cast<size_t>(index)]);
        return true;
    }
    value = eng::value_text(j);
    return true;
}

std::string dump_global_state(eng::World& world) {
    Global* g = find_global(world);
    // Without a Global the dump is still valid JSON, an empty object.
    if (!g) return "{}";
    return state_of(world, *g).dump(2);
}

}  // namespace game
