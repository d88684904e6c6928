// A backend runs frames: it feeds the World its input, renders the draw list
// and provides the platform services. Headless, desktop (SDL2) and web
// backends share this interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "draw_list.h"
#include "services.h"
#include "world.h"

namespace eng {

struct BackendOptions {
    int width = 1280, height = 720;  // window or virtual screen, pixels
    std::string title = "Escape Room";
    bool vsync = true;
    // An automation script drives the run: input comes from the script, not
    // the player's mouse and keys, dialogs take the scripted answers, the
    // clock steps by a fixed 1/60 s, and no outside program is started.
    bool scripted = false;
    // The most memory the images' rasters and textures may hold, in bytes
    // (width × height × 4 each): beyond it, those drawn longest ago go and
    // are made again when needed. 0: the backend's default for its screen.
    size_t texture_budget = 0;
};

// What the headless backend keeps of the game's requests that leave no other
// trace, for tests and the driver to check; the desktop and web backends
// carry out the requests and keep nothing.
struct Recorder {
    std::vector<std::string> opened_urls;  // the addresses opened, in order
    std::string cursor;                    // the pointer image last set ("" the system's own)
    CursorMode cursor_mode = CursorMode::Auto;
    int vibrations = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Opens the window (if any) and fills the services it provides. false
    // with a log line when it cannot (no display, say).
    virtual bool open(Services& services, const BackendOptions& options) = 0;
    // Called once the scene is loaded, so images can be prepared.
    virtual void scene_loaded(World& /*world*/) {}
    // Reads events into the World (pointer, keys); false when the player closed the window.
    virtual bool poll(World& world) = 0;
    // Renders the frame's draw list and presents it.
    virtual void present(World& world, const DrawList& list) = 0;
    // Seconds to advance this frame (fixed 1/60 headless, measured otherwise).
    virtual float frame_time() = 0;
    virtual bool headless() const = 0;
    // The headless backend's record of what the game asked for; nullptr for
    // the others.
    virtual Recorder* recorder() { return nullptr; }
};

std::unique_ptr<Backend> make_headless_backend();
// nullptr when the desktop backend is not compiled in.
std::unique_ptr<Backend> make_desktop_backend();

}  // namespace eng
