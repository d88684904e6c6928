// The headless backend: a virtual screen with a fixed 1/60 s clock and no
// rendering. Its services record what the game asked for (sounds played,
// dialogs shown; addresses opened, cursor and vibrations in its Recorder) so
// tests and the automation driver can check it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ads.h"
#include "backend.h"
#include "push.h"
#include "screenshot.h"
#include "scripted_dialogs.h"
#include "sound_length.h"

namespace eng {

namespace {

constexpr float kFrameTime = 1.0f / 60;

// --- sound ---------------------------------------------------------------------------

// Plays nothing, but keeps each player's playing state on the fixed clock so
// scripts that wait for a sound to end behave as with real output.
class HeadlessAudio : public Audio {
public:
    explicit HeadlessAudio(Log& log) : log_(log) {}

    int load(const std::string& name, const std::string& path) override {
        bool readable = false;
        float length = sound_file_seconds(path, readable);
        if (!readable) {
            log_.error("audio: cannot open sound \"" + name + "\": " + path);
            return -1;
        }
        lengths_.push_back(length);
        return int(lengths_.size()) - 1;
    }
    int add_player(int sound, const std::string& name) override {
        if (sound < 0 || sound >= int(lengths_.size())) return -1;
        players_.push_back({name, lengths_[size_t(sound)]});
        return int(players_.size()) - 1;
    }
    void play(int id, float /*volume*/, float pitch, bool loop) override {
        if (!valid(id)) return;
        Player& p = players_[size_t(id)];
        played.push_back(p.name);
        p.playing = true;
        p.loop = loop;
        p.pitch = pitch > 0 ? pitch : 1;
        p.elapsed = 0;
    }
    void stop(int id) override {
        if (valid(id)) players_[size_t(id)].playing = false;
    }
    bool is_playing(int id) const override { return valid(id) && players_[size_t(id)].playing; }
    void pause_all() override { paused_ = true; }
    void resume_all() override { paused_ = false; }
    bool paused() const override { return paused_; }

    // Moves the clock of every playing player on; those that reach their sound's end stop.
    void advance(float dt) {
        if (paused_) return;
        for (auto& p : players_) {
            if (!p.playing || p.loop) continue;
            p.elapsed += dt * p.pitch;
            if (p.elapsed >= p.length) p.playing = false;
        }
    }

private:
    struct Player {
        std::string name;
        float length = 0;  // seconds; 0 when the header could not tell
        bool playing = false, loop = false;
        float pitch = 1, elapsed = 0;
    };
    bool valid(int id) const { return id >= 0 && id < int(players_.size()); }

    Log& log_;
    std::vector<float> lengths_;  // by sound id
    std::vector<Player> players_;
    bool paused_ = false;
};

// --- PNG of one colour -------------------------------------------------------------------

uint32_t crc32(const unsigned char* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put_be32(std::string& out, uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_be32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put_be32(out, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// An RGB PNG of width × height filled with one colour; the image data is a
// zlib stream of stored (uncompressed) blocks, which every reader accepts.
std::string solid_png(int width, int height, Color c) {
    auto channel = [](float v) { return char(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255 + 0.5f)); };
    std::string row(1 + size_t(width) * 3, '\0');  // filter byte 0, then the pixels
    for (int x = 0; x < width; ++x) {
        row[1 + x * 3] = channel(c.r);
        row[2 + x * 3] = channel(c.g);
        row[3 + x * 3] = channel(c.b);
    }
    std::string raw;
    raw.reserve(row.size() * height);
    for (int y = 0; y < height; ++y) raw += row;

    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    size_t pos = 0;
    do {
        size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        bool last = pos + n == raw.size();
        z += char(last ? 1 : 0);
        z += char(n & 0xff);
        z += char(n >> 8);
        z += char(~n & 0xff);
        z += char((~n >> 8) & 0xff);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    put_be32(z, b << 16 | a);

    std::string ihdr;
    put_be32(ihdr, uint32_t(width));
    put_be32(ihdr, uint32_t(height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace

    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", "");
    return png;
}

// --- the backend ------------------------------------------------------------------------

class HeadlessBackend : public Backend {
public:
    ~HeadlessBackend() override {
        if (!services_) return;
        // The services outlive the backend: leave nothing that points into it.
        Services& s = *services_;
        if (s.audio == audio_.get()) s.audio = nullptr;
        if (s.dialogs == dialogs_.get()) s.dialogs = nullptr;
        if (s.ads == ads_.get()) s.ads = nullptr, s.simulated_ads = nullptr;
        if (s.screenshots == screenshots_.get()) s.screenshots = nullptr;
        if (s.push == push_.get()) s.push = nullptr;
        s.open_url = nullptr;
        s.set_cursor = nullptr;
        s.vibrate = nullptr;
        s.capture_frame = nullptr;
        s.save_capture_png = nullptr;
    }

    bool open(Services& services, const BackendOptions& options) override {
        services_ = &services;
        width_ = options.width > 0 ? options.width : 1280;
        height_ = options.height > 0 ? options.height : 720;
        audio_ = std::make_unique<HeadlessAudio>(services.log);
        dialogs_ = std::make_unique<ScriptedDialogs>(services.log);
        services.audio = audio_.get();
        services.dialogs = dialogs_.get();
        // Only the Android build is served advertisements; the driver decides
        // when they load, show and close.
        ads_ = std::make_unique<ads::SimulatedAds>(services.log, services.platform == PlatformKind::Android);
        services.ads = ads_.get();
        services.simulated_ads = ads_.get();
        screenshots_ = std::make_unique<shots::ScreenshotManager>(services);
        screenshots_->screen_width = width_;
        screenshots_->screen_height = height_;
        services.screenshots = screenshots_.get();
        push_ = std::make_unique<push::RecordingPush>(services.log);
        services.push = push_.get();

        Services* s = &services;
        recorder_ = {};
        services.open_url = [this, s](const std::string& url) {
            if (!is_web_address(url)) {
                s->log.warning("open url: refused \"" + printable_text(hide_credentials(url)) +
                               "\": only http and https addresses open");
                return;
            }
            recorder_.opened_urls.push_back(url);
            s->log.info("open url: " + hide_credentials(url));
        };
        services.quit = [s] { s->quit_requested = true; };
        services.set_cursor = [this](const std::string& image, Vec2, CursorMode mode) {
            recorder_.cursor = image;
            recorder_.cursor_mode = mode;
        };
        services.vibrate = [this] { ++recorder_.vibrations; };
        services.capture_frame = [this] { return Capture{-1, width_, height_}; };
        services.save_capture_png = [this](const std::string& path) { return save_png(path); };
        return true;
    }

    void scene_loaded(World& world) override { world.camera().screen = {float(width_), float(height_)}; }

    bool poll(World& world) override {
        world.camera().screen = {float(width_), float(height_)};
        audio_->advance(kFrameTime);
        dialogs_->answer_open_dialogs();
        screenshots_->deliver();
        ads_->clock += kFrameTime;
        ads_->run_next_frame_callbacks();
        return true;
    }

    void present(World&, const DrawList& list) override { clear_ = list.clear; }
    // The game stands still while a full-screen advertisement is up (the
    // SDK's pause option), as the app does on a phone.
    float frame_time() override { return ads_->pausing() ? 0.0f : kFrameTime; }
    bool headless() const override { return true; }
    Recorder* recorder() override { return &recorder_; }

private:
    bool save_png(const std::string& path) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out) {
            std::string png = solid_png(width_, height_, clear_);
            out.write(png.data(), std::streamsize(png.size()));
            out.close();
        }
        if (!out) {
            services_->log.error("screenshot: cannot write " + path);
            return false;
        }
        services_->log.info("screenshot: " + path);
        return true;
    }

    Services* services_ = nullptr;
    int width_ = 1280, height_ = 720;
    Color clear_{0, 0, 0, 1};
    std::unique_ptr<HeadlessAudio> audio_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<ads::SimulatedAds> ads_;
    std::unique_ptr<shots::ScreenshotManager> screenshots_;
    std::unique_ptr<push::RecordingPush> push_;
    Recorder recorder_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace eng
