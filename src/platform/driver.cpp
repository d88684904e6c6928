// The automation driver. Each command acts through the World's real input
// routing (the pointer and keys a player would use) or checks what the game
// did; see docs/automation.md for the commands.
#include "driver.h"
#include "driver_ads.h"

#include <chrono>

#include "http.h"
#include "readable.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <span>
#include <sstream>

namespace eng {

namespace {

// Runs automation scripts line by line against the World. run_file loads a script for run_text,
// which splits each line into words and passes them to command; that finds the row in the command
// table and calls its function with a Call holding the driver, the words, the row and the error
// text. A command returns true, or fills the error and returns false, and the first failure ends
// the script. The held button, the log and sound marks and the line on which the game quit live in
// the Driver, so one line's effect carries over to the next.
constexpr int kFramesPerSecond = 60;
constexpr int kWaitLogFrames = 60 * kFramesPerSecond;  // the longest `wait log`
// With the press and the release, a drag plays 1 + 10 + 1 = 12 frames.
constexpr int kDragSteps = 10;
// Frames a key that acts through the focus may still play after its own (a drop plays 12).
constexpr int kMaxFocusFrames = 30;
// Presses `focus PATH` may make: more than a screen holds targets.
constexpr int kMaxFocusPresses = 200;
// Every split of the words costs two joins and up to two object lookups, so the work grows with
// the square of the word count.
constexpr size_t kMaxDragWords = 64;

// Splits a line into words. Double quotes group words with spaces (with \"
// and \\ escapes inside them); a # at the start of a word begins a comment.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // The outer loop makes one word per turn. Carriage returns count as spaces, so scripts with
    // Windows line ends split the same way.
    size_t i = 0, n = line.size();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && space(line[i])) ++i;
        if (i >= n || line[i] == '#') break;
        std::string word;
        // A quote may open in the middle of a word and the word goes on after it closes: Room/"Red
        // Box"/Lid is one word, Room/Red Box/Lid. A # met here is an ordinary character, since
        // comments are looked for only between words.
        while (i < n && !space(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash inside quotes takes the next character as it is, whichever it is, so
                // \n gives the letter n. As an escaped quote is consumed here, it does not end the
                // quoted part.
                if (c == '\\' && i < n) c = line[i++];
                word += c;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        }
        // Pushed even when empty, so that "" counts as an argument; `answer ""` depends on this.
        words.push_back(word);
    }
    return true;
}

// Joins the words from index from up to but not including to, with single spaces. Runs of spaces
// in an unquoted path or text therefore shrink to one; quoting keeps them.
std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to && i < words.size(); ++i) {
        if (i > from) s += ' ';
        s += words[i];
    }
    return s;
}

// A decimal number ("12", "-0.5", "2e3"); strtod alone would also take
// "0x10" as sixteen, and "inf" or "nan".
bool parse_number(const std::string& s, double& out) {
    // The character test shuts out hexadecimal and the words inf and nan, but not odd sequences:
    // "1-2" passes it and is refused below, because strtod stops after the 1.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole text must have been used and the result must be finite: "1e999" overflows to
    // infinity and is refused.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// Accepts whole numbers from 0 to ten million in any form parse_number reads, so "2e3" is 2000
// while "1.5" fails. The range is tested before the conversion to int, and out is written only on
// success.
bool parse_count(const std::string& s, int& out) {
    double v = 0;
    if (!parse_number(s, v) || v < 0 || v > 1e7 || v != std::floor(v)) return false;
    out = int(v);
    return true;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// Equal as text, or element by element with numbers compared to float precision.
bool same_value(const std::string& expected, const std::string& found) {
    // Equal text settles it at once, which also covers values that are not numbers. Otherwise both
    // sides are split at commas and must have the same number of elements.
    if (expected == found) return true;
    auto a = split(expected, ','), b = split(found, ',');
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        double x = 0, y = 0;
        if (!parse_number(a[i], x) || !parse_number(b[i], y)) return false;
        // The tolerance is 1e-5, scaled up for values above 1. Around 100 it is 0.001, so 100 and
        // 100.0005 match; 0.1 and 0.10002 differ by 0.00002 and do not.
        if (std::fabs(x - y) > 1e-5 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)))) return false;
    }
    return true;
}

// Reads "PATH:Type.field", "PATH:Type.field[3]" or "PATH:field" (the first
// script of the object that has the field) through the type table.
bool read_script_field(World& world, const std::string& field_path, std::string& value, std::string& error) {
    // The last colon splits path from field, so the object path may hold colons itself.
    size_t colon = field_path.rfind(':');
    if (colon == std::string::npos) {
        error = "unknown state field " + in_quotes(field_path) +
                " (a script field is field_path PATH:ScriptType.field)";
        return false;
    }
    std::string path = field_path.substr(0, colon), rest = field_path.substr(colon + 1);
    // -1 means that no index was written, and the whole field is then read.
    int index = -1;
    if (!rest.empty() && rest.back() == ']') {
        size_t open = rest.rfind('[');
        // For "slots[3]" the bracket opens at 5 and the size is 8, so the text between the
        // brackets has 8 - 5 - 2 = 1 character. The brackets are then cut off, leaving "slots" for
        // the lookup.
        if (open == std::string::npos || !parse_count(rest.substr(open + 1, rest.size() - open - 2), index)) {
            error = "bad index in " + in_quotes(field_path);
            return false;
        }
        rest.resize(open);
    }
    // The first dot separates the script type from the field. Without a dot the type stays empty,
    // and the loop below then accepts any script type.
    size_t dot = rest.find('.');
    std::string type = dot == std::string::npos ? "" : rest.substr(0, dot);
    std::string field = dot == std::string::npos ? rest : rest.substr(dot + 1);

    Object* o = world.find(path);
    if (!o) {
        error = "unknown object " + in_quotes(path);
        return false;
    }
    const FieldInfo* info = nullptr;
    const Script* script = nullptr;
    for (const auto& s : o->scripts()) {
        if (!s->type() || (!type.empty() && s->type()->name != type)) continue;
        // The assignment is meant: find_field's result is kept and tested in one step. A script
        // without the field leaves info null and the search moves on to the next script, so a null
        // info after the loop means that none had it.
        if ((info = s->type()->find_field(field))) {
            script = s.get();
            break;
        }
    }
    if (!info) {
        error = type.empty() ? "no script of " + in_quotes(path) + " has a field " + in_quotes(field)
                             : in_quotes(path) + " has no script " + in_quotes(type) + " with a field " +
                                   in_quotes(field);
        return false;
    }
    // A secret field reads as a fixed text instead of its value. Since that text is not an array,
    // indexing a secret field fails below with "not an array".
    json j = info->secret ? json("(hidden)") : info->dump(*script);
    if (index >= 0) {
        if (!j.is_array() || size_t(index) >= j.size()) {
            error = in_quotes(field_path) + ": index " + std::to_string(index) + " is out of range (" +
                    (j.is_array() ? std::to_string(j.size()) + " elements" : std::string("not an array")) +
                    ")";
            return false;
        }
        // The element lives inside j, so a copy of it is made before j is overwritten.
        j = json(j[size_t(index)]);
    }
    value = value_text(j);
    return true;
}

// Why an object is not active in the hierarchy: itself, or which ancestor.
std::string inactive_reason(const Object* o) {
    // The object's own switch is tested first, then the ancestors from the nearest outwards, so
    // the message names the closest one that is switched off. The last text is for an object whose
    // chain shows no such switch.
    if (!o->active_self()) return "it is switched off itself";
    for (const Object* p = o->parent(); p; p = p->parent())
        if (!p->active_self()) return "its ancestor " + in_quotes(p->path()) + " is switched off";
    return "it is inactive";
}

// Every script field of the scene, for games without a shared state of
// their own: {"Room/Switch": {"Toggle_Button": {"presses": 1}}}.
json dump_script_fields(const World& world) {
    json all = json::object();
    // An explicit stack walks the scene depth first. Roots and children are pushed in reverse, so
    // the first of them is popped first and a parent is handled before its children.
    std::vector<const Object*> stack;
    for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        json scripts = json::object();
        for (const auto& s : o->scripts()) {
            // Scripts without a type have no field table to read. An object left with no entry is
            // not written at all.
            if (!s->type()) continue;
            json fields = json::object();
            for (const auto& f : s->type()->fields) fields[f.name] = f.secret ? json("(hidden)") : f.dump(*s);
            scripts[s->type()->name] = std::move(fields);
        }
        if (!scripts.empty()) all[o->path()] = std::move(scripts);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    return all;
}

// from is an index into the log, normally the mark of the caller. If it is at or past the end
// there is nothing to list.
std::string recent_lines(const std::vector<LogLine>& lines, size_t from) {
    if (from >= lines.size()) return "no log line since then";
    std::string s = "the lines since then are:";
    // Shows at most the last eight lines. With from = 10 and 30 lines, 20 are new, so start is 22
    // and the dots say that some were skipped; with 15 lines start stays 10 and all five are
    // listed.
    size_t start = lines.size() - from > 8 ? lines.size() - 8 : from;
    if (start > from) s += " ...";
    for (size_t i = start; i < lines.size(); ++i) s += "\n    " + lines[i].text;
    return s;
}

}  // namespace

// The textual form compared by `expect state`: booleans true/false, numbers
// as written, texts bare, arrays comma-separated.
std::string value_text(const json& j) {
    // read_script_field passes its values through here, so a change of format changes what scripts
    // must write in `expect state`.
    switch (j.type()) {
        case json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(j.get<int64_t>());
        case json::value_t::number_unsigned:
            return std::to_string(j.get<uint64_t>());
        case json::value_t::number_float: {
            char buf[32];
            // Six significant digits hide the noise of a float widened to double: 0.1f prints as
            // 0.1. Large values lose digits, so 1234567.0 prints as 1.23457e+06.
            std::snprintf(buf, sizeof buf, "%.6g", j.get<double>());
            return buf;
        }
        case json::value_t::string:
            return j.get<std::string>();
        case json::value_t::null:
            return "null";
        // Elements go through the same conversion, so nested arrays come out flat: [[1,2],3] reads
        // 1,2,3. An empty array gives an empty text.
        case json::value_t::array: {
            std::string s;
            for (size_t i = 0; i < j.size(); ++i) {
                if (i) s += ',';
                s += value_text(j[i]);
            }
            return s;
        }
        // What is left, such as an object, is written as compact JSON.
        default:
            return j.dump();
    }
}

// The frame function plays one frame and returns false once the game has quit.
Driver::Driver(World& world, const GameHooks& hooks, std::function<bool()> frame)
    : world_(world), hooks_(hooks), frame_(std::move(frame)) {}

DriverResult Driver::run_file(const std::string& path) {
    // Tested before opening, because opening a pipe could block and a directory can open without
    // giving any text.
    if (const std::string kind = not_a_regular_file(path); !kind.empty())
        return {false, 0, path + ": cannot read the script: " + kind};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, 0, path + ": cannot read the script"};
    std::stringstream text;
    text << in.rdbuf();
    DriverResult r = run_text(text.str());
    // run_text has already put the line number in the message, so only the file name is added
    // here.
    if (!r.ok) r.message = path + ": " + r.message;  // "FILE: line 12: ..."
    return r;
}

// Stops at the first line that fails. Line numbers start again at 1 on each call, but the log and
// sound marks and the held button are not reset here.
DriverResult Driver::run_text(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    line_ = 0;
    while (std::getline(in, line)) {
        ++line_;
        std::vector<std::string> words;
        std::string error;
        // A blank line or a comment splits into no words and is skipped before command is called,
        // since command reads words[0].
        if (split_words(line, words, error) && (words.empty() || command(words, error))) continue;
        return {false, line_, "line " + std::to_string(line_) + ": " + error};
    }
    return {};
}

bool Driver::settle_network(double limit, std::string& error) {
    Http* http = world_.services().http;
    // Without a web service there is nothing to wait for, which counts as settled.
    if (!http) return true;
    // The game clock stands still while the driver waits in real time; each
    // time requests end, one frame hands their results over, which may start
    // the next request of a chain.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    // The time limit is set once, before the loop, so it covers the whole chain of requests and
    // not each request. It is tested only while a request is in flight.
    for (int quiet = 0; quiet < 3 && !ended();) {
        size_t before = http->in_flight();
        // Leaves as soon as the count drops below its value at the start, so with three requests
        // running the first to end gets its frame at once, without waiting for the other two.
        while (before > 0 && http->in_flight() >= before) {
            double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                error = "net settle: still waiting after " + value_text(json(limit)) + " s for";
                for (const auto& u : http->pending()) error += " " + u;
                return false;
            }
            // Waits in slices of at most 50 ms, and less when less time is left, so the count and
            // the limit are looked at again soon.
            http->wait(std::min(left, 0.05));
        }
        // Settled once three frames in a row end with nothing in flight and
        // nothing new asked for (a routine may take a frame to make its request).
        size_t asked = http->requested.size();
        run_frames(1);
        // The frame just played may have started a request. Even one that was asked for and ended
        // within the frame makes requested longer, so the count of quiet frames starts over at 0.
        quiet = http->in_flight() == 0 && http->requested.size() == asked ? quiet + 1 : 0;
    }
    return true;
}

// Plays up to n frames and stops early when the frame function reports the end, noting the script
// line it happened on for can_play's message. Callers that do more afterwards have to ask ended()
// themselves; this returns nothing.
void Driver::run_frames(int n) {
    for (int i = 0; i < n && !ended(); ++i)
        if (!frame_()) ended_line_ = line_;
}

// --- the command table -----------------------------------------------------------------

// Every command the driver knows is one row of Commands::rows: its name, its
// arguments, the function that runs it and its help line. `help`, the "did
// you mean" of an unknown command, the usage messages and the command tables
// of docs/automation.md are all made from the rows (docs/engine.md says how
// to add one).
struct Driver::Commands {
    struct Call;
    // Rows are written with designated initialisers, so a field left out takes the default given
    // here. The optional texts default to "" and not to null, which lets usage and
    // commands_markdown test their first character directly.
    struct Row {
        // The command's word, or its word and a sub-word ("expect active").
        const char* name;
        // The words after the name as `help` and the doc show them; " | "
        // separates two forms ("PATH | X Y" is `click PATH` and `click X Y`).
        const char* args = "";
        // Returns true on success. On false the function must have filled Call::error, as that
        // text is all the script's author gets to see.
        bool (*run)(Call&) = nullptr;
        // The section of docs/automation.md that lists the command; nullptr
        // for a command word's own row, which runs when no sub-word matches.
        const char* group = nullptr;
        const char* help = "";   // one line: what `help` shows and the doc starts with
        const char* more = "";   // what the doc adds after the help line
        const char* usage = "";  // the usage message where it is not the forms of name and args
    };
    static const Row rows[];
    static std::span<const Row> all();  // the rows (their number is known after the table)

    // The row a line runs: the one named by its first two words, else by its first.
    static const Row* find(const std::vector<std::string>& words) {
        // Two-word names are tried first, so `wait log TEXT` reaches its own row and not `wait`.
        // If the second word names no sub-command, the line falls to the row of its first word:
        // `key nonsense` runs `key`, which prints the usage.
        if (words.size() >= 2)
            for (const Row& r : all())
                if (r.name == words[0] + " " + words[1]) return &r;
        for (const Row& r : all())
            if (r.name == words[0]) return &r;
        return nullptr;
    }
    static std::string first_word(const Row& r) {
        std::string name = r.name;
        // For a one-word name find returns npos, and substr then gives the whole name.
        return name.substr(0, name.find(' '));
    }
    // "click PATH", "click X Y".
    static std::vector<std::string> forms(const Row& r) {
        // Splits args only at a bar with a space on both sides. "PATH | X Y" of click gives "click
        // PATH" and "click X Y", while "ok|fail" stays in one piece. Empty args give the bare
        // name, so the result has at least one form.
        std::vector<std::string> out;
        std::string args = r.args;
        for (size_t from = 0;;) {
            size_t bar = args.find(" | ", from);
            std::string arg = args.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
            out.push_back(arg.empty() ? std::string(r.name) : std::string(r.name) + " " + arg);
            if (bar == std::string::npos) return out;
            // 3 is the length of " | ".
            from = bar + 3;
        }
    }
    static std::string join_forms(const Row& r) {
        std::string s;
        for (const std::string& f : forms(r)) s += (s.empty() ? "" : " | ") + f;
        return s;
    }
    // A row's own usage text wins; otherwise the message is built from its forms.
    static std::string usage(const Row& r) { return *r.usage ? std::string(r.usage) : join_forms(r); }
    // "key escape | key back | key space": every listed form of a command word.
    static std::string family_usage(const std::string& word) {
        // Rows without a group are left out, so the fallback row of a word does not list itself.
        std::string s;
        for (const Row& r : all())
            if (r.group && first_word(r) == word) s += (s.empty() ? "" : " | ") + join_forms(r);
        return s;
    }
    // The sub-words of a command word, in table order: "active", "inactive", ...
    static std::vector<std::string> sub_words(const std::string& word) {
        // The length test drops a word's own row even when it has a group, as `focus` has beside
        // `focus arrows`. The + 1 skips the space between the two words.
        std::vector<std::string> out;
        for (const Row& r : all()) {
            std::string name = r.name;
            if (r.group && first_word(r) == word && name.size() > word.size())
                out.push_back(name.substr(word.size() + 1));
        }
        return out;
    }
    static std::vector<std::string> command_words() {
        // Each first word is listed once, at the place where the table first uses it.
        std::vector<std::string> out;
        for (const Row& r : all())
            if (std::find(out.begin(), out.end(), first_word(r)) == out.end()) out.push_back(first_word(r));
        return out;
    }

    // --- what the commands share -------------------------------------------------------
    struct Call {
        // The references point at what Driver::command was given, so a Call is good only for the
        // length of one command.
        Driver& d;
        const std::vector<std::string>& words;
        const Row& row;
        std::string& error;

        // Counts the words after the command word, a sub-word included: `expect active Door` has
        // 2. That is why checks with a sub-word ask need_args for one more than they show. words
        // is never empty here.
        size_t argc() const { return words.size() - 1; }
        const std::string& cmd() const { return words[0]; }
        std::string rest(size_t from) const { return join(words, from, words.size()); }
        World& world() const { return d.world_; }

        // Returns false so that a command can set the message and fail in one return statement;
        // need_args builds on this.
        bool usage_error() {
            error = "usage: " + usage(row);
            return false;
        }
        bool need_args(size_t n) { return argc() >= n || usage_error(); }
        // Commands that play frames cannot go on once the game has quit.
        bool can_play() {
            if (!d.ended()) return true;
            error = cmd() + ": the game has already quit (during line " + std::to_string(d.ended_line_) + ")";
            return false;
        }
        // Screen position of an object: the centre of its collider, else of its bounds.
        bool target(const std::string& path, Vec2& screen) {
            // Looks the object up again for each command and reports the first obstacle: no such
            // object, inactive, or nothing to point at. screen is written only on success.
            Object* o = world().find(path);
            if (!o) {
                error = "unknown object " + in_quotes(path);
                return false;
            }
            if (!o->active_in_hierarchy()) {
                error = cmd() + " " + path + ": the object is inactive (" + inactive_reason(o) + ")";
                return false;
            }
            Rect r = o->collider ? o->collider_bounds() : o->bounds();
            // Refused only when both sides are empty; bounds with extent in a single direction
            // still give a centre to point at. An object with a collider skips this test.
            if (!o->collider && r.width() <= 0 && r.height() <= 0) {
                error = cmd() + " " + path + ": the object has no collider or bounds to point at";
                return false;
            }
            screen = world().camera().world_to_screen(r.center());
            return true;
        }
        // Screen pixels written "X Y"; a position off the screen is refused, as
        // no player can point there.
        bool position(const std::string& x_word, const std::string& y_word, Vec2& screen) {
            double x = 0, y = 0;
            // This failure leaves error untouched, so callers first make sure with is_position
            // that both words are numbers.
            if (!parse_number(x_word, x) || !parse_number(y_word, y)) return false;
            Vec2 size = world().camera().screen;
            // The far edges count as inside: on a screen 800 wide, x = 800 is accepted and 801
            // refused.
            if (x < 0 || y < 0 || x > size.x || y > size.y) {
                error = cmd() + " " + x_word + " " + y_word + ": the position lies outside the " +
                        std::to_string(int(size.x)) + " x " + std::to_string(int(size.y)) + " screen";
                return false;
            }
            screen = {float(x), float(y)};
            return true;
        }
        bool is_position(size_t from) const {
            double v = 0;
            // Tests only that two numeric words stand at from; whether they lie on the screen is
            // left to position. Too few words give false, which keeps the indexing in range.
            return from + 1 < words.size() && parse_number(words[from], v) &&
                   parse_number(words[from + 1], v);
        }
        // A pointer position from words [from, to): two numbers are screen
        // pixels, anything else an object path (its centre).
        bool point(size_t from, size_t to, Vec2& screen) {
            // Exactly two numeric words are pixels. An object whose path is "3 4" has to be
            // quoted, which makes it one word and so a path.
            if (to - from == 2 && is_position(from)) return position(words[from], words[from + 1], screen);
            return target(join(words, from, to), screen);
        }
        // The pointer as the driver holds it; `move` keeps the button as it is.
        void pointer(Vec2 p, bool held) {
            // The button state is remembered so that a later `move` can pass it on and turn into a
            // drag after a `press`.
            d.held_ = held;
            world().set_pointer(p, held);
        }
        // Press and release each get a frame of their own, so the game sees the button go down
        // before it comes up.
        void press_release(Vec2 p) {
            pointer(p, true);
            d.run_frames(1);
            pointer(p, false);
            d.run_frames(1);
        }
        // `key NAME`: the key, then one frame.
        bool press_key(Key key) {
            // The key's name is the one argument; extra words after it are refused with the list
            // of the word's keys.
            if (argc() != 1) {
                error = "usage: " + family_usage(cmd());
                return false;
            }
            if (!can_play()) return false;
            world().press_key(key);
            d.run_frames(1);
            // A key that acts through the focus plays its press (and drop) to the end.
            for (int i = 0; i < kMaxFocusFrames && world().focus_busy() && !d.ended(); ++i) d.run_frames(1);
            return true;
        }
    };

    // --- pointer and keys --------------------------------------------------------------
    static bool click(Call& c) {
        Vec2 p;
        // The order decides which error is reported: missing arguments, then a bad target, then a
        // game that has quit. The pointer is not touched until all three have passed, and the
        // other pointer commands follow the same pattern.
        if (!c.need_args(1) || !c.point(1, c.words.size(), p) || !c.can_play()) return false;
        c.press_release(p);
        return true;
    }
    static bool press(Call& c) {
        Vec2 p;
        if (!c.need_args(1) || !c.point(1, c.words.size(), p) || !c.can_play()) return false;
        c.pointer(p, true);
        c.d.run_frames(1);
        return true;
    }
    static bool move(Call& c) {
        Vec2 p;
        if (!c.need_args(1) || !c.point(1, c.words.size(), p) || !c.can_play()) return false;
        // Passes on the button state left by the last pointer call, so the same command hovers or
        // drags.
        c.pointer(p, c.d.held_);
        c.d.run_frames(1);
        return true;
    }
    static bool release(Call& c) {
        if (!c.can_play()) return false;
        // Releases at the World's own pointer position, so the pointer does not jump.
        c.pointer(c.world().pointer().screen, false);
        c.d.run_frames(1);
        return true;
    }
    static bool tap(Call& c) {
        // Both words are known to be numbers after this, so a refusal by position below always
        // comes with a message.
        if (c.argc() != 2 || !c.is_position(1)) return c.usage_error();
        Vec2 p;
        if (!c.position(c.words[1], c.words[2], p) || !c.can_play()) return false;
        c.press_release(p);
        return true;
    }
    // Where a click on the object would land, for tools that play the game by
    // screen positions (the browser tests).
    static bool where(Call& c) {
        Vec2 p;
        if (!c.need_args(1) || !c.target(c.rest(1), p)) return false;
        // Plays no frame, so it needs no can_play and still answers after the game has quit. The
        // position is rounded to whole pixels.
        c.world().log().info("where " + c.rest(1) + " " + std::to_string(int(std::lround(p.x))) + " " +
                             std::to_string(int(std::lround(p.y))));
        return true;
    }
    static bool drag(Call& c) {
        const auto& words = c.words;
        const size_t argc = c.argc();
        if (!c.need_args(2)) return false;
        // Each way of splitting the words is tried: a bound on them keeps that cheap.
        if (argc > kMaxDragWords) {
            c.error = "drag: " + std::to_string(argc) +
                      " words are more than two object paths take (at most " + std::to_string(kMaxDragWords) +
                      ")";
            return false;
        }
        // FROM and TO are each an object path or two numbers (screen pixels).
        // Paths may hold spaces: between two paths take the one split of the
        // words into two existing objects (quoting makes it explicit).
        size_t end = words.size(), split = 0;
        // split is the index of TO's first word, with FROM in [1, split). `drag 10 20 Door` starts
        // with a position, so TO begins at 3; `drag Door 10 20` ends with one, so TO begins at end
        // - 2 = 2. In `drag Red Box Blue Box` the loop tries 2, 3 and 4 and keeps 3 if both halves
        // exist.
        if (c.is_position(1))
            split = 3;
        else if (argc >= 3 && c.is_position(end - 2))
            split = end - 2;
        else
            for (size_t k = 2; k <= argc; ++k)
                if (c.world().find(join(words, 1, k)) && c.world().find(join(words, k, end))) {
                    // The loop goes on after a hit on purpose: a second valid split makes the line
                    // ambiguous, and guessing could drag the wrong object.
                    if (split) {
                        c.error =
                            "drag: the words split into two paths in more than one way; quote the paths";
                        return false;
                    }
                    split = k;
                }
        if (!split) split = argc == 2 ? 2 : 0;  // report which of the two is unknown
        // Also catches a line with only one position: `drag 10 20` sets split to 3, which equals
        // end, so no words are left for TO.
        if (!split || split >= end) {
            c.error = "drag: cannot split " + in_quotes(c.rest(1)) +
                      " into two pointer positions (object paths or X Y); quote the paths";
            return false;
        }
        Vec2 from, to;
        // Both ends are worked out before the press, so a bad TO fails without leaving the button
        // down. TO is therefore a fixed screen point, and an object that moves during the drag is
        // not followed.
        if (!c.point(1, split, from) || !c.point(split, end, to) || !c.can_play()) return false;
        c.pointer(from, true);
        c.d.run_frames(1);
        // t runs from 0.1 to 1.0. The last step already stands on TO with the button held, so the
        // game gets one frame over the target before the release.
        for (int i = 1; i <= kDragSteps; ++i) {
            float t = float(i) / kDragSteps;
            c.pointer({lerp(from.x, to.x, t), lerp(from.y, to.y, t)}, true);
            c.d.run_frames(1);
        }
        c.pointer(to, false);
        c.d.run_frames(1);
        return true;
    }
    static bool key_escape(Call& c) { return c.press_key(Key::Escape); }
    static bool key_back(Call& c) { return c.press_key(Key::Back); }
    static bool key_space(Call& c) { return c.press_key(Key::Space); }
    static bool key_tab(Call& c) { return c.press_key(Key::Tab); }
    static bool key_shift_tab(Call& c) { return c.press_key(Key::ShiftTab); }
    static bool key_left(Call& c) { return c.press_key(Key::Left); }
    static bool key_right(Call& c) { return c.press_key(Key::Right); }
    static bool key_up(Call& c) { return c.press_key(Key::Up); }
    static bool key_down(Call& c) { return c.press_key(Key::Down); }
    static bool key_enter(Call& c) { return c.press_key(Key::Enter); }
    static bool key_backspace(Call& c) { return c.press_key(Key::Backspace); }
    // A gamepad's buttons are the keys the backends map them to.
    static bool pad_a(Call& c) { return c.press_key(Key::Enter); }
    static bool pad_b(Call& c) { return c.press_key(Key::Backspace); }
    static bool pad_y(Call& c) { return c.press_key(Key::Space); }
    static bool pad_start(Call& c) { return c.press_key(Key::Escape); }
    static bool pad_up(Call& c) { return c.press_key(Key::Up); }
    static bool pad_down(Call& c) { return c.press_key(Key::Down); }
    static bool pad_left(Call& c) { return c.press_key(Key::Left); }
    static bool pad_right(Call& c) { return c.press_key(Key::Right); }
    // `focus PATH`: Tab or Shift+Tab, whichever reaches PATH in fewer presses,
    // until the focus is on it; the keys pressed are logged as script lines,
    // so a script written with it can be turned into one of keys alone.
    static bool focus_on(Call& c) {
        if (!c.need_args(1) || !c.can_play()) return false;
        const std::string path = c.rest(1);
        Object* o = c.world().find(path);
        if (!o) {
            c.error = "unknown object " + in_quotes(path);
            return false;
        }
        std::string keys;
        // Focus and targets are read again before each key, because the frame just played may have
        // changed both. The route is therefore found one key at a time, and only the object itself
        // is looked up once.
        for (int presses = 0;; ++presses) {
            World& w = c.world();
            // Being focused is not enough: a hidden focus still needs a key to show it. If both
            // hold at the start, no key is pressed and the route is logged as "none".
            if (w.focused() == o && w.focus_shown()) break;
            const std::vector<Object*> t = w.focus_targets();
            const auto at = std::find(t.begin(), t.end(), o);
            if (at == t.end()) {
                // Only words the error: an inactive object first, then one whose centre has
                // another collider in front, then the general case.
                std::string why = "inactive: " + inactive_reason(o);
                if (o->active_in_hierarchy()) {
                    const Rect r = o->collider ? o->collider_bounds() : o->bounds();
                    const Object* front = w.collider_at(r.center());
                    why = front && front != o ? "covered by " + front->path()
                                              : "off the screen, or nothing a press acts on";
                }
                c.error = "focus " + path + ": no key can reach it now (" + why + ")";
                return false;
            }
            if (presses >= kMaxFocusPresses) {
                c.error = "focus " + path + ": still not focused after " + std::to_string(presses) + " keys";
                return false;
            }
            // Tab is also the choice when the focus is hidden or on something that is not a
            // target, as there is no place to count from.
            Key k = Key::Tab;
            const auto from = std::find(t.begin(), t.end(), w.focused());
            if (w.focus_shown() && from != t.end()) {
                const size_t n = t.size(), i = size_t(from - t.begin()), j = size_t(at - t.begin());
                // Compares the steps backwards and forwards round the ring of targets. With n =
                // 10, i = 1 and j = 9, backwards is (1 + 10 - 9) % 10 = 2 and forwards (9 + 10 -
                // 1) % 10 = 8, so Shift+Tab is pressed. Adding n first keeps the unsigned
                // subtraction from wrapping, and a tie goes to Tab.
                if ((i + n - j) % n < (j + n - i) % n) k = Key::ShiftTab;
            }
            keys += keys.empty() ? "" : ", ";
            keys += k == Key::Tab ? "key tab" : "key shift+tab";
            w.press_key(k);
            c.d.run_frames(1);
            // The game quit during the frame, so can_play fills in the error and returns false.
            if (c.d.ended()) return c.can_play();
        }
        c.world().log().info("focus route " + path + ": " + (keys.empty() ? "none" : keys));
        return true;
    }
    // `focus arrows PATH`: the fewest arrow keys (a gamepad's d-pad) from the
    // focus to PATH, pressed one frame each and logged as `focus PATH` logs.
    static bool focus_arrows(Call& c) {
        // Argument 1 is the word "arrows", so the path starts at word 2.
        if (!c.need_args(2) || !c.can_play()) return false;
        const std::string path = c.rest(2);
        Object* o = c.world().find(path);
        if (!o) {
            c.error = "unknown object " + in_quotes(path);
            return false;
        }
        static constexpr Key kArrows[] = {Key::Left, Key::Right, Key::Up, Key::Down};
        static constexpr const char* kNames[] = {"key left", "key right", "key up", "key down"};
        std::string keys;
        // Every round searches for a new way from where the focus is now and presses only its
        // first arrow, so a layout that changes on the way does not leave an old route in use.
        for (int presses = 0;; ++presses) {
            World& w = c.world();
            if (w.focused() == o && w.focus_shown()) break;
            const std::vector<Object*> t = w.focus_targets();
            const auto at = std::find(t.begin(), t.end(), o);
            if (at == t.end()) {
                c.error = "focus arrows " + path + ": no key can reach it now";
                return false;
            }
            if (presses >= kMaxFocusPresses) {
                c.error =
                    "focus arrows " + path + ": still not focused after " + std::to_string(presses) + " keys";
                return false;
            }
            // 0 stands for the left arrow, which is what gets pressed when the focus is hidden or
            // not on a target and no search is made.
            int first = 0;  // the arrow to press: the first step of a shortest way
            Object* from = w.focused();
            if (w.focus_shown() && std::find(t.begin(), t.end(), from) != t.end()) {
                // Breadth-first search over the focus neighbours. step holds, for each object
                // reached, the arrow pressed first on the way there; the starting object gets -1
                // and is marked as seen by it.
                std::map<const Object*, int> step{{from, -1}};
                std::deque<const Object*> todo{from};
                // Objects are reached in order of distance, so the first time o gets an entry it
                // lies on a shortest way and the search can stop.
                while (!todo.empty() && !step.count(o)) {
                    const Object* n = todo.front();
                    todo.pop_front();
                    for (int a = 0; a < 4; ++a)
                        if (const Object* m = w.focus_neighbour(t, n, kArrows[a]); m && !step.count(m)) {
                            // A direct neighbour of the start takes the arrow that led to it, and
                            // anything further inherits from the object before it. For a way of
                            // right, down, down all three objects carry the index of right, which
                            // is 1.
                            step[m] = n == from ? a : step[n];
                            todo.push_back(m);
                        }
                }
                if (!step.count(o)) {
                    c.error =
                        "focus arrows " + path + ": the arrows lead nowhere near it from " + from->path();
                    return false;
                }
                // This cannot be -1: o would have to be the start, and a focus that is shown and
                // already on o has left the loop above.
                first = step[o];
            }
            keys += keys.empty() ? "" : ", ";
            keys += kNames[first];
            w.press_key(kArrows[first]);
            c.d.run_frames(1);
            if (c.d.ended()) return c.can_play();
        }
        c.world().log().info("focus route " + path + ": " + (keys.empty() ? "none" : keys));
        return true;
    }
    static bool pad(Call& c) {
        // Runs for a bare `pad` or a button that the table does not list.
        c.error = "usage: " + family_usage("pad");
        return false;
    }
    // `key` with no key the table knows.
    static bool key(Call& c) {
        c.error = "usage: " + family_usage("key");
        return false;
    }

    // --- time --------------------------------------------------------------------------
    static bool wait(Call& c) {
        double s = 0;
        if (c.argc() != 1 || !parse_number(c.words[1], s) || s < 0 || s > 1e5) return c.usage_error();
        if (!c.can_play()) return false;
        // Rounded to the nearest frame: 0.01 s is 0.6 and plays one frame, 0.008 s is 0.48 and
        // plays none. The upper bound of 1e5 s gives 6,000,000 frames, which fits an int.
        c.d.run_frames(int(std::lround(s * kFramesPerSecond)));
        return true;
    }
    static bool wait_log(Call& c) {
        if (!c.need_args(2)) return false;
        const std::string text = c.rest(2);
        if (!c.can_play()) return false;
        const auto& lines = c.world().log().lines();
        // A reference to the driver's own mark, shared with `expect log`, so a match found by
        // either command is behind the other.
        size_t& mark = c.d.log_mark_;
        // The log is searched before the first frame, so a line already written since the mark
        // passes without playing one. It is also searched once more after the last frame, before
        // the test that gives up.
        for (int frame = 0;; ++frame) {
            if (mark > lines.size()) mark = lines.size();  // the log was cleared
            for (size_t hit = mark; hit < lines.size(); ++hit)
                if (lines[hit].text.find(text) != std::string::npos) {
                    // Moves just past the match, so lines logged after it stay open to the next
                    // check.
                    mark = hit + 1;
                    return true;
                }
            if (frame == kWaitLogFrames || c.d.ended()) break;
            c.d.run_frames(1);
        }
        // The mark has not moved on this path, so the lines listed are the ones that were
        // searched.
        c.error = "waited " + std::to_string(kWaitLogFrames / kFramesPerSecond) +
                  " s for a log line containing " + in_quotes(text) + "; " + recent_lines(lines, mark);
        return false;
    }
    static bool frames(Call& c) {
        int n = 0;
        if (c.argc() != 1 || !parse_count(c.words[1], n)) return c.usage_error();
        if (!c.can_play()) return false;
        c.d.run_frames(n);
        return true;
    }
    static bool net_settle(Call& c) {
        // The words include "settle", so more than 2 means extra words after SECONDS; the usage
        // for `net` is reported.
        if (c.argc() > 2) return net(c);
        double limit = 20;
        // The limit keeps its default of 20 unless a number is given. When parsing fails the other
        // comparisons are skipped.
        if (c.argc() == 2 && (!parse_number(c.words[2], limit) || limit <= 0 || limit > 600)) {
            c.error =
                "net settle: SECONDS must be a number above 0 and at most 600, not " + in_quotes(c.words[2]);
            return false;
        }
        if (!c.can_play()) return false;
        return c.d.settle_network(limit, c.error);
    }
    static bool net(Call& c) {
        c.error = "usage: " + family_usage("net");
        return false;
    }
    static bool monkey(Call& c) {
        double s = 0;
        if (c.argc() != 1 || !parse_number(c.words[1], s) || s < 0 || s > 1e6) return c.usage_error();
        if (!c.can_play()) return false;
        // The seconds become frames as in `wait`: the upper bound of 1e6 s gives 60,000,000.
        return c.d.monkey(long(std::lround(s * kFramesPerSecond)), c.error);
    }

    // --- checks ------------------------------------------------------------------------
    static bool expect_active(Call& c) {
        if (!c.need_args(2)) return false;
        std::string path = c.rest(2);
        Object* o = c.world().find(path);
        if (!o) {
            c.error = "unknown object " + in_quotes(path);
            return false;
        }
        // Serves both `expect active` and `expect inactive`; the second word says which. An
        // unknown object fails either one, so a misspelt path cannot pass as inactive.
        const std::string& what = c.words[1];
        bool want = what == "active";
        if (o->active_in_hierarchy() == want) return true;
        c.error = "expected " + path + " to be " + what + ", found it " +
                  (want ? "inactive (" + inactive_reason(o) + ")" : std::string("active"));
        return false;
    }
    static bool expect_focus(Call& c) {
        if (!c.need_args(2)) return false;
        const std::string path = c.rest(2);
        // Looks only at which object has the focus, not at whether the focus is shown, which
        // `focus PATH` does ask for.
        const Object* f = c.world().focused();
        const std::string found = f ? f->path() : "nothing";
        if (f && found == path) return true;
        // "none" passes only when nothing is focused; otherwise it is compared as a path like any
        // other.
        if (!f && path == "none") return true;
        c.error = "expected the focus on " + path + ", found it on " + found;
        return false;
    }
    static bool expect_state(Call& c) {
        if (!c.need_args(3)) return false;
        const std::string& field = c.words[2];
        std::string expected = c.rest(3), found;
        // The game's own reader is asked first. Only if there is none, or it does not know the
        // field, is the name read as a script field; an error from that attempt is the one
        // reported.
        bool known = c.d.hooks_.read_state && c.d.hooks_.read_state(c.world(), field, found);
        if (!known && !read_script_field(c.world(), field, found, c.error)) return false;
        if (same_value(expected, found)) return true;
        c.error = "expected " + field + " to be " + in_quotes(expected) + ", found " + in_quotes(found);
        return false;
    }
    static bool expect_log(Call& c) {
        if (!c.need_args(2)) return false;
        std::string text = c.rest(2);
        const auto& lines = c.world().log().lines();
        size_t& mark = c.d.log_mark_;
        // Brings a mark beyond the end back to the end, so that the search and recent_lines start
        // within the log.
        if (mark > lines.size()) mark = lines.size();  // the log was cleared
        size_t hit = mark;
        while (hit < lines.size() && lines[hit].text.find(text) == std::string::npos) ++hit;
        // The hit is the same for both forms and only its meaning differs. This form returns
        // before the mark is moved, so a passing `expect no-log` leaves the lines open to a
        // following `expect log`.
        if (c.words[1] == "no-log") {
            if (hit == lines.size()) return true;
            c.error = "expected no log line containing " + in_quotes(text) + ", found " +
                      in_quotes(lines[hit].text);
            return false;
        }
        if (hit < lines.size()) {
            mark = hit + 1;
            return true;
        }
        c.error = "expected a log line containing " + in_quotes(text) + " since the previous expect log; " +
                  recent_lines(lines, mark);
        return false;
    }
    static bool expect_sound(Call& c) {
        if (!c.need_args(2)) return false;
        // One word holds the whole name, and it must match exactly, unlike a log text, which may
        // be part of a line. A name with spaces needs quotes.
        const std::string& name = c.words[2];
        Audio* audio = c.world().services().audio;
        if (!audio) {
            c.error = "no sound service to check";
            return false;
        }
        const auto& played = audio->played;
        size_t& mark = c.d.sound_mark_;
        // Works as in expect_log, but with a mark of its own, so checks of sounds and of log lines
        // do not move each other.
        if (mark > played.size()) mark = played.size();
        size_t hit = mark;
        while (hit < played.size() && played[hit] != name) ++hit;
        if (c.words[1] == "no-sound") {
            if (hit == played.size()) return true;
            c.error = "expected sound " + in_quotes(name) + " not to play, but it played";
            return false;
        }
        if (hit < played.size()) {
            mark = hit + 1;
            return true;
        }
        std::string since = join(played, mark, played.size());
        // Lists everything played since the mark, so a misspelt name shows at once.
        c.error = "expected sound " + in_quotes(name) + " since the previous expect sound; found " +
                  (since.empty() ? std::string("no sound played") : "only: " + since);
        return false;
    }
    // The qualified name is needed: inside this struct a plain expect_ad would mean this function.
    // The same holds for expect_readable below.
    static bool expect_ad(Call& c) { return eng::expect_ad(c.world(), c.words, c.error); }
    static bool expect_readable(Call& c) {
        if (c.argc() != 1) return c.usage_error();
        return eng::expect_readable(c.world(), c.d.hooks_.readable_roles, c.error);
    }
    // `expect` with no check the table knows.
    static bool expect(Call& c) {
        std::string list;
        // A bare `expect` gets the usage line, while an unknown check is named and followed by the
        // known ones. Both lists come from the table, so a new row shows up here by itself.
        if (c.argc() < 1) {
            for (const std::string& w : sub_words("expect")) list += (list.empty() ? "" : "|") + w;
            c.error = "usage: expect " + list + " ...";
            return false;
        }
        for (const std::string& w : sub_words("expect")) list += (list.empty() ? "" : ", ") + w;
        c.error = "unknown check " + in_quotes(c.words[1]) + " (" + list + ")";
        return false;
    }

    // --- services ----------------------------------------------------------------------
    static bool answer(Call& c) {
        // An empty quoted label counts as an argument, so `answer ""` passes this test.
        if (!c.need_args(1)) return false;
        Dialogs* dialogs = c.world().services().dialogs;
        if (!dialogs) {
            c.error = "no dialog service to answer";
            return false;
        }
        // Only queues the label. Nothing is compared with the open dialogs here, so a label that
        // fits no dialog does not fail this line.
        dialogs->scripted_answers.push_back(c.rest(1));
        return true;
    }
    static bool sdk(Call& c) { return sdk_command(c.world(), c.words, c.error); }
    static bool screenshot(Call& c) {
        if (!c.need_args(1)) return false;
        auto& save = c.world().services().save_capture_png;
        // Fails the same way when no saving function is set and when saving returns false.
        if (!save || !save(c.rest(1))) {
            c.error = "cannot save a screenshot to " + c.rest(1);
            return false;
        }
        return true;
    }
    static bool dump(Call& c) {
        if (!c.need_args(1)) return false;
        const GameHooks& hooks = c.d.hooks_;
        // The game's own dump is used when there is one; otherwise the fields of every script in
        // the scene are written, indented by two spaces.
        std::string state =
            hooks.dump_state ? hooks.dump_state(c.world()) : dump_script_fields(c.world()).dump(2);
        std::ofstream out(c.rest(1), std::ios::binary | std::ios::trunc);
        out << state << '\n';
        // Closed before the test, because the buffer may reach the disk only now; a full disk
        // would otherwise go unnoticed.
        out.close();
        if (!out) {
            c.error = "cannot write " + c.rest(1);
            return false;
        }
        return true;
    }

    // --- the script ----------------------------------------------------------------------
    // Prints the commands (those of one command word) with their help lines.
    static bool help(Call& c) {
        if (c.argc() > 1) return c.usage_error();
        // Only first words are known here, so `help expect` lists all the checks, while more than
        // one argument is a usage error.
        const std::vector<std::string> known = command_words();
        if (c.argc() == 1 && std::find(known.begin(), known.end(), c.words[1]) == known.end()) {
            c.error = "unknown command " + in_quotes(c.words[1]) + did_you_mean(c.words[1], known);
            return false;
        }
        for (const Row& r : all()) {
            // Rows without a group are the fallbacks of their word and have no help line to print.
            if (!r.group || (c.argc() == 1 && first_word(r) != c.words[1])) continue;
            std::printf("%-40s %s\n", join_forms(r).c_str(), r.help);
        }
        // Standard output is held back in a buffer when it goes to a pipe or a file, so it is
        // flushed for a reader who waits for the list.
        std::fflush(stdout);
        return true;
    }
};

// The table. A command word with sub-words ("expect", "key") has a row of its
// own, without a group, that runs when none of them matches.
const Driver::Commands::Row Driver::Commands::rows[] = {
    // Pointer and keys
    {.name = "click",
     .args = "PATH | X Y",
     .run = click,
     .group = "pointer",
     .help = "Moves the pointer to the centre of the object's collider (of its bounds when it has none), or "
             "to the position, presses, runs one frame, releases, runs one frame.",
     .more = "The press goes to whatever is front-most there, so an object covered by another is not hit. An "
             "object must be active."},
    {.name = "press",
     .args = "PATH | X Y",
     .run = press,
     .group = "pointer",
     .help = "Moves there and presses; runs one frame.",
     .more = "Follow it with `move` and `release`."},
    {.name = "release",
     .run = release,
     .group = "pointer",
     .help = "Releases the pointer where it is; runs one frame.",
     .more = "The release goes to the object that received the press."},
    {.name = "move",
     .args = "PATH | X Y",
     .run = move,
     .group = "pointer",
     .help = "Moves the pointer to the object's centre or to the position, keeping the button as it is "
             "(hovering, or dragging after a `press`); runs one frame."},
    {.name = "drag",
     .args = "FROM TO",
     .run = drag,
     .group = "pointer",
     .help =
         "Presses on FROM (one frame), moves in 10 steps onto TO (one frame each) and releases there (one "
         "frame).",
     .more = "FROM and TO are each a path or `X Y`: `drag A B`, `drag X Y X Y`, `drag A X Y`, `drag X Y A`. "
             "When a path holds spaces, quote both.",
     .usage = "drag FROM TO (each an object path or X Y)"},
    {.name = "tap",
     .args = "X Y",
     .run = tap,
     .group = "pointer",
     .help = "The same as `click X Y`.",
     .usage = "tap X Y (screen pixels)"},
    {.name = "where",
     .args = "PATH",
     .run = where,
     .group = "pointer",
     .help = "Logs \"where PATH X Y\": the screen pixel a `click PATH` would press, for tools that play by "
             "screen positions.",
     .more = "Runs no frame."},
    {.name = "key escape",
     .run = key_escape,
     .group = "pointer",
     .help = "Presses the escape key; runs one frame."},
    {.name = "key back",
     .run = key_back,
     .group = "pointer",
     .help = "Presses the phone's back key; runs one frame."},
    {.name = "key space",
     .run = key_space,
     .group = "pointer",
     .help = "Presses the space bar (the hotspot reveal of the hint button); runs one frame."},
    {.name = "key tab",
     .run = key_tab,
     .group = "pointer",
     .help = "Presses Tab: the focus goes to the next target in reading order; runs one frame."},
    {.name = "key shift+tab",
     .run = key_shift_tab,
     .group = "pointer",
     .help = "Presses Shift+Tab: the focus goes to the previous target; runs one frame."},
    {.name = "key left",
     .run = key_left,
     .group = "pointer",
     .help = "Presses the left arrow: the focus goes to the nearest target to the left; runs one frame."},
    {.name = "key right", .run = key_right, .group = "pointer", .help = "The same to the right."},
    {.name = "key up", .run = key_up, .group = "pointer", .help = "The same upwards."},
    {.name = "key down", .run = key_down, .group = "pointer", .help = "The same downwards."},
    {.name = "key enter",
     .run = key_enter,
     .group = "pointer",
     .help = "Presses Enter: a press and release on the focused object (two frames), or picks up the focused "
             "item or piece, or drops the held one on the focused target (a drag of twelve frames)."},
    {.name = "key backspace",
     .run = key_backspace,
     .group = "pointer",
     .help = "Presses Backspace: puts back a held item, else presses the open view's close button; runs one "
             "frame, and two more for a press."},
    {.name = "key", .run = key},
    {.name = "pad a",
     .run = pad_a,
     .group = "pointer",
     .help = "Presses and releases the gamepad's A button: the same as `key enter`."},
    {.name = "pad b", .run = pad_b, .group = "pointer", .help = "The B button: the same as `key backspace`."},
    {.name = "pad y",
     .run = pad_y,
     .group = "pointer",
     .help = "The Y button: the same as `key space` (the hotspot reveal)."},
    {.name = "pad start",
     .run = pad_start,
     .group = "pointer",
     .help = "The Start button: the same as `key escape`."},
    {.name = "pad up",
     .run = pad_up,
     .group = "pointer",
     .help = "The d-pad (or left stick) up: the same as `key up`."},
    {.name = "pad down", .run = pad_down, .group = "pointer", .help = "Down: the same as `key down`."},
    {.name = "pad left", .run = pad_left, .group = "pointer", .help = "Left: the same as `key left`."},
    {.name = "pad right", .run = pad_right, .group = "pointer", .help = "Right: the same as `key right`."},
    {.name = "pad", .run = pad},
    {.name = "focus arrows",
     .args = "PATH",
     .run = focus_arrows,
     .group = "pointer",
     .help = "The same with the fewest arrow keys (a gamepad's d-pad) instead of Tab.",
     .more = "When the focus is hidden or on nothing, the first key only shows it (logged as `key left`)."},
    {.name = "focus",
     .args = "PATH",
     .run = focus_on,
     .group = "pointer",
     .help =
         "Presses Tab or Shift+Tab (whichever takes fewer) until the focus is on PATH, one frame each, and "
         "logs \"focus route PATH: KEYS\", the keys it pressed.",
     .more = "Fails when no key can reach PATH now. tools/keys_walkthrough.py turns a script of clicks and "
             "drags into one of keys alone with it."},

    // Time
    {.name = "wait log",
     .args = "TEXT",
     .run = wait_log,
     .group = "time",
     .help = "Runs frames until a log line containing TEXT was written since the `expect log` mark, then "
             "moves the mark past it as `expect log` does.",
     .more = "For what the game makes over several frames in wall-clock slices (the hints' table), whose "
             "frame count depends on the machine. At most 60 s of frames (3600); then the line fails with "
             "the last lines logged."},
    {.name = "wait",
     .args = "SECONDS",
     .run = wait,
     .group = "time",
     .help = "Runs SECONDS × 60 frames (rounded), e.g. `wait 0.5` runs 30."},
    {.name = "frames", .args = "N", .run = frames, .group = "time", .help = "Runs N frames."},
    {.name = "net settle",
     .args = "[SECONDS]",
     .run = net_settle,
     .group = "time",
     .help = "Waits for the game's web requests.",
     .more =
         "A headless run steps 1/60 s frames without pacing, so no answer can arrive within a `wait`. "
         "While a request is in flight at the end of a frame, the driver waits in real time (the game "
         "clock stands still) until one ends, then runs one frame so its result is handed over as usual; "
         "it stops once three frames in a row end with nothing in flight and nothing new asked for, so a "
         "whole fallback chain settles in one line. At most SECONDS of real time (default 20, above 0 and "
         "at most 600); after that the line fails naming the addresses still pending, with any API key "
         "shown as `(key)`."},
    {.name = "net", .run = net},
    {.name = "monkey",
     .args = "SECONDS",
     .run = monkey,
     .group = "time",
     .help = "The random player for SECONDS × 60 frames: clicks and drags on active colliders and buttons, "
             "taps and releases at random points, the escape and back keys, and waits, drawn from the run's "
             "`--seed`.",
     .more = "After every frame it checks that no error line was logged, that the number of objects stays "
             "bounded, and the game's invariants (input never shut for more than 5 s, the bar's slots are "
             "`inv_arr`, `inv_arr` holds each collected item once, the save file on disk reads back as the "
             "last state saved). The first failure ends the line with the seed and frame to replay it with. "
             "See docs/reliability.md."},

    // Checks
    {.name = "expect active",
     .args = "PATH",
     .run = expect_active,
     .group = "checks",
     .help = "The object is active in the hierarchy (itself and every ancestor).",
     .usage = "expect active|inactive PATH"},
    {.name = "expect inactive",
     .args = "PATH",
     .run = expect_active,
     .group = "checks",
     .help = "It is not; the failure message names the ancestor that is switched off.",
     .usage = "expect active|inactive PATH"},
    {.name = "expect focus",
     .args = "PATH",
     .run = expect_focus,
     .group = "checks",
     .help = "The keyboard focus is on the object PATH (`none`: on nothing)."},
    {.name = "expect state",
     .args = "FIELD VALUE",
     .run = expect_state,
     .group = "checks",
     .help = "A field of the game's shared state reads VALUE (see below)."},
    {.name = "expect log",
     .args = "TEXT",
     .run = expect_log,
     .group = "checks",
     .help = "A log line containing TEXT was written since the line that matched the previous `expect log` "
             "(from the start for the first).",
     .more = "The rest of the line is the text, spaces included. Each match moves the mark past the matching "
             "line, so two `expect log` lines need two log lines."},
    {.name = "expect no-log",
     .args = "TEXT",
     .run = expect_log,
     .group = "checks",
     .help = "No log line containing TEXT was written since that mark (the mark does not move).",
     .usage = "expect log TEXT"},
    {.name = "expect sound",
     .args = "NAME",
     .run = expect_sound,
     .group = "checks",
     .help = "The sound NAME played since the previous matched `expect sound`; moves the mark like `expect "
             "log`."},
    {.name = "expect no-sound",
     .args = "NAME",
     .run = expect_sound,
     .group = "checks",
     .help = "It did not play since that mark.",
     .usage = "expect sound NAME"},
    {.name = "expect ad",
     .args = "KIND showing|loaded|loading|none",
     .run = expect_ad,
     .group = "checks",
     .help =
         "The simulated ads SDK holds an advertisement of KIND (`banner`, `interstitial`, `rewarded`, "
         "`rewarded-interstitial`, `app-open`) in that state: on screen; loaded and waiting to be shown; a "
         "load pending; none held (never requested, dropped, destroyed, failed or closed).",
     .more = "A loaded banner is on screen, so it reads `showing`."},
    {.name = "expect readable",
     .run = expect_readable,
     .group = "checks",
     .help = "Nothing a player needs in the current frame is hidden, cut off or covered (below); the failure "
             "names the objects."},
    {.name = "expect", .run = expect},

    // Services
    {.name = "answer",
     .args = "LABEL",
     .run = answer,
     .group = "services",
     .help = "Queues LABEL: the first open dialog with a button of that label has it pressed at the start of "
             "the next frame (a dialog opened later waits for that frame), and the log gets \"dialog: TITLE: "
             "pressed LABEL\".",
     .more =
         "Several answers queue up, each used once; a dialog with no matching answer stays open and logs "
         "a warning. LABEL is the rest of the line; `answer \"\"` presses an empty-labelled button. A date "
         "picker takes the first answer that is a calendar date `YYYY-MM-DD`, a time picker one that is a "
         "time `HH:MM`: the value changes to it and the picker closes with it."},
    {.name = "sdk init",
     .run = sdk,
     .group = "services",
     .help = "The ads SDK reports its initialisation complete.",
     .more = "The game's hand-off of it runs on the next frame."},
    {.name = "sdk load",
     .args = "KIND ok|fail",
     .run = sdk,
     .group = "services",
     .help = "The oldest pending load of KIND completes (the advertisement is loaded; a banner is then on "
             "screen) or fails (\"No fill.\").",
     .more = "The game's load handlers run at once."},
    {.name = "sdk close",
     .args = "KIND",
     .run = sdk,
     .group = "services",
     .help = "The advertisement of KIND on screen is closed (dismissed)."},
    {.name = "sdk reward",
     .args = "KIND",
     .run = sdk,
     .group = "services",
     .help = "The `rewarded` or `rewarded-interstitial` advertisement on screen earns its reward (close it "
             "afterwards with `sdk close`)."},
    {.name = "sdk app",
     .args = "background|foreground",
     .run = sdk,
     .group = "services",
     .help = "The app-state notifier reports the app going to the background or coming back; the game's "
             "hand-off runs on the next frame."},
    {.name = "sdk", .run = sdk},
    {.name = "screenshot",
     .args = "FILE",
     .run = screenshot,
     .group = "services",
     .help = "Saves the current frame as a PNG (a blank frame of the screen size when headless)."},
    {.name = "dump",
     .args = "FILE",
     .run = dump,
     .group = "services",
     .help = "Writes the shared game state as JSON.",
     .more = "A scene without the game's shared state gets every script field instead: `{\"PATH\": "
             "{\"ScriptType\": {\"field\": value}}}`."},

    // The script
    {.name = "help",
     .args = "[COMMAND]",
     .run = help,
     .group = "script",
     .help = "Prints every command (or those of one command word) with its help line on standard output.",
     .more = "Runs no frame."},
};

std::span<const Driver::Commands::Row> Driver::Commands::all() { return rows; }

// words must hold at least one entry; run_text sees to that. An unknown first word gets the
// nearest known one suggested from the same table.
bool Driver::command(const std::vector<std::string>& words, std::string& error) {
    const Commands::Row* row = Commands::find(words);
    if (!row) {
        error = "unknown command " + in_quotes(words[0]) + did_you_mean(words[0], Commands::command_words());
        return false;
    }
    Commands::Call call{*this, words, *row, error};
    return row->run(call);
}

// Groups come in the order in which the table first uses them. The search compares text and not
// pointers, since out holds strings.
std::vector<std::string> Driver::command_groups() {
    std::vector<std::string> out;
    for (const auto& r : Commands::all())
        if (r.group && std::find(out.begin(), out.end(), r.group) == out.end()) out.push_back(r.group);
    return out;
}

// Builds the table for one group from the same rows that run the commands. A group that no row has
// gives just the two heading lines.
std::string Driver::commands_markdown(std::string_view group) {
    // A cell of a markdown table: a bar inside it would end the cell.
    auto cell = [](const std::string& text) {
        std::string s;
        // Args such as "ok|fail" and usage forms contain bars, so each one gets a backslash in
        // front.
        for (char ch : text) s += ch == '|' ? std::string("\\|") : std::string(1, ch);
        return s;
    };
    std::string table = group == "checks" ? "| Command | Passes when |\n" : "| Command | What it does |\n";
    table += "|---|---|\n";
    for (const auto& r : Commands::all()) {
        if (!r.group || r.group != group) continue;
        std::string forms;
        // Every form goes into code quotes of its own, separated by commas: click gives `click
        // PATH`, `click X Y` in one cell.
        for (const std::string& f : Commands::forms(r)) forms += (forms.empty() ? "`" : ", `") + f + "`";
        std::string text = r.help;
        if (*r.more) text += std::string(" ") + r.more;
        table += "| " + cell(forms) + " | " + cell(text) + " |\n";
    }
    return table;
}

}  // namespace eng
