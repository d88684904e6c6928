// Platform services: the small interfaces through which the game reaches the
// outside world. Each backend (headless, desktop, web) provides them; what
// the headless ones do is recorded (backend.h's Recorder) so tests and the
// driver can check it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math.h"
#include "storage.h"

namespace eng {

namespace ads {
class AdsSdk;
class SimulatedAds;
}  // namespace ads
namespace push {
class PushSdk;
}
namespace shots {
class ScreenshotManager;
}
class Http;

// --- log -----------------------------------------------------------------------
enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Prints "[info] text", "[warning] text" or "[error] text" on stderr.
void log_to_stderr(const LogLine& line);

class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // Lines are also passed here (stderr by default); empty to stay quiet.
    std::function<void(const LogLine&)> sink = log_to_stderr;
    // Keeping every line is for tests and the driver; a player's run keeps the last few.
    size_t keep = 100000;

private:
    std::vector<LogLine> lines_;
};

// --- addresses ---------------------------------------------------------------------
// An http or https address with a host and nothing a shell, a page or a log
// could misread (spaces, control characters, quotes, backslashes). Every
// backend opens only these.
bool is_web_address(std::string_view url);
// The text with control characters shown as '?', cut to a readable length.
std::string printable_text(std::string_view text);
// The text with the user and password of every address in it
// ("https://user:pass@host/") shown as "(credentials)", for logs.
std::string hide_credentials(std::string_view text);

// --- which build the game behaves as --------------------------------------------
enum class PlatformKind { Desktop, Android, Web };
const char* platform_name(PlatformKind p);
bool parse_platform(std::string_view s, PlatformKind& out);

// --- sound ---------------------------------------------------------------------
// A sound is loaded once; players are made for it, each a voice of its own:
// two players of one sound play, restart and stop apart.
class Audio {
public:
    virtual ~Audio() = default;
    // Loads a sound file under a name; returns its id or -1 with a log line.
    virtual int load(const std::string& name, const std::string& path) = 0;
    // A new player of the loaded sound `sound`; `name` is what `played`
    // records when it plays. Returns its id, or -1 for an unknown sound.
    virtual int add_player(int sound, const std::string& name) = 0;
    // Plays the player from the start (a playing one restarts).
    virtual void play(int player, float volume, float pitch, bool loop) = 0;
    virtual void stop(int player) = 0;
    virtual bool is_playing(int player) const = 0;
    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
    virtual bool paused() const = 0;
    // Names of the players played since the start, in order (kept by every
    // backend for the driver).
    std::vector<std::string> played;
};

// --- native dialogs ---------------------------------------------------------------
struct DialogRequest {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // up to three labels; an empty label may be shown or left out
    std::function<void(int index)> on_button;
};

// The package's button dialogs: each button runs its action, then the dialog closes.
DialogRequest one_button_dialog(std::string title, std::string message, std::string label,
                                std::function<void()> action);
DialogRequest two_button_dialog(std::string title, std::string message, std::string yes, std::string no,
                                std::function<void()> yes_action, std::function<void()> no_action);
DialogRequest three_button_dialog(std::string title, std::string message, std::string accept,
                                  std::string neutral, std::string decline,
                                  std::function<void()> accept_action, std::function<void()> neutral_action,
                                  std::function<void()> decline_action);

// A date (year, month 1-12, day) or a time of day (hour, minute).
struct PickedValue {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0;
    std::string text(bool date) const;  // "1992-05-10" or "13:45"
};
// Parses "YYYY-MM-DD" (a real calendar date) or "HH:MM".
bool parse_date(std::string_view s, PickedValue& out);
bool parse_time(std::string_view s, PickedValue& out);

struct PickerRequest {
    bool date = true;  // a date picker, else a time picker
    PickedValue initial;
    std::function<void(const PickedValue&)> on_change;
    std::function<void(const PickedValue&)> on_close;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Opens a dialog; the answer arrives through on_button on a later frame
    // (or at once on backends whose dialogs block).
    virtual void show(DialogRequest request) = 0;
    // Opens a date or time picker; the chosen value arrives through on_change
    // and on_close on a later frame.
    virtual void show_picker(PickerRequest request) = 0;
    // The automation driver's `answer LABEL`: the label to press in the next
    // dialog, or the date or time a picker takes.
    std::vector<std::string> scripted_answers;
};

// --- screen capture ---------------------------------------------------------------
struct Capture {
    int texture = -1;  // backend texture handle, shown through RawImage
    int width = 0, height = 0;
};

// --- the pointer's image -----------------------------------------------------------
// How a cursor image is shown: by the system, as a hardware cursor where there
// is one (Auto), or drawn by the game over every frame (ForceSoftware), which
// keeps its full size and colours wherever system cursors are limited.
enum class CursorMode { Auto, ForceSoftware };

// --- everything together ---------------------------------------------------------------
struct Services {
    Log log;
    PlatformKind platform = PlatformKind::Desktop;
    std::string app_id = "com.example.escaperoom";
    std::string data_dir;    // persistent-data folder, created by the program
    std::string scene_file;  // the scene file the World was loaded from ("" when built in code)
    uint32_t seed = 0;       // 0: seeded from the clock

    Audio* audio = nullptr;
    Dialogs* dialogs = nullptr;
    // Files kept between runs (the save file). Desktop and headless use the
    // POSIX files this starts with; a backend with a store of its own (the
    // web build) puts it here when it opens.
    std::unique_ptr<Storage> storage = std::make_unique<PosixStorage>();
    ads::AdsSdk* ads = nullptr;
    ads::SimulatedAds* simulated_ads = nullptr;  // the same SDK, for the driver; null for a real one
    shots::ScreenshotManager* screenshots = nullptr;
    push::PushSdk* push = nullptr;
    Http* http = nullptr;  // web requests; none in a run that makes no requests

    // Opens an address for the player; backends refuse what they cannot open safely.
    std::function<void(const std::string& url)> open_url;
    // Calls a function of the hosting page by name (the web build); false when
    // the page has no such function. Empty on builds without a page.
    std::function<bool(const std::string& name)> call_page_function;
    std::function<void()> quit;
    // An empty image is the system's own pointer; the hot spot is in the
    // image's pixels from its top-left corner.
    std::function<void(const std::string& image, Vec2 hot_spot, CursorMode mode)> set_cursor;
    std::function<void()> vibrate;
    // Captures the last rendered frame; backends without a screen return an
    // empty capture of the canvas size.
    std::function<Capture()> capture_frame;
    std::function<bool(const std::string& path)> save_capture_png;

    // Set by `quit` (or the game directly); the frame loop ends after it.
    bool quit_requested = false;
};

}  // namespace eng
