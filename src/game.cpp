#include "game.h"

#include <iostream>

#include "checker/check.h"
#include "scene/upcoming.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web.h"
#else
#include "platform/net/curl_http.h"
#endif

namespace game {

namespace {

// Every folder of scripts registers its types through one function; a new
// folder adds one line here.
constexpr void (*kScriptSets[])(eng::ScriptRegistry&) = {
    register_state_scripts,         // state/
    register_scene_scripts,         // scene/
    register_items_scripts,         // items/
    register_small_puzzle_scripts,  // puzzles/small/
    register_grid_puzzle_scripts,   // puzzles/grid/
    register_device_scripts,        // device/
    register_ads_scripts,           // ads/
    register_promo_scripts,         // promo/
    register_checker_scripts,       // checker/
};

// The browser's fetch in the web build, libcurl elsewhere.
std::unique_ptr<eng::Http> make_http(eng::Services& services) {
#ifdef __EMSCRIPTEN__
    return eng::make_web_http(services.log);
#else
    return eng::make_curl_http(services.log);
#endif
}

}  // namespace

void register_scripts(eng::ScriptRegistry& r) {
    for (auto set : kScriptSets) set(r);
}

eng::GameHooks hooks(const std::string& asset_dir) {
    eng::GameHooks h;
    h.register_scripts = register_scripts;
    h.focus_rules = focus_rules;
    h.read_state = read_global_state;
    h.dump_state = dump_global_state;
    h.check_invariants = check_game_invariants;
    h.readable_roles = readable_roles;
    h.default_scene = asset_dir + "/scene.json";
    h.make_http = make_http;
    h.upcoming = upcoming_views;
    h.check = [](const std::string& scene, const std::string& plan) {
        return checker::run_check(scene, plan, register_scripts, std::cout);
    };
    return h;
}

eng::EngineSetup setup(const std::string& scene) {
    eng::EngineSetup s;
    s.scene = scene;
    s.register_scripts = register_scripts;
    s.focus_rules = focus_rules;
    s.make_http = make_http;
    s.upcoming = upcoming_views;
    return s;
}

}  // namespace game
