// The desktop window against a bare SDL2 program doing the same work:
//   BM_Startup         process start to the first presented frame (the game's
//                      "first frame presented" line, which --verbose shows), and peak
//                      resident memory, of the game on the bundled scene
//                      (arg 0) and of a bare SDL2 program that loads the
//                      scene's images and the font and presents one frame (arg 1)
//   BM_DesktopFrame    one frame of 300 alpha-blended sprites and 20 labels
//                      through the engine and the desktop backend, at 720p or
//                      1080p, with or without the per-frame screen capture
//   BM_BareFrame       the same sprites and labels drawn by bare SDL2 calls,
//                      with or without reading the frame back
//   BM_EngineOnly      the engine's own part of such a frame: step and draw list
// Every window uses SDL's software renderer, as the game picks on a machine
// without a GPU. Without a DISPLAY the program starts its own Xvfb.
#ifdef ESCAPE_HAVE_DESKTOP

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/engine.h"
#include "platform/program.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

// Times start-up by running child programs, and frames inside this process. main either turns into
// the bare child or makes sure there is a display and runs the registered benchmarks. The start-up
// run spawns a program, follows its stderr through a pipe up to the first-frame line, samples its
// memory and then stops it. The engine scene and the bare SDL2 scene take images, places and sizes
// from the same helpers, so a change there moves both sides of the comparison. The display has to
// be in the environment before a window opens or a child starts, since both find it there.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Follows the link to the running binary, so BM_Startup finds the programs beside it whatever the
// working directory. If the link can't be read, the result is an empty string.
std::string self_dir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// --- child processes ----------------------------------------------------------------------

pid_t spawn(const std::vector<std::string>& args, int& err_fd) {
    // On success the caller owns the pipe's read end in err_fd and the child, and must close the
    // one and reap the other. If the pipe can't be made, err_fd is left untouched, so callers set
    // it to -1 first.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<char*> argv;
    // The pointers reach into the strings of `args`, which outlive the spawn call; the list must
    // end in a null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order they are added: stderr goes into the pipe,
    // stdout is dropped, and the child's copy of the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or the reader would never see end of file
    // when the child dies.
    close(fds[1]);
    err_fd = fds[0];
    return pid;
}

// Reads the child's stderr until a line holds `marker`; false on timeout or end.
bool wait_for_line(int fd, const std::string& marker, std::string& seen) {
    std::string line;
    pollfd p{fd, POLLIN, 0};
    // The 20 seconds bound each silence, not the whole wait: every byte that arrives starts them
    // afresh.
    while (poll(&p, 1, 20000) > 0) {
        char c;
        if (read(fd, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        // Only finished lines are collected, the matching one included; BM_Startup puts them in
        // its error message.
        seen += line + "\n";
        if (line.find(marker) != std::string::npos) return true;
        line.clear();
    }
    return false;
}

// VmHWM is the kernel's high-water mark of resident memory, so one late reading still gives the
// peak. It is in kB: 51200 becomes 50. The result is 0 when the process is gone or the line is
// missing.
double peak_rss_mb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        // Skips the rest of the line, so that the next word read is a key and not a value.
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// Makes a display for the benchmarks when there is none.
struct Xvfb {
    // Stays -1 when a display was already there or the server didn't start, and then the
    // destructor has nothing to stop.
    pid_t pid = -1;
    Xvfb() {
        const char* d = std::getenv("DISPLAY");
        // A DISPLAY that is set but empty counts as none.
        if (d && *d) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        // With -displayfd the server picks a free display number itself and writes it, with a
        // newline, to the pipe once it is ready. Reading that line therefore also serves as the
        // wait for start-up.
        std::vector<std::string> args{
            "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1200x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        // Ends at the newline, at end of file if the server exits, or after ten seconds without a
        // byte.
        while (pid > 0 && poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        // A server that answers "99" gives ":99". SDL in this process reads the variable later,
        // and spawned children get it through environ. With no number, DISPLAY is left as it was.
        if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~Xvfb() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// --- the bare program ------------------------------------------------------------------------

std::vector<std::string> scene_images(const std::string& scene) {
    std::vector<std::string> paths;
    std::ifstream in(scene);
    // Parses without exceptions: a missing or malformed file gives a discarded value, which is no
    // object, so the list comes back empty. Image paths are taken relative to the scene file's
    // folder.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("images") && j["images"].is_object())
        for (auto& [name, path] : j["images"].items())
            if (path.is_string())
                paths.push_back((fs::path(scene).parent_path() / path.get<std::string>()).string());
    return paths;
}

// What any SDL2 game must do before its first frame: window, renderer, the
// scene's images as textures, the font, one presented frame.
int bare_startup(const std::string& scene) {
    // Keeps SDL from putting the window's framebuffer on screen through an accelerated renderer,
    // so the software path is what gets measured. It must be set before the window exists.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    std::vector<SDL_Texture*> textures;
    for (const auto& path : scene_images(scene))
        if (SDL_Surface* s = IMG_Load(path.c_str())) {
            textures.push_back(SDL_CreateTextureFromSurface(r, s));
            SDL_FreeSurface(s);
        }
    TTF_Font* font = TTF_OpenFont(kFont, 40);
    SDL_Surface* ts = font ? TTF_RenderUTF8_Blended(font, "Escape", SDL_Color{255, 255, 255, 255}) : nullptr;
    SDL_Texture* text = ts ? SDL_CreateTextureFromSurface(r, ts) : nullptr;
    if (ts) SDL_FreeSurface(ts);
    SDL_RenderClear(r);
    for (SDL_Texture* t : textures) SDL_RenderCopy(r, t, nullptr, nullptr);
    if (text) SDL_RenderCopy(r, text, nullptr, nullptr);
    SDL_RenderPresent(r);
    // BM_Startup waits for the words "first frame presented", so they must stay the same here and
    // there.
    std::fprintf(stderr, "bare: first frame presented (%zu images)\n", textures.size());
    // The program has to stay alive after its frame while the parent reads its memory. SDL turns
    // the parent's SIGTERM into SDL_QUIT, which ends this loop.
    SDL_Event e;
    while (SDL_WaitEvent(&e) && e.type != SDL_QUIT) {
    }
    for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
    if (text) SDL_DestroyTexture(text);
    if (font) TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}

// Uses manual time, so that only the span from the spawn to the marker line counts; clearing the
// data folder, the settling wait and stopping the child stay outside it.
void BM_Startup(benchmark::State& state) {
    bool bare = state.range(0) == 1;
    std::string dir = self_dir();
    std::string scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json";
    fs::path data = fs::temp_directory_path() / ("escape-bench-desktop-" + std::to_string(getpid()));
    double rss = 0;
    for (auto _ : state) {
        std::error_code ec;
        // Each run of the game starts with no data folder, so nothing saved by the run before can
        // change its start-up.
        fs::remove_all(data, ec);
        std::vector<std::string> args =
            bare ? std::vector<std::string>{dir + "/bench_desktop", "--bare-startup", scene}
                 : std::vector<std::string>{dir + "/escape-room", "--verbose", "--data-dir", data.string()};
        int fd = -1;
        auto start = Clock::now();
        pid_t pid = spawn(args, fd);
        std::string seen;
        bool ok = pid > 0 && wait_for_line(fd, "first frame presented", seen);
        auto end = Clock::now();
        if (ok) {
            // Standing a while on the first screen: the peak after it settled.
            SDL_Delay(500);
            rss += peak_rss_mb(pid);
        }
        // Comes after the memory reading, since the figures in /proc go with the process. Waiting
        // for the child keeps it from overlapping the next start.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (fd >= 0) close(fd);
        // After SkipWithError the loop must be left by hand. The child is already reaped and the
        // pipe closed by now.
        if (!ok) {
            state.SkipWithError(("no first frame from " + args[0] + ":\n" + seen).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    // `rss` is a sum over the runs; kAvgIterations divides it by their number.
    state.counters["peak_rss_MB"] = benchmark::Counter(rss, benchmark::Counter::kAvgIterations);
    state.SetLabel(bare ? "bare SDL2 program" : "escape-room, bundled scene");
}
BENCHMARK(BM_Startup)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- frames ----------------------------------------------------------------------------------

constexpr int kSprites = 300, kLabels = 20;
const char* const kArt[] = {"items/gem.svg",      "items/key.svg",   "items/cog_gold.svg", "items/bulb.svg",
                            "items/note.svg",     "rooms/clock.svg", "rooms/padlock.svg",  "rooms/desk.svg",
                            "rooms/bookcase.svg", "ui/gear.svg"};
constexpr int kArtCount = int(sizeof kArt / sizeof kArt[0]);

// Where sprite i goes, in world units (100 pixels a unit at 720p), and its look.
struct Placed {
    float x, y, size, turn, alpha;
};
// Lays the sprites out in 20 columns and 15 rows; every third one is turned, by a number of
// degrees. Sprite 21 is in column 1, row 1: x = -6 + 0.63 = -5.37, y = -3.2 + 0.45 = -2.75, size
// 0.5, turn 777 % 360 = 57.
Placed place_sprite(int i) {
    return {-6.0f + float(i % 20) * 0.63f, -3.2f + float(i / 20) * 0.45f, 0.5f + float(i % 7) * 0.08f,
            float((i * 37) % 360) * float(i % 3 == 0), 0.85f};
}

struct Vec2i {
    int w = 1, h = 1;
};
Vec2i art_size(int k) {
    Vec2i v;
    eng::read_image_size(std::string(ESCAPE_ASSET_DIR) + "/art/" + kArt[k], v.w, v.h);
    return v;
}
// A sprite's longer side is its size; the other keeps the art's aspect.
float aspect_w(Vec2i n) { return n.w >= n.h ? 1.0f : float(n.w) / float(n.h); }
// For a 200 × 100 image the width factor is 1 and this one 0.5, so a sprite of size 0.8 is 0.8 ×
// 0.4.
float aspect_h(Vec2i n) { return n.h >= n.w ? 1.0f : float(n.h) / float(n.w); }

struct EngineScene {
    eng::Engine engine;
    eng::Services& services = engine.services;
    std::unique_ptr<eng::World>& world = engine.world;
    std::unique_ptr<eng::Runner>& runner = engine.runner;

    explicit EngineScene(int height, bool window = true, int sprites = kSprites, int label_count = kLabels) {
        services.log.sink = nullptr;
        eng::EngineSetup setup;  // no scene file: the scene is built below
        // Multiplies before dividing: 720 gives 1280 and 1080 gives 1920, while 16 / 9 alone would
        // be 1 in whole numbers.
        setup.backend.width = height * 16 / 9;
        setup.backend.height = height;
        setup.backend.vsync = false;
        // A failed start leaves the scene unbuilt; BM_DesktopFrame checks `runner` for this before
        // it draws.
        if (!engine.start(setup, window ? eng::make_desktop_backend() : eng::make_headless_backend())) return;
        for (int k = 0; k < kArtCount; ++k) {
            std::string path = std::string(ESCAPE_ASSET_DIR) + "/art/" + kArt[k];
            Vec2i size = art_size(k);
            world->add_image("art" + std::to_string(k), path, size.w, size.h);
        }
        for (int i = 0; i < sprites; ++i) {
            Placed p = place_sprite(i);
            eng::Object* o = world->create("s" + std::to_string(i));
            o->local_position = {p.x, p.y, 0};
            o->local_rotation.z = p.turn;
            o->sprite = std::make_unique<eng::Sprite>();
            o->sprite->image = "art" + std::to_string(i % kArtCount);
            Vec2i n = art_size(i % kArtCount);
            o->sprite->size = {p.size * aspect_w(n), p.size * aspect_h(n)};
            o->sprite->color.a = p.alpha;
            o->sprite->sorting_order = i % 5;
        }
        for (int i = 0; i < label_count; ++i) {
            eng::Object* o = world->create("l" + std::to_string(i));
            // Four columns and five rows; label 5 lands at (-1.7, 2.7). BM_BareFrame repeats these
            // numbers, the font size and the colour, so they must change together.
            o->local_position = {-5.0f + float(i % 4) * 3.3f, 3.0f - float(i / 4) * 0.3f, 0};
            o->rect_size = {3, 0.3f};
            o->text = std::make_unique<eng::Text>();
            o->text->text = "Label number " + std::to_string(i);
            o->text->font_size = 0.22f;
            o->text->color = {1, 1, 0.8f, 1};
            o->text->sorting_order = 10;
        }
        engine.begin();
    }
};

void BM_DesktopFrame(benchmark::State& state) {
    bool capture = state.range(1) == 1;
    bool empty = state.range(2) == 1;
    EngineScene scene(int(state.range(0)), true, empty ? 0 : kSprites, empty ? 0 : kLabels);
    if (!scene.runner) {
        state.SkipWithError("cannot open the desktop window");
        return;
    }
    for (int i = 0; i < 90; ++i) scene.runner->frame();  // every raster and text made
    // The window is shrunk to fit a smaller screen, and would then be drawn
    // at the screen's size: measure only at the size asked for.
    int height = int(state.range(0)), width = height * 16 / 9;
    eng::Capture drawn = scene.services.capture_frame();
    scene.runner->frame();
    if (drawn.width != width || drawn.height != height) {
        state.SkipWithError(("the window is drawn at " + std::to_string(drawn.width) + "x" +
                             std::to_string(drawn.height) + ", not " + std::to_string(width) + "x" +
                             std::to_string(height) + ": give the X server a screen that large")
                                .c_str());
        return;
    }
    for (auto _ : state) {
        // The picture is thrown away; the cost of taking it shows as the difference from the run
        // without capture.
        if (capture) scene.services.capture_frame();
        scene.runner->frame();
    }
    state.SetLabel(std::string(empty ? "empty scene" : "300 sprites, 20 labels") +
                   (capture ? ", with screen capture" : ""));
}
// Args: screen height, capture every frame, empty scene (the capture's own cost).
BENCHMARK(BM_DesktopFrame)
    ->Args({720, 0, 0})
    ->Args({720, 1, 0})
    ->Args({1080, 0, 0})
    ->Args({1080, 1, 0})
    ->Args({720, 0, 1})
    ->Args({720, 1, 1})
    ->Args({1080, 0, 1})
    ->Args({1080, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Runs headless, so no window drawing is in the figure. The draw list is kept between rounds, as a
// fresh one would add its own allocations to each.
void BM_EngineOnly(benchmark::State& state) {
    EngineScene scene(720, /*window=*/false);
    eng::DrawList list;
    for (auto _ : state) {
        scene.world->step(1.0f / 60);
        scene.world->build_draw_list(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = double(list.items.size());
}
BENCHMARK(BM_EngineOnly)->Unit(benchmark::kMicrosecond);

// The same sprites and labels with bare SDL2 calls: textures made once at the
// size they are shown, then 320 copies and a present a frame.
void BM_BareFrame(benchmark::State& state) {
    int height = int(state.range(0)), width = height * 16 / 9;
    bool read_back = state.range(1) == 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Smooth scaling and turning, as the game draws.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no display");
        return;
    }
    TTF_Init();
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(r, &out_w, &out_h);
    if (out_w != width || out_h != height) {
        state.SkipWithError(("the window is " + std::to_string(out_w) + "x" + std::to_string(out_h) +
                             ", not " + std::to_string(width) + "x" + std::to_string(height))
                                .c_str());
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        TTF_Quit();
        SDL_Quit();
        return;
    }
    // The view is 7.2 units high: 100 pixels a unit at 720, 150 at 1080.
    float ppu = float(height) / 7.2f;
    struct Drawn {
        SDL_Texture* t;
        SDL_FRect dst;
        double turn;
    };
    std::vector<Drawn> sprites;
    std::vector<SDL_Texture*> art;
    for (int i = 0; i < kSprites; ++i) {
        Placed p = place_sprite(i);
        Vec2i n = art_size(i % kArtCount);
        float pw = std::round(p.size * aspect_w(n) * ppu), ph = std::round(p.size * aspect_h(n) * ppu);
        std::string path = std::string(ESCAPE_ASSET_DIR) + "/art/" + kArt[i % kArtCount];
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, int(pw), int(ph)) : nullptr;
        // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here whether or not the
        // image loaded.
        if (rw) SDL_RWclose(rw);
        SDL_Texture* t = s ? SDL_CreateTextureFromSurface(r, s) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (!t) continue;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(t, Uint8(p.alpha * 255));
        art.push_back(t);
        // World (0, 0) is the window's centre and world y points up, while SDL's points down,
        // hence the minus. At 720p the point (-6, -3.2) becomes pixel (40, 680).
        float cx = float(width) / 2 + p.x * ppu, cy = float(height) / 2 - p.y * ppu;
        // SDL turns clockwise for positive angles, so the sign is flipped. `sprites` only borrows
        // the texture; `art` is the list it is destroyed from.
        sprites.push_back({t, {std::round(cx - pw / 2), std::round(cy - ph / 2), pw, ph}, -double(p.turn)});
    }
    TTF_Font* font = TTF_OpenFont(kFont, int(std::lround(0.22f * ppu)));
    for (int i = 0; font && i < kLabels; ++i) {
        std::string label = "Label number " + std::to_string(i);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, label.c_str(), SDL_Color{255, 255, 204, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        float cx = float(width) / 2 + (-5.0f + float(i % 4) * 3.3f) * ppu;
        float cy = float(height) / 2 - (3.0f - float(i / 4) * 0.3f) * ppu;
        // Labels follow the sprites in the list and so are drawn over them. The surface's size is
        // still needed here, so it is freed only afterwards.
        sprites.push_back({t, {cx - float(s->w) / 2, cy - float(s->h) / 2, float(s->w), float(s->h)}, 0});
        art.push_back(t);
        SDL_FreeSurface(s);
    }
    std::vector<Uint32> pixels(size_t(width) * size_t(height));
    auto frame = [&] {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Drawn& d : sprites) {
            if (d.turn == 0)
                SDL_RenderCopyF(r, d.t, nullptr, &d.dst);
            else
                SDL_RenderCopyExF(r, d.t, nullptr, &d.dst, d.turn, nullptr, SDL_FLIP_NONE);
        }
        // Must come before the present, after which SDL no longer promises what the back buffer
        // holds. The row length is four bytes a pixel.
        if (read_back) SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
        SDL_RenderPresent(r);
        SDL_Event e;
        // Empties the event queue each frame, so that window events don't pile up during a long
        // run.
        while (SDL_PollEvent(&e)) {
        }
    };
    for (int i = 0; i < 30; ++i) frame();
    for (auto _ : state) frame();
    for (SDL_Texture* t : art) SDL_DestroyTexture(t);
    if (font) TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    TTF_Quit();
    SDL_Quit();
    state.SetLabel(read_back ? "reading the frame back" : "");
}
BENCHMARK(BM_BareFrame)
    ->Args({720, 0})
    ->Args({720, 1})
    ->Args({1080, 0})
    ->Args({1080, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The bare child is split off before the display and the benchmark library are set up: it inherits
// DISPLAY from its parent, and its flag is not one of the library's. `display` lives until main
// returns, so its server outlasts every benchmark.
int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--bare-startup") return bare_startup(argv[2]);
    Xvfb display;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else

#include <cstdio>

// Still links and exits with 0, so running it in such a build counts as success.
int main() {
    std::puts("bench_desktop: this build has no desktop backend (SDL2 development packages missing)");
    return 0;
}

#endif
