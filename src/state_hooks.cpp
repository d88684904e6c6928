// The automation driver's view of the shared state: `expect state FIELD VALUE`
// and `dump FILE` read the controller's fields and the shared fields of the
// title, the menu, the dispatcher and the ad controller by their names. It
// sits beside the program, not in state/, because it reads every folder.
//
// FIELD is a name ("inv_arr", "mouse_enabled", "alert_display"), an element
// ("obj_arr[7]", "inner_arr[2]"), or, for the flag arrays, "obj_arr.set" (the
// numbers of the set flags, "3,7") and "obj_arr.length".
#include <cstdio>

#include "ads/ZED_Script.h"
#include "game.h"
#include "platform/driver.h"
#include "state/Click_fun.h"
#include "state/Global.h"
#include "state/Menu_Script.h"
#include "state/Title.h"
#include "state/feeds.h"

namespace game {

namespace {

using eng::json;

json object_path(const eng::Object* o) { return alive(o) ? json(o->path()) : json(nullptr); }

json progress_json(const Flags& flags) { return flags; }
json progress_json(const InvList& list) { return list.items(); }
json progress_json(bool b) { return b; }

// The state as one JSON object; with `only`, just that member (or nothing),
// so that a check of one field does not build every other.
json state_of(eng::World& world, Global& g, const std::string* only = nullptr) {
    json s = json::object();
    const auto put = [&](const std::string& name, const auto& value) {
        if (!only || *only == name) s[name] = value();
    };
    visit_progress(g.progress, [&](const char* name, const auto& field) {
        put(name, [&] { return progress_json(field); });
    });
    put("inv_arr_capacity", [&] { return json(g.inv_arr.capacity()); });

    put("current_bg", [&] { return json(g.current_bg); });
    put("left_bg_num", [&] { return json(g.left_bg_num); });
    put("right_bg_num", [&] { return json(g.right_bg_num); });
    put("zoom", [&] { return json(g.zoom); });
    put("current_zoom", [&] { return json(g.current_zoom); });
    put("inner_open", [&] { return json(g.inner_open); });
    put("current_inner_num", [&] { return json(g.current_inner_num); });
    put("current_inner_box", [&] { return json(object_path(g.current_inner_box)); });
    put("inner_arr", [&] { return json(g.inner_arr); });
    for (size_t n = 1; n < g.inner_arr.size(); ++n)
        put("inner" + std::to_string(n), [&] { return json(g.inner_arr[n]); });

    put("mouse_enabled", [&] { return json(g.mouse_enabled); });
    put("menu_open", [&] { return json(g.menu_open); });
    put("tween_val", [&] { return json(g.tween_val); });
    put("remove_iobj", [&] { return json(g.remove_iobj); });
    put("i_box_move", [&] { return json(g.i_box_move); });
    put("ibox_moving", [&] { return json(g.ibox_moving); });
    put("ibox_pos", [&] { return json({g.ibox_pos.x, g.ibox_pos.y, g.ibox_pos.z}); });
    put("Bg_Entered", [&] { return json(g.Bg_Entered); });
    put("vfx_sound", [&] { return json(g.vfx_sound); });
    put("ss_scale", [&] { return json(g.ss_scale); });
    put("screen_fit", [&] { return json(g.screen_fit); });
    put("Score", [&] { return json(g.Score); });
    put("game_name", [&] { return json(g.game_name); });
    put("current_version", [&] { return json(g.current_version); });
    put("Pause", [&] { return json(g.Pause); });
    put("bg_music", [&] { return json(g.bg_music); });
    put("ibox_gap", [&] { return json(g.ibox_gap); });
    put("Canvas_scale", [&] { return json({g.Canvas_scale.x, g.Canvas_scale.y}); });
    put("current_zoom_mc", [&] { return json(object_path(g.current_zoom_mc)); });

    put("website_name", [&] { return json(g.website_name); });
    put("web_package", [&] { return json(g.web_package); });
    put("ad_json", [&] { return json(g.ad_json); });
    put("ad_alert_val", [&] { return json(g.ad_alert_val); });
    put("popup_loaded", [&] { return json(g.popup_loaded); });
    put("popup_current_level", [&] { return json(g.popup_current_level); });
    put("my_ads_approved", [&] { return json(g.my_ads_approved); });
    put("my_Ita_ads_loaded", [&] { return json(g.my_Ita_ads_loaded); });
    put("my_Bta_ads_loaded", [&] { return json(g.my_Bta_ads_loaded); });
    // Feed addresses may carry the API key: shown hidden.
    put("myad_json_url", [&] { return feeds::shown(world, g.myad_json_url); });
    put("popup_json_url", [&] { return feeds::shown(world, g.popup_json_url); });

    put("testing", [&] { return json(g.testing); });
    put("walkthrough", [&] { return json(g.walkthrough); });
    put("youtube", [&] { return json(g.youtube); });
    put("android", [&] { return json(g.android); });
    put("box_look", [&] { return json(g.box_look); });
    put("save_path", [&] { return json(g.save_path()); });
    put("save_exists", [&] { return json(g.save_exists()); });
    put("saves_written", [&] { return json(g.saves_written); });
    put("save_failures", [&] { return json(g.save_failures); });

    // Shared fields of the title, the menu, the dispatcher and the ad controller.
    put("alert_display", [&] { return json(world.statics<Title_statics>().alert_display); });
    put("clk_enab", [&] { return json(world.statics<Menu_statics>().clk_enab); });
    put("clk_enable", [&] { return json(world.statics<Click_statics>().clk_enable); });
    const ZED_statics& z = world.statics<ZED_statics>();
    put("walkthrough_enabled", [&] { return json(z.walkthrough_enabled); });
    put("ad_value", [&] { return json(z.ad_value); });
    put("banner_id", [&] { return json(z.banner_id); });
    put("interestial_id", [&] { return json(z.interestial_id); });
    eng::Audio* audio = world.services().audio;
    put("audio_paused", [&] { return json(audio ? audio->paused() : false); });
    return s;
}

Global* find_global(eng::World& world) { return world.find_script<Global>(); }

}  // namespace

bool read_global_state(eng::World& world, const std::string& field, std::string& value) {
    Global* g = find_global(world);
    if (!g) return false;
    std::string name = field, suffix;
    long index = -1;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        suffix = name.substr(dot + 1);
        name.resize(dot);
    }
    if (!name.empty() && name.back() == ']') {
        size_t open = name.find('[');
        if (open == std::string::npos) return false;
        std::string digits = name.substr(open + 1, name.size() - open - 2);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        index = std::stol(digits);
        name.resize(open);
    }
    const json s = state_of(world, *g, &name);
    auto it = s.find(name);
    if (it == s.end()) return false;
    const json& j = *it;
    if (!suffix.empty()) {
        if (!j.is_array() || index >= 0) return false;
        if (suffix == "length") {
            value = std::to_string(j.size());
            return true;
        }
        if (suffix == "set") {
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
    if (!g) return "{}";
    return state_of(world, *g).dump(2);
}

}  // namespace game
