// Pieces of the SDL2 desktop backend: the painter that renders a draw list,
// the SDL_mixer sound service, SDL message-box dialogs and the system calls
// (opening an address, choosing a renderer). desktop_backend.cpp ties them
// together into the Backend.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/world.h"

namespace eng::desktop {

// The texture handle that raw images use to show the latest screen capture.
constexpr int kCaptureTexture = 1;

// Checks a downloaded image (PNG or JPEG) with SDL2_image: the Http
// service's image decoder on the desktop.
bool decode_image(const std::string& bytes, int max_side, int& width, int& height, std::string& why);

// --- painter -----------------------------------------------------------------------

// A thread that rasterises SVG images away from the frame: jobs go in, pixels
// come out, and the frame thread makes the textures (SDL renderers belong to
// the thread that made them).
class RasterWorker {
public:
    struct Job {
        uint64_t ticket = 0;
        int image = -1;
        int width = 0, height = 0;
        std::shared_ptr<const std::vector<unsigned char>> svg;
        SDL_Surface* surface = nullptr;  // the result; null when the image cannot be rasterised
        bool opaque = false;             // every pixel of it is
        bool uniform = false;            // every pixel has one colour, `colour`
        SDL_Color colour{};
        double ms = 0;  // how long it took
    };
    RasterWorker();
    ~RasterWorker();  // waits for the job in hand, drops the rest
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    void push(Job job);
    // The finished jobs, without waiting.
    void take(std::vector<Job>& out);
    // The job `ticket`, finished here and now if it has not started, else
    // waited for; false if there is no such job.
    bool finish(uint64_t ticket, Job& out);
    static void run(Job& job);

private:
    void loop();
    std::mutex mutex_;
    std::condition_variable wake_, done_cv_;
    std::deque<Job> queue_;
    std::vector<Job> done_;
    uint64_t running_ = 0;  // the ticket in hand, 0 for none
    bool stop_ = false;
    std::thread thread_;
};

// Renders draw lists with an SDL renderer. Images become textures (SVG ones
// rasterised at the size they are shown, in size steps), text is drawn with
// SDL_ttf and cached per string, size and colour.
//
// The images of what the game may show next (prefetch) are rasterised on a
// worker thread and handed over a few a frame, so entering a room draws
// what is ready. Rasters and text textures are held under a memory budget:
// past it, those drawn longest ago are let go and made again when needed.
class Painter {
public:
    Painter(SDL_Renderer* renderer, Log& log);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Looks for the font in the asset folder, then in the system's fonts.
    void find_font(const std::string& asset_root);
    // Loads the PNG images and reads the SVG files, so the first frame only rasterises.
    void prepare(World& world);
    // Draws the list on the current render target, which must be `target_size` pixels.
    // `capture` is the texture raw images with kCaptureTexture show (may be null).
    void draw(World& world, const DrawList& list, SDL_Texture* capture, Vec2 target_size);
    // Frees rasters and text nobody drew for a while, and images the World unloaded.
    void end_frame(World& world);
    // Draws image `id` at its own pixel size with its hot spot (image pixels
    // from its top-left corner) at `at`, in the render target's pixels: a
    // cursor the game draws itself.
    void draw_cursor(World& world, int id, Vec2 at, Vec2 hot_spot);
    // The image decoded at its natural size, for cursors; the caller frees it.
    SDL_Surface* load_surface(const World::ImageResource& image);

    size_t texture_count() const;
    // Whether no pixel of the surface lets anything behind it show.
    static bool is_opaque(const SDL_Surface* surface);
    // Whether every pixel of the surface has one colour, and which.
    static bool is_uniform(const SDL_Surface* surface, SDL_Color& colour);
    size_t font_count() const { return fonts_.size(); }
    // The memory budget of rasters and text textures, in bytes (0: none).
    void set_budget(size_t bytes) { budget_ = bytes; }
    // Bytes held now (width × height × 4 of every raster and text texture).
    size_t bytes_held() const { return bytes_; }
    // Prepares the images of `upcoming` (World::build_upcoming_list) at the
    // size they would be drawn, most wanted first, as far as the budget
    // allows: those already made are kept, the others go to the worker.
    void prefetch(World& world, const DrawList& upcoming);
    // Rasters the worker finished so far, made into textures (a few a frame).
    void collect(bool all = false);
    // Waits for every raster the worker is making and keeps them (tests).
    void wait_for_worker();
    // Rasterisations the frame had to do or wait for itself since the start.
    uint64_t frame_rasters() const { return frame_rasters_; }
    // Rasters and text textures let go to hold the budget since the start.
    uint64_t evicted() const { return evicted_; }
    // Items left undrawn under an opaque picture that filled the view, since the start.
    uint64_t hidden_items() const { return hidden_items_; }

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int step = 0;                  // SVG size step: the raster is 2^(step/4) times the natural size
        bool exact = false;            // made for the exact pixel size it is drawn at (step unused)
        bool opaque = false;           // no pixel lets anything behind it show
        int asked_w = 0, asked_h = 0;  // that size (an SVG keeps its aspect inside it)
        uint64_t last_used = 0;
        // A picture of one colour (a backdrop) keeps a texture of one pixel
        // and is drawn as a filled rectangle of `colour`.
        bool uniform = false;
        SDL_Color colour{};
    };
    // Bytes a raster holds.
    static size_t held(const Raster& r);
    // The raster's texture: the surface's pixels, or one pixel of its colour when uniform.
    SDL_Texture* raster_texture(SDL_Surface* surface, bool uniform, SDL_Color colour);
    struct ImageTextures {
        bool prepared = false, failed = false, svg = false;
        // Kept to rasterise again at other sizes; shared with the worker's jobs.
        std::shared_ptr<const std::vector<unsigned char>> svg_bytes;
        struct Pending {
            uint64_t ticket;
            int w, h;
        };
        std::vector<Pending> pending;  // exact rasters the worker is making
        double ms_per_mpixel = 0;      // the last rasterisation's speed, 0 before one
        int natural_width = 0, natural_height = 0;
        // Rasterised at its own size it is not of one colour: no use looking
        // again before a large rasterisation.
        bool several_colours = false;
        std::vector<Raster> rasters;  // a PNG has one, at its natural size
        // Pixel sizes asked for without an exact raster, this frame and the
        // last: a size asked for twice in a row is holding still and gets one.
        std::vector<std::pair<int, int>> asked_now, asked_before;
    };
    // Text textures are found by a key that views the string, so a steady
    // frame looks its labels up without copying them.
    template <class S>
    struct BasicTextKey {
        S text;
        int pixel_size;
        uint32_t rgb;
        int align;
        int wrap;
        auto tied() const { return std::tie(pixel_size, rgb, align, wrap, text); }
    };
    using TextKey = BasicTextKey<std::string>;
    using TextKeyView = BasicTextKey<std::string_view>;
    struct TextKeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::tie(a.pixel_size, a.rgb, a.align, a.wrap) <
                       std::tie(b.pixel_size, b.rgb, b.align, b.wrap) ||
                   (std::tie(a.pixel_size, a.rgb, a.align, a.wrap) ==
                        std::tie(b.pixel_size, b.rgb, b.align, b.wrap) &&
                    std::string_view(a.text) < std::string_view(b.text));
        }
    };
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t last_used = 0;
    };
    // Where one item lands on the screen: the centre, size and turn of its unit square.
    struct Placement {
        SDL_FPoint center;
        float width, height;
        double angle;  // degrees, clockwise on the screen
        bool mirrored;
    };

    ImageTextures& image_entry(World& world, int id);
    bool prepare_image(const World::ImageResource& res, ImageTextures& entry);
    const Raster* raster_for(int id, ImageTextures& entry, const std::string& name, float width,
                             float height);
    const Raster* rasterise(ImageTextures& entry, const std::string& name, int w, int h, int step,
                            bool exact);
    // Whether a raster of w × h pixels is expected to fit in what is left of
    // this frame's raster budget.
    bool fits_this_frame(const ImageTextures& entry, int w, int h) const;
    // Sends an exact raster of w × h to the worker unless one is made or on its way.
    void request(int id, ImageTextures& entry, int w, int h);
    // Waits for a raster the worker is making for `entry` and keeps it.
    const Raster* finish_pending(int id, ImageTextures& entry);
    const Raster* keep(int id, RasterWorker::Job& job);
    void forget_pending(ImageTextures& entry);
    void destroy(Raster& r);
    // Lets go of what was drawn longest ago until the budget holds.
    void hold_budget();
    SDL_Texture* make_texture(SDL_Surface* surface);
    const TextTexture* text_texture(const std::string& text, int pixel_size, Color color, int align,
                                    int wrap);
    TTF_Font* font(int pixel_size);
    void draw_item(World& world, const DrawList& list, const DrawItem& item, SDL_Texture* capture);
    // `opaque`: every pixel of the texture is opaque, so at full alpha and
    // unturned it is copied rather than blended (much cheaper in software).
    void blit(SDL_Texture* texture, const Placement& p, Color color, bool opaque = false);
    // The screen rectangle of a world rectangle in the target's pixels.
    SDL_Rect screen_rect(const Rect& r) const;
    void blit_clipped(const DrawList& list, const DrawItem& item, SDL_Texture* texture, const Placement& p,
                      Color color, bool opaque = false);
    Placement place(const Camera& camera, const Affine& t) const;
    // Whether any of a placement can reach the view's letter-box.
    bool on_view(const Placement& p) const;
    // Whether the item will be drawn upright, at full alpha and unclipped
    // with an opaque raster made already that covers the whole view.
    bool covers_view(const DrawItem& item) const;
    // Draws a texture that is within a pixel of its placement at its own size
    // on whole pixels: the software renderer then copies instead of scaling.
    static void snap(Placement& p, int width, int height);

    SDL_Renderer* renderer_;
    Log& log_;
    SDL_Texture* white_ = nullptr;  // 1×1, for plain coloured quads
    std::string font_path_;
    bool font_missing_logged_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::vector<ImageTextures> images_;  // by image id
    std::map<TextKey, TextTexture, TextKeyLess> texts_;
    uint64_t frame_ = 0;
    int max_texture_size_ = 4096;
    double raster_ms_this_frame_ = 0;  // time spent rasterising SVGs in this frame
    size_t budget_ = 0;                // bytes; 0: no budget
    size_t bytes_ = 0;                 // held by rasters and text textures
    size_t pending_bytes_ = 0;         // of the rasters the worker is making
    uint64_t frame_rasters_ = 0;
    uint64_t evicted_ = 0;
    uint64_t hidden_items_ = 0;
    size_t freed_since_give_back_ = 0;  // pixel bytes freed since the heap was last trimmed
    uint64_t next_ticket_ = 1;
    bool over_budget_logged_ = false;
    std::unique_ptr<RasterWorker> worker_;  // started with the first prefetch
    std::vector<RasterWorker::Job> finished_;
    Vec2 target_size_{};
    Camera view_;  // the World's camera with the target's size in pixels
    // The part of the target that is drawn on: the canvas's letter-box, or
    // all of it. Every item is clipped to it.
    SDL_Rect view_clip_{0, 0, 0, 0};
};

// --- sound -----------------------------------------------------------------------------

// Each player plays on its own mixer channel: different players overlap (also
// two of one sound) and a repeated one restarts. Pitch is done by resampling
// the sound once per pitch, the first time it is played at that pitch.
class MixerAudio : public Audio {
public:
    explicit MixerAudio(Log& log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    int load(const std::string& name, const std::string& path) override;
    int add_player(int sound, const std::string& name) override;
    void play(int player, float volume, float pitch, bool loop) override;
    void stop(int player) override;
    bool is_playing(int player) const override;
    void pause_all() override;
    void resume_all() override;
    bool paused() const override { return paused_; }

    bool device_open() const { return open_; }

private:
    struct Resampled {
        std::vector<uint8_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Sound {
        std::string name;
        Mix_Chunk* chunk = nullptr;        // null when there is no audio device
        std::map<int, Resampled> pitched;  // by pitch in hundredths
    };
    struct Player {
        size_t sound = 0;  // index into sounds_
        std::string name;
    };
    Mix_Chunk* chunk_for(Sound& s, float pitch);
    // A player's id is its mixer channel.
    bool valid(int player) const { return player >= 0 && player < int(players_.size()); }

    Log& log_;
    bool open_ = false;
    bool paused_ = false;
    int frequency_ = 0, channels_ = 0;
    Uint16 format_ = 0;
    std::vector<Sound> sounds_;
    std::vector<Player> players_;
};

// --- dialogs --------------------------------------------------------------------------

// Dialogs open on the frame after they are asked for. In a scripted run the
// scripted answer presses its button then (a dialog without one stays open,
// as in headless runs); otherwise an SDL message box asks the player.
class SdlDialogs : public Dialogs {
public:
    SdlDialogs(Log& log, bool scripted) : log_(log), scripted_(scripted) {}
    void show(DialogRequest request) override;
    void show_picker(PickerRequest request) override;
    void set_window(SDL_Window* window) { window_ = window; }
    // Called once a frame, before the World steps.
    void answer_pending();
    size_t pending() const { return pending_.size(); }

private:
    int ask_player(const DialogRequest& request);
    int scripted_answer(const DialogRequest& request);  // button index, or -1 when none is scripted yet
    // The player steps the value with the buttons of a message box until "OK"; false when closed unanswered.
    bool pick_with_player(PickerRequest& request);
    bool scripted_value(const PickerRequest& request, PickedValue& out);
    Log& log_;
    bool scripted_;
    SDL_Window* window_ = nullptr;
    std::vector<DialogRequest> pending_;
    std::vector<PickerRequest> pickers_;
};

// --- gamepads -------------------------------------------------------------------------

// Game controllers through SDL's game-controller API: devices plugged in or
// pulled out while the game runs are opened and closed as they come, and
// their buttons are pressed as the keys that move and use the focus (A
// Enter, B Backspace, Y Space, Start Escape; the d-pad and the left stick the
// arrows, the stick once each time it leaves the middle).
class Gamepads {
public:
    explicit Gamepads(Log& log) : log_(log) {}
    ~Gamepads() { close(); }
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;
    // Starts SDL's game-controller subsystem; false (with a log line) when it cannot.
    bool open();
    void close();
    // A controller event: handled (keys pressed into `world`) and true; false for any other event.
    bool handle(const SDL_Event& e, World& world);
    size_t connected() const { return pads_.size(); }
    // The key a button presses, if any.
    static bool button_key(int button, Key& key);
    // The stick's key when an axis moves from `before` to `now` (SDL's -32768..32767).
    static bool stick_key(int axis, int before, int now, Key& key);

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int axis[2] = {0, 0};  // left stick x, y as last seen
    };
    Log& log_;
    bool up_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
};

// --- system --------------------------------------------------------------------------

// Starts xdg-open on a web address, without a shell; refuses anything else.
// Returns the child's process id, or -1 (with a log line).
int open_in_browser(const std::string& url, Log& log);
// Collects children that have ended, so none stays a zombie.
void reap_children(std::vector<int>& children, bool wait);

struct RendererChoice {
    bool software = true;
    std::string reason;  // for the log line
};
// Software when there is no GPU device or OpenGL runs on a CPU rasteriser.
RendererChoice choose_renderer();
// True for an OpenGL renderer string of a CPU rasteriser (llvmpipe, softpipe, swrast).
bool is_software_gl(const std::string& gl_renderer);

}  // namespace eng::desktop
