#include "game.h"

#include "platform/net/curl_http.h"

namespace game {

namespace {

// Every folder of scripts registers its types through one function; a new
// folder adds one line here.
constexpr void (*kScriptSets[])(eng::ScriptRegistry&) = {
    register_state_scripts,  register_scene_scripts, register_items_scripts,
    register_device_scripts, register_ads_scripts,   register_promo_scripts,
};

std::unique_ptr<eng::Http> make_http(eng::Services& services) { return eng::make_curl_http(services.log); }

}  // namespace

void register_scripts(eng::ScriptRegistry& r) {
    for (auto set : kScriptSets) set(r);
}

eng::GameHooks hooks(const std::string& asset_dir) {
    eng::GameHooks h;
    h.register_scripts = register_scripts;
    h.read_state = read_global_state;
    h.dump_state = dump_global_state;
    h.default_scene = asset_dir + "/scene.json";
    h.make_http = make_http;
    return h;
}

eng::EngineSetup setup(const std::string& scene) {
    eng::EngineSetup s;
    s.scene = scene;
    s.register_scripts = register_scripts;
    s.make_http = make_http;
    return s;
}

}  // namespace game
