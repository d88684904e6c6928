// The web backend: the browser's own canvas 2D, WebAudio and pointer and key
// events, reached through small JavaScript functions (EM_JS). The page that
// hosts the game (tools/web/index.html) makes the canvas, mounts the save
// folder on IndexedDB and starts the program once the folder is read.
//
// As on desktop, the World sees a virtual screen of the options' size; the
// canvas shows it letter-boxed at the canvas's real pixel size (device
// pixels, so it stays sharp on high-density screens), and pointer positions
// are mapped back into it by the page.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/backend.h"
#include "platform/push.h"
#include "platform/screenshot.h"
#include "platform/scripted_dialogs.h"
#include "platform/web/web.h"

// clang-format off
// ---- drawing -------------------------------------------------------------------------------

// Lays the canvas out for this frame; writes the canvas size and the
// letter-box viewport (x, y, w, h) in device pixels.
EM_JS(void, er_layout, (float aspect, int* out), {
    const v = Module.er.layout(aspect);
    HEAP32[(out >> 2) + 0] = v.w; HEAP32[(out >> 2) + 1] = v.h;
    HEAP32[(out >> 2) + 2] = v.vx; HEAP32[(out >> 2) + 3] = v.vy;
    HEAP32[(out >> 2) + 4] = v.vw; HEAP32[(out >> 2) + 5] = v.vh;
});
// Starts a frame: black bars, the canvas's rectangle (device pixels) filled
// with the clear colour; nothing is drawn outside that rectangle.
EM_JS(void, er_begin_frame, (float r, float g, float b, float x0, float y0, float x1, float y1), {
    Module.er.beginFrame(r, g, b, x0, y0, x1, y1);
});
EM_JS(void, er_end_frame, (int capture, double frame_ms, double game_time), {
    Module.er.endFrame(capture, frame_ms, game_time);
});
EM_JS(void, er_clip, (int mode, float x0, float y0, float x1, float y1), { Module.er.clip(mode, x0, y0, x1, y1); });
EM_JS(void, er_draw_image, (int image, float cx, float cy, float w, float h, float angle, int mirrored,
                            float r, float g, float b, float a), {
    Module.er.drawImage(image, cx, cy, w, h, angle, mirrored, r, g, b, a);
});
EM_JS(void, er_draw_text, (const char* text, float cx, float cy, float box_w, float angle, float px, int align,
                           float r, float g, float b, float a), {
    Module.er.drawText(UTF8ToString(text), cx, cy, box_w, angle, px, align, r, g, b, a);
});
EM_JS(void, er_load_image, (int id, const char* path), { Module.er.loadImage(id, UTF8ToString(path)); });
EM_JS(int, er_save_png, (const char* path, int w, int h), { return Module.er.savePng(UTF8ToString(path), w, h); });
EM_JS(void, er_set_cursor, (int image, float hx, float hy), { Module.er.setCursor(image, hx, hy); });

// ---- sound ---------------------------------------------------------------------------------
// A sound's state: 1 decoded, 0 still decoding, -1 does not decode.
EM_JS(int, er_audio_load, (int id, const char* path), { return Module.er.audioLoad(id, UTF8ToString(path)); });
EM_JS(int, er_audio_state, (int id), { return Module.er.audioState(id); });
EM_JS(double, er_audio_seconds, (int id), { return Module.er.audioSeconds(id); });
// 1 when a WebAudio source started, 2 when it starts once the sound is
// decoded, 0 when it cannot start.
EM_JS(int, er_audio_play, (int player, int sound, float volume, float pitch, int loop), {
    return Module.er.audioPlay(player, sound, volume, pitch, loop);
});
EM_JS(void, er_audio_stop, (int id), { Module.er.audioStop(id); });
EM_JS(int, er_audio_playing, (int id), { return Module.er.audioPlaying(id) ? 1 : 0; });
EM_JS(void, er_audio_pause, (int paused), { Module.er.audioPause(paused); });

// ---- input and the page ------------------------------------------------------------------------

// The next input event: 0 none, 1 pointer move, 2 down, 3 up, 4 escape key,
// 5 back gesture, 6 space, 10 Tab, 11 Shift+Tab, 12-15 the arrows left,
// right, up, down, 16 Enter, 17 Backspace; the pointer position in
// virtual-screen pixels goes to xy.
EM_JS(int, er_next_event, (float vw, float vh, float* xy), { return Module.er.nextEvent(vw, vh, xy); });
// Turns what the gamepads did since the last frame into key events.
EM_JS(void, er_poll_gamepads, (), { Module.er.pollGamepads(); });
// The next call from the page into the game: writes "object\x1fmethod\x1fargument"
// into buf (at most cap bytes) and returns its length, or -1 when none waits.
EM_JS(int, er_next_page_call, (char* buf, int cap), { return Module.er.nextPageCall(buf, cap); });
EM_JS(int, er_call_page_function, (const char* name), { return Module.er.callPageFunction(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, er_open_tab, (const char* url), { Module.er.openTab(UTF8ToString(url)); });
EM_JS(int, er_confirm, (const char* title, const char* message), {
    return window.confirm(UTF8ToString(title) + "\n\n" + UTF8ToString(message)) ? 1 : 0;
});
// A text answer from the player; 0 when the prompt was cancelled.
EM_JS(int, er_prompt, (const char* form, char* out, int cap), {
    const answer = window.prompt(UTF8ToString(form), "");
    if (answer === null) return 0;
    stringToUTF8(answer, out, cap);
    return 1;
});
EM_JS(void, er_vibrate, (), { if (navigator.vibrate) navigator.vibrate(200); });
// clang-format on

namespace eng {

namespace {

constexpr float kScriptedFrameTime = 1.0f / 60;
constexpr float kLongestFrame = 0.1f;
constexpr int kCaptureTexture = 1;  // the raw-image handle of the last screen capture
constexpr int kMaxFontPixels = 512;

// One WebAudio source a player at a time: players of one sound play and stop apart.
// The log says when each sound has decoded (or that it does not) and when
// each first plays.
class WebAudio : public Audio {
public:
    explicit WebAudio(Log& log) : log_(log) {}
    int load(const std::string& name, const std::string& path) override {
        int id = int(sounds_.size());
        sounds_.push_back({name, path});
        sounds_.back().state = er_audio_load(id, path.c_str());
        report(sounds_.back(), id);
        return id;
    }
    int add_player(int sound, const std::string& name) override {
        if (sound < 0 || sound >= int(sounds_.size())) return -1;
        players_.push_back({sound, name});
        return int(players_.size()) - 1;
    }
    void play(int player, float volume, float pitch, bool loop) override {
        if (player < 0 || player >= int(players_.size())) return;
        const Player& p = players_[size_t(player)];
        played.push_back(p.name);
        Sound& s = sounds_[size_t(p.sound)];
        int started = er_audio_play(player, p.sound, volume, pitch, loop ? 1 : 0);
        if (started == 1 && !s.played) log_.info("audio: \"" + p.name + "\" plays through WebAudio");
        if (started == 2 && !s.waited) log_.info("audio: \"" + p.name + "\" starts once it is decoded");
        s.played = s.played || started == 1;
        s.waited = s.waited || started == 2;
    }
    // Between frames: reports the sounds whose decoding ended since.
    void poll() {
        for (size_t i = 0; i < sounds_.size(); ++i) {
            if (sounds_[i].state != 0) continue;
            sounds_[i].state = er_audio_state(int(i));
            report(sounds_[i], int(i));
        }
    }
    void stop(int player) override { er_audio_stop(player); }
    bool is_playing(int player) const override { return er_audio_playing(player) != 0; }
    void pause_all() override {
        paused_ = true;
        er_audio_pause(1);
    }
    void resume_all() override {
        paused_ = false;
        er_audio_pause(0);
    }
    bool paused() const override { return paused_; }

private:
    struct Sound {
        std::string name, path;
        int state = 0;  // as er_audio_load
        bool played = false, waited = false;
    };
    struct Player {
        int sound;
        std::string name;
    };
    void report(const Sound& s, int id) {
        if (s.state > 0) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", er_audio_seconds(id));
            log_.info("audio: \"" + s.name + "\" decoded (" + s.path + ", " + seconds + " s)");
        } else if (s.state < 0) {
            log_.error("audio: sound \"" + s.name + "\" does not decode in this browser: " + s.path);
        }
    }
    Log& log_;
    std::vector<Sound> sounds_;
    std::vector<Player> players_;
    bool paused_ = false;
};

// The browser's own boxes for a player: a confirmation for a question (the
// first button is the yes, the last the no) and a text prompt for a date or
// a time. Scripted runs use ScriptedDialogs instead.
class BrowserDialogs : public Dialogs {
public:
    explicit BrowserDialogs(Log& log) : log_(log) {}
    void show(DialogRequest request) override { pending_.push_back(std::move(request)); }
    void show_picker(PickerRequest request) override { pickers_.push_back(std::move(request)); }
    // Asked between frames, never inside a script's call.
    void answer_pending() {
        std::vector<DialogRequest> waiting = std::move(pending_);
        pending_.clear();
        for (auto& request : waiting) {
            bool yes = er_confirm(request.title.c_str(), request.message.c_str()) != 0;
            int button = yes ? 0 : int(request.buttons.size()) - 1;
            if (request.on_button) request.on_button(button);
        }
        std::vector<PickerRequest> pickers = std::move(pickers_);
        pickers_.clear();
        for (auto& picker : pickers) {
            PickedValue v = picker.initial;
            char answer[64] = {0};
            const char* form = picker.date ? "YYYY-MM-DD" : "HH:MM";
            if (er_prompt(form, answer, int(sizeof answer)) &&
                !(picker.date ? parse_date(answer, v) : parse_time(answer, v)))
                log_.warning(std::string("dialog: \"") + printable_text(answer) + "\" is not a " + form);
            if (picker.on_change) picker.on_change(v);
            if (picker.on_close) picker.on_close(v);
        }
    }

private:
    Log& log_;
    std::vector<DialogRequest> pending_;
    std::vector<PickerRequest> pickers_;
};

class WebBackend : public Backend {
public:
    ~WebBackend() override {
        if (!services_) return;
        Services& s = *services_;
        if (s.audio == audio_.get()) s.audio = nullptr;
        if (s.dialogs == scripted_dialogs_.get() || s.dialogs == browser_dialogs_.get()) s.dialogs = nullptr;
        s.open_url = nullptr;
        s.call_page_function = nullptr;
        s.capture_frame = nullptr;
        s.save_capture_png = nullptr;
        s.set_cursor = nullptr;
        if (s.ads == ads_.get()) s.ads = nullptr, s.simulated_ads = nullptr;
        if (s.screenshots == screenshots_.get()) s.screenshots = nullptr;
        if (s.push == push_.get()) s.push = nullptr;
    }

    bool open(Services& services, const BackendOptions& options) override {
        services_ = &services;
        scripted_ = options.scripted;
        virtual_ = {float(options.width > 0 ? options.width : 1280),
                    float(options.height > 0 ? options.height : 720)};
        audio_ = std::make_unique<WebAudio>(services.log);
        if (scripted_)
            scripted_dialogs_ = std::make_unique<ScriptedDialogs>(services.log);
        else
            browser_dialogs_ = std::make_unique<BrowserDialogs>(services.log);
        // No ads SDK serves the browser: the controller's calls reach one that
        // loads nothing and shows nothing (the portal's own advertisements
        // come through the page). Captures and the push start-up work as on
        // the other builds.
        ads_ = std::make_unique<ads::SimulatedAds>(services.log, services.platform == PlatformKind::Android);
        services.ads = ads_.get();
        services.simulated_ads = ads_.get();
        screenshots_ = std::make_unique<shots::ScreenshotManager>(services);
        screenshots_->screen_width = int(virtual_.x);
        screenshots_->screen_height = int(virtual_.y);
        services.screenshots = screenshots_.get();
        push_ = std::make_unique<push::RecordingPush>(services.log);
        services.push = push_.get();
        services.audio = audio_.get();
        services.dialogs =
            scripted_ ? static_cast<Dialogs*>(scripted_dialogs_.get()) : browser_dialogs_.get();
        Services* s = &services;
        services.open_url = [this, s](const std::string& url) {
            if (!is_web_address(url)) {
                s->log.warning("open url: refused \"" + printable_text(hide_credentials(url)) +
                               "\": only http and https addresses open");
                return;
            }
            if (scripted_) {
                s->log.info("open url: " + hide_credentials(url) + " (a scripted run opens no tab)");
                return;
            }
            // The address is handed to the page as a string, never built into script.
            er_open_tab(url.c_str());
            s->log.info("open url: " + hide_credentials(url));
        };
        services.call_page_function = [](const std::string& name) {
            return er_call_page_function(name.c_str()) != 0;
        };
        services.quit = [s] { s->quit_requested = true; };
        // The page's own cursor shows the image in either cursor mode.
        services.set_cursor = [this](const std::string& image, Vec2 hot_spot, CursorMode) {
            int id = image.empty() || !world_ ? -1 : world_->image_id(image);
            er_set_cursor(id, hot_spot.x, hot_spot.y);
        };
        services.vibrate = [] { er_vibrate(); };
        services.capture_frame = [this] {
            capture_wanted_ = true;
            return Capture{kCaptureTexture, viewport_[2], viewport_[3]};
        };
        services.save_capture_png = [this, s](const std::string& path) {
            if (world_ && last_list_) draw(*world_, *last_list_);  // the latest frame, drawn
            if (!er_save_png(path.c_str(), int(virtual_.x), int(virtual_.y))) {
                s->log.error("screenshot: cannot write " + path);
                return false;
            }
            s->log.info("screenshot: " + path);
            return true;
        };
        update_layout();
        return true;
    }

    void scene_loaded(World& world) override {
        world_ = &world;
        world.camera().screen = virtual_;
        // The page decodes every image once, from the files the scene names.
        const auto& images = world.images();
        for (size_t i = 0; i < images.size(); ++i) er_load_image(int(i), images[i].path.c_str());
    }

    bool poll(World& world) override {
        world_ = &world;
        frame_started_ = emscripten_get_now();
        if (scripted_dialogs_) scripted_dialogs_->answer_open_dialogs();
        if (browser_dialogs_) browser_dialogs_->answer_pending();
        screenshots_->deliver();
        ads_->clock += last_step_;
        ads_->run_next_frame_callbacks();
        deliver_page_calls(world);
        audio_->poll();
        if (!scripted_) {
            // One press or release per frame, as on desktop: a click shorter
            // than a frame is still a press and then a release.
            float xy[2] = {0, 0};
            int kind = 0;
            er_poll_gamepads();
            while (!edge_waiting_ && (kind = er_next_event(virtual_.x, virtual_.y, xy)) != 0) {
                if (kind <= 3) pointer_ = {xy[0], xy[1]};
                if (kind == 2 || kind == 3) {
                    held_ = kind == 2;
                    edge_waiting_ = true;
                }
                if (kind == 4) world.press_key(Key::Escape);
                if (kind == 6) world.press_key(Key::Space);
                constexpr Key kFocusKeys[] = {Key::Tab, Key::ShiftTab, Key::Left,  Key::Right,
                                              Key::Up,  Key::Down,     Key::Enter, Key::Backspace};
                if (kind >= 10 && kind <= 17) world.press_key(kFocusKeys[kind - 10]);
                if (kind == 5) {
                    world.press_key(Key::Back);
                    world.press_key(Key::Escape);
                }
            }
            edge_waiting_ = false;
            world.set_pointer(pointer_, held_);
        }
        world.camera().screen = virtual_;
        return true;
    }

    void present(World& world, const DrawList& list) override {
        world_ = &world;
        last_list_ = &list;
        // A script plays its frames without the page showing them: it draws
        // every tenth, and every frame a capture or screenshot needs.
        if (scripted_ && !capture_wanted_ && ++scripted_frames_ % 10 != 0) return;
        draw(world, list);
    }

    void draw(World& world, const DrawList& list) {
        update_layout();
        Camera view = world.camera();
        view.screen = {float(viewport_[2]), float(viewport_[3])};
        // The canvas's letter-box inside the screen: nothing is drawn outside it.
        float x0 = float(viewport_[0]), y0 = float(viewport_[1]);
        float x1 = x0 + float(viewport_[2]), y1 = y0 + float(viewport_[3]);
        if (list.has_view) {
            Vec2 a = view.world_to_screen({list.view.min_x, list.view.max_y});
            Vec2 b = view.world_to_screen({list.view.max_x, list.view.min_y});
            x0 = std::max(x0, std::min(a.x, b.x) + float(viewport_[0]));
            y0 = std::max(y0, std::min(a.y, b.y) + float(viewport_[1]));
            x1 = std::min(x1, std::max(a.x, b.x) + float(viewport_[0]));
            y1 = std::min(y1, std::max(a.y, b.y) + float(viewport_[1]));
        }
        er_begin_frame(list.clear.r, list.clear.g, list.clear.b, x0, y0, std::max(x0, x1), std::max(y0, y1));
        for (const DrawItem& item : list.items) draw_item(view, list, item);
        // The frame's own work, poll to present, for the page's frame-time
        // read-out, and the game's own clock, which tests wait on.
        er_end_frame(capture_wanted_ ? 1 : 0, emscripten_get_now() - frame_started_, world.time());
        capture_wanted_ = false;
    }

    float frame_time() override {
        float dt = kScriptedFrameTime;
        if (!scripted_) {
            double now = emscripten_get_now() / 1000.0;
            if (last_frame_at_ > 0) dt = std::clamp(float(now - last_frame_at_), 0.0f, kLongestFrame);
            last_frame_at_ = now;
        }
        last_step_ = dt;
        return dt;
    }
    bool headless() const override { return false; }

private:
    void update_layout() {
        int out[6] = {0, 0, 0, 0, 1, 1};
        er_layout(virtual_.x / virtual_.y, out);
        for (int i = 0; i < 4; ++i) viewport_[i] = out[i + 2];
        viewport_[2] = std::max(viewport_[2], 1);
        viewport_[3] = std::max(viewport_[3], 1);
    }

    // Where a unit square lands on the canvas: its centre, size and turn, as
    // the desktop painter places it (skew is not drawn).
    struct Placement {
        float cx, cy, w, h, angle;  // pixels; radians, clockwise on the screen
        bool mirrored;
    };
    Placement place(const Camera& view, const Affine& t) const {
        Vec2 x_axis = t.apply_vector({1, 0});
        Vec2 y_axis = t.apply_vector({0, 1});
        float ppu = view.pixels_per_unit();
        Vec2 c = view.world_to_screen({t.tx, t.ty});
        Placement p;
        p.cx = c.x + float(viewport_[0]);
        p.cy = c.y + float(viewport_[1]);
        p.w = std::hypot(x_axis.x, x_axis.y) * ppu;
        p.h = std::hypot(y_axis.x, y_axis.y) * ppu;
        p.mirrored = t.a * t.d - t.b * t.c < 0;
        float turn = p.mirrored ? std::atan2(-x_axis.y, -x_axis.x) : std::atan2(x_axis.y, x_axis.x);
        p.angle = -turn;
        return p;
    }

    void set_clip(const Camera& view, const DrawList& list, const DrawItem& item) {
        int mode = item.clip < 0 || item.clip >= int(list.clips.size()) ? 0 : item.clip_outside ? 2 : 1;
        if (mode == 0) {
            if (clip_mode_ != 0) er_clip(0, 0, 0, 0, 0);
            clip_mode_ = 0;
            return;
        }
        const Rect& r = list.clips[size_t(item.clip)];
        Vec2 a = view.world_to_screen({r.min_x, r.max_y});
        Vec2 b = view.world_to_screen({r.max_x, r.min_y});
        float ox = float(viewport_[0]), oy = float(viewport_[1]);
        er_clip(mode, std::min(a.x, b.x) + ox, std::min(a.y, b.y) + oy, std::max(a.x, b.x) + ox,
                std::max(a.y, b.y) + oy);
        clip_mode_ = mode;
    }

    void draw_item(const Camera& view, const DrawList& list, const DrawItem& item) {
        if (item.color.a <= 0.5f / 255) return;
        Placement p = place(view, item.transform);
        const Color& c = item.color;
        if (item.kind == DrawItem::Text) {
            if (!item.text || item.text->empty()) return;
            float px = item.font_size * view.pixels_per_unit();
            if (px < 1) return;
            set_clip(view, list, item);
            er_draw_text(item.text->c_str(), p.cx, p.cy, p.w, p.angle, std::min(px, float(kMaxFontPixels)),
                         item.align, c.r, c.g, c.b, c.a);
            return;
        }
        if (p.w < 0.01f || p.h < 0.01f) return;
        float reach = (p.w + p.h) * 0.75f;
        if (p.cx + reach < 0 || p.cy + reach < 0 ||
            p.cx - reach > float(viewport_[0] + viewport_[2]) + reach ||
            p.cy - reach > float(viewport_[1] + viewport_[3]) + reach)
            return;
        int image = -1;  // -1: a plain quad of the colour
        if (item.kind == DrawItem::RawImage) {
            if (item.image >= 0 && item.image != kCaptureTexture) return;
            image = item.image == kCaptureTexture ? -2 : -1;  // -2: the last capture
        } else if (item.image >= 0) {
            image = item.image;
        } else if (item.kind == DrawItem::Sprite) {
            return;
        }
        set_clip(view, list, item);
        er_draw_image(image, p.cx, p.cy, p.w, p.h, p.angle, p.mirrored ? 1 : 0, c.r, c.g, c.b, c.a);
    }

    // Calls from the page ("object\x1fmethod\x1fargument"), between frames.
    void deliver_page_calls(World& world) {
        std::vector<char> buf(4096);
        int n = 0;
        while ((n = er_next_page_call(buf.data(), int(buf.size()))) >= 0) {
            std::string call(buf.data(), size_t(n));
            size_t a = call.find('\x1f'), b = a == std::string::npos ? a : call.find('\x1f', a + 1);
            if (b == std::string::npos) {
                services_->log.warning("page call: cannot read \"" + printable_text(call) + "\"");
                continue;
            }
            send_message(world, call.substr(0, a), call.substr(a + 1, b - a - 1), call.substr(b + 1));
        }
    }

    Services* services_ = nullptr;
    World* world_ = nullptr;
    bool scripted_ = false;
    Vec2 virtual_{1280, 720};
    int viewport_[4] = {0, 0, 1280, 720};
    int clip_mode_ = 0;
    bool capture_wanted_ = false;
    Vec2 pointer_{};
    bool held_ = false;
    bool edge_waiting_ = false;
    double last_frame_at_ = 0;
    double frame_started_ = 0;
    const DrawList* last_list_ = nullptr;  // the runner's list, alive for the run
    uint64_t scripted_frames_ = 0;
    std::unique_ptr<WebAudio> audio_;
    float last_step_ = kScriptedFrameTime;
    std::unique_ptr<ads::SimulatedAds> ads_;
    std::unique_ptr<shots::ScreenshotManager> screenshots_;
    std::unique_ptr<push::RecordingPush> push_;
    std::unique_ptr<ScriptedDialogs> scripted_dialogs_;
    std::unique_ptr<BrowserDialogs> browser_dialogs_;
};

}  // namespace

std::unique_ptr<Backend> make_web_backend() { return std::make_unique<WebBackend>(); }

}  // namespace eng

#endif  // __EMSCRIPTEN__
