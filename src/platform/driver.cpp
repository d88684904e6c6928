// The automation driver. Each command acts through the World's real input
// routing (the pointer and keys a player would use) or checks what the game
// did; see docs/automation.md for the commands.
#include "driver.h"
#include "driver_ads.h"

#include <chrono>

#include "http.h"
#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Turns the seconds of `wait` and `monkey` into whole frames by rounding: 0.5 s gives 30 frames,
// while 0.005 s gives 0.3, hence none.
constexpr int kFramesPerSecond = 60;
// A drag plays twelve frames: one for the press, ten for these steps and one for the release.
constexpr int kDragSteps = 10;
// At 64 words `drag` tries 63 splits, and each one joins the words again and looks up one or two
// objects.
constexpr size_t kMaxDragWords = 64;

// Splits a line into words. Double quotes group words with spaces (with \"
// and \\ escapes inside them); a # at the start of a word begins a comment.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // A word runs to the next blank outside quotes, so quotes may also open in its middle: a"b c"d
    // is the single word ab cd, and "" is an empty word that still counts.
    size_t i = 0, n = line.size();
    // A carriage return counts as a blank because run_file reads in binary mode, so a line ending
    // in CR LF reaches this point with its CR.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && space(line[i])) ++i;
        // Only the start of a word is tested here, so Door#2 keeps its hash, and so does a quoted
        // "#2".
        if (i >= n || line[i] == '#') break;
        std::string word;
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
                // Inside quotes the character after a backslash is taken as it is, whatever it is,
                // so \n gives the letter n. Outside quotes a backslash is an ordinary character.
                if (c == '\\' && i < n) c = line[i++];
                word += c;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        }
        words.push_back(word);
    }
    return true;
}

// Joins the words in [from, to) with single blanks, stopping at the last word. Several blanks in a
// row between unquoted words therefore become one; a path that really holds two in a row must be
// quoted.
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
    // The character test lets through texts such as "1e" or "-". strtod stops early on those,
    // which the end check below catches, and the finite check refuses "1e999". On failure `out`
    // may already have been overwritten.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool parse_count(const std::string& s, int& out) {
    double v = 0;
    // Whole numbers in any decimal form pass, so 1e3 is 1000, while 2.5 and -1 are refused. The
    // upper bound also keeps the cast to int in range. `out` is left alone on failure.
    if (!parse_number(s, v) || v < 0 || v > 1e7 || v != std::floor(v)) return false;
    out = int(v);
    return true;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// Equal as text, or element by element with numbers compared to float precision.
bool same_value(const std::string& expected, const std::string& found) {
    if (expected == found) return true;
    // Lists must have the same number of elements, and one differing element that is not a number
    // on both sides fails the whole comparison.
    auto a = split(expected, ','), b = split(found, ',');
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        double x = 0, y = 0;
        if (!parse_number(a[i], x) || !parse_number(b[i], y)) return false;
        // The tolerance is absolute up to 1 and relative above it. 200000 and 200001 are equal
        // (difference 1, tolerance about 2), while 1 and 1.0001 are not (difference 0.0001,
        // tolerance about 0.00001).
        if (std::fabs(x - y) > 1e-5 * std::fmax(1.0, std::fmax(std::fabs(x), std::fabs(y)))) return false;
    }
    return true;
}

// Reads "PATH:Type.field", "PATH:Type.field[3]" or "PATH:field" (the first
// script of the object that has the field) through the type table.
bool read_script_field(World& world, const std::string& field_path, std::string& value, std::string& error) {
    // The last colon is the separator, so the object path may itself contain colons.
    size_t colon = field_path.rfind(':');
    if (colon == std::string::npos) {
        error = "unknown state field " + in_quotes(field_path) +
                " (a script field is field_path PATH:ScriptType.field)";
        return false;
    }
    std::string path = field_path.substr(0, colon), rest = field_path.substr(colon + 1);
    // -1 stands for no index; parse_count gives only 0 or more, so the two cannot be confused.
    int index = -1;
    if (!rest.empty() && rest.back() == ']') {
        size_t open = rest.rfind('[');
        // For "Bag.items[3]" the bracket is at 9 of 12 characters, so one character, "3", is
        // parsed, and the resize below leaves "Bag.items". Empty brackets fail, since parse_count
        // refuses an empty text.
        if (open == std::string::npos || !parse_count(rest.substr(open + 1, rest.size() - open - 2), index)) {
            error = "bad index in " + in_quotes(field_path);
            return false;
        }
        rest.resize(open);
    }
    // The first dot ends the type name. Without a dot the type stays empty, and the search below
    // then accepts a script of whatever type.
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
        // Scripts without type information cannot be searched by field name and are passed over.
        if (!s->type() || (!type.empty() && s->type()->name != type)) continue;
        // The assignment is intended: `info` stays null until a script has the field, and the
        // search goes on to later scripts even when an earlier one has the right type.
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
    // A secret field reads as the text "(hidden)", so its value does not reach a failure message.
    // An index on such a field fails as "not an array".
    json j = info->secret ? json("(hidden)") : info->dump(*script);
    if (index >= 0) {
        if (!j.is_array() || size_t(index) >= j.size()) {
            error = in_quotes(field_path) + ": index " + std::to_string(index) + " is out of range (" +
                    (j.is_array() ? std::to_string(j.size()) + " elements" : std::string("not an array")) +
                    ")";
            return false;
        }
        // The element lives inside j, so it is copied out before j is overwritten.
        j = json(j[size_t(index)]);
    }
    value = value_text(j);
    return true;
}

// Why an object is not active in the hierarchy: itself, or which ancestor.
std::string inactive_reason(const Object* o) {
    // Expects an object that is not active in the hierarchy. The walk goes upwards, so when
    // several ancestors are switched off the nearest one is named.
    if (!o->active_self()) return "it is switched off itself";
    for (const Object* p = o->parent(); p; p = p->parent())
        if (!p->active_self()) return "its ancestor " + in_quotes(p->path()) + " is switched off";
    return "it is inactive";
}

// Every script field of the scene, for games without a shared state of
// their own: {"Room/Switch": {"Toggle_Button": {"presses": 1}}}.
json dump_script_fields(const World& world) {
    // Walks the tree depth first with its own stack, inactive objects included. Roots and children
    // are pushed in reverse so that they are popped in scene order. That order matters when two
    // objects have the same path: the later one replaces the earlier in the result, as does a
    // second script of the same type on one object.
    json all = json::object();
    std::vector<const Object*> stack;
    for (auto it = world.roots().rbegin(); it != world.roots().rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        json scripts = json::object();
        for (const auto& s : o->scripts()) {
            if (!s->type()) continue;
            json fields = json::object();
            for (const auto& f : s->type()->fields) fields[f.name] = f.secret ? json("(hidden)") : f.dump(*s);
            scripts[s->type()->name] = std::move(fields);
        }
        // Objects without a typed script are left out; a typed script without fields still
        // appears, as an empty object.
        if (!scripts.empty()) all[o->path()] = std::move(scripts);
        for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    }
    return all;
}

std::string recent_lines(const std::vector<LogLine>& lines, size_t from) {
    if (from >= lines.size()) return "no log line since then";
    std::string s = "the lines since then are:";
    // Shows at most the last eight lines. With 20 lines and `from` 5, fifteen are new, so output
    // starts at index 12 after the "..." mark. The early return above keeps the unsigned
    // subtraction from wrapping.
    size_t start = lines.size() - from > 8 ? lines.size() - 8 : from;
    if (start > from) s += " ...";
    for (size_t i = start; i < lines.size(); ++i) s += "\n    " + lines[i].text;
    return s;
}

}  // namespace

// The textual form compared by `expect state`: booleans true/false, numbers
// as written, texts bare, arrays comma-separated.
std::string value_text(const json& j) {
    switch (j.type()) {
        case json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(j.get<int64_t>());
        // Unsigned numbers have their own case because those above the int64_t maximum would come
        // out wrong through the signed one.
        case json::value_t::number_unsigned:
            return std::to_string(j.get<uint64_t>());
        case json::value_t::number_float: {
            char buf[32];
            // Six significant digits hide float noise, so a float 0.1 prints as 0.1 and 3.0 as 3.
            // Larger values lose digits: 1234567.0 becomes 1.23457e+06, which same_value still
            // matches to 1234567, since a difference of 3 is below the tolerance of about 12.
            std::snprintf(buf, sizeof buf, "%.6g", j.get<double>());
            return buf;
        }
        case json::value_t::string:
            return j.get<std::string>();
        case json::value_t::null:
            return "null";
        // Nested arrays are flattened by the recursion: [[1,2],[3]] gives 1,2,3. An empty array
        // gives an empty text.
        case json::value_t::array: {
            std::string s;
            for (size_t i = 0; i < j.size(); ++i) {
                if (i) s += ',';
                s += value_text(j[i]);
            }
            return s;
        }
        default:
            return j.dump();
    }
}

// World and hooks are held by reference and must outlive the driver. The log and sound marks start
// at 0, so the first check of each sort also sees what happened before the script began.
Driver::Driver(World& world, const GameHooks& hooks, std::function<bool()> frame)
    : world_(world), hooks_(hooks), frame_(std::move(frame)) {}

DriverResult Driver::run_file(const std::string& path) {
    if (const std::string kind = not_a_regular_file(path); !kind.empty())
        return {false, 0, path + ": cannot read the script: " + kind};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {false, 0, path + ": cannot read the script"};
    std::stringstream text;
    text << in.rdbuf();
    DriverResult r = run_text(text.str());
    if (!r.ok) r.message = path + ": " + r.message;  // "FILE: line 12: ..."
    return r;
}

// Runs line by line and stops at the first failure. Only the line count starts afresh on each
// call: the log and sound marks, the held button and the fact that the game has quit carry over
// from an earlier script.
DriverResult Driver::run_text(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    line_ = 0;
    while (std::getline(in, line)) {
        ++line_;
        std::vector<std::string> words;
        std::string error;
        // Blank and comment lines give no words and are skipped before command(), which reads
        // words[0] and so needs at least one word.
        if (split_words(line, words, error) && (words.empty() || command(words, error))) continue;
        return {false, line_, "line " + std::to_string(line_) + ": " + error};
    }
    return {};
}

bool Driver::settle_network(double limit, std::string& error) {
    Http* http = world_.services().http;
    // Without a web service there is nothing to wait for, so the command succeeds.
    if (!http) return true;
    // The game clock stands still while the driver waits in real time; each
    // time requests end, one frame hands their results over, which may start
    // the next request of a chain.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    // Even with nothing in flight at the start, three frames are played. A frame that leaves a
    // request open or makes a new one sets the count back to 0. If the game quits meanwhile, the
    // loop ends and the command succeeds.
    for (int quiet = 0; quiet < 3 && !ended();) {
        size_t before = http->in_flight();
        // Waits only until the number in flight drops, not until it reaches zero, so that the
        // frame below can hand over a first result while other requests still run.
        while (before > 0 && http->in_flight() >= before) {
            double left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                error = "net settle: still waiting after " + value_text(json(limit)) + " s for";
                for (const auto& u : http->pending()) error += " " + u;
                return false;
            }
            // Waits in slices of at most 0.05 s so that the count and the deadline are looked at
            // again. The deadline is set once and covers the whole chain of requests, not each one
            // separately.
            http->wait(std::min(left, 0.05));
        }
        // Settled once three frames in a row end with nothing in flight and
        // nothing new asked for (a routine may take a frame to make its request).
        size_t asked = http->requested.size();
        // `asked` is read before the frame: a request that starts and ends within it leaves
        // nothing in flight, and only the grown list shows that the game is still busy.
        run_frames(1);
        quiet = http->in_flight() == 0 && http->requested.size() == asked ? quiet + 1 : 0;
    }
    return true;
}

// A false result from frame_ means that the game has quit. The current line is then stored, and
// being at least 1 while a script runs, it makes ended() true from then on. No error is raised
// here; the next command that plays frames is refused by can_play.
void Driver::run_frames(int n) {
    for (int i = 0; i < n && !ended(); ++i)
        if (!frame_()) ended_line_ = line_;
}

// Finds the branch for the first word and returns true on success, or false with `error` filled
// in, which ends the script. Branches that play frames call can_play after checking their
// arguments and before touching the pointer or keys. Checks, `where`, `answer`, `screenshot` and
// `dump` play no frame and do not ask, so they can follow the end of the game.
bool Driver::command(const std::vector<std::string>& words, std::string& error) {
    const std::string& cmd = words[0];
    const size_t argc = words.size() - 1;
    // Joining the remaining words lets a path or text with single blanks go unquoted, as in `click
    // Big Door`.
    auto rest = [&](size_t from) { return join(words, from, words.size()); };

    // Screen position of an object: the centre of its collider, else of its bounds.
    auto target = [&](const std::string& path, Vec2& screen) {
        Object* o = world_.find(path);
        if (!o) {
            error = "unknown object " + in_quotes(path);
            return false;
        }
        if (!o->active_in_hierarchy()) {
            error = cmd + " " + path + ": the object is inactive (" + inactive_reason(o) + ")";
            return false;
        }
        Rect r = o->collider ? o->collider_bounds() : o->bounds();
        // Only bounds that are empty in both directions are refused; a flat line still has a
        // centre to point at.
        if (!o->collider && r.width() <= 0 && r.height() <= 0) {
            error = cmd + " " + path + ": the object has no collider or bounds to point at";
            return false;
        }
        screen = world_.camera().world_to_screen(r.center());
        return true;
    };
    // Screen pixels written "X Y"; a position off the screen is refused, as no
    // player can point there.
    auto position = [&](const std::string& x_word, const std::string& y_word, Vec2& screen) {
        double x = 0, y = 0;
        // Returns without setting `error` when a word is not a number, so callers test the words
        // with is_position first.
        if (!parse_number(x_word, x) || !parse_number(y_word, y)) return false;
        Vec2 size = world_.camera().screen;
        // The edges count as on the screen: with a width of 800, x may be anything from 0 to 800.
        if (x < 0 || y < 0 || x > size.x || y > size.y) {
            error = cmd + " " + x_word + " " + y_word + ": the position lies outside the " +
                    std::to_string(int(size.x)) + " x " + std::to_string(int(size.y)) + " screen";
            return false;
        }
        screen = {float(x), float(y)};
        return true;
    };
    auto is_position = [&](size_t from) {
        double v = 0;
        return from + 1 < words.size() && parse_number(words[from], v) && parse_number(words[from + 1], v);
    };
    // A pointer position from words [from, to): two numbers are screen
    // pixels, anything else an object path (its centre).
    auto point = [&](size_t from, size_t to, Vec2& screen) {
        // Two numbers win over an object whose path looks like them. Quoting such a path, as in "3
        // 4", makes it one word, which is then looked up as an object.
        if (to - from == 2 && is_position(from)) {
            if (!position(words[from], words[from + 1], screen)) return false;
            return true;
        }
        return target(join(words, from, to), screen);
    };
    // Only a minimum is checked, because extra words may belong to a path with blanks.
    auto need_args = [&](size_t n, const char* usage) {
        if (argc >= n) return true;
        error = std::string("usage: ") + usage;
        return false;
    };
    // Commands that play frames cannot go on once the game has quit.
    auto can_play = [&] {
        if (!ended()) return true;
        error = cmd + ": the game has already quit (during line " + std::to_string(ended_line_) + ")";
        return false;
    };
    // The pointer as the driver holds it; `move` keeps the button as it is.
    auto pointer = [&](Vec2 p, bool held) {
        held_ = held;
        world_.set_pointer(p, held);
    };
    // Plays one frame with the button down and one with it up, so that the game steps through both
    // states.
    auto press_release = [&](Vec2 p) {
        pointer(p, true);
        run_frames(1);
        pointer(p, false);
        run_frames(1);
    };

    // --- input -------------------------------------------------------------------
    if (cmd == "click" || cmd == "press" || cmd == "move") {
        Vec2 p;
        // The usage text is a temporary that lives until the end of this whole condition, and
        // need_args copies it into `error` before that.
        if (!need_args(1, (cmd + " PATH | " + cmd + " X Y").c_str()) || !point(1, words.size(), p) ||
            !can_play())
            return false;
        if (cmd == "click") {
            press_release(p);
        } else {
            // `press` leaves the button down, and a following `move` keeps it so. `press`, several
            // `move` lines and `release` thus make a drag along a path of the script's choosing.
            pointer(p, cmd == "press" || held_);
            run_frames(1);
        }
        return true;
    }
    if (cmd == "where") {
        // Where a click on the object would land, for tools that play the
        // game by screen positions (the browser tests).
        Vec2 p;
        if (!need_args(1, "where PATH") || !target(rest(1), p)) return false;
        // Writes whole pixels, rounded to the nearest: 120.6 is logged as 121.
        world_.log().info("where " + rest(1) + " " + std::to_string(int(std::lround(p.x))) + " " +
                          std::to_string(int(std::lround(p.y))));
        return true;
    }
    if (cmd == "release") {
        if (!can_play()) return false;
        // Releases where the pointer last was. Without an earlier press it just plays a frame with
        // the button up.
        pointer(world_.pointer().screen, false);
        run_frames(1);
        return true;
    }
    if (cmd == "tap") {
        if (argc != 2 || !is_position(1)) {
            error = "usage: tap X Y (screen pixels)";
            return false;
        }
        Vec2 p;
        if (!position(words[1], words[2], p) || !can_play()) return false;
        press_release(p);
        return true;
    }
    if (cmd == "drag") {
        if (!need_args(2, "drag FROM TO (each an object path or X Y)")) return false;
        // Each way of splitting the words is tried: a bound on them keeps that cheap.
        if (argc > kMaxDragWords) {
            error = "drag: " + std::to_string(argc) + " words are more than two object paths take (at most " +
                    std::to_string(kMaxDragWords) + ")";
            return false;
        }
        // FROM and TO are each an object path or two numbers (screen pixels).
        // Paths may hold spaces: between two paths take the one split of the
        // words into two existing objects (quoting makes it explicit).
        size_t end = words.size(), split = 0;
        // Numbers settle the split without any lookup. In `drag 10 20 Big Door` TO starts at word
        // 3; in `drag Door 300 40` it starts at word 2, as the last two words are the pixels.
        if (is_position(1))
            split = 3;
        else if (argc >= 3 && is_position(end - 2))
            split = end - 2;
        else
            for (size_t k = 2; k <= argc; ++k)
                if (world_.find(join(words, 1, k)) && world_.find(join(words, k, end))) {
                    if (split) {
                        error = "drag: the words split into two paths in more than one way; quote the paths";
                        return false;
                    }
                    split = k;
                }
        if (!split) split = argc == 2 ? 2 : 0;  // report which of the two is unknown
        // Also catches a pair of numbers with nothing after it: `drag 10 20` sets the split to 3,
        // which is already the end.
        if (!split || split >= end) {
            error = "drag: cannot split " + in_quotes(rest(1)) +
                    " into two pointer positions (object paths or X Y); quote the paths";
            return false;
        }
        Vec2 from, to;
        // Both ends are resolved before the button goes down, so an unknown TO leaves the pointer
        // untouched. They are not looked up again: an object that moves during the drag is not
        // followed.
        if (!point(1, split, from) || !point(split, end, to) || !can_play()) return false;
        pointer(from, true);
        run_frames(1);
        for (int i = 1; i <= kDragSteps; ++i) {
            // t reaches exactly 1 on the last step, so the pointer rests on TO for a frame with
            // the button still down before it is released there. From x 100 to 200 the steps are
            // 110, 120 and so on up to 200.
            float t = float(i) / kDragSteps;
            pointer({lerp(from.x, to.x, t), lerp(from.y, to.y, t)}, true);
            run_frames(1);
        }
        pointer(to, false);
        run_frames(1);
        return true;
    }
    if (cmd == "key") {
        if (argc != 1 || (words[1] != "escape" && words[1] != "back" && words[1] != "space")) {
            error = "usage: key escape | key back | key space";
            return false;
        }
        if (!can_play()) return false;
        world_.press_key(words[1] == "escape" ? Key::Escape : words[1] == "back" ? Key::Back : Key::Space);
        run_frames(1);
        return true;
    }

    // --- time ----------------------------------------------------------------------
    if (cmd == "wait") {
        double s = 0;
        // The upper bound keeps the frame count, at most 6,000,000, within an int.
        if (argc != 1 || !parse_number(words[1], s) || s < 0 || s > 1e5) {
            error = "usage: wait SECONDS";
            return false;
        }
        if (!can_play()) return false;
        run_frames(int(std::lround(s * kFramesPerSecond)));
        return true;
    }
    if (cmd == "monkey") {
        double s = 0;
        // At most 60,000,000 frames, which fits a long even where that has 32 bits.
        if (argc != 1 || !parse_number(words[1], s) || s < 0 || s > 1e6) {
            error = "usage: monkey SECONDS";
            return false;
        }
        if (!can_play()) return false;
        return monkey(long(std::lround(s * kFramesPerSecond)), error);
    }
    if (cmd == "frames") {
        int n = 0;
        if (argc != 1 || !parse_count(words[1], n)) {
            error = "usage: frames N";
            return false;
        }
        if (!can_play()) return false;
        run_frames(n);
        return true;
    }

    // --- checks ----------------------------------------------------------------------
    if (cmd == "expect") {
        if (!need_args(1, "expect active|inactive|state|log|no-log|sound|no-sound ...")) return false;
        const std::string& what = words[1];
        if (what == "ad") return expect_ad(world_, words, error);
        if (what == "active" || what == "inactive") {
            if (!need_args(2, "expect active|inactive PATH")) return false;
            std::string path = rest(2);
            Object* o = world_.find(path);
            // A missing object fails both checks, so `expect inactive` with a misspelt path does
            // not pass by accident.
            if (!o) {
                error = "unknown object " + in_quotes(path);
                return false;
            }
            bool want = what == "active";
            if (o->active_in_hierarchy() == want) return true;
            error = "expected " + path + " to be " + what + ", found it " +
                    (want ? "inactive (" + inactive_reason(o) + ")" : std::string("active"));
            return false;
        }
        if (what == "state") {
            if (!need_args(3, "expect state FIELD VALUE")) return false;
            const std::string& field = words[2];
            std::string expected = rest(3), found;
            // The game's own hook is asked first; only when there is none, or it does not know the
            // field, is the name read as PATH:Type.field. The field is one word, so a path with
            // blanks needs quotes here, while the value may span several words.
            bool known = hooks_.read_state && hooks_.read_state(world_, field, found);
            if (!known && !read_script_field(world_, field, found, error)) return false;
            if (same_value(expected, found)) return true;
            error = "expected " + field + " to be " + in_quotes(expected) + ", found " + in_quotes(found);
            return false;
        }
        if (what == "log" || what == "no-log") {
            if (!need_args(2, "expect log TEXT")) return false;
            std::string text = rest(2);
            const auto& lines = world_.log().lines();
            if (log_mark_ > lines.size()) log_mark_ = lines.size();  // the log was cleared
            // The search starts after the line matched last, so successive checks must match in
            // order. With lines A, B, A the first `expect log A` moves the mark to 1 and the
            // second to 3; a third one fails.
            size_t hit = log_mark_;
            while (hit < lines.size() && lines[hit].text.find(text) == std::string::npos) ++hit;
            if (what == "no-log") {
                // `no-log` looks from the same mark but leaves it where it is, so it covers the
                // time since the last successful `expect log`.
                if (hit == lines.size()) return true;
                error = "expected no log line containing " + in_quotes(text) + ", found " +
                        in_quotes(lines[hit].text);
                return false;
            }
            if (hit < lines.size()) {
                log_mark_ = hit + 1;
                return true;
            }
            error = "expected a log line containing " + in_quotes(text) + " since the previous expect log; " +
                    recent_lines(lines, log_mark_);
            return false;
        }
        if (what == "sound" || what == "no-sound") {
            if (!need_args(2, "expect sound NAME")) return false;
            const std::string& name = words[2];
            Audio* audio = world_.services().audio;
            if (!audio) {
                error = "no sound service to check";
                return false;
            }
            const auto& played = audio->played;
            // Keeps the mark within the list should it have become shorter, as for the log. The
            // two marks are separate, so log and sound checks do not use up each other's entries.
            if (sound_mark_ > played.size()) sound_mark_ = played.size();
            // Unlike log texts, a sound must match by its whole name, taken from a single word.
            // `no-sound` leaves the mark in place too.
            size_t hit = sound_mark_;
            while (hit < played.size() && played[hit] != name) ++hit;
            if (what == "no-sound") {
                if (hit == played.size()) return true;
                error = "expected sound " + in_quotes(name) + " not to play, but it played";
                return false;
            }
            if (hit < played.size()) {
                sound_mark_ = hit + 1;
                return true;
            }
            std::string since = join(played, sound_mark_, played.size());
            error = "expected sound " + in_quotes(name) + " since the previous expect sound; found " +
                    (since.empty() ? std::string("no sound played") : "only: " + since);
            return false;
        }
        error = "unknown check " + in_quotes(what) +
                " (active, inactive, state, log, no-log, sound, no-sound, ad)";
        return false;
    }

    // --- services ----------------------------------------------------------------------
    if (cmd == "sdk") return sdk_command(world_, words, error);
    if (cmd == "net") {
        if (argc < 1 || words[1] != "settle" || argc > 2) {
            error = "usage: net settle [SECONDS]";
            return false;
        }
        // The limit, in seconds of real time, when the script gives none.
        double limit = 20;
        if (argc == 2 && (!parse_number(words[2], limit) || limit <= 0 || limit > 600)) {
            error =
                "net settle: SECONDS must be a number above 0 and at most 600, not " + in_quotes(words[2]);
            return false;
        }
        if (!can_play()) return false;
        return settle_network(limit, error);
    }
    if (cmd == "answer") {
        if (!need_args(1, "answer LABEL")) return false;
        Dialogs* dialogs = world_.services().dialogs;
        if (!dialogs) {
            error = "no dialog service to answer";
            return false;
        }
        // Only adds the label behind those already queued: no frame is played and the label is not
        // compared with a dialog here.
        dialogs->scripted_answers.push_back(rest(1));
        return true;
    }
    if (cmd == "screenshot") {
        if (!need_args(1, "screenshot FILE")) return false;
        auto& save = world_.services().save_capture_png;
        // A backend that offers no capture function gives the same failure as one whose saving
        // fails.
        if (!save || !save(rest(1))) {
            error = "cannot save a screenshot to " + rest(1);
            return false;
        }
        return true;
    }
    if (cmd == "dump") {
        if (!need_args(1, "dump FILE")) return false;
        // The game's own dump is used when it has one; otherwise the script fields are written as
        // JSON indented by two.
        std::string state =
            hooks_.dump_state ? hooks_.dump_state(world_) : dump_script_fields(world_).dump(2);
        std::ofstream out(rest(1), std::ios::binary | std::ios::trunc);
        out << state << '\n';
        // Closing before the test writes out what is still buffered, so a full disk is noticed
        // too. A file that could not be opened also ends up in this error, since the stream stays
        // failed.
        out.close();
        if (!out) {
            error = "cannot write " + rest(1);
            return false;
        }
        return true;
    }

    error = "unknown command " + in_quotes(cmd);
    return false;
}

}  // namespace eng
