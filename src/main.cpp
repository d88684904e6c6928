// The escape-room executable: the game's hooks, the window backend and the
// bundled scene, handed to the program.
#include <filesystem>
#include <string>
#include <system_error>

#include "game.h"
#include "platform/backend.h"
#include "platform/program.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
// The page packs the assets into the browser's file system at /assets.
std::string asset_dir(const char*) { return "/assets"; }
#else
// An installed copy keeps its assets next to the executable; a build run
// from the source tree uses the tree's own.
std::string asset_dir(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    if (!ec) {
        fs::path local = exe.parent_path() / "assets";
        if (fs::exists(local / "scene.json", ec)) return local.string();
    }
    return ESCAPE_ASSET_DIR;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    eng::GameHooks hooks = game::hooks(asset_dir(argc > 0 ? argv[0] : ""));
#if defined(__EMSCRIPTEN__)
    hooks.make_window_backend = [] { return eng::make_web_backend(); };
#elif defined(ESCAPE_HAVE_DESKTOP)
    hooks.make_window_backend = [] { return eng::make_desktop_backend(); };
#endif
    return eng::run_program(argc, argv, hooks);
}
