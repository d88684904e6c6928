// The desktop backend: an SDL2 window with the painter, sound, dialogs,
// cursors, screen capture and the system services.
//
// The World always sees the virtual screen of the options' size (1280 × 720
// by default), exactly as in headless runs, so screen and world positions
// agree between the two. The window shows that screen letter-boxed at the
// window's real pixel size, and pointer positions are mapped back into it.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "ads_overlay.h"
#include "desktop.h"
#include "platform/http.h"
#include "platform/memory.h"
#include "platform/push.h"
#include "platform/screenshot.h"
#include "threaded_ads.h"

namespace eng::desktop {

namespace {

constexpr float kScriptedFrameTime = 1.0f / 60;
constexpr float kLongestFrame = 0.1f;  // a stall (dragging the window) is not played as one long step
constexpr double kCapFrameSeconds = 1.0 / 60;
// A present that returns this much faster than a 60 Hz frame for a whole
// second has no real vsync behind it: the frame cap takes over.
constexpr double kNoVsyncSeconds = 1.0 / 240;
// A player's window of the Android build: placeholder loads complete after
// this long, and a rewarded placeholder grants its reward after this long on screen.
constexpr double kAdLoadSeconds = 1.5;
constexpr double kAdRewardSeconds = 5;
// Blocks of this size and more (a picture of 256 × 256 pixels) are mapped apart.
constexpr size_t kOwnPagesBytes = size_t(256) << 10;

bool is_pointer_event(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            return true;
        default:
            return false;
    }
}

double seconds_now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

class DesktopBackend : public Backend {
public:
    ~DesktopBackend() override { close(); }

    bool open(Services& services, const BackendOptions& options) override;
    void scene_loaded(World& world) override;
    bool poll(World& world) override;
    void present(World& world, const DrawList& list) override;
    float frame_time() override;
    bool headless() const override { return false; }

private:
    void close();
    bool create_renderer(bool software, const BackendOptions& options);
    void update_layout();
    Vec2 to_virtual(float window_x, float window_y) const;
    void handle_event(const SDL_Event& e, World& world, bool& edge);
    SDL_Texture* target_texture(SDL_Texture*& t, int w, int h);
    // A texture of the window's pixel format, `w` × `h`, of SDL's `access`;
    // `t` is made again when it is not.
    SDL_Texture* window_texture(SDL_Texture*& t, int w, int h, int access);
    // Copies the capture the window holds into capture_tex_.
    void read_back_capture();
    void render(World& world, const DrawList& list, SDL_Texture* target, int w, int h);
    Capture capture();
    bool save_png(const std::string& path);
    void set_cursor(const std::string& image, Vec2 hot_spot, CursorMode mode);
    void draw_software_cursor(World& world);
    void pace_frame();
    void step_ads();
    // Seconds before the rewarded placeholder on screen grants its reward (< 0: none waits).
    double reward_seconds_left() const;
    // A pointer press or the escape key while a full-screen placeholder is up; true when it took the event.
    bool ad_takes(const SDL_Event& e);

    Services* services_ = nullptr;
    World* world_ = nullptr;
    bool scripted_ = false;
    bool vsync_wanted_ = true, vsync_ = false, capped_ = false;
    Vec2 virtual_{1280, 720};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<SdlDialogs> dialogs_;
    std::unique_ptr<ThreadedAds> ads_;
    std::unique_ptr<Gamepads> gamepads_;
    std::unique_ptr<shots::ScreenshotManager> screenshots_;
    std::unique_ptr<push::RecordingPush> push_;
    AdOverlay ad_overlay_;
    std::vector<int> children_;
    std::map<std::string, SDL_Cursor*> cursors_;
    // A cursor drawn over each frame (CursorMode::ForceSoftware): its image id, -1 for none.
    int soft_cursor_ = -1;
    Vec2 soft_hot_spot_{};
    bool sdl_up_ = false, ttf_up_ = false, img_up_ = false;

    // Window layout: output size in pixels, the letter-box viewport in it,
    // and the window's size in points (pointer events come in points).
    int out_w_ = 0, out_h_ = 0, win_w_ = 0, win_h_ = 0;
    SDL_Rect viewport_{0, 0, 0, 0};

    // Pointer: the mouse, or the first finger while one is down.
    Vec2 pointer_{};
    bool held_ = false;
    bool finger_down_ = false;
    SDL_FingerID finger_ = 0;
    std::vector<SDL_Event> deferred_;  // pointer events held back for the next frame

    // Screen capture: a requested frame is drawn into frame_tex_, shown, and
    // then becomes capture_tex_ (the two swap, so neither is read back).
    bool capture_wanted_ = false;
    SDL_Texture* frame_tex_ = nullptr;
    SDL_Texture* capture_tex_ = nullptr;
    int capture_w_ = 0, capture_h_ = 0;
    // The software renderer's window keeps its pixels from one frame to the next.
    bool window_keeps_pixels_ = false;
    // The last frame was a capture drawn straight into the window, in
    // held_viewport_ of a window of held_out_w_ × held_out_h_ pixels.
    bool window_holds_capture_ = false;
    SDL_Rect held_viewport_{0, 0, 0, 0};
    int held_out_w_ = 0, held_out_h_ = 0;
    SDL_Texture* shot_tex_ = nullptr;  // for PNG export at the virtual size
    const DrawList* last_list_ = nullptr;
    DrawList upcoming_;  // the images of what the game may show next

    double opened_at_ = 0, last_frame_at_ = 0, last_present_at_ = 0;
    double fast_presents_since_ = -1;
    uint64_t presented_ = 0;
};

bool DesktopBackend::open(Services& services, const BackendOptions& options) {
    services_ = &services;
    Log& log = services.log;
    scripted_ = options.scripted;
    vsync_wanted_ = options.vsync;
    virtual_ = {float(options.width > 0 ? options.width : 1280),
                float(options.height > 0 ? options.height : 720)};
    opened_at_ = seconds_now();

    // Touch is read as touch (the first finger is the pointer), the mouse as
    // the mouse: neither is turned into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why = SDL_GetError();
        const char* x = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        if ((!x || !*x) && (!wl || !*wl))
            log.error(
                "desktop: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set; " +
                why + ")");
        else
            log.error("desktop: cannot open the display: " + why);
        return false;
    }
    sdl_up_ = true;
    gamepads_ = std::make_unique<Gamepads>(log);
    gamepads_->open();

    RendererChoice choice = choose_renderer();
    SDL_Rect usable;
    int w = int(virtual_.x), h = int(virtual_.y);
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // A window larger than the screen is shrunk, keeping its aspect.
        float fit = std::min({1.0f, float(usable.w) / float(w), float(usable.h) / float(h)});
        w = std::max(1, int(float(w) * fit));
        h = std::max(1, int(float(h) * fit));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        log.error(std::string("desktop: cannot open a window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 160, 90);
    if (!create_renderer(choice.software, options)) {
        if (choice.software || !create_renderer(true, options)) {
            log.error(std::string("desktop: cannot create a renderer: ") + SDL_GetError());
            return false;
        }
        choice.reason += "; the accelerated renderer failed";
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // The software renderer has no vsync of its own, whatever it reports.
    vsync_ = !choice.software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    window_keeps_pixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // A scripted run is never capped (pace_frame): it steps 1/60 s a frame
    // as fast as the window draws, which only vsync can slow.
    capped_ = vsync_wanted_ && !vsync_ && !scripted_;
    log.info(std::string("desktop: renderer ") + (info.name ? info.name : "?") + " (" + choice.reason +
             "), " +
             (vsync_      ? "vsync"
              : capped_   ? "frame cap at 60 Hz"
              : scripted_ ? "unpaced: a scripted run steps 1/60 s a frame as fast as it draws"
                          : "no frame pacing"));

    ttf_up_ = TTF_Init() == 0;
    if (!ttf_up_) log.error(std::string("desktop: cannot start SDL_ttf: ") + TTF_GetError());
    img_up_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!img_up_) log.error(std::string("desktop: cannot start SDL_image for PNG: ") + IMG_GetError());

    // Pixels of pictures and screens come and go with the texture budget:
    // each in pages of its own, so what is let go leaves the resident size.
    map_large_blocks_apart(kOwnPagesBytes);
    painter_ = std::make_unique<Painter>(renderer_, log);
    audio_ = std::make_unique<MixerAudio>(log);
    dialogs_ = std::make_unique<SdlDialogs>(log, scripted_);
    dialogs_->set_window(window_);
    update_layout();
    // By default room for nine screens of the window's pictures (a room,
    // the rooms and views one step from it, the bar and the views' frame;
    // backdrops of one colour and what waits off the view hold none): the
    // gallery, a room of eight spots, with its neighbours needs that much.
    // Never less than 40 MiB: 40 MiB at 1280 × 720, 71 MiB at 1920 × 1080.
    painter_->set_budget(options.texture_budget > 0
                             ? options.texture_budget
                             : std::max(size_t(40) << 20, size_t(9) * size_t(out_w_) * size_t(out_h_) * 4));

    // Advertisements are served to the Android build only. In a player's
    // window they load on their own; in a scripted one the driver decides.
    ads_ = std::make_unique<ThreadedAds>(log, services.platform == PlatformKind::Android, !scripted_);
    if (!scripted_) ads_->now = seconds_now;
    screenshots_ = std::make_unique<shots::ScreenshotManager>(services);
    screenshots_->screen_width = int(virtual_.x);
    screenshots_->screen_height = int(virtual_.y);
    push_ = std::make_unique<push::RecordingPush>(log);

    services.audio = audio_.get();
    services.dialogs = dialogs_.get();
    services.ads = ads_.get();
    services.simulated_ads = ads_.get();
    services.screenshots = screenshots_.get();
    services.push = push_.get();
    if (services.http)
        services.http->decode_image = decode_image;  // downloads decode as the painter reads them
    Services* s = &services;
    services.open_url = [this, s](const std::string& url) {
        if (!is_web_address(url)) {
            open_in_browser(url, s->log);  // refuses it, with the log line
            return;
        }
        if (scripted_) {
            s->log.info("open url: " + hide_credentials(url) + " (a scripted run starts no browser)");
            return;
        }
        int pid = open_in_browser(url, s->log);
        if (pid > 0) children_.push_back(pid);
    };
    services.quit = [s] { s->quit_requested = true; };
    services.set_cursor = [this](const std::string& image, Vec2 hot_spot, CursorMode mode) {
        set_cursor(image, hot_spot, mode);
    };
    services.vibrate = [s] { s->log.info("vibrate: the desktop has no vibration"); };
    services.capture_frame = [this] { return capture(); };
    services.save_capture_png = [this](const std::string& path) { return save_png(path); };
    return true;
}

bool DesktopBackend::create_renderer(bool software, const BackendOptions& options) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
    if (software) {
        // Without this SDL would still put the window's surface on OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        flags |= SDL_RENDERER_SOFTWARE;
    } else {
        flags |= SDL_RENDERER_ACCELERATED;
        if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    return renderer_ != nullptr;
}

void DesktopBackend::close() {
    if (painter_ && services_)
        services_->log.info("desktop: images hold " + std::to_string(painter_->bytes_held() >> 20) +
                            " MiB at the end; " + std::to_string(painter_->evicted()) +
                            " let go to hold the budget; " + std::to_string(painter_->frame_rasters()) +
                            " rasterisations were made or waited for in a frame; " +
                            std::to_string(painter_->hidden_items()) +
                            " items were left undrawn under an opaque picture that filled the view");
    if (services_) {
        // The services outlive the backend: leave nothing that points into it.
        Services& s = *services_;
        if (s.audio == audio_.get()) s.audio = nullptr;
        if (s.dialogs == dialogs_.get()) s.dialogs = nullptr;
        if (s.ads == ads_.get()) s.ads = nullptr, s.simulated_ads = nullptr;
        if (s.screenshots == screenshots_.get()) s.screenshots = nullptr;
        if (s.push == push_.get()) s.push = nullptr;
        s.open_url = nullptr;
        s.set_cursor = nullptr;
        s.capture_frame = nullptr;
        s.save_capture_png = nullptr;
        services_ = nullptr;
    }
    reap_children(children_, false);
    ads_.reset();  // joins the SDK's threads
    screenshots_.reset();
    push_.reset();
    audio_.reset();
    dialogs_.reset();
    painter_.reset();
    ad_overlay_.release();
    for (SDL_Texture* t : {frame_tex_, capture_tex_, shot_tex_})
        if (t) SDL_DestroyTexture(t);
    frame_tex_ = capture_tex_ = shot_tex_ = nullptr;
    for (auto& c : cursors_)
        if (c.second) SDL_FreeCursor(c.second);
    cursors_.clear();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (img_up_) IMG_Quit();
    if (ttf_up_) TTF_Quit();
    img_up_ = ttf_up_ = false;
    gamepads_.reset();
    if (sdl_up_) SDL_Quit();
    sdl_up_ = false;
}

void DesktopBackend::update_layout() {
    SDL_GetRendererOutputSize(renderer_, &out_w_, &out_h_);
    SDL_GetWindowSize(window_, &win_w_, &win_h_);
    if (out_w_ <= 0 || out_h_ <= 0) out_w_ = win_w_, out_h_ = win_h_;
    // The largest rectangle of the virtual screen's aspect, centred.
    float aspect = virtual_.x / virtual_.y;
    int w = out_w_, h = int(std::lround(float(out_w_) / aspect));
    if (h > out_h_) {
        h = out_h_;
        w = int(std::lround(float(out_h_) * aspect));
    }
    viewport_ = {(out_w_ - w) / 2, (out_h_ - h) / 2, std::max(w, 1), std::max(h, 1)};
}

Vec2 DesktopBackend::to_virtual(float window_x, float window_y) const {
    float px = win_w_ > 0 ? window_x * float(out_w_) / float(win_w_) : window_x;
    float py = win_h_ > 0 ? window_y * float(out_h_) / float(win_h_) : window_y;
    return {(px - float(viewport_.x)) * virtual_.x / float(viewport_.w),
            (py - float(viewport_.y)) * virtual_.y / float(viewport_.h)};
}

void DesktopBackend::scene_loaded(World& world) {
    world_ = &world;
    world.camera().screen = virtual_;
    painter_->find_font(world.asset_root());
    painter_->prepare(world);
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (SDL_RWops* rw = SDL_RWFromFile(f, "rb")) {
            SDL_RWclose(rw);
            ad_overlay_.set_font(f);
            break;
        }
}

void DesktopBackend::handle_event(const SDL_Event& e, World& world, bool& edge) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                update_layout();
            // The SDK's app-state notifier follows the window's focus.
            if (!scripted_ && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                               e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
                ads_->app_state_changed(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED
                                            ? ads::AppState::Foreground
                                            : ads::AppState::Background);
            return;
        default:
            break;
    }
    if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
        if (gamepads_) gamepads_->handle(e, world);  // kept track of even while a script plays
        return;
    }
    if (scripted_) return;  // the script is the player
    if (ad_takes(e)) return;
    if (gamepads_ && gamepads_->handle(e, world)) return;
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_down_) return;
            pointer_ = to_virtual(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_down_)
                return;
            pointer_ = to_virtual(float(e.button.x), float(e.button.y));
            held_ = e.type == SDL_MOUSEBUTTONDOWN;
            edge = true;
            break;
        case SDL_FINGERDOWN:
            if (finger_down_) return;  // only the first finger points
            finger_down_ = true;
            finger_ = e.tfinger.fingerId;
            pointer_ = to_virtual(e.tfinger.x * float(win_w_), e.tfinger.y * float(win_h_));
            held_ = true;
            edge = true;
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (!finger_down_ || e.tfinger.fingerId != finger_) return;
            pointer_ = to_virtual(e.tfinger.x * float(win_w_), e.tfinger.y * float(win_h_));
            if (e.type == SDL_FINGERUP) {
                finger_down_ = false;
                held_ = false;
                edge = true;
            }
            break;
        case SDL_KEYDOWN: {
            // The focus keys repeat while held, as a text cursor does; the others do not.
            const SDL_Scancode sc = e.key.keysym.scancode;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            if (sc == SDL_SCANCODE_TAB) world.press_key(shift ? Key::ShiftTab : Key::Tab);
            if (sc == SDL_SCANCODE_LEFT) world.press_key(Key::Left);
            if (sc == SDL_SCANCODE_RIGHT) world.press_key(Key::Right);
            if (sc == SDL_SCANCODE_UP) world.press_key(Key::Up);
            if (sc == SDL_SCANCODE_DOWN) world.press_key(Key::Down);
            if (e.key.repeat) return;
            if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) world.press_key(Key::Enter);
            if (sc == SDL_SCANCODE_BACKSPACE) world.press_key(Key::Backspace);
            if (sc == SDL_SCANCODE_ESCAPE) world.press_key(Key::Escape);
            if (sc == SDL_SCANCODE_SPACE) world.press_key(Key::Space);
            if (e.key.keysym.sym == SDLK_AC_BACK) {
                // The platform back key is the game's escape key too.
                world.press_key(Key::Back);
                world.press_key(Key::Escape);
            }
            break;
        }
        default:
            break;
    }
}

bool DesktopBackend::poll(World& world) {
    world_ = &world;
    reap_children(children_, false);
    dialogs_->answer_pending();
    // One press or release per frame: pointer events after an edge wait for
    // the next frame, so a click shorter than a frame is still a press and a
    // release.
    bool edge = false;
    std::vector<SDL_Event> waiting;
    waiting.swap(deferred_);
    auto take = [&](const SDL_Event& e) {
        if (edge && is_pointer_event(e)) {
            deferred_.push_back(e);
            return;
        }
        handle_event(e, world, edge);
    };
    for (const SDL_Event& e : waiting) take(e);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        take(e);
    }
    screenshots_->deliver();
    step_ads();
    world.camera().screen = virtual_;
    if (!scripted_) world.set_pointer(pointer_, held_);
    return true;
}

double DesktopBackend::reward_seconds_left() const {
    for (ads::Kind k : {ads::Kind::Rewarded, ads::Kind::RewardedInterstitial})
        if (ads::AdHandle ad = ads_->showing(k); ad && !ad->rewarded)
            return scripted_
                       ? 0
                       : std::clamp(kAdRewardSeconds - (ads_->clock - ad->shown_at), 0.01, kAdRewardSeconds);
    return -1;
}

bool DesktopBackend::ad_takes(const SDL_Event& e) {
    ads::AdHandle full;
    for (ads::Kind k :
         {ads::Kind::AppOpen, ads::Kind::Interstitial, ads::Kind::Rewarded, ads::Kind::RewardedInterstitial})
        if (!full) full = ads_->showing(k);
    if (!full) return false;
    // The placeholder covers the game: no pointer or key reaches it meanwhile.
    if (e.type == SDL_KEYDOWN && !e.key.repeat &&
        (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) {
        ads_->close(full->kind);
        return true;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        Vec2 p = to_virtual(float(e.button.x), float(e.button.y));
        if (AdOverlay::on_close_button({p.x, p.y}, {virtual_.x, virtual_.y})) ads_->close(full->kind);
        return true;
    }
    if (e.type == SDL_FINGERDOWN) {
        Vec2 p = to_virtual(e.tfinger.x * float(win_w_), e.tfinger.y * float(win_h_));
        if (AdOverlay::on_close_button({p.x, p.y}, {virtual_.x, virtual_.y})) ads_->close(full->kind);
        return true;
    }
    // A gamepad's Start or B closes it as the escape key does.
    if (e.type == SDL_CONTROLLERBUTTONDOWN &&
        (e.cbutton.button == SDL_CONTROLLER_BUTTON_START || e.cbutton.button == SDL_CONTROLLER_BUTTON_B)) {
        ads_->close(full->kind);
        return true;
    }
    return is_pointer_event(e) || e.type == SDL_KEYDOWN || e.type == SDL_CONTROLLERBUTTONDOWN ||
           e.type == SDL_CONTROLLERBUTTONUP || e.type == SDL_CONTROLLERAXISMOTION;
}

void DesktopBackend::step_ads() {
    ads_->clock = seconds_now();
    if (!scripted_) {
        // Placeholder loads complete on their own, and rewarded ones grant
        // their reward after a while on screen.
        for (int k = 0; k < ads::kKinds; ++k)
            while (ads_->load_pending_since(ads::Kind(k), ads_->clock, kAdLoadSeconds))
                if (!ads_->complete_load(ads::Kind(k), true)) break;
        for (ads::Kind k : {ads::Kind::Rewarded, ads::Kind::RewardedInterstitial})
            if (ads::AdHandle ad = ads_->showing(k);
                ad && !ad->rewarded && ads_->clock - ad->shown_at >= kAdRewardSeconds)
                ads_->reward(k);
    }
    ads_->run_next_frame_callbacks();
}

float DesktopBackend::frame_time() {
    // The game stands still while a full-screen advertisement is up (the SDK's pause option).
    if (ads_->pausing()) {
        last_frame_at_ = seconds_now();
        return 0;
    }
    if (scripted_) return kScriptedFrameTime;
    double now = seconds_now();
    float dt = last_frame_at_ > 0 ? float(now - last_frame_at_) : kScriptedFrameTime;
    last_frame_at_ = now;
    return std::clamp(dt, 0.0f, kLongestFrame);
}

void DesktopBackend::read_back_capture() {
    // The window's surface is made again when its size changes: then the
    // frame is gone, and so is the capture.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != held_out_w_ || h != held_out_h_) {
        if (capture_tex_) SDL_DestroyTexture(capture_tex_);
        capture_tex_ = nullptr;
        return;
    }
    SDL_Texture* t =
        window_texture(capture_tex_, held_viewport_.w, held_viewport_.h, SDL_TEXTUREACCESS_STREAMING);
    void* pixels = nullptr;
    int pitch = 0;
    Uint32 format = 0;
    SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    if (SDL_RenderReadPixels(renderer_, &held_viewport_, format, pixels, pitch) != 0 && services_)
        services_->log.error(std::string("desktop: cannot keep the screen capture: ") + SDL_GetError());
    SDL_UnlockTexture(t);
}

SDL_Texture* DesktopBackend::target_texture(SDL_Texture*& t, int w, int h) {
    return window_texture(t, w, h, SDL_TEXTUREACCESS_TARGET);
}

SDL_Texture* DesktopBackend::window_texture(SDL_Texture*& t, int w, int h, int access) {
    int tw = 0, th = 0, ta = 0;
    if (t && (SDL_QueryTexture(t, nullptr, &ta, &tw, &th) != 0 || tw != w || th != h || ta != access)) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (!t) {
        // The window's own format: drawing into it and copying it to the
        // window then take the renderer's fast paths.
        Uint32 format = SDL_GetWindowPixelFormat(window_);
        if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_FOURCC(format))
            format = SDL_PIXELFORMAT_ARGB8888;
        t = SDL_CreateTexture(renderer_, format, access, w, h);
        if (!t) {
            if (services_)
                services_->log.error(std::string("desktop: cannot make a frame texture: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    }
    return t;
}

void DesktopBackend::render(World& world, const DrawList& list, SDL_Texture* target, int w, int h) {
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetViewport(renderer_, nullptr);
    painter_->draw(world, list, capture_tex_, {float(w), float(h)});
    SDL_SetRenderTarget(renderer_, nullptr);
}

void DesktopBackend::present(World& world, const DrawList& list) {
    world_ = &world;
    last_list_ = &list;
    update_layout();  // cheap, and catches every change of the window's pixel size
    bool shows_capture = false;
    for (const DrawItem& item : list.items)
        if (item.kind == DrawItem::RawImage && item.image == kCaptureTexture) shows_capture = true;
    // With the software renderer the window keeps the last frame's pixels
    // until this one draws over them: a capture is that frame, drawn
    // straight into the window, and read back into a texture only when
    // something is going to show it or a frame that is no capture is about
    // to draw over it (the rooms ask for a capture every frame and rarely
    // show it). The advertisements and the game's own cursor are drawn over
    // the window, not the capture: while they show, a capture is drawn into a
    // texture of its own as with other renderers.
    const bool direct = window_keeps_pixels_ && soft_cursor_ < 0 && !AdOverlay::shows_anything(*ads_);
    if (window_holds_capture_ && (shows_capture || !(capture_wanted_ && direct))) read_back_capture();
    window_holds_capture_ = false;
    // The letter-box bars.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (capture_wanted_ && direct) {
        SDL_RenderSetViewport(renderer_, &viewport_);
        painter_->draw(world, list, capture_tex_, {float(viewport_.w), float(viewport_.h)});
        SDL_RenderSetViewport(renderer_, nullptr);
        window_holds_capture_ = true;
        held_viewport_ = viewport_;
        held_out_w_ = out_w_;
        held_out_h_ = out_h_;
        capture_w_ = viewport_.w;
        capture_h_ = viewport_.h;
        // The window holds the latest capture: the textures of older ones
        // go, unless this frame shows one (a screenshot draws it again).
        for (SDL_Texture** t : {&frame_tex_, shows_capture ? nullptr : &capture_tex_})
            if (t && *t) {
                SDL_DestroyTexture(*t);
                *t = nullptr;
            }
    }
    // A frame that shows the last capture is drawn into a second texture,
    // which then becomes the capture; one that does not is drawn into the
    // capture itself, and the second texture, a screen of pixels, is let go.
    SDL_Texture* frame =
        capture_wanted_ && !direct
            ? target_texture(shows_capture ? frame_tex_ : capture_tex_, viewport_.w, viewport_.h)
            : nullptr;
    if (capture_wanted_ && direct) {
        // Drawn above.
    } else if (frame) {
        render(world, list, frame, viewport_.w, viewport_.h);
        SDL_RenderCopy(renderer_, frame, nullptr, &viewport_);
        if (shows_capture) {
            // This frame is the capture now; the old capture is the next frame's canvas.
            std::swap(frame_tex_, capture_tex_);
        } else if (frame_tex_) {
            SDL_DestroyTexture(frame_tex_);
            frame_tex_ = nullptr;
        }
        capture_w_ = viewport_.w;
        capture_h_ = viewport_.h;
    } else {
        SDL_RenderSetViewport(renderer_, &viewport_);
        painter_->draw(world, list, capture_tex_, {float(viewport_.w), float(viewport_.h)});
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    capture_wanted_ = false;
    // The placeholder advertisements, over the game and outside the capture.
    ad_overlay_.draw(renderer_, viewport_, {virtual_.x, virtual_.y}, *ads_, reward_seconds_left());
    draw_software_cursor(world);
    SDL_RenderPresent(renderer_);
    // What the player may see next is rasterised meanwhile on the worker.
    world.build_upcoming_list(upcoming_);
    painter_->prefetch(world, upcoming_);
    painter_->end_frame(world);
    if (presented_++ == 0 && services_)
        services_->log.info("desktop: first frame presented " +
                            std::to_string(int(std::lround((seconds_now() - opened_at_) * 1000))) +
                            " ms after the window was asked for");
    pace_frame();
}

void DesktopBackend::pace_frame() {
    // A scripted run steps a fixed 1/60 s whatever the wall clock says, so it
    // plays the same game at any speed: it runs as fast as the window draws.
    if (scripted_) return;
    double now = seconds_now();
    if (vsync_ && !capped_ && last_present_at_ > 0) {
        if (now - last_present_at_ >= kNoVsyncSeconds) {
            fast_presents_since_ = -1;
        } else if (fast_presents_since_ < 0) {
            fast_presents_since_ = now;
        } else if (now - fast_presents_since_ > 1.0) {
            capped_ = true;
            if (services_) services_->log.info("desktop: vsync does not pace the frames: frame cap at 60 Hz");
        }
    }
    if (capped_ && last_present_at_ > 0) {
        double wait = last_present_at_ + kCapFrameSeconds - now;
        if (wait > 0.0005) {
            // Sleep rather than spin: a frame a millisecond late costs less
            // than a core kept busy.
            SDL_Delay(Uint32(std::lround(wait * 1000)));
            now = seconds_now();
        }
        // Fell behind: start counting again from now rather than racing to catch up.
        last_present_at_ =
            now - last_present_at_ > 2 * kCapFrameSeconds ? now : last_present_at_ + kCapFrameSeconds;
        return;
    }
    last_present_at_ = now;
}

Capture DesktopBackend::capture() {
    // The frame being made now is drawn into a texture and kept; until it
    // is presented the previous capture (or nothing) is shown.
    capture_wanted_ = true;
    return Capture{kCaptureTexture, viewport_.w, viewport_.h};
}

bool DesktopBackend::save_png(const std::string& path) {
    Log& log = services_->log;
    // The last frame's draw list, drawn again at the virtual screen's size,
    // so screenshots have the same size in every backend and window.
    int w = int(virtual_.x), h = int(virtual_.y);
    SDL_Texture* t = target_texture(shot_tex_, w, h);
    if (!t || !world_) {
        log.error("screenshot: cannot write " + path + ": nothing to draw yet");
        return false;
    }
    DrawList empty;
    render(*world_, last_list_ ? *last_list_ : empty, t, w, h);
    // With the placeholder advertisements on it, as the window shows them.
    SDL_SetRenderTarget(renderer_, t);
    ad_overlay_.draw(renderer_, SDL_Rect{0, 0, w, h}, {virtual_.x, virtual_.y}, *ads_, reward_seconds_left());
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = s != nullptr;
    if (ok) {
        SDL_SetRenderTarget(renderer_, t);
        ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    if (ok) {
        // Opaque, as on the screen.
        for (int y = 0; y < h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + size_t(y) * size_t(s->pitch));
            for (int x = 0; x < w; ++x) row[x] |= 0xff000000u;
        }
        ok = IMG_SavePNG(s, path.c_str()) == 0;
    }
    std::string why = SDL_GetError();
    if (s) SDL_FreeSurface(s);
    if (!ok) {
        log.error("screenshot: cannot write " + path + ": " + why);
        return false;
    }
    log.info("screenshot: " + path);
    return true;
}

void DesktopBackend::draw_software_cursor(World& world) {
    if (soft_cursor_ < 0) return;
    // Over the window, not in captures; only while the mouse is in the window
    // (a scripted run's pointer is always there).
    if (!scripted_ && SDL_GetMouseFocus() != window_) return;
    Vec2 s = world.pointer().screen;
    if (s.x < 0 || s.y < 0 || s.x > virtual_.x || s.y > virtual_.y) return;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    float x = float(viewport_.x) + s.x * float(viewport_.w) / virtual_.x;
    float y = float(viewport_.y) + s.y * float(viewport_.h) / virtual_.y;
    painter_->draw_cursor(world, soft_cursor_, {x, y}, soft_hot_spot_);
}

void DesktopBackend::set_cursor(const std::string& image, Vec2 hot_spot, CursorMode mode) {
    soft_cursor_ = -1;
    SDL_ShowCursor(SDL_ENABLE);
    if (image.empty()) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        return;
    }
    if (mode == CursorMode::ForceSoftware) {
        int id = world_ ? world_->image_id(image) : -1;
        if (id < 0) {
            services_->log.warning("cursor: no image \"" + image + "\"");
            return;
        }
        // The game draws it; the system's pointer is hidden over the window.
        soft_cursor_ = id;
        soft_hot_spot_ = hot_spot;
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    auto it = cursors_.find(image);
    if (it == cursors_.end()) {
        SDL_Cursor* cursor = nullptr;
        const World::ImageResource* res = nullptr;
        if (world_) {
            int id = world_->image_id(image);
            res = id >= 0 ? world_->image(id) : nullptr;
        }
        if (!res) {
            services_->log.warning("cursor: no image \"" + image + "\"");
        } else if (SDL_Surface* s = painter_->load_surface(*res)) {
            // The hot spot is in the image's pixels from its top-left corner.
            int hx = std::clamp(int(std::lround(hot_spot.x)), 0, std::max(s->w - 1, 0));
            int hy = std::clamp(int(std::lround(hot_spot.y)), 0, std::max(s->h - 1, 0));
            cursor = SDL_CreateColorCursor(s, hx, hy);
            if (!cursor) services_->log.warning("cursor: cannot use \"" + image + "\": " + SDL_GetError());
            SDL_FreeSurface(s);
        }
        it = cursors_.emplace(image, cursor).first;
    }
    SDL_SetCursor(it->second ? it->second : SDL_GetDefaultCursor());
}

}  // namespace

}  // namespace eng::desktop

namespace eng {

std::unique_ptr<Backend> make_desktop_backend() { return std::make_unique<desktop::DesktopBackend>(); }

}  // namespace eng

// Leak checking (sanitizer builds) skips what system libraries keep for the
// life of the process: the D-Bus library SDL starts, and Mesa's OpenGL set-up
// (the renderer check asks OpenGL for its renderer name).
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libGLX_mesa.so\n"; }
