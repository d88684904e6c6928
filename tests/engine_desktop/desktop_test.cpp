// The SDL2 desktop backend under a private X server (Xvfb): what reaches the
// screen, where the pointer lands, screen capture, sound, dialogs and the
// browser. Without Xvfb (and no display) the window tests are skipped.
#include <gtest/gtest.h>

#ifdef ESCAPE_HAVE_DESKTOP

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads.h"
#include "platform/backend.h"
#include "platform/desktop/desktop.h"
#include "platform/driver.h"
#include "platform/engine.h"
#include "platform/program.h"
#include "platform/world.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace eng;

// --- a private X server --------------------------------------------------------------

// Starts Xvfb on a free display for the whole test program, so tests do not
// depend on (or disturb) the developer's desktop. Falls back to an existing
// DISPLAY when Xvfb is not installed. Xvfb keeps its screen in a file (XWD
// format), which lets a test look at what really reached the screen.
class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        fb_dir_ = (fs::temp_directory_path() / ("escape-xvfb-" + std::to_string(getpid()))).string();
        std::error_code ec;
        fs::create_directories(fb_dir_, ec);
        std::vector<std::string> args{"Xvfb",         "-displayfd", fd,    "-screen", "0",
                                      "1920x1200x24", "-nolisten",  "tcp", "-fbdir",  fb_dir_};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int err = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (err != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // Xvfb writes the display number it took once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            TearDown();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ok_ = true;
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        if (!fb_dir_.empty()) {
            std::error_code ec;
            fs::remove_all(fb_dir_, ec);
        }
    }
    static bool available() {
        if (ok_) return true;
        const char* d = std::getenv("DISPLAY");
        return d && *d;
    }
    // The file that holds the screen of our own Xvfb; empty on another display.
    static std::string screen_file() { return ok_ ? fb_dir_ + "/Xvfb_screen0" : std::string(); }

private:
    pid_t pid_ = -1;
    static inline bool ok_ = false;
    static inline std::string fb_dir_;
};

[[maybe_unused]] auto* const kXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

#define NEED_DISPLAY()                                                                  \
    do {                                                                                \
        if (!XvfbEnvironment::available())                                              \
            GTEST_SKIP() << "no display and no Xvfb (Debian package xvfb) to make one"; \
    } while (0)

// --- files -------------------------------------------------------------------------------

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("escape-desktop-" + std::to_string(getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

void write_png(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A mono 16-bit WAV of a sine tone.
void write_wav(const std::string& path, float seconds, int rate = 22050) {
    int n = int(seconds * float(rate));
    std::string data;
    for (int i = 0; i < n; ++i) {
        auto v = int16_t(std::lround(8000 * std::sin(float(i) * 440.0f * 2 * 3.14159265f / float(rate))));
        data += char(v & 0xff);
        data += char((v >> 8) & 0xff);
    }
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string f = "RIFF" + le32(uint32_t(36 + data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                    le32(uint32_t(rate)) + le32(uint32_t(rate * 2)) + le16(2) + le16(16) + "data" +
                    le32(uint32_t(data.size())) + data;
    std::ofstream(path, std::ios::binary) << f;
}

struct Rgb {
    int r, g, b;
};

// Reads a pixel of a PNG file.
class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (s) surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (s) SDL_FreeSurface(s);
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                    y * surface_->pitch);
        Uint32 p = row[x];
        return {int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 3) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << got.r << "," << got.g << "," << got.b << "), expected (" << want.r << "," << want.g
           << "," << want.b << ")";
}

// --- a small scene --------------------------------------------------------------------------

struct Hits {
    std::vector<std::string> names;
};

class Press_Recorder : public Script {
public:
    void on_press() override {
        world().statics<Hits>().names.push_back(object()->name);
        world().log().info("pressed " + object()->name);
    }
    static void describe(TypeBuilder<Press_Recorder>&) {}
};

Object* sprite(World& w, Object* parent, const std::string& name, const std::string& image, Vec2 at,
               Vec2 size, int order = 0, bool collider = true) {
    Object* o = w.create(name, parent);
    o->local_position = {at.x, at.y, 0};
    o->sprite = std::make_unique<Sprite>();
    o->sprite->image = image;
    o->sprite->size = size;
    o->sprite->sorting_order = order;
    if (collider) {
        o->add_collider();
        o->add<Press_Recorder>();
    }
    return o;
}

// 100 pixels a world unit on the 1280 × 720 screen: (x, y) in units is
// pixel (640 + 100 x, 360 - 100 y).
//   Red    PNG  2×2 at (-3, 0)        pixels 240..440 × 260..460
//   Cover  PNG  2×2 at (-1.5, 0), front pixels 390..590 × 260..460
//   Blue   SVG  2×2 at (3, 0)         pixels 840..1040 × 260..460, drawn from a 50 px file
//   Bar    PNG  2×0.2 turned 90°      a vertical bar through (640, 360)
//   Masked PNG  2×1 at (0, 2.5), visible only inside the mask 1×1 at (0.5, 2.5)
//   Ghost  PNG  1×1 at (3, -2.5), white at half alpha
//   Label  text "HELLO" at (0, -2.5)
void build_scene(World& w, const TempDir& dir) {
    write_png(dir.file("red.png"), 20, 20, 255, 0, 0);
    write_png(dir.file("green.png"), 20, 20, 0, 255, 0);
    write_png(dir.file("white.png"), 8, 8, 255, 255, 255);
    write_png(dir.file("yellow.png"), 20, 10, 255, 255, 0);
    write_text(dir.file("blue.svg"),
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50\" height=\"50\">"
               "<rect width=\"50\" height=\"50\" fill=\"#0000ff\"/></svg>");
    w.add_image("red", dir.file("red.png"), 20, 20);
    w.add_image("green", dir.file("green.png"), 20, 20);
    w.add_image("white", dir.file("white.png"), 8, 8);
    w.add_image("yellow", dir.file("yellow.png"), 20, 10);
    w.add_image("blue", dir.file("blue.svg"), 50, 50);

    Object* room = w.create("Room");
    sprite(w, room, "Red", "red", {-3, 0}, {2, 2});
    sprite(w, room, "Cover", "green", {-1.5f, 0}, {2, 2}, 5);
    sprite(w, room, "Blue", "blue", {3, 0}, {2, 2});
    Object* bar = sprite(w, room, "Bar", "white", {0, 0}, {2, 0.2f}, 1, false);
    bar->local_rotation.z = 90;
    bar->sprite->color = {1, 0, 1, 1};
    Object* masked = sprite(w, room, "Masked", "yellow", {0, 2.5f}, {2, 1}, 0, false);
    masked->sprite->mask = MaskInteraction::VisibleInside;
    Object* mask = w.create("Mask", room);
    mask->local_position = {0.5f, 2.5f, 0};
    mask->mask = std::make_unique<SpriteMask>();
    mask->mask->size = {1, 1};
    Object* ghost = sprite(w, room, "Ghost", "white", {3, -2.5f}, {1, 1}, 0, false);
    ghost->sprite->color.a = 0.5f;
    Object* label = w.create("Label", room);
    label->local_position = {0, -2.5f, 0};
    label->rect_size = {4, 1};
    label->text = std::make_unique<Text>();
    label->text->text = "HELLO";
    label->text->font_size = 0.8f;
    label->text->color = {1, 1, 1, 1};
}

// A backend, a World on it and the driver, in the order they must go away.
struct GameRun {
    TempDir dir;
    Engine engine;
    Services& services = engine.services;
    std::unique_ptr<World>& world = engine.world;
    std::unique_ptr<Runner>& runner = engine.runner;
    GameHooks hooks;
    bool opened = false;

    using SceneBuilder = std::function<void(World&, const TempDir&)>;

    GameRun(bool desktop, bool scripted = true, BackendOptions options = {},
            const SceneBuilder& build = build_scene, PlatformKind platform = PlatformKind::Desktop) {
        services.log.sink = nullptr;
        EngineSetup setup;  // the scene is built in code
        setup.seed = 7;
        setup.platform = platform;
        setup.backend = options;
        setup.backend.scripted = scripted;
        setup.register_scripts = [](ScriptRegistry& r) { r.add<Press_Recorder>("Press_Recorder"); };
        opened = engine.start(setup, desktop ? make_desktop_backend() : make_headless_backend());
        if (!opened) return;
        build(*world, dir);
        engine.begin();
    }
    DriverResult play(const std::string& script) {
        Driver driver(*world, hooks, [this] { return engine.frame(); });
        return driver.run_text(script);
    }
    bool logged(const std::string& text) const {
        for (const auto& l : services.log.lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    std::string log_text() const {
        std::string s;
        for (const auto& l : services.log.lines()) s += l.text + "\n";
        return s;
    }
};

// --- what reaches the screen ------------------------------------------------------------------

TEST(DesktopWindow, ScreenshotShowsTheSceneAndClicksHitWhatHeadlessHits) {
    NEED_DISPLAY();
    const std::string script =
        "frames 2\n"
        "screenshot SHOT\n"
        "click Room/Red\n"
        "expect log pressed Red\n"
        "tap 415 360\n"  // red and cover overlap here: the cover is in front
        "expect log pressed Cover\n"
        "click Room/Blue\n"
        "tap 1200 700\n"  // nothing there
        "click Room/Cover\n";
    std::vector<std::string> hits[2];
    for (int desktop = 0; desktop < 2; ++desktop) {
        GameRun run(desktop == 1);
        ASSERT_TRUE(run.opened) << run.log_text();
        std::string shot = run.dir.file("shot.png");
        std::string s = script;
        s.replace(s.find("SHOT"), 4, shot);
        DriverResult r = run.play(s);
        ASSERT_TRUE(r.ok) << r.message << "\n" << run.log_text();
        hits[desktop] = run.world->statics<Hits>().names;
        if (!desktop) continue;

        Picture p(shot);
        ASSERT_TRUE(p.ok()) << shot;
        ASSERT_EQ(p.width(), 1280);
        ASSERT_EQ(p.height(), 720);
        EXPECT_TRUE(near(p.at(290, 360), {255, 0, 0})) << "red sprite";
        EXPECT_TRUE(near(p.at(415, 360), {0, 255, 0})) << "the cover is drawn in front of red";
        EXPECT_TRUE(near(p.at(940, 360), {0, 0, 255})) << "svg sprite";
        EXPECT_TRUE(near(p.at(100, 100), {0, 0, 0})) << "background";
        // The SVG is rasterised at the size it is shown: its edge stays sharp
        // (a 50 px raster stretched fourfold would blur over several pixels).
        EXPECT_TRUE(near(p.at(842, 360), {0, 0, 255}, 8)) << "svg edge";
        EXPECT_TRUE(near(p.at(837, 360), {0, 0, 0}, 8)) << "outside the svg";
        // Turned a quarter: the bar stands upright.
        EXPECT_TRUE(near(p.at(640, 300), {255, 0, 255})) << "turned bar";
        EXPECT_TRUE(near(p.at(700, 360), {0, 0, 0})) << "beside the turned bar";
        // The mask shows only its half of the yellow sprite.
        EXPECT_TRUE(near(p.at(690, 110), {255, 255, 0})) << "inside the mask";
        EXPECT_TRUE(near(p.at(590, 110), {0, 0, 0})) << "outside the mask";
        // Half alpha over black.
        EXPECT_TRUE(near(p.at(940, 610), {128, 128, 128}, 4)) << "half-transparent sprite";
        // The label has lit pixels where its letters are, and none outside its box.
        int lit = 0, lit_outside = 0;
        for (int y = 560; y < 660; ++y)
            for (int x = 440; x < 840; ++x) lit += p.at(x, y).r > 200;
        for (int y = 560; y < 660; ++y)
            for (int x = 0; x < 400; ++x) lit_outside += p.at(x, y).r > 200;
        EXPECT_GT(lit, 500) << "label text";
        EXPECT_EQ(lit_outside, 0);
        EXPECT_TRUE(run.logged("desktop: renderer ")) << run.log_text();
        // A scripted run is not held to 60 Hz, and says so.
        EXPECT_FALSE(run.logged("frame cap at 60 Hz")) << run.log_text();
        EXPECT_TRUE(run.logged(", unpaced: a scripted run steps 1/60 s a frame") || run.logged(", vsync"))
            << run.log_text();
    }
    EXPECT_EQ(hits[1], (std::vector<std::string>{"Red", "Cover", "Blue", "Cover"}));
    EXPECT_EQ(hits[0], hits[1]) << "headless and desktop runs hit different objects";
}

TEST(DesktopWindow, CaptureBecomesATextureARawImageShows) {
    NEED_DISPLAY();
    GameRun run(true);
    ASSERT_TRUE(run.opened) << run.log_text();
    World& w = *run.world;
    ASSERT_TRUE(run.runner->frame());
    Capture cap = run.services.capture_frame();
    EXPECT_EQ(cap.texture, desktop::kCaptureTexture);
    EXPECT_EQ(cap.height, 720);
    EXPECT_EQ(cap.width, 1280);
    ASSERT_TRUE(run.runner->frame());  // this frame is the capture

    // Hide the room and show the capture over the whole screen instead.
    w.find("Room")->set_active(false);
    Object* shot = w.create("Shot");
    shot->rect_size = {12.8f, 7.2f};
    shot->raw_image = std::make_unique<RawImage>();
    shot->raw_image->texture = cap.texture;
    ASSERT_TRUE(run.runner->frame());
    std::string file = run.dir.file("capture.png");
    ASSERT_TRUE(run.services.save_capture_png(file)) << run.log_text();
    Picture p(file);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(290, 360), {255, 0, 0}, 6)) << "the captured red sprite";
    EXPECT_TRUE(near(p.at(940, 360), {0, 0, 255}, 6)) << "the captured svg sprite";
}

// A capture is kept through frames that draw over the window before
// anything shows it, and a later capture replaces it.
TEST(DesktopWindow, ACaptureOutlivesTheFramesDrawnAfterIt) {
    NEED_DISPLAY();
    GameRun run(true);
    ASSERT_TRUE(run.opened) << run.log_text();
    World& w = *run.world;
    ASSERT_TRUE(run.runner->frame());
    Capture cap = run.services.capture_frame();
    ASSERT_TRUE(run.runner->frame());  // this frame is the capture
    Object* room = w.find("Room");
    room->set_active(false);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.runner->frame());  // empty frames, no capture

    Object* shot = w.create("Shot");
    shot->rect_size = {12.8f, 7.2f};
    shot->raw_image = std::make_unique<RawImage>();
    shot->raw_image->texture = cap.texture;
    ASSERT_TRUE(run.runner->frame());
    std::string file = run.dir.file("capture.png");
    ASSERT_TRUE(run.services.save_capture_png(file)) << run.log_text();
    Picture p(file);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(290, 360), {255, 0, 0}, 6)) << "the red sprite of the captured frame";
    EXPECT_TRUE(near(p.at(940, 360), {0, 0, 255}, 6)) << "the svg sprite of the captured frame";

    // A capture of a frame that shows the last one, with the room gone:
    // shown again, it still holds the room as the first capture had it.
    run.services.capture_frame();
    ASSERT_TRUE(run.runner->frame());
    ASSERT_TRUE(run.runner->frame());
    ASSERT_TRUE(run.services.save_capture_png(file)) << run.log_text();
    Picture q(file);
    ASSERT_TRUE(q.ok());
    EXPECT_TRUE(near(q.at(290, 360), {255, 0, 0}, 6));
    // Without the picture, a new capture is the empty screen.
    shot->set_active(false);
    run.services.capture_frame();
    ASSERT_TRUE(run.runner->frame());
    shot->set_active(true);
    ASSERT_TRUE(run.runner->frame());
    ASSERT_TRUE(run.services.save_capture_png(file)) << run.log_text();
    Picture e(file);
    ASSERT_TRUE(e.ok());
    EXPECT_FALSE(near(e.at(290, 360), {255, 0, 0}, 40)) << "the old capture, not the new one";
    for (const auto& l : run.services.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(DesktopWindow, ScreenshotToAFolderThatDoesNotExistFailsWithALogLine) {
    NEED_DISPLAY();
    GameRun run(true);
    ASSERT_TRUE(run.opened) << run.log_text();
    DriverResult r = run.play("frames 1\nscreenshot " + run.dir.file("no/such/folder/x.png") + "\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_TRUE(run.logged("screenshot: cannot write")) << run.log_text();
}

// --- the pointer in a window of another shape ------------------------------------------------

SDL_Window* game_window() {
    for (Uint32 id = 1; id < 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id))
            if (std::string(SDL_GetWindowTitle(w)) == BackendOptions{}.title) return w;
    return nullptr;
}

void push_mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.windowID = SDL_GetWindowID(game_window());
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.windowID = SDL_GetWindowID(game_window());
    }
    SDL_PushEvent(&e);
}

TEST(DesktopWindow, PointerIsMappedThroughTheLetterBoxOfASquareWindow) {
    NEED_DISPLAY();
    GameRun run(true, /*scripted=*/false);
    ASSERT_TRUE(run.opened) << run.log_text();
    SDL_Window* win = game_window();
    ASSERT_NE(win, nullptr);
    SDL_SetWindowSize(win, 1000, 1000);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(run.runner->frame());
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        if (w == 1000 && h == 1000) break;
        SDL_Delay(5);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 1000);
    // A player's run is paced: by vsync, or by the frame cap without it.
    EXPECT_TRUE(run.logged(", frame cap at 60 Hz") || run.logged(", vsync")) << run.log_text();
    // 1280 × 720 shown 1000 × 563 (rounded) with bars above and below.
    Capture cap = run.services.capture_frame();
    EXPECT_EQ(cap.width, 1000);
    EXPECT_EQ(cap.height, 563);
    ASSERT_TRUE(run.runner->frame());

    const float top = (1000 - 562.5f) / 2, scale = 1000.0f / 1280;
    auto window_of = [&](Vec2 v) { return Vec2{v.x * scale, top + v.y * scale}; };
    Vec2 centre = window_of({640, 360});
    push_mouse(SDL_MOUSEMOTION, int(centre.x), int(centre.y));
    ASSERT_TRUE(run.runner->frame());
    EXPECT_NEAR(run.world->pointer().screen.x, 640, 2);
    EXPECT_NEAR(run.world->pointer().screen.y, 360, 2);
    EXPECT_NEAR(run.world->pointer().world.x, 0, 0.02);
    EXPECT_NEAR(run.world->pointer().world.y, 0, 0.02);

    // A click on the red sprite's spot in the window hits it; press and
    // release in one batch of events still make a press and a release.
    Vec2 red = window_of({290, 360});
    push_mouse(SDL_MOUSEBUTTONDOWN, int(red.x), int(red.y));
    push_mouse(SDL_MOUSEBUTTONUP, int(red.x), int(red.y));
    ASSERT_TRUE(run.runner->frame());
    ASSERT_TRUE(run.runner->frame());
    EXPECT_EQ(run.world->statics<Hits>().names, std::vector<std::string>{"Red"});
    EXPECT_FALSE(run.world->pointer().held);

    // The escape key reaches the World.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    ASSERT_TRUE(run.runner->frame());
    EXPECT_TRUE(run.world->key_down(Key::Escape));

    // Closing the window ends the program's frames.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(run.runner->frame());
}

TEST(DesktopWindow, ServicesOfTheWindow) {
    NEED_DISPLAY();
    GameRun run(true);
    ASSERT_TRUE(run.opened) << run.log_text();
    Services& s = run.services;
    EXPECT_EQ(run.engine.backend->recorder(), nullptr);  // the window keeps no record
    s.vibrate();
    EXPECT_TRUE(run.logged("vibrate:"));
    s.set_cursor("red", {3, 4}, CursorMode::Auto);
    EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
    s.set_cursor("no_such_image", {0, 0}, CursorMode::Auto);
    EXPECT_TRUE(run.logged("cursor: no image \"no_such_image\""));
    s.set_cursor("", {0, 0}, CursorMode::Auto);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    // A scripted run logs addresses but starts no browser.
    s.open_url("https://example.com/page");
    s.open_url("file:///etc/passwd");
    EXPECT_TRUE(run.logged("open url: https://example.com/page (a scripted run starts no browser)"));
    EXPECT_FALSE(run.logged("open url: file:"));
    EXPECT_TRUE(run.logged("refused \"file:///etc/passwd\""));
    s.quit();
    EXPECT_FALSE(run.runner->frame());
}

// --- a canvas on a screen of another shape ----------------------------------------------------

// The screen of our Xvfb as it is now: an XWD file of 32-bit pixels.
class XScreen {
public:
    explicit XScreen(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto card = [&](size_t i) {
            auto b = [&](size_t k) { return uint32_t(uint8_t(d[i * 4 + k])); };
            return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        };
        if (d.size() < 100) return;
        uint32_t header = card(0), bits = card(11), colours = card(19);
        width_ = int(card(4));
        height_ = int(card(5));
        lsb_first_ = card(7) == 0;
        line_ = size_t(card(12));
        offset_ = size_t(header) + size_t(colours) * 12;
        if (bits != 32 || d.size() < offset_ + line_ * size_t(height_)) return;
        data_ = std::move(d);
    }
    bool ok() const { return !data_.empty(); }
    Rgb at(int x, int y) const {
        const auto* p =
            reinterpret_cast<const uint8_t*>(data_.data() + offset_ + line_ * size_t(y) + size_t(x) * 4);
        uint32_t v = lsb_first_ ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
        return {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
    }

private:
    std::string data_;
    int width_ = 0, height_ = 0;
    bool lsb_first_ = true;
    size_t line_ = 0, offset_ = 0;
};

// A 1280 × 720 canvas that follows the screen's width, in design pixels:
//   Room    green, the whole canvas
//   Parked  red 720×460 at (0, 800): above the canvas, as a panel waiting out of view
//   Listed  yellow 200×400 at (0, 0), an image visible only inside the mask
//   Window  a mask 200×100 at (0, 0) over orders 5 to 5
void build_canvas_scene(World& w, const TempDir& dir) {
    write_png(dir.file("green.png"), 8, 8, 0, 255, 0);
    write_png(dir.file("red.png"), 8, 8, 255, 0, 0);
    write_png(dir.file("yellow.png"), 8, 8, 255, 255, 0);
    for (const char* name : {"green", "red", "yellow"})
        w.add_image(name, dir.file(std::string(name) + ".png"), 8, 8);
    Object* canvas = w.create("Canvas");
    w.canvas_scaler().canvas = canvas;
    auto part = [&](const char* name, const char* image, Vec2 at, Vec2 size, int order) {
        Object* o = w.create(name, canvas);
        o->local_position = {at.x, at.y, 0};
        o->rect_size = size;
        o->image = std::make_unique<Image>();
        o->image->image = image;
        o->image->sorting_order = order;
        return o;
    };
    part("Room", "green", {0, 0}, {1280, 720}, 0);
    part("Parked", "red", {0, 800}, {720, 460}, 10);
    part("Listed", "yellow", {0, 0}, {200, 400}, 5)->image->mask = MaskInteraction::VisibleInside;
    Object* window = w.create("Window", canvas);
    window->mask = std::make_unique<SpriteMask>();
    window->mask->size = {200, 100};
    window->mask->back_order = 4;
    window->mask->front_order = 5;
}

TEST(DesktopWindow, NothingReachesTheBarsOfAnUprightPhoneScreenAndMasksClipImages) {
    NEED_DISPLAY();
    BackendOptions options;
    options.width = 720;
    options.height = 1280;
    GameRun run(true, true, options, build_canvas_scene);
    ASSERT_TRUE(run.opened) << run.log_text();
    std::string shot = run.dir.file("shot.png");
    DriverResult r = run.play("frames 3\nscreenshot " + shot + "\n");
    ASSERT_TRUE(r.ok) << r.message << "\n" << run.log_text();

    // Canvas point (x, y) on the 720 × 1280 screen: 0.5625 pixels a design pixel.
    auto on_screen = [](Vec2 c) { return Vec2{360 + 0.5625f * c.x, 640 - 0.5625f * c.y}; };
    struct Probe {
        Vec2 canvas;
        Rgb want;
        const char* what;
    } probes[] = {
        {{400, 200}, {0, 255, 0}, "the canvas"},
        {{0, 800}, {0, 0, 0}, "the panel parked above the canvas, in the bar"},
        {{300, 700}, {0, 0, 0}, "the bar above"},
        {{0, -600}, {0, 0, 0}, "the bar below"},
        {{0, 0}, {255, 255, 0}, "the image inside its mask"},
        {{0, 120}, {0, 255, 0}, "the image outside its mask"},
    };

    Picture p(shot);
    ASSERT_TRUE(p.ok()) << shot;
    ASSERT_EQ(p.width(), 720);
    ASSERT_EQ(p.height(), 1280);
    for (const Probe& probe : probes) {
        Vec2 s = on_screen(probe.canvas);
        EXPECT_TRUE(near(p.at(int(s.x), int(s.y)), probe.want)) << "screenshot: " << probe.what;
    }

    // What the window really shows, read from the X server's screen.
    std::string screen = XvfbEnvironment::screen_file();
    if (screen.empty()) GTEST_SKIP() << "not our own Xvfb: its screen cannot be read";
    SDL_Window* win = game_window();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(run.runner->frame());
    SDL_Delay(100);
    XScreen x(screen);
    ASSERT_TRUE(x.ok()) << screen;
    int wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetWindowPosition(win, &wx, &wy);
    SDL_GetWindowSize(win, &ww, &wh);
    ASSERT_GT(ww, 0);
    float scale = float(ww) / 720;  // the window keeps the screen's shape, shrunk to fit the display
    for (const Probe& probe : probes) {
        Vec2 s = on_screen(probe.canvas);
        int px = wx + int(s.x * scale), py = wy + int(s.y * scale);
        EXPECT_TRUE(near(x.at(px, py), probe.want)) << "window: " << probe.what << " at " << px << "," << py;
    }
}

// A cursor the game draws itself: on the window at the pointer, by its hot
// spot, and never in a screenshot.
TEST(DesktopWindow, ASoftwareCursorIsDrawnAtThePointer) {
    NEED_DISPLAY();
    GameRun run(true);
    ASSERT_TRUE(run.opened) << run.log_text();
    std::string screen = XvfbEnvironment::screen_file();
    if (screen.empty()) GTEST_SKIP() << "not our own Xvfb: its screen cannot be read";
    Services& s = run.services;
    // The half-white ghost sprite is centred at pixel (940, 610).
    s.set_cursor("red", {2, 2}, CursorMode::ForceSoftware);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);  // the system's pointer is hidden
    std::string shot = run.dir.file("shot.png");
    DriverResult r = run.play("move Room/Ghost\nframes 2\nscreenshot " + shot + "\n");
    ASSERT_TRUE(r.ok) << r.message << "\n" << run.log_text();
    SDL_Delay(100);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(game_window(), &wx, &wy);
    {
        XScreen x(screen);
        ASSERT_TRUE(x.ok());
        EXPECT_TRUE(near(x.at(wx + 945, wy + 615), {255, 0, 0})) << "the cursor's image at the pointer";
        EXPECT_TRUE(near(x.at(wx + 936, wy + 606), {128, 128, 128}, 4)) << "above and left of its hot spot";
    }
    Picture p(shot);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(near(p.at(945, 615), {128, 128, 128}, 4)) << "a screenshot shows no cursor";

    // Back to the system's cursor: the game draws none.
    s.set_cursor("red", {2, 2}, CursorMode::Auto);
    ASSERT_TRUE(run.runner->frame());
    SDL_Delay(100);
    XScreen x(screen);
    ASSERT_TRUE(x.ok());
    EXPECT_TRUE(near(x.at(wx + 945, wy + 615), {128, 128, 128}, 4));
}

// --- SVG rasters ---------------------------------------------------------------------------------

TEST(DesktopPainter, SvgRastersFollowTheShownSizeWithoutRasterisingEveryFrame) {
    NEED_DISPLAY();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the backend draws without a GPU
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("painter", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr);
    {
        TempDir dir;
        Services services;
        services.log.sink = nullptr;
        ScriptRegistry registry;
        World world(services, registry);
        // Twice as wide as high, drawn at its own aspect.
        write_text(dir.file("wide.svg"),
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                   "<rect width=\"40\" height=\"20\" fill=\"#ff8800\"/></svg>");
        world.add_image("wide", dir.file("wide.svg"), 40, 20);
        Object* o = world.create("Wide");
        o->sprite = std::make_unique<Sprite>();
        o->sprite->image = "wide";
        o->sprite->size = {2, 1};
        world.begin();
        desktop::Painter painter(renderer, services.log);
        DrawList list;
        auto frame = [&] {
            world.step(1.0f / 60);
            world.build_draw_list(list);
            painter.draw(world, list, nullptr, {1280, 720});
            painter.end_frame(world);
            // These frames are far quicker than a window's: let a raster that
            // went to the worker land before the next one, as it would in time.
            painter.wait_for_worker();
        };
        for (int i = 0; i < 10; ++i) frame();
        EXPECT_EQ(painter.texture_count(), 1u) << "a sprite that holds still has one raster";

        // Growing a little every frame (a scale tween) reuses rasters in size steps.
        for (int i = 0; i < 60; ++i) {
            o->local_scale = {1 + float(i) / 60, 1 + float(i) / 60, 1};
            frame();
        }
        EXPECT_LE(painter.texture_count(), 6u) << "rasterised for every size it passed through";
        // Held at the new size it gets its own raster; the others go in time.
        for (int i = 0; i < 200; ++i) frame();
        EXPECT_EQ(painter.texture_count(), 1u);
        // The window grows: rasterised again for the new pixel size, and the
        // raster for the old one is let go.
        auto big_frame = [&] {
            world.step(1.0f / 60);
            world.build_draw_list(list);
            painter.draw(world, list, nullptr, {2560, 1440});
            painter.end_frame(world);
        };
        // What the frame's raster budget cannot fit is made on the raster
        // worker (the old raster drawn scaled meanwhile), which these frames,
        // far quicker than a window's, wait for.
        big_frame();
        big_frame();
        painter.wait_for_worker();
        EXPECT_GE(painter.texture_count(), 2u) << "a raster for the larger window";
        for (int i = 0; i < 200; ++i) {
            big_frame();
            painter.wait_for_worker();
        }
        EXPECT_EQ(painter.texture_count(), 1u);
        for (const auto& l : services.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// What cannot show is not drawn: items under the last opaque picture that
// fills the view, and items off the view, which get no raster either. A
// picture with a see-through hole or one that leaves an edge uncovered hides
// nothing, and a translucent plain quad still blends over what is under it.
// Pictures of one colour are drawn as filled rectangles of it, tinted.
TEST(DesktopPainter, OnlyWhatCanShowIsDrawn) {
    NEED_DISPLAY();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("painter", 0, 0, 1280, 720, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr);
    {
        TempDir dir;
        Services services;
        services.log.sink = nullptr;
        ScriptRegistry registry;
        World world(services, registry);
        auto svg = [&](const std::string& name, const std::string& body) {
            write_text(
                dir.file(name + ".svg"),
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"72\">" + body + "</svg>");
            world.add_image(name, dir.file(name + ".svg"), 128, 72);
        };
        svg("red", "<rect width=\"128\" height=\"72\" fill=\"#ff0000\"/>");
        svg("green", "<rect width=\"128\" height=\"72\" fill=\"#00ff00\"/>");
        // Blue with a see-through band across its middle.
        svg("holed",
            "<rect width=\"128\" height=\"30\" fill=\"#0000ff\"/><rect y=\"42\" width=\"128\" "
            "height=\"30\" fill=\"#0000ff\"/>");
        auto sprite = [&](const std::string& name, const std::string& image, int order, Vec2 size) {
            Object* o = world.create(name);
            o->sprite = std::make_unique<Sprite>();
            o->sprite->image = image;
            o->sprite->size = size;
            o->sprite->sorting_order = order;
            return o;
        };
        Object* under = sprite("Under", "red", 0, {4, 4});
        Object* cover = sprite("Cover", "green", 1, {12.8f, 7.2f});
        Object* top = sprite("Top", "red", 2, {1, 1});
        top->local_position = {5, 0, 0};
        Object* away = sprite("Away", "holed", 3, {12.8f, 7.2f});
        away->local_position = {0, 8, 0};  // wholly below the screen
        world.begin();
        desktop::Painter painter(renderer, services.log);
        DrawList list;
        std::vector<Uint32> pixels(1280 * 720);
        auto frame = [&] {
            world.step(1.0f / 60);
            world.build_draw_list(list);
            painter.draw(world, list, nullptr, {1280, 720});
            EXPECT_EQ(
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 1280 * 4),
                0);
            painter.end_frame(world);
            painter.wait_for_worker();
        };
        auto at = [&](int x, int y) { return pixels[size_t(y) * 1280 + size_t(x)] & 0xffffffu; };
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(at(640, 360), 0x00ff00u) << "the cover";
        EXPECT_EQ(at(1140, 360), 0xff0000u) << "drawn after the cover, so in front of it";
        // Pictures of one colour hold a pixel each, not a screen of them:
        // what is held is the top's small rasters (its soft edge is not one
        // colour; a frame with time to spare makes it in a size step first,
        // then at its exact size).
        EXPECT_LT(painter.bytes_held(), size_t(128) << 10);
        // The cover, the top and the red under the cover (drawn in the first
        // frame, before the cover's raster was there); none for the one below the screen.
        EXPECT_GE(painter.texture_count(), 3u);
        EXPECT_LE(painter.texture_count(), 4u);
        const uint64_t hidden = painter.hidden_items();
        EXPECT_GE(hidden, 1u);

        // A tint multiplies the one colour as it does a picture's pixels.
        top->sprite->color = {0.5f, 1, 1, 1};
        frame();
        EXPECT_NEAR(double(at(1140, 360) >> 16), 127.5, 1.5) << std::hex << at(1140, 360);
        EXPECT_EQ(at(1140, 360) & 0xffffu, 0u);
        // A cover with a hole: what is under it shows through.
        auto show = [&](Object* o, const std::string& image) {
            o->sprite->image = image;
            o->sprite->image_id = world.image_id(image);
        };
        show(cover, "holed");
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(at(640, 360), 0xff0000u) << "the red under the hole";
        EXPECT_EQ(at(640, 100), 0x0000ffu);
        // A cover moved off by a little: the red under it shows at the edge.
        show(cover, "green");
        cover->local_position = {0, 0.5f, 0};
        under->sprite->size = {12.8f, 7.2f};
        const uint64_t before = painter.hidden_items();
        for (int i = 0; i < 3; ++i) frame();
        EXPECT_EQ(painter.hidden_items(), before);
        EXPECT_EQ(at(640, 710), 0xff0000u) << "the uncovered edge";
        EXPECT_EQ(at(640, 360), 0x00ff00u);

        // A translucent plain quad over it all blends with what is under it.
        Object* veil = world.create("Veil");
        veil->rect_size = {12.8f, 7.2f};
        veil->image = std::make_unique<Image>();  // no picture: a plain quad of its colour
        veil->image->color = {0, 0, 0, 0.5f};
        veil->image->sorting_order = 10;
        for (int i = 0; i < 2; ++i) frame();
        const Uint32 g = (at(640, 360) >> 8) & 0xff;
        EXPECT_NEAR(double(g), 127.5, 2) << std::hex << at(640, 360);
        EXPECT_EQ(at(640, 360) & 0xff00ffu, 0u);
        for (const auto& l : services.log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// --- dialogs ------------------------------------------------------------------------------------

TEST(DesktopDialogs, ScriptedAnswersPressTheirButtonOnTheNextFrame) {
    Log log;
    log.sink = nullptr;
    desktop::SdlDialogs dialogs(log, /*scripted=*/true);
    std::vector<int> pressed;
    dialogs.scripted_answers = {"Maybe", "No"};
    dialogs.show({"Quit", "Leave the game?", {"Yes", "No"}, [&](int b) { pressed.push_back(b); }});
    EXPECT_TRUE(pressed.empty()) << "answered before the next frame";
    dialogs.answer_pending();
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(dialogs.scripted_answers, std::vector<std::string>{"Maybe"})
        << "an answer for no button is kept";

    // Without an answer the dialog stays open, with a warning, until one comes.
    dialogs.show({"Rate", "Rate us?", {"Later", "Rate", "Never"}, [&](int b) { pressed.push_back(b); }});
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().back().text, "dialog: Rate: no scripted answer");
    dialogs.answer_pending();
    EXPECT_EQ(dialogs.pending(), 1u);
    dialogs.scripted_answers.push_back("Never");
    dialogs.answer_pending();
    EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
    EXPECT_EQ(dialogs.pending(), 0u);
}

// --- the browser -----------------------------------------------------------------------------------

TEST(DesktopBrowser, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
    TempDir dir;
    // A stand-in xdg-open that writes down its arguments.
    std::string fake = dir.file("xdg-open");
    write_text(fake, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + dir.file("args") + "\"\n");
    fs::permissions(fake, fs::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    std::string saved = old_path ? old_path : "";
    setenv("PATH", (dir.path.string() + ":" + saved).c_str(), 1);

    Log log;
    log.sink = nullptr;
    std::string url = "https://example.com/a;touch${IFS}" + dir.file("pwned") + "&b=$(id)";
    std::vector<int> children;
    int pid = desktop::open_in_browser(url, log);
    setenv("PATH", saved.c_str(), 1);
    ASSERT_GT(pid, 0) << (log.lines().empty() ? "" : log.lines().back().text);
    children.push_back(pid);
    desktop::reap_children(children, true);
    EXPECT_TRUE(children.empty());

    std::ifstream in(dir.file("args"));
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(dir.file("pwned")));

    EXPECT_EQ(desktop::open_in_browser("mailto:someone@example.com", log), -1);
    EXPECT_NE(log.lines().back().text.find("refused \"mailto:someone@example.com\""), std::string::npos);
}

// --- the renderer ------------------------------------------------------------------------------------

TEST(DesktopRenderer, CpuRasterisersAreRecognised) {
    EXPECT_TRUE(desktop::is_software_gl("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(desktop::is_software_gl("softpipe"));
    EXPECT_TRUE(desktop::is_software_gl("Software Rasterizer"));
    EXPECT_TRUE(desktop::is_software_gl("Mesa X11 swrast"));
    EXPECT_FALSE(desktop::is_software_gl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(desktop::is_software_gl("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"));
}

// --- sound -------------------------------------------------------------------------------------------

TEST(DesktopAudio, EachPlayerHasItsOwnChannel) {
    TempDir dir;
    write_wav(dir.file("a.wav"), 0.5f);
    write_wav(dir.file("b.wav"), 0.5f);
    write_text(dir.file("broken.wav"), "RIFF nothing here");
    Log log;
    log.sink = nullptr;
    {
        desktop::MixerAudio audio(log);
        if (!audio.device_open()) GTEST_SKIP() << "no sound output, not even SDL's silent one";
        int sa = audio.load("a", dir.file("a.wav"));
        int sb = audio.load("b", dir.file("b.wav"));
        ASSERT_GE(sa, 0);
        ASSERT_GE(sb, 0);
        EXPECT_EQ(audio.load("missing", dir.file("missing.wav")), -1);
        EXPECT_EQ(audio.load("broken", dir.file("broken.wav")), -1);
        EXPECT_NE(log.lines().back().text.find("\"broken\""), std::string::npos);
        int a = audio.add_player(sa, "a");
        int b = audio.add_player(sb, "b");
        int twin = audio.add_player(sa, "twin of a");  // the same sound, a player of its own
        EXPECT_EQ(audio.add_player(42, "nothing"), -1);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ASSERT_GE(twin, 0);

        audio.play(a, 1, 1, false);
        audio.play(b, 0.5f, 2.0f, false);  // a higher pitch, resampled once
        EXPECT_TRUE(audio.is_playing(a));
        EXPECT_TRUE(audio.is_playing(b)) << "different sounds overlap";
        audio.play(a, 1, 1, false);  // restarts on its channel
        EXPECT_TRUE(audio.is_playing(a));
        audio.play(twin, 1, 1, false);
        audio.stop(a);
        EXPECT_FALSE(audio.is_playing(a));
        EXPECT_TRUE(audio.is_playing(b));
        EXPECT_TRUE(audio.is_playing(twin)) << "stopping a player stopped another of its sound";
        audio.stop(twin);

        audio.pause_all();
        EXPECT_TRUE(audio.paused());
        audio.play(a, 1, 0.5f, true);  // started while paused: waits for resume
        audio.resume_all();
        EXPECT_FALSE(audio.paused());
        EXPECT_TRUE(audio.is_playing(a));
        // At double speed the half-second sound ends in a quarter second;
        // the looping one goes on.
        SDL_Delay(600);
        EXPECT_FALSE(audio.is_playing(b));
        EXPECT_TRUE(audio.is_playing(a));
        audio.play(42, 1, 1, false);  // an unknown id does nothing
        EXPECT_EQ(audio.played, (std::vector<std::string>{"a", "b", "a", "twin of a", "a"}));
    }
}

// The game's Ogg Vorbis sounds and an Ogg Opus one load through SDL_mixer
// and no decoder is reported missing.
TEST(DesktopAudio, ReadsOggVorbisAndOpus) {
    Log log;
    log.sink = nullptr;
    desktop::MixerAudio audio(log);
    if (!audio.device_open()) GTEST_SKIP() << "no sound output, not even SDL's silent one";
    std::vector<std::string> files = {ESCAPE_SOURCE_DIR "/tests/engine_loader/fixtures/tone_opus.ogg"};
    for (const auto& entry : std::filesystem::directory_iterator(ESCAPE_ASSET_DIR "/sounds"))
        if (entry.path().extension() == ".ogg") files.push_back(entry.path().string());
    ASSERT_GE(files.size(), 12u);
    for (const auto& f : files) EXPECT_GE(audio.load(f, f), 0) << f;
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("cannot"), std::string::npos) << line.text;
}

}  // namespace

// A player's window of the Android build: the SDK initialises on its own and
// reports it from another thread, loads complete after a short delay, a
// full-screen placeholder stops the game's clock until the escape key closes
// it, and the window's focus reaches the app-state notifier, each handed to
// the frame thread.
TEST(DesktopWindow, APlayersWindowServesPlaceholderAdvertisements) {
    NEED_DISPLAY();
    GameRun run(true, /*scripted=*/false, {}, build_scene, PlatformKind::Android);
    ASSERT_TRUE(run.opened) << run.log_text();
    ads::SimulatedAds* sdk = run.services.simulated_ads;
    ASSERT_NE(sdk, nullptr);
    const std::thread::id frame_thread = std::this_thread::get_id();
    bool initialised = false, on_frame_thread = true;
    std::vector<ads::AppState> states;
    sdk->set_pause_app_during_full_screen(true);
    sdk->initialize([&] {
        sdk->run_on_next_frame([&] {
            on_frame_thread = on_frame_thread && std::this_thread::get_id() == frame_thread;
            initialised = true;
        });
    });
    sdk->subscribe_app_state([&](ads::AppState state) {
        sdk->run_on_next_frame([&, state] {
            on_frame_thread = on_frame_thread && std::this_thread::get_id() == frame_thread;
            states.push_back(state);
        });
    });
    auto frames_until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 600 && !done(); ++i) ASSERT_TRUE(run.runner->frame());
    };
    frames_until([&] { return initialised; });
    EXPECT_TRUE(initialised);

    ads::AdHandle ad = sdk->create_interstitial("unit");
    bool closed = false;
    ad->events.closed = [&] { closed = true; };
    sdk->load(ad, ads::empty_request());
    frames_until([&] { return sdk->is_loaded(ad); });
    ASSERT_TRUE(sdk->is_loaded(ad));
    sdk->show(ad);
    ASSERT_TRUE(run.runner->frame());
    EXPECT_TRUE(sdk->pausing());
    double before = run.world->time();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(run.runner->frame());
    EXPECT_EQ(run.world->time(), before);  // the game stands still under it

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.windowID = SDL_GetWindowID(game_window());
    SDL_PushEvent(&key);
    ASSERT_TRUE(run.runner->frame());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(sdk->pausing());

    for (Uint8 change : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_FOCUS_GAINED)}) {
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = change;
        focus.window.windowID = SDL_GetWindowID(game_window());
        SDL_PushEvent(&focus);
    }
    // The window system may report focus changes of its own as well: look for the pair in order.
    auto has_pair = [&] {
        for (size_t i = 0; i + 1 < states.size(); ++i)
            if (states[i] == ads::AppState::Background && states[i + 1] == ads::AppState::Foreground)
                return true;
        return false;
    };
    frames_until(has_pair);
    EXPECT_TRUE(has_pair());
    EXPECT_TRUE(on_frame_thread);
    sdk->detach();
}

#else

TEST(DesktopWindow, NotBuilt) { GTEST_SKIP() << "this build has no desktop backend"; }

#endif
