// The desktop's ties to the rest of the system: message-box dialogs, the
// browser, and the choice between the accelerated and the software renderer.
#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "desktop.h"

// Queues dialogs and date or time pickers and answers them once per call of answer_pending, from
// scripted answers or through SDL message boxes. The show methods only queue; the request's
// callbacks run later, inside answer_pending, so a request they make goes into the same member
// queues. Apart from that, open_in_browser starts xdg-open and returns a process id, which the
// caller keeps in a list for reap_children to collect. choose_renderer combines an environment
// variable, the device directory and the name OpenGL reports into one choice with its reason.
extern char** environ;

namespace eng::desktop {

// --- dialogs ------------------------------------------------------------------------------

namespace {

// Labels must match exactly, case included, and the first of two equal labels wins. An empty label
// matches an empty-labelled button.
int button_index(const DialogRequest& request, const std::string& label) {
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i] == label) return int(i);
    return -1;
}

}  // namespace

// The check for an answer is only a warning: the request is queued either way, and an answer added
// later can still press it. Nothing is taken from scripted_answers here.
void SdlDialogs::show(DialogRequest request) {
    if (scripted_) {
        bool answered = false;
        for (const auto& a : scripted_answers) answered = answered || button_index(request, a) >= 0;
        if (!answered) log_.warning("dialog: " + request.title + ": no scripted answer");
    }
    pending_.push_back(std::move(request));
}

void SdlDialogs::show_picker(PickerRequest request) {
    if (scripted_) {
        // v is scratch space: the parsers are called only to learn whether some answer would fit.
        PickedValue v;
        bool answered = false;
        for (const auto& a : scripted_answers)
            answered = answered || (request.date ? parse_date(a, v) : parse_time(a, v));
        if (!answered)
            log_.warning(std::string("dialog: ") + (request.date ? "date" : "time") +
                         " picker: no scripted answer");
    }
    pickers_.push_back(std::move(request));
}

// Takes the first queued answer that parses as the wanted kind and removes it, so each answer
// serves one picker. Without a match, out and the queue stay as they were.
bool SdlDialogs::scripted_value(const PickerRequest& request, PickedValue& out) {
    for (size_t i = 0; i < scripted_answers.size(); ++i) {
        // Each try starts from a fresh copy of the initial value, so nothing a failed parse wrote
        // carries over.
        PickedValue v = request.initial;
        if (!(request.date ? parse_date(scripted_answers[i], v) : parse_time(scripted_answers[i], v)))
            continue;
        scripted_answers.erase(scripted_answers.begin() + std::ptrdiff_t(i));
        out = v;
        return true;
    }
    return false;
}

bool SdlDialogs::pick_with_player(PickerRequest& request) {
    // A small picker of message boxes: each press steps the value by a day (a
    // quarter hour) and reports the change; "OK" closes the picker with it.
    PickedValue v = request.initial;
    for (;;) {
        // The message box gets a pointer into this string, so it has to live until
        // SDL_ShowMessageBox returns.
        std::string shown = v.text(request.date);
        const char* back = request.date ? "- 1 day" : "- 15 min";
        const char* ahead = request.date ? "+ 1 day" : "+ 15 min";
        SDL_MessageBoxButtonData buttons[] = {
            {0, 0, back}, {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}, {0, 2, ahead}};
        SDL_MessageBoxData data{};
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        data.window = window_;
        data.title = request.date ? "Pick a date" : "Pick a time";
        data.message = shown.c_str();
        data.numbuttons = 3;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            log_.error(std::string("dialog: cannot show the picker: ") + SDL_GetError());
            return false;
        }
        // SDL leaves -1 when the box is closed without a button; that keeps the current value,
        // just as OK does.
        if (pressed == 1 || pressed < 0) {
            if (request.on_close) request.on_close(v);
            return true;
        }
        // Button id 0 steps back; the only other id left here is 2, which steps ahead.
        int step = pressed == 0 ? -1 : 1;
        if (request.date) {
            static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            // Length of a month with the Gregorian leap rule: February has 29 days in 2024 and
            // 2000, but 28 in 1900.
            auto last = [&](int y, int m) {
                bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
                return days[m - 1] + (m == 2 && leap ? 1 : 0);
            };
            // last() indexes days with month - 1, so a month outside 1 to 12 has to be replaced
            // before the step.
            if (v.month < 1 || v.month > 12) v.month = 1;
            v.day += step;
            // Stepping back from 2024-03-01 gives day 0, so the month becomes 2 and the day
            // last(2024, 2) = 29. The month and year must change before last() is asked.
            if (v.day < 1) {
                if (--v.month < 1) v.month = 12, --v.year;
                v.day = last(v.year, v.month);
            } else if (v.day > last(v.year, v.month)) {
                v.day = 1;
                if (++v.month > 12) v.month = 1, ++v.year;
            }
        } else {
            // The time wraps within one day: 23:50 plus 15 is 1445, which becomes 5, or 00:05.
            // 00:05 minus 15 is -10; % keeps the sign in C++, so 1440 is added to reach 1430, or
            // 23:50.
            int minutes = ((v.hour * 60 + v.minute + step * 15) % 1440 + 1440) % 1440;
            v.hour = minutes / 60;
            v.minute = minutes % 60;
        }
        if (request.on_change) request.on_change(v);
    }
}

// Answers are tried in the order queued. One that fits no button of this dialog stays for another
// dialog, and the one used is removed.
int SdlDialogs::scripted_answer(const DialogRequest& request) {
    for (size_t i = 0; i < scripted_answers.size(); ++i) {
        int button = button_index(request, scripted_answers[i]);
        if (button < 0) continue;
        scripted_answers.erase(scripted_answers.begin() + std::ptrdiff_t(i));
        return button;
    }
    return -1;
}

int SdlDialogs::ask_player(const DialogRequest& request) {
    // SDL lists buttons in the order given; empty labels are left out, and
    // the button ids keep the request's indices.
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Request indices of the first and last labelled buttons: for "", "Yes", "No" they are 1 and
    // 2.
    int first = -1, last = -1;
    for (size_t i = 0; i < request.buttons.size() && i < 3; ++i) {
        if (request.buttons[i].empty()) continue;
        if (first < 0) first = int(i);
        last = int(i);
        buttons.push_back({0, int(i), request.buttons[i].c_str()});
    }
    // With no label to show, a lone OK stands in and reports index 0, even if the request lists no
    // buttons.
    if (buttons.empty()) {
        buttons.push_back({0, 0, "OK"});
        first = last = 0;
    }
    // A single button gets both flags, so Return and Escape both press it.
    for (auto& b : buttons) {
        if (b.buttonid == first) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.buttonid == last) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = window_;
    data.title = request.title.c_str();
    data.message = request.message.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        log_.error("dialog: " + request.title + ": cannot show a message box: " + SDL_GetError());
        return -1;
    }
    // Closing the box counts as the escape button, the last one.
    return pressed < 0 ? last : pressed;
}

// Pickers go first, so a dialog opened by a picker's callback is still handled in this call, while
// a picker opened by a dialog's button waits for the next one.
void SdlDialogs::answer_pending() {
    if (!pickers_.empty()) {
        // The queue is moved out before the loop because a callback may call show_picker, which
        // would grow the vector being walked.
        std::vector<PickerRequest> waiting = std::move(pickers_);
        pickers_.clear();
        std::vector<PickerRequest> unanswered;
        for (auto& picker : waiting) {
            PickedValue v;
            if (!scripted_) {
                pick_with_player(picker);
            } else if (scripted_value(picker, v)) {
                // Both callbacks run, change before close, as when a player steps the value and
                // then presses OK.
                if (picker.on_change) picker.on_change(v);
                if (picker.on_close) picker.on_close(v);
            } else {
                unanswered.push_back(std::move(picker));
            }
        }
        // Requests added by callbacks go behind the unanswered ones, so the order of asking is
        // kept.
        for (auto& picker : pickers_) unanswered.push_back(std::move(picker));
        pickers_ = std::move(unanswered);
    }
    if (pending_.empty()) return;
    // A dialog opened by a button's action waits for the next frame.
    std::vector<DialogRequest> waiting = std::move(pending_);
    pending_.clear();
    std::vector<DialogRequest> unanswered;
    for (auto& request : waiting) {
        int button = scripted_ ? scripted_answer(request) : ask_player(request);
        // Only scripted dialogs are kept for a later answer.
        if (scripted_ && button < 0) {
            unanswered.push_back(std::move(request));
            continue;
        }
        // In scripted mode button came from button_index, so it is a valid index into
        // request.buttons.
        if (scripted_) log_.info("dialog: " + request.title + ": pressed " + request.buttons[size_t(button)]);
        if (button >= 0 && request.on_button) request.on_button(button);
    }
    for (auto& request : pending_) unanswered.push_back(std::move(request));
    pending_ = std::move(unanswered);
}

// --- the browser ------------------------------------------------------------------------------

int open_in_browser(const std::string& url, Log& log) {
    if (!is_web_address(url)) {
        log.warning("open url: refused \"" + printable_text(hide_credentials(url)) +
                    "\": only http and https addresses are opened");
        return -1;
    }
    // The address is one argument of xdg-open, never part of a command line.
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    // The child gets /dev/null as standard input, so it cannot read what is typed in the game's
    // terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int err = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno. Success means only that the
    // process was started; its exit status is not known here.
    if (err != 0) {
        log.error("open url: cannot start xdg-open for " + hide_credentials(url) + ": " + std::strerror(err));
        return -1;
    }
    log.info("open url: " + hide_credentials(url));
    return int(pid);
}

// Without wait it only polls: waitpid returns 0 for a child still running, which stays in the
// list. ECHILD means there is no such child left to collect, so that entry goes too.
void reap_children(std::vector<int>& children, bool wait) {
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [wait](int pid) {
                                      int status = 0;
                                      pid_t r = waitpid(pid_t(pid), &status, wait ? 0 : WNOHANG);
                                      return r == pid_t(pid) || (r < 0 && errno == ECHILD);
                                  }),
                   children.end());
}

// --- the renderer ------------------------------------------------------------------------------

bool is_software_gl(const std::string& gl_renderer) {
    std::string s = gl_renderer;
    // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software"})
        if (s.find(cpu) != std::string::npos) return true;
    return false;
}

namespace {

bool has_gpu_device() {
    std::error_code ec;
    // With the error code overload a missing directory gives an empty range instead of an
    // exception, so the answer is then false.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// Asks OpenGL who draws, through a small hidden window; "" when OpenGL is not there.
std::string probe_gl_renderer() {
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) return "";
    std::string name;
    if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
        using GetString = const unsigned char* (*)(unsigned int);
        auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned int kGlRenderer = 0x1F01;
        // The string belongs to OpenGL, so it is copied into name before the context is deleted.
        if (get)
            if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
        SDL_GL_DeleteContext(ctx);
    }
    SDL_DestroyWindow(w);
    return name;
}

}  // namespace

// The cheap checks come first: a valid environment setting decides alone, any other value is
// ignored, and without a device no probe window is opened. An empty probe result still chooses
// acceleration.
RendererChoice choose_renderer() {
    if (const char* forced = std::getenv("ESCAPE_RENDERER")) {
        std::string f = forced;
        if (f == "software") return {true, "ESCAPE_RENDERER=software"};
        if (f == "accelerated") return {false, "ESCAPE_RENDERER=accelerated"};
    }
    if (!has_gpu_device()) return {true, "no GPU device in /dev/dri"};
    std::string gl = probe_gl_renderer();
    if (gl.empty()) return {false, "OpenGL renderer unknown"};
    if (is_software_gl(gl)) return {true, "OpenGL draws on the CPU (" + gl + ")"};
    return {false, "OpenGL on " + gl};
}

}  // namespace eng::desktop
