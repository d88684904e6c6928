// The scene file loader.
//
// Loading runs in two passes so that a broken file builds nothing:
//
//   1. Check. The JSON text is read (JsonReader) and every member into a plan:
//      one node per object with its parts already filled in and its scripts
//      made (by the type table) with their fields set, but nothing attached
//      to the World. Object references are collected and resolved against the
//      plan's names, including the checks that a script reference points to
//      an object carrying that script and that a button listener's script and
//      method exist. Image and sound files are looked up on disk. Every
//      problem is collected, not only the first.
//   2. Build. Only when the check found nothing: the World's objects and
//      templates are created from the plan, the scripts made in the check are
//      attached, and the references are bound to the created objects. Images
//      and sounds are registered last.
//
// Nothing runs scripts during a load: the World starts calling script events
// at World::begin(), which the caller runs after a successful load.
//
// The engine's own field types are fully checked in pass 1. A game's own
// field type may refuse an object only when it is bound (its bind returns
// false); that is reported too, and the objects just made are discarded
// again so the World stays empty.
//
// Messages name the place in the file the way its reader would:
// "objects[0].children[3].scripts[1].door_val"; syntax errors name a line
// and column.
#include "scene_loader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

namespace eng {

std::string SceneError::text() const {
    if (location.empty()) return file + ": " + message;
    return file + ": " + location + ": " + message;
}

namespace {

// --- small helpers ---------------------------------------------------------------

// Equal names; most names differ in length or in their first or last letter
// ("item1", "item2"), so those are looked at before the bytes are compared.
inline bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a.back() == b.back() && a.compare(b) == 0));
}

// Locations in the file are written the way a reader of the file names
// them: "objects[0].children[3].scripts[1].door_val". A member whose name is
// not a plain word is written in brackets: images["room 1"].
bool plain_member_name(std::string_view key) {
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '$'))
            return false;
    return true;
}

std::string location_of(const std::string& base, std::string_view key) {
    std::string out = base;
    out.reserve(base.size() + key.size() + 4);
    if (plain_member_name(key)) {
        if (!out.empty()) out += '.';
        out += key;
        return out;
    }
    out += "[\"";
    for (char c : key) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += "\"]";
    return out;
}

std::string location_of(const std::string& base, size_t index) {
    return base + '[' + std::to_string(index) + ']';
}

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i - 1])));
            char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j - 1])));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (ca == cb ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// " (did you mean 'color'?)" when one candidate is close to `word`, else "".
template <class Names>
std::string did_you_mean(std::string_view word, const Names& candidates) {
    std::string best;
    size_t best_distance = SIZE_MAX;
    for (const auto& c : candidates) {
        std::string_view name(c);
        size_t d = edit_distance(word, name);
        if (d < best_distance) {
            best_distance = d;
            best = std::string(name);
        }
    }
    if (best.empty() || best_distance == 0) return "";
    if (best_distance > 2 && best_distance * 3 > word.size()) {
        // A word cut short ("Clk" for "Clk_snd") is still worth a hint.
        best.clear();
        if (word.size() >= 3)
            for (const auto& c : candidates) {
                std::string_view name(c);
                if (name.size() > word.size() && edit_distance(word, name.substr(0, word.size())) == 0) {
                    best = std::string(name);
                    break;
                }
            }
        if (best.empty()) return "";
    }
    return " (did you mean " + in_quotes(best) + "?)";
}

std::string join_path(const std::string& root, const std::string& relative) {
    if (root.empty() || (!relative.empty() && relative[0] == '/')) return relative;
    if (root.back() == '/') return root + relative;
    return root + "/" + relative;
}

bool file_exists(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// --- reading the JSON text -------------------------------------------------------------------
//
// The scene is read into a small tree of its own rather than the general JSON
// library's: values and member names point into the file's text (only strings
// with escapes are copied), and the children of an array or object lie side
// by side in one vector. That keeps a large scene's load within a few
// milliseconds. Script field values, which game code reads through
// FieldTraits, are handed over as library values (JValue::to_json).

class JValue {
public:
    enum class Type : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Type type() const { return type_; }
    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number_integer() const { return type_ == Type::Integer || type_ == Type::Unsigned; }
    bool is_number() const {
        return type_ == Type::Integer || type_ == Type::Unsigned || type_ == Type::Float;
    }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }

    bool boolean() const { return boolean_; }
    std::string_view text() const { return text_; }
    std::string str() const { return std::string(text_); }
    double number() const {
        switch (type_) {
            case Type::Integer:
                return static_cast<double>(integer_);
            case Type::Unsigned:
                return static_cast<double>(unsigned_);
            case Type::Float:
                return float_;
            default:
                return 0;
        }
    }
    float number_f() const { return static_cast<float>(number()); }
    // Integers: whether the value fits [lo, hi], and the value.
    bool integer_in(int64_t lo, int64_t hi) const {
        if (type_ == Type::Integer) return integer_ >= lo && integer_ <= hi;
        if (type_ == Type::Unsigned) return hi >= 0 && unsigned_ <= static_cast<uint64_t>(hi);
        return false;
    }
    int64_t integer() const {
        return type_ == Type::Unsigned  ? static_cast<int64_t>(unsigned_)
               : type_ == Type::Integer ? integer_
                                        : 0;
    }

    // Arrays and objects.
    size_t size() const { return count_; }
    const JValue& operator[](size_t i) const { return kids_[i]; }
    std::string_view key(size_t i) const { return keys_[i]; }  // objects
    const JValue* find(std::string_view key) const {
        for (uint32_t i = 0; i < count_; ++i)
            if (same_name(keys_[i], key)) return kids_ + i;
        return nullptr;
    }

    json to_json() const {
        switch (type_) {
            case Type::Null:
                return json(nullptr);
            case Type::Boolean:
                return json(boolean_);
            case Type::Integer:
                return json(integer_);
            case Type::Unsigned:
                return json(unsigned_);
            case Type::Float:
                return json(float_);
            case Type::String:
                return json(std::string(text_));
            case Type::Array: {
                json a = json::array();
                for (uint32_t i = 0; i < count_; ++i) a.push_back(kids_[i].to_json());
                return a;
            }
            case Type::Object: {
                json o = json::object();
                for (uint32_t i = 0; i < count_; ++i) o[std::string(keys_[i])] = kids_[i].to_json();
                return o;
            }
        }
        return json(nullptr);
    }

private:
    friend class JsonReader;
    Type type_ = Type::Null;
    bool boolean_ = false;
    int64_t integer_ = 0;
    uint64_t unsigned_ = 0;
    double float_ = 0;
    std::string_view text_;
    uint32_t first_ = 0, count_ = 0;  // children in the reader's node vector
    const JValue* kids_ = nullptr;
    const std::string_view* keys_ = nullptr;
};

// Strict JSON (RFC 8259): no comments, no trailing commas, UTF-8 text. A
// member written twice in one object is noted, not refused here: the loader
// reports it with the file's other problems.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Reads the whole text; false with error() and error_offset() when it is not JSON.
    bool read(JValue& root) {
        pos_ = 0;
        path_.clear();
        // About one value for every 12 bytes of a scene file: growing the
        // vectors as it goes would copy the tree several times.
        nodes_.reserve(text_.size() / 12 + 16);
        keys_.reserve(text_.size() / 12 + 16);
        stack_.reserve(256);
        key_stack_.reserve(256);
        if (!value(root, 0)) return false;
        skip_space();
        if (pos_ < text_.size()) return fail("unexpected text after the end of the scene");
        // Children now stay where they are: link them.
        for (JValue& n : nodes_) link(n);
        link(root);
        return true;
    }
    const std::string& error() const { return error_; }
    size_t error_offset() const { return pos_; }
    // (location, member) of each member written a second time in its object
    const std::vector<std::pair<std::string, std::string>>& duplicates() const { return duplicates_; }

private:
    static constexpr int kMaxNesting = 512;

    struct Step {
        std::string_view key;  // objects: the member being read
        size_t index = 0;      // arrays: the element being read
        bool in_object = false;
    };

    bool fail(const char* message) {
        error_ = message;
        return false;
    }
    void link(JValue& n) {
        if (n.type_ == JValue::Type::Array || n.type_ == JValue::Type::Object) {
            n.kids_ = nodes_.data() + n.first_;
            n.keys_ = keys_.data() + n.first_;
        }
    }
    void skip_space() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++pos_;
        }
    }
    std::string location() const {
        std::string at;
        for (const Step& s : path_) at = s.in_object ? location_of(at, s.key) : location_of(at, s.index);
        return at;
    }

    bool value(JValue& out, int depth) {
        skip_space();
        if (pos_ >= text_.size()) return fail("unexpected end of the file: a value is missing");
        char c = text_[pos_];
        switch (c) {
            case '{':
                return object(out, depth);
            case '[':
                return array(out, depth);
            case '"':
                out.type_ = JValue::Type::String;
                return string(out.text_);
            case 't':
                out.type_ = JValue::Type::Boolean;
                out.boolean_ = true;
                return literal("true");
            case 'f':
                out.type_ = JValue::Type::Boolean;
                out.boolean_ = false;
                return literal("false");
            case 'n':
                out.type_ = JValue::Type::Null;
                return literal("null");
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return number(out);
                return fail(
                    "a value was expected here (a number, text in double quotes, true, false, null, [ or {)");
        }
    }

    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return fail(
                "a value was expected here (a number, text in double quotes, true, false, null, [ or {)");
        pos_ += word.size();
        return true;
    }

    bool object(JValue& out, int depth) {
        if (depth >= kMaxNesting) return fail("arrays and objects are nested too deeply");
        ++pos_;  // '{'
        size_t start = stack_.size();
        path_.push_back({{}, 0, true});
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
        } else {
            while (true) {
                skip_space();
                if (pos_ >= text_.size()) return fail("unexpected end of the file inside an object");
                if (text_[pos_] != '"') return fail("a member name in double quotes was expected here");
                std::string_view key;
                if (!string(key)) return false;
                skip_space();
                if (pos_ >= text_.size() || text_[pos_] != ':')
                    return fail("':' was expected after the member name");
                ++pos_;
                path_.back().key = key;
                JValue v;
                if (!value(v, depth + 1)) return false;
                stack_.push_back(v);
                key_stack_.push_back(key);
                skip_space();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == '}') {
                    ++pos_;
                    break;
                }
                return fail(pos_ >= text_.size() ? "unexpected end of the file inside an object"
                                                 : "',' or '}' was expected after the member");
            }
        }
        note_duplicates(start);
        path_.pop_back();
        finish(out, JValue::Type::Object, start);
        return true;
    }

    bool array(JValue& out, int depth) {
        if (depth >= kMaxNesting) return fail("arrays and objects are nested too deeply");
        ++pos_;  // '['
        size_t start = stack_.size();
        path_.push_back({{}, 0, false});
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
        } else {
            while (true) {
                path_.back().index = stack_.size() - start;
                JValue v;
                if (!value(v, depth + 1)) return false;
                stack_.push_back(v);
                key_stack_.emplace_back();
                skip_space();
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size() && text_[pos_] == ']') {
                    ++pos_;
                    break;
                }
                return fail(pos_ >= text_.size() ? "unexpected end of the file inside an array"
                                                 : "',' or ']' was expected after the element");
            }
        }
        path_.pop_back();
        finish(out, JValue::Type::Array, start);
        return true;
    }

    // Moves the children read since `start` into place and makes `out` their container.
    void finish(JValue& out, JValue::Type type, size_t start) {
        out.type_ = type;
        out.first_ = static_cast<uint32_t>(nodes_.size());
        out.count_ = static_cast<uint32_t>(stack_.size() - start);
        nodes_.insert(nodes_.end(), stack_.begin() + static_cast<std::ptrdiff_t>(start), stack_.end());
        keys_.insert(keys_.end(), key_stack_.begin() + static_cast<std::ptrdiff_t>(start), key_stack_.end());
        stack_.resize(start);
        key_stack_.resize(start);
    }

    void note_duplicates(size_t start) {
        size_t n = key_stack_.size() - start;
        if (n < 2) return;
        auto report = [&](std::string_view key) {
            Step& s = path_.back();
            s.key = key;
            duplicates_.push_back({location(), std::string(key)});
        };
        if (n <= 16) {
            for (size_t i = start + 1; i < key_stack_.size(); ++i)
                for (size_t j = start; j < i; ++j)
                    if (key_stack_[i] == key_stack_[j]) {
                        report(key_stack_[i]);
                        break;
                    }
            return;
        }
        std::vector<std::string_view> sorted(key_stack_.begin() + static_cast<std::ptrdiff_t>(start),
                                             key_stack_.end());
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i] == sorted[i - 1] && (i < 2 || sorted[i] != sorted[i - 2])) report(sorted[i]);
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Length of the valid UTF-8 sequence at `at`, 0 if there is none.
    size_t utf8_length(size_t at) const {
        auto byte = [&](size_t i) { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0u; };
        unsigned c = byte(at);
        auto cont = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
        if (c >= 0xC2 && c <= 0xDF) return cont(at + 1) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            unsigned c1 = byte(at + 1);
            if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;  // overlong, surrogate
            return cont(at + 1) && cont(at + 2) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            unsigned c1 = byte(at + 1);
            if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
            return cont(at + 1) && cont(at + 2) && cont(at + 3) ? 4 : 0;
        }
        return 0;
    }

    static void append_utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(uint32_t& out) {
        if (pos_ + 4 > text_.size()) return fail("'\\u' must be followed by four hexadecimal digits");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int d = hex(text_[pos_ + static_cast<size_t>(i)]);
            if (d < 0) return fail("'\\u' must be followed by four hexadecimal digits");
            out = out * 16 + static_cast<uint32_t>(d);
        }
        pos_ += 4;
        return true;
    }

    // After "\\u": four hex digits, two escapes for a character beyond the
    // first 65536, appended as UTF-8.
    bool unicode_escape(std::string& out) {
        uint32_t cp;
        if (!hex4(cp)) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (text_.substr(pos_, 2) != "\\u") return fail("a '\\u' surrogate pair is incomplete");
            pos_ += 2;
            if (!hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("a '\\u' surrogate pair is incomplete");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("a '\\u' surrogate pair is incomplete");
        }
        append_utf8(out, cp);
        return true;
    }

    bool string(std::string_view& out) {
        ++pos_;  // opening quote
        size_t start = pos_;
        std::string* copy = nullptr;  // only made when an escape needs it
        while (true) {
            if (pos_ >= text_.size())
                return fail("unexpected end of the file inside a text (a '\"' is missing)");
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') break;
            if (c < 0x20)
                return fail("a text must not contain a line break or control character (write \\n)");
            if (c == '\\') {
                if (!copy) copy = &unescaped_.emplace_back(text_.substr(start, pos_ - start));
                if (pos_ + 1 >= text_.size()) return fail("unexpected end of the file inside a text");
                char e = text_[pos_ + 1];
                pos_ += 2;
                switch (e) {
                    case '"':
                        *copy += '"';
                        break;
                    case '\\':
                        *copy += '\\';
                        break;
                    case '/':
                        *copy += '/';
                        break;
                    case 'b':
                        *copy += '\b';
                        break;
                    case 'f':
                        *copy += '\f';
                        break;
                    case 'n':
                        *copy += '\n';
                        break;
                    case 'r':
                        *copy += '\r';
                        break;
                    case 't':
                        *copy += '\t';
                        break;
                    case 'u': {
                        size_t escape = pos_ - 2;
                        if (!unicode_escape(*copy)) {
                            pos_ = escape;  // point at the escape, not past it
                            return false;
                        }
                        break;
                    }
                    default:
                        pos_ -= 2;
                        return fail(
                            "unknown escape in a text (use \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX)");
                }
                continue;
            }
            size_t n = 1;
            if (c >= 0x80 && (n = utf8_length(pos_)) == 0) return fail("the text is not valid UTF-8");
            if (copy) copy->append(text_.data() + pos_, n);
            pos_ += n;
        }
        out = copy ? std::string_view(*copy) : text_.substr(start, pos_ - start);
        ++pos_;  // closing quote
        return true;
    }

    bool number(JValue& out) {
        size_t start = pos_;
        bool negative = text_[pos_] == '-';
        if (negative) ++pos_;
        auto digit = [&](size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
        if (!digit(pos_)) return fail("a digit was expected here");
        if (text_[pos_] == '0' && digit(pos_ + 1))
            return fail("a number must not start with 0 (write 7, not 07)");
        size_t int_start = pos_;
        while (digit(pos_)) ++pos_;
        size_t int_end = pos_;
        bool is_float = false;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digit(pos_)) return fail("a digit was expected after the decimal point");
            while (digit(pos_)) ++pos_;
            is_float = true;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            if (!digit(pos_)) return fail("a digit was expected in the exponent");
            while (digit(pos_)) ++pos_;
            is_float = true;
        }
        if (!is_float) {
            uint64_t v = 0;
            bool overflow = false;
            for (size_t i = int_start; i < int_end; ++i) {
                uint64_t d = static_cast<uint64_t>(text_[i] - '0');
                if (v > (UINT64_MAX - d) / 10) overflow = true;
                v = v * 10 + d;
            }
            if (!overflow) {
                if (!negative && v <= static_cast<uint64_t>(INT64_MAX)) {
                    out.type_ = JValue::Type::Integer;
                    out.integer_ = static_cast<int64_t>(v);
                    return true;
                }
                if (!negative) {
                    out.type_ = JValue::Type::Unsigned;
                    out.unsigned_ = v;
                    return true;
                }
                if (v <= static_cast<uint64_t>(INT64_MAX) + 1) {
                    out.type_ = JValue::Type::Integer;
                    out.integer_ =
                        v == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(v);
                    return true;
                }
            }
        }
        // The text was checked against JSON's grammar above, so strtod reads
        // exactly this number.
        std::string digits(text_.substr(start, pos_ - start));
        char* end = nullptr;
        double d = std::strtod(digits.c_str(), &end);
        if (!std::isfinite(d)) {
            pos_ = start;
            return fail("the number is too large");
        }
        out.type_ = JValue::Type::Float;
        out.float_ = d;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
    std::vector<JValue> nodes_, stack_;
    std::vector<std::string_view> keys_, key_stack_;
    std::deque<std::string> unescaped_;
    std::vector<Step> path_;
    std::vector<std::pair<std::string, std::string>> duplicates_;
};

// "line L, column C" of the byte at `offset` (columns count characters, from 1).
std::string line_and_column(std::string_view text, size_t offset) {
    size_t end = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// --- the plan ---------------------------------------------------------------------------

struct Node {
    std::string name;
    std::string location;  // where a template is written in the file
    Node* parent = nullptr;
    bool is_template = false;  // a template or inside one
    std::vector<Node*> children;

    bool active = true;
    std::string tag;
    Vec3 position{}, scale{1, 1, 1}, rotation{};
    Vec2 rect{};
    std::unique_ptr<Sprite> sprite;
    std::unique_ptr<BoxCollider> collider;
    std::unique_ptr<Text> text;
    std::unique_ptr<Image> image;
    std::unique_ptr<RawImage> raw_image;
    std::unique_ptr<Button> button;
    std::unique_ptr<ScrollBar> scroll_bar;
    std::unique_ptr<SpriteMask> mask;
    std::unique_ptr<Animation> animation;
    std::unique_ptr<ParticleEffect> particles;
    std::vector<std::unique_ptr<AudioPlayer>> audio;
    std::vector<std::unique_ptr<Script>> scripts;  // made and set up, attached in the build
    std::vector<const TypeInfo*> script_types;

    Object* built = nullptr;
};

// An object reference met while reading, resolved once every name is known.
struct Reference {
    enum Kind { Plain, ScriptOf, Listener } kind = Plain;
    std::string location;
    std::string path;
    std::string field;  // the script field's name ("move_clip"), "" for a click listener
    std::string what() const { return field.empty() ? "the click listener" : "field " + in_quotes(field); }
    std::function<bool(Object*)> bind;
    // ScriptOf: the wanted script class
    const std::type_info* script_class = nullptr;
    std::function<bool(const Script&)> fits;
    // Listener: the script type and method to call on the target
    const TypeInfo* listener_type = nullptr;
    Node* target = nullptr;
};

// An animation track's child path, resolved below its object.
struct ChildPath {
    std::string location;
    const Node* from;
    std::string path;
};

struct ImageFile {
    std::string path;  // as written, relative to the scene's folder
    int width = 0, height = 0;
};

// --- the members the file may write ------------------------------------------------------
//
// One table per kind of JSON object in the file. The loader refuses members
// that are not listed; the JSON Schema (scene_schema) is made from the same
// tables, so the two cannot drift apart.

enum class Kind {
    Boolean,
    Integer,
    Count,  // integer, 0 or more
    Number,
    Fraction,  // number from 0 to 1
    Text,
    Vec2,
    Vec3,
    Colour,
    ImageName,   // a name declared in "images"
    SoundName,   // a name declared in "sounds"
    ObjectPath,  // "Canvas/inventory/Boxes" or "@template/child"
    Choice,      // one of the words in `extra`, separated by '|'
    Part,        // a JSON object described by the $defs entry `extra`
    PartList,    // an array of those
    Special,     // described by the $defs entry `extra`
};

struct Member {
    std::string_view name;
    Kind kind;
    const char* extra;
    const char* help;
};

const Member kTopMembers[] = {
    {"$schema", Kind::Text, nullptr, "Where an editor finds this schema."},
    {"format", Kind::Special, "format", "Version of the file format: 1."},
    {"design", Kind::Text, nullptr, "A name for the scene, handed to the program with the loaded scene."},
    {"images", Kind::Special, "images",
     "Image resources by name: PNG or SVG files, relative to the scene file."},
    {"sounds", Kind::Special, "sounds",
     "Sound resources by name: WAV or OGG files, relative to the scene file."},
    {"objects", Kind::PartList, "object", "The root objects of the scene, in order."},
    {"templates", Kind::PartList, "object",
     "Objects kept outside the scene, copied by scripts; referenced as \"@name\"."},
};
const Member kObjectMembers[] = {
    {"name", Kind::Text, nullptr, "The object's name; paths are made of names, so it must not contain '/'."},
    {"active", Kind::Boolean, nullptr, "Whether the object starts active (default true)."},
    {"tag", Kind::Text, nullptr, "A tag scripts can test."},
    {"position", Kind::Vec3, nullptr, "Local position (default [0, 0, 0])."},
    {"scale", Kind::Vec3, nullptr, "Local scale (default [1, 1, 1])."},
    {"rotation", Kind::Vec3, nullptr, "Local rotation in degrees; z turns the drawing."},
    {"rect", Kind::Vec2, nullptr, "Size of UI elements (image, raw image, text) in local units."},
    {"sprite", Kind::Part, "sprite", "A sprite drawn at the object."},
    {"collider", Kind::Part, "collider", "A 2D box collider: pointer input and overlaps."},
    {"text", Kind::Part, "text", "A UI text."},
    {"image", Kind::Part, "image", "A UI image filling the rect."},
    {"raw_image", Kind::Part, "raw_image", "A UI image showing a texture made at run time."},
    {"button", Kind::Part, "button", "A UI button."},
    {"scroll_bar", Kind::Part, "scroll_bar", "A scroll bar."},
    {"mask", Kind::Part, "mask", "A rectangular sprite mask."},
    {"animation", Kind::Part, "animation", "A keyframed animation clip."},
    {"particles", Kind::Part, "particles", "A particle burst."},
    {"audio", Kind::PartList, "audio", "Audio players."},
    {"scripts", Kind::PartList, "script", "Scripts with their field settings."},
    {"children", Kind::PartList, "object", "Child objects, in order."},
};
const Member kSpriteMembers[] = {
    {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
    {"size", Kind::Vec2, nullptr, "Size in local units (default: the image's pixel size / 100)."},
    {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
    {"order", Kind::Integer, nullptr, "Sorting order: higher is drawn in front."},
    {"material_alpha", Kind::Number, nullptr, "A second alpha, faded separately (default 1)."},
    {"mask", Kind::Choice, "none|inside|outside", "How sprite masks covering its order clip it."},
    {"visible", Kind::Boolean, nullptr, "Whether the sprite is drawn (default true)."},
};
const Member kColliderMembers[] = {
    {"size", Kind::Vec2, nullptr, "Size in local units (default: the sprite's size, else the rect)."},
    {"offset", Kind::Vec2, nullptr, "Centre offset in local units."},
    {"enabled", Kind::Boolean, nullptr, "Default true."},
    {"overlap_only", Kind::Boolean, nullptr, "Reports overlaps but never takes pointer input."},
    {"body", Kind::Boolean, nullptr,
     "A collider that moves: overlaps are looked for between bodies and the others."},
};
const Member kTextMembers[] = {
    {"text", Kind::Text, nullptr, "The text shown."},
    {"size", Kind::Number, nullptr, "Font size in local units (default 32)."},
    {"color", Kind::Colour, nullptr, "Default black."},
    {"align", Kind::Choice, "left|center|right", "Horizontal alignment in the rect (default center)."},
    {"order", Kind::Integer, nullptr, "Sorting order."},
};
const Member kImageMembers[] = {
    {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
    {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
    {"order", Kind::Integer, nullptr, "Sorting order."},
    {"mask", Kind::Choice, "none|inside|outside", "How sprite masks covering its order clip it."},
};
const Member kRawImageMembers[] = {
    {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
    {"order", Kind::Integer, nullptr, "Sorting order."},
};
const Member kButtonMembers[] = {
    {"on_click", Kind::PartList, "listener", "Methods called when the button is clicked."},
    {"interactable", Kind::Boolean, nullptr, "Default true."},
};
const Member kListenerMembers[] = {
    {"object", Kind::ObjectPath, nullptr, "Path of the object whose script is called."},
    {"script", Kind::Text, nullptr, "Script type on that object."},
    {"method", Kind::Text, nullptr, "A method the script type registers."},
};
const Member kScrollBarMembers[] = {
    {"value", Kind::Fraction, nullptr, "Position from 0 to 1."},
};
const Member kMaskMembers[] = {
    {"size", Kind::Vec2, nullptr, "Size in local units."},
    {"front", Kind::Integer, nullptr, "Sprites with back < order <= front are clipped."},
    {"back", Kind::Integer, nullptr, "Sprites with back < order <= front are clipped."},
};
const Member kAnimationMembers[] = {
    {"clip", Kind::Text, nullptr, "The clip's name."},
    {"play_on_start", Kind::Boolean, nullptr, "Plays when the object first becomes active."},
    {"tracks", Kind::PartList, "track", "One track per animated property."},
};
const Member kTrackMembers[] = {
    {"property", Kind::Choice, "position|scale|rotation|alpha|active", "The animated property."},
    {"child", Kind::Text, nullptr, "Path of the animated descendant; empty for the object itself."},
    {"keys", Kind::Special, "keys",
     "Keys in time order: [time, [x, y, z]], or [time, value] for alpha and active."},
};
const Member kParticleMembers[] = {
    {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
    {"color", Kind::Colour, nullptr, "Default white."},
    {"count", Kind::Count, nullptr, "Particles per burst (default 12)."},
    {"lifetime", Kind::Number, nullptr, "Seconds (default 0.8)."},
    {"speed", Kind::Number, nullptr, "Units per second (default 1.5)."},
    {"start_size", Kind::Number, nullptr, "Units (default 0.2)."},
};
const Member kAudioMembers[] = {
    {"clip", Kind::SoundName, nullptr, "Name of a sound declared in \"sounds\"."},
    {"volume", Kind::Number, nullptr, "Default 1."},
    {"pitch", Kind::Number, nullptr, "Default 1."},
    {"loop", Kind::Boolean, nullptr, "Default false."},
};

// Objects nest no deeper than this: a deeper file is refused instead of
// running the loader (and later the World's tree walks) out of stack.
constexpr int kMaxDepth = 100;

class Loader;

// Reads the members of one JSON object of the file, reporting unknown
// members and members of the wrong type at their own location.
class Members {
public:
    // Reads the member names of `j` against `table`, reporting those it does
    // not list.
    template <size_t N>
    Members(Loader& loader, const JValue& j, const std::string& where, const Member (&table)[N],
            const char* what)
        : l_(loader), j_(j), where_(where), table_(table), table_size_(N) {
        for (size_t i = 0; i < j.size(); ++i)
            if (!known(j.key(i))) unknown(j.key(i), what);
    }

    // Looks among the members written, usually a handful.
    const JValue* find(std::string_view key) const { return j_.find(key); }
    std::string at(std::string_view key) const { return location_of(where_, key); }

    bool boolean(std::string_view key, bool& out);
    bool integer(std::string_view key, int& out, int min = INT32_MIN);
    bool number(std::string_view key, float& out);
    bool text(std::string_view key, std::string& out);
    bool vec2(std::string_view key, Vec2& out);
    bool vec3(std::string_view key, Vec3& out);
    bool color(std::string_view key, Color& out);
    template <class E>
    bool choice(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> values);
    // An image name that must be declared in "images".
    bool image(std::string_view key, std::string& out);

private:
    bool known(std::string_view key) const {
        for (size_t t = 0; t < table_size_; ++t)
            if (same_name(table_[t].name, key)) return true;
        return false;
    }
    void unknown(std::string_view key, const char* what);
    void wrong(std::string_view key, const std::string& expected);
    Loader& l_;
    const JValue& j_;
    const std::string& where_;
    const Member* table_;
    size_t table_size_;
};

class Loader : public LoadContext {
public:
    Loader(const ScriptRegistry& registry, std::string file, std::string asset_root)
        : registry_(registry), file_(std::move(file)), asset_root_(std::move(asset_root)) {}

    std::vector<SceneError> errors;
    std::string design_name;

    void report(const std::string& location, const std::string& message) {
        errors.push_back({file_, location, message});
    }

    // --- LoadContext -------------------------------------------------------------
    void error(const std::string& message) override { report(current_location(), message); }
    void defer_object(const std::string& path, std::function<bool(Object*)> bind) override {
        Reference r;
        r.location = current_location();
        r.path = path;
        r.field = std::string(field_key_);
        r.bind = std::move(bind);
        references_.push_back(std::move(r));
    }
    void defer_script(const std::string& path, const std::type_info& type,
                      std::function<bool(const Script&)> fits, std::function<bool(Object*)> bind) override {
        Reference r;
        r.kind = Reference::ScriptOf;
        r.location = current_location();
        r.path = path;
        r.field = std::string(field_key_);
        r.bind = std::move(bind);
        r.script_class = &type;
        r.fits = std::move(fits);
        references_.push_back(std::move(r));
    }
    bool has_image(const std::string& name) const override { return images_.count(name) != 0; }
    bool has_sound(const std::string& name) const override { return sounds_.count(name) != 0; }

    // --- pass 1 --------------------------------------------------------------------
    void check(const JValue& root);
    // --- pass 2 --------------------------------------------------------------------
    bool build(World& world);

    const ImageFile* image_file(const std::string& name) const {
        auto it = images_.find(name);
        return it == images_.end() ? nullptr : &it->second;
    }

private:
    friend class Members;

    void read_images(const JValue& j);
    void read_sounds(const JValue& j);
    Node* read_object(const JValue& j, const std::string& where, Node* parent, bool is_template, int depth);
    bool check_resource_path(const std::string& at, const std::string& path, const char* what);
    void read_sprite(Node& n, const JValue& j, const std::string& where);
    void read_collider(Node& n, const JValue& j, const std::string& where);
    void read_text(Node& n, const JValue& j, const std::string& where);
    void read_image(Node& n, const JValue& j, const std::string& where);
    void read_raw_image(Node& n, const JValue& j, const std::string& where);
    void read_button(Node& n, const JValue& j, const std::string& where);
    void read_scroll_bar(Node& n, const JValue& j, const std::string& where);
    void read_mask(Node& n, const JValue& j, const std::string& where);
    void read_animation(Node& n, const JValue& j, const std::string& where);
    void read_particles(Node& n, const JValue& j, const std::string& where);
    void read_audio(Node& n, const JValue& j, const std::string& where);
    void read_scripts(Node& n, const JValue& j, const std::string& where);
    void resolve_references();

    // A JSON object expected at `where`; reports it otherwise.
    bool expect_object(const JValue& j, const std::string& where, const char* what) {
        if (j.is_object()) return true;
        report(where, std::string(what) + " must be a JSON object { ... }");
        return false;
    }
    bool expect_array(const JValue& j, const std::string& where, const char* member) {
        if (j.is_array()) return true;
        report(where, "member " + in_quotes(member) + " must be an array [ ... ]");
        return false;
    }

    const Node* resolve(const std::string& path, std::string& why) const;
    const Node* resolve_below(const Node* from, const std::string& path, std::string& why) const;
    std::string node_path(const Node* n) const;

    const ScriptRegistry& registry_;
    std::string file_;
    std::string asset_root_;
    // The script field being read: its entry's location and its name. The
    // full location is only spelled out when something needs it.
    const std::string* script_at_ = nullptr;
    std::string_view field_key_;
    std::string current_location() const {
        return script_at_ ? location_of(*script_at_, field_key_) : std::string();
    }

    std::map<std::string, ImageFile, std::less<>> images_;
    std::map<std::string, std::string, std::less<>> sounds_;
    std::deque<Node> nodes_;  // every object of the file, parents before children
    std::vector<Node*> roots_, templates_;
    std::deque<Reference> references_;  // grows without moving what it holds
    std::vector<ChildPath> child_paths_;
};

// --- Members ---------------------------------------------------------------------------------

void Members::unknown(std::string_view key, const char* what) {
    std::vector<std::string_view> names;
    for (size_t t = 0; t < table_size_; ++t) names.push_back(table_[t].name);
    l_.report(location_of(where_, key),
              "unknown member " + in_quotes(key) + " in " + what + did_you_mean(key, names));
}

void Members::wrong(std::string_view key, const std::string& expected) {
    l_.report(at(key), "member " + in_quotes(key) + " must be " + expected);
}

// [x, y] or [x, y, z]: `count` numbers.
bool read_numbers(const JValue& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].number_f();
    }
    return true;
}

bool read_vec3(const JValue& j, Vec3& v) {
    float n[3];
    if (!read_numbers(j, n, 3)) return false;
    v = {n[0], n[1], n[2]};
    return true;
}

bool Members::boolean(std::string_view key, bool& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) return wrong(key, "true or false"), false;
    out = v->boolean();
    return true;
}

bool Members::integer(std::string_view key, int& out, int min) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_number_integer()) return wrong(key, "an integer"), false;
    if (!v->integer_in(min, INT32_MAX))
        return wrong(key, min == 0 ? "an integer, 0 or more" : "an integer in the 32-bit range"), false;
    out = static_cast<int>(v->integer());
    return true;
}

bool Members::number(std::string_view key, float& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_number()) return wrong(key, "a number"), false;
    out = v->number_f();
    return true;
}

bool Members::text(std::string_view key, std::string& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_string()) return wrong(key, "a text \"...\""), false;
    out = v->str();
    return true;
}

bool Members::vec2(std::string_view key, Vec2& out) {
    const JValue* v = find(key);
    if (!v) return false;
    float n[2];
    if (!read_numbers(*v, n, 2)) return wrong(key, "[x, y]"), false;
    out = {n[0], n[1]};
    return true;
}

bool Members::vec3(std::string_view key, Vec3& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!read_vec3(*v, out)) return wrong(key, "[x, y, z]"), false;
    return true;
}

bool Members::color(std::string_view key, Color& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_string() || !parse_colour(v->text(), out))
        return wrong(key, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false;
    return true;
}

template <class E>
bool Members::choice(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> values) {
    const JValue* v = find(key);
    if (!v) return false;
    if (v->is_string())
        for (auto& p : values)
            if (v->text() == p.first) {
                out = p.second;
                return true;
            }
    std::string names;
    for (auto& p : values) names += (names.empty() ? "one of \"" : ", \"") + std::string(p.first) + "\"";
    wrong(key, names);
    return false;
}

bool Members::image(std::string_view key, std::string& out) {
    if (!text(key, out)) return false;
    if (!out.empty() && !l_.has_image(out)) {
        std::vector<std::string> declared;
        for (auto& [name, file] : l_.images_) declared.push_back(name);
        l_.report(at(key),
                  "image " + in_quotes(out) + " is not declared in images" + did_you_mean(out, declared));
        return false;
    }
    return true;
}

// --- pass 1: reading the file -----------------------------------------------------------------

void Loader::check(const JValue& root) {
    if (!root.is_object()) {
        report("", "the scene must be a JSON object { \"format\": 1, \"objects\": [...] }");
        return;
    }
    const std::string whole_file;
    Members top(*this, root, whole_file, kTopMembers, "the scene");
    if (const JValue* f = top.find("format")) {
        if (!f->is_number_integer() || f->integer() != 1) report("format", "member 'format' must be 1");
    } else {
        report("", "the scene has no 'format' member: write \"format\": 1");
    }
    top.text("design", design_name);
    if (const JValue* j = top.find("images")) read_images(*j);
    if (const JValue* j = top.find("sounds")) read_sounds(*j);
    if (const JValue* j = top.find("objects"); j && expect_array(*j, "objects", "objects"))
        for (size_t i = 0; i < j->size(); ++i)
            if (Node* n = read_object((*j)[i], location_of("objects", i), nullptr, false, 1))
                roots_.push_back(n);
    if (const JValue* j = top.find("templates"); j && expect_array(*j, "templates", "templates"))
        for (size_t i = 0; i < j->size(); ++i)
            if (Node* n = read_object((*j)[i], location_of("templates", i), nullptr, true, 1)) {
                // Scripts copy templates by name: two of one name would make
                // the copy depend on the order of the file.
                for (const Node* t : templates_)
                    if (!n->name.empty() && t->name == n->name)
                        report(location_of(n->location, "name"), "template " + in_quotes(n->name) +
                                                                     " is defined twice (also at " +
                                                                     t->location + ")");
                templates_.push_back(n);
            }
    resolve_references();
}

// A resource path as written in the file: relative to the scene's folder and
// staying inside it, so a scene cannot reach other files of the machine.
bool Loader::check_resource_path(const std::string& at, const std::string& path, const char* what) {
    bool inside = !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos &&
                  path.find(':') == std::string::npos;
    for (size_t start = 0; inside && start <= path.size();) {
        size_t slash = path.find('/', start);
        std::string_view step(path.data() + start,
                              (slash == std::string::npos ? path.size() : slash) - start);
        if (step == "..") inside = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!inside)
        report(at, std::string(what) + " file " + in_quotes(path) +
                       " must be a relative path inside the scene's folder (no '..', no leading '/')");
    return inside;
}

void Loader::read_images(const JValue& j) {
    if (!j.is_object()) {
        report("images", "member 'images' must be a JSON object { \"name\": \"file.png\", ... }");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of("images", j.key(i));
        ImageFile file;
        if (!j[i].is_string()) {
            report(at, "image " + in_quotes(j.key(i)) + " must be a file path \"art/name.png\"");
        } else {
            file.path = j[i].str();
            std::string full = join_path(asset_root_, file.path);
            if (!ends_with_nocase(file.path, ".png") && !ends_with_nocase(file.path, ".svg"))
                report(at, "image file " + in_quotes(file.path) + " must be a PNG or SVG file");
            else if (check_resource_path(at, file.path, "image")) {
                if (!read_image_size(full, file.width, file.height)) {
                    if (!file_exists(full))
                        report(at, "image file " + in_quotes(file.path) + " not found (looked for " +
                                       in_quotes(full) + ")");
                    else
                        report(at, "image file " + in_quotes(file.path) +
                                       " has no readable size (not a PNG or SVG image?)");
                }
            }
        }
        // Declared even when broken, so that uses of it are not reported twice.
        images_[std::string(j.key(i))] = std::move(file);
    }
}

void Loader::read_sounds(const JValue& j) {
    if (!j.is_object()) {
        report("sounds", "member 'sounds' must be a JSON object { \"name\": \"file.wav\", ... }");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of("sounds", j.key(i));
        std::string path;
        if (!j[i].is_string()) {
            report(at, "sound " + in_quotes(j.key(i)) + " must be a file path \"sounds/name.wav\"");
        } else {
            path = j[i].str();
            std::string full = join_path(asset_root_, path);
            if (!ends_with_nocase(path, ".wav") && !ends_with_nocase(path, ".ogg"))
                report(at, "sound file " + in_quotes(path) + " must be a WAV or OGG file");
            else if (check_resource_path(at, path, "sound") && !file_exists(full))
                report(at,
                       "sound file " + in_quotes(path) + " not found (looked for " + in_quotes(full) + ")");
        }
        sounds_[std::string(j.key(i))] = std::move(path);
    }
}

Node* Loader::read_object(const JValue& j, const std::string& where, Node* parent, bool is_template,
                          int depth) {
    if (!expect_object(j, where, "an object")) return nullptr;
    if (depth > kMaxDepth) {
        report(where, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return nullptr;
    }
    Node& n = nodes_.emplace_back();
    if (is_template && !parent) n.location = where;  // for messages about duplicate templates
    n.parent = parent;
    n.is_template = is_template;

    Members m(*this, j, where, kObjectMembers, "an object");
    if (!m.find("name"))
        report(where, "the object has no 'name'");
    else if (m.text("name", n.name) && n.name.find('/') != std::string::npos)
        report(m.at("name"),
               "name " + in_quotes(n.name) + " must not contain '/': paths separate names with it");
    m.boolean("active", n.active);
    m.text("tag", n.tag);
    m.vec3("position", n.position);
    m.vec3("scale", n.scale);
    m.vec3("rotation", n.rotation);
    m.vec2("rect", n.rect);

    // The sprite comes before the collider, whose size defaults to it.
    if (const JValue* p = m.find("sprite")) read_sprite(n, *p, m.at("sprite"));
    if (const JValue* p = m.find("collider")) read_collider(n, *p, m.at("collider"));
    if (const JValue* p = m.find("text")) read_text(n, *p, m.at("text"));
    if (const JValue* p = m.find("image")) read_image(n, *p, m.at("image"));
    if (const JValue* p = m.find("raw_image")) read_raw_image(n, *p, m.at("raw_image"));
    if (const JValue* p = m.find("button")) read_button(n, *p, m.at("button"));
    if (const JValue* p = m.find("scroll_bar")) read_scroll_bar(n, *p, m.at("scroll_bar"));
    if (const JValue* p = m.find("mask")) read_mask(n, *p, m.at("mask"));
    if (const JValue* p = m.find("animation")) read_animation(n, *p, m.at("animation"));
    if (const JValue* p = m.find("particles")) read_particles(n, *p, m.at("particles"));
    if (const JValue* p = m.find("audio")) read_audio(n, *p, m.at("audio"));
    if (const JValue* p = m.find("scripts")) read_scripts(n, *p, m.at("scripts"));

    if (const JValue* c = m.find("children"); c && expect_array(*c, m.at("children"), "children")) {
        std::string at = m.at("children");
        n.children.reserve(c->size());
        for (size_t i = 0; i < c->size(); ++i)
            if (Node* child = read_object((*c)[i], location_of(at, i), &n, is_template, depth + 1))
                n.children.push_back(child);
    }
    return &n;
}

void Loader::read_sprite(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'sprite'")) return;
    Members m(*this, j, where, kSpriteMembers, "sprite");
    auto s = std::make_unique<Sprite>();
    m.image("image", s->image);
    if (!m.vec2("size", s->size))
        if (const ImageFile* f = image_file(s->image); f && f->width > 0)
            s->size = {static_cast<float>(f->width) / 100.0f, static_cast<float>(f->height) / 100.0f};
    m.color("color", s->color);
    m.integer("order", s->sorting_order);
    m.number("material_alpha", s->material_alpha);
    m.choice("mask", s->mask,
             {{"none", MaskInteraction::None},
              {"inside", MaskInteraction::VisibleInside},
              {"outside", MaskInteraction::VisibleOutside}});
    m.boolean("visible", s->visible);
    n.sprite = std::move(s);
}

void Loader::read_collider(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'collider'")) return;
    Members m(*this, j, where, kColliderMembers, "collider");
    auto c = std::make_unique<BoxCollider>();
    if (!m.vec2("size", c->size)) {
        if (n.sprite)
            c->size = n.sprite->size;
        else if (n.rect.x != 0 || n.rect.y != 0)
            c->size = n.rect;
    }
    m.vec2("offset", c->offset);
    m.boolean("enabled", c->enabled);
    m.boolean("overlap_only", c->overlap_only);
    m.boolean("body", c->body);
    n.collider = std::move(c);
}

void Loader::read_text(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'text'")) return;
    Members m(*this, j, where, kTextMembers, "text");
    auto t = std::make_unique<Text>();
    m.text("text", t->text);
    m.number("size", t->font_size);
    m.color("color", t->color);
    m.choice("align", t->align,
             {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    m.integer("order", t->sorting_order);
    n.text = std::move(t);
}

void Loader::read_image(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'image'")) return;
    Members m(*this, j, where, kImageMembers, "image");
    auto i = std::make_unique<Image>();
    m.image("image", i->image);
    m.color("color", i->color);
    m.integer("order", i->sorting_order);
    m.choice("mask", i->mask,
             {{"none", MaskInteraction::None},
              {"inside", MaskInteraction::VisibleInside},
              {"outside", MaskInteraction::VisibleOutside}});
    n.image = std::move(i);
}

void Loader::read_raw_image(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'raw_image'")) return;
    Members m(*this, j, where, kRawImageMembers, "raw_image");
    auto r = std::make_unique<RawImage>();
    m.color("color", r->color);
    m.integer("order", r->sorting_order);
    n.raw_image = std::move(r);
}

void Loader::read_button(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'button'")) return;
    Members m(*this, j, where, kButtonMembers, "button");
    auto b = std::make_unique<Button>();
    m.boolean("interactable", b->interactable);
    if (const JValue* list = m.find("on_click"); list && expect_array(*list, m.at("on_click"), "on_click")) {
        // Sized first: the references below keep pointers to the listeners.
        b->on_click.resize(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            std::string at = location_of(m.at("on_click"), i);
            const JValue& e = (*list)[i];
            if (!expect_object(e, at, "a click listener")) continue;
            Members lm(*this, e, at, kListenerMembers, "a click listener");
            ClickListener& l = b->on_click[i];
            std::string target;
            bool complete = true;
            for (const char* key : {"object", "script", "method"})
                if (!lm.find(key)) {
                    report(at, "the click listener has no " + in_quotes(key));
                    complete = false;
                }
            if (!lm.text("object", target) || !lm.text("script", l.script) || !lm.text("method", l.method) ||
                !complete)
                continue;
            const TypeInfo* type = registry_.find(l.script);
            if (!type) {
                std::vector<std::string> names;
                for (auto& t : registry_.types()) names.push_back(t->name);
                report(lm.at("script"),
                       "unknown script type " + in_quotes(l.script) + did_you_mean(l.script, names));
                continue;
            }
            if (!type->methods.count(l.method)) {
                std::vector<std::string> names;
                for (auto& [name, fn] : type->methods) names.push_back(name);
                report(lm.at("method"), "script " + in_quotes(l.script) + " has no method " +
                                            in_quotes(l.method) + did_you_mean(l.method, names));
                continue;
            }
            Reference r;
            r.kind = Reference::Listener;
            r.location = lm.at("object");
            r.path = target;
            r.listener_type = type;
            ClickListener* slot = &l;
            r.bind = [slot](Object* o) {
                slot->target = o;
                return o != nullptr;
            };
            references_.push_back(std::move(r));
        }
    }
    n.button = std::move(b);
}

void Loader::read_scroll_bar(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'scroll_bar'")) return;
    Members m(*this, j, where, kScrollBarMembers, "scroll_bar");
    auto s = std::make_unique<ScrollBar>();
    if (m.number("value", s->value) && (s->value < 0 || s->value > 1))
        report(m.at("value"), "member 'value' must be between 0 and 1");
    n.scroll_bar = std::move(s);
}

void Loader::read_mask(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'mask'")) return;
    Members m(*this, j, where, kMaskMembers, "mask");
    auto k = std::make_unique<SpriteMask>();
    m.vec2("size", k->size);
    m.integer("front", k->front_order);
    m.integer("back", k->back_order);
    n.mask = std::move(k);
}

void Loader::read_animation(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'animation'")) return;
    Members m(*this, j, where, kAnimationMembers, "animation");
    auto a = std::make_unique<Animation>();
    m.text("clip", a->clip);
    m.boolean("play_on_start", a->play_on_start);
    const JValue* tracks = m.find("tracks");
    if (tracks && expect_array(*tracks, m.at("tracks"), "tracks")) {
        for (size_t t = 0; t < tracks->size(); ++t) {
            std::string at = location_of(m.at("tracks"), t);
            const JValue& tj = (*tracks)[t];
            if (!expect_object(tj, at, "an animation track")) continue;
            Members tm(*this, tj, at, kTrackMembers, "an animation track");
            AnimTrack track;
            if (!tm.find("property")) report(at, "the animation track has no 'property'");
            tm.choice("property", track.property,
                      {{"position", AnimProperty::LocalPosition},
                       {"scale", AnimProperty::LocalScale},
                       {"rotation", AnimProperty::LocalRotation},
                       {"alpha", AnimProperty::Alpha},
                       {"active", AnimProperty::Active}});
            if (tm.text("child", track.child) && !track.child.empty())
                child_paths_.push_back({tm.at("child"), &n, track.child});
            bool vector_values = track.property == AnimProperty::LocalPosition ||
                                 track.property == AnimProperty::LocalScale ||
                                 track.property == AnimProperty::LocalRotation;
            const JValue* keys = tm.find("keys");
            if (keys && expect_array(*keys, tm.at("keys"), "keys")) {
                for (size_t k = 0; k < keys->size(); ++k) {
                    std::string kat = location_of(tm.at("keys"), k);
                    const JValue& kj = (*keys)[k];
                    AnimKey key;
                    bool ok = kj.is_array() && kj.size() == 2 && kj[0].is_number() && kj[0].number() >= 0;
                    if (ok) {
                        key.time = kj[0].number_f();
                        if (vector_values)
                            ok = read_vec3(kj[1], key.value);
                        else if ((ok = kj[1].is_number()))
                            key.value = {kj[1].number_f(), 0, 0};
                    }
                    if (!ok) {
                        report(kat, vector_values ? "an animation key must be [time, [x, y, z]]"
                                                  : "an animation key must be [time, value]");
                        continue;
                    }
                    if (!track.keys.empty() && key.time < track.keys.back().time)
                        report(kat, "animation keys must be in time order");
                    track.keys.push_back(key);
                }
            }
            if (!track.keys.empty()) a->length = std::max(a->length, track.keys.back().time);
            a->tracks.push_back(std::move(track));
        }
    }
    n.animation = std::move(a);
}

void Loader::read_particles(Node& n, const JValue& j, const std::string& where) {
    if (!expect_object(j, where, "member 'particles'")) return;
    Members m(*this, j, where, kParticleMembers, "particles");
    auto p = std::make_unique<ParticleEffect>();
    m.image("image", p->image);
    m.color("color", p->color);
    m.integer("count", p->count, 0);
    m.number("lifetime", p->lifetime);
    m.number("speed", p->speed);
    m.number("start_size", p->start_size);
    n.particles = std::move(p);
}

void Loader::read_audio(Node& n, const JValue& j, const std::string& where) {
    if (!expect_array(j, where, "audio")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        if (!expect_object(j[i], at, "an audio player")) continue;
        Members m(*this, j[i], at, kAudioMembers, "an audio player");
        auto a = std::make_unique<AudioPlayer>();
        if (!m.find("clip")) {
            report(at, "the audio player has no 'clip'");
        } else if (m.text("clip", a->clip) && !has_sound(a->clip)) {
            std::vector<std::string> declared;
            for (auto& [name, path] : sounds_) declared.push_back(name);
            report(m.at("clip"), "sound " + in_quotes(a->clip) + " is not declared in sounds" +
                                     did_you_mean(a->clip, declared));
        }
        m.number("volume", a->volume);
        m.number("pitch", a->pitch);
        m.boolean("loop", a->loop);
        n.audio.push_back(std::move(a));
    }
}

void Loader::read_scripts(Node& n, const JValue& j, const std::string& where) {
    if (!expect_array(j, where, "scripts")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        const JValue& e = j[i];
        if (!expect_object(e, at, "a script entry")) continue;
        const JValue* type_member = e.find("type");
        if (!type_member) {
            report(at, "the script entry has no 'type'");
            continue;
        }
        if (!type_member->is_string()) {
            report(location_of(at, "type"), "member 'type' must be a script type name");
            continue;
        }
        const std::string type_name = type_member->str();
        const TypeInfo* type = registry_.find(type_name);
        if (!type) {
            std::vector<std::string> names;
            for (auto& t : registry_.types()) names.push_back(t->name);
            report(location_of(at, "type"),
                   "unknown script type " + in_quotes(type_name) + did_you_mean(type_name, names));
            continue;
        }
        std::unique_ptr<Script> script = type->make();
        for (size_t f = 0; f < e.size(); ++f) {
            std::string_view key = e.key(f);
            if (key == "type") continue;
            const FieldInfo* field = type->find_field(key);
            if (!field) {
                std::vector<std::string> names;
                for (auto& fi : type->fields) names.push_back(fi.name);
                report(location_of(at, key), "script " + in_quotes(type_name) + " has no field " +
                                                 in_quotes(key) + did_you_mean(key, names));
                continue;
            }
            script_at_ = &at;
            field_key_ = key;
            size_t errors_before = errors.size();
            if (!field->parse(*script, e[f].to_json(), *this) && errors.size() == errors_before)
                report(location_of(at, key),
                       "field " + in_quotes(key) + " of " + in_quotes(type_name) + " must be " + field->kind);
            script_at_ = nullptr;
            field_key_ = {};
        }
        n.scripts.push_back(std::move(script));
        n.script_types.push_back(type);
    }
}

// --- pass 1: references ------------------------------------------------------------------------

std::string Loader::node_path(const Node* n) const {
    std::string p = n->name;
    for (const Node* up = n->parent; up; up = up->parent) p = up->name + "/" + p;
    return n->is_template ? "@" + p : p;
}

// Walks the names of `path` from `level` (the candidates of the first step).
// `base` is what the messages call the start: "" for the roots, "@" for the
// templates, an object's path for a walk below it.
const Node* walk(const std::vector<Node*>& level, std::string_view steps, const std::string& full_path,
                 const std::string& base, const char* first_kind, std::string& why) {
    const std::vector<Node*>* candidates = &level;
    const bool below = !base.empty() && base != "@";  // the walk starts at an object
    size_t start = 0;
    // The object reached so far, spelled out for a message.
    auto shown = [&] {
        std::string prefix(steps.substr(0, start > 0 ? start - 1 : 0));
        if (base.empty() || base == "@") return base + prefix;
        return prefix.empty() ? base : base + "/" + prefix;
    };
    while (true) {
        size_t slash = steps.find('/', start);
        std::string_view step =
            steps.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (step.empty()) {
            why = "object path " + in_quotes(full_path) + " has an empty name in it";
            return nullptr;
        }
        const Node* found = nullptr;
        int count = 0;
        for (const Node* c : *candidates)
            if (same_name(c->name, step)) {
                if (!found) found = c;
                ++count;
            }
        bool at_object = start > 0 || below;
        if (count == 0) {
            why = "object " + in_quotes(full_path) + " not found: ";
            if (at_object)
                why += in_quotes(shown()) + " has no child named " + in_quotes(step);
            else
                why += std::string("there is no ") + first_kind + " named " + in_quotes(step);
            std::vector<std::string_view> names;
            for (const Node* c : *candidates) names.push_back(c->name);
            why += did_you_mean(step, names);
            return nullptr;
        }
        if (count > 1) {
            why = "path " + in_quotes(full_path) + " is ambiguous: ";
            if (at_object)
                why += "two children of " + in_quotes(shown()) + " are named " + in_quotes(step);
            else
                why += std::string("two ") + first_kind + "s are named " + in_quotes(step);
            return nullptr;
        }
        if (slash == std::string_view::npos) return found;
        candidates = &found->children;
        start = slash + 1;
    }
}

const Node* Loader::resolve(const std::string& path, std::string& why) const {
    if (path.empty()) {
        why = "the object path is empty (write null for no object)";
        return nullptr;
    }
    if (path[0] == '@') {
        if (path.size() == 1) {
            why = "object path '@' names no template";
            return nullptr;
        }
        static const std::string kTemplates = "@";
        return walk(templates_, std::string_view(path).substr(1), path, kTemplates, "template", why);
    }
    static const std::string kRoots;
    return walk(roots_, path, path, kRoots, "root object", why);
}

const Node* Loader::resolve_below(const Node* from, const std::string& path, std::string& why) const {
    return walk(from->children, path, path, node_path(from), "child", why);
}

void Loader::resolve_references() {
    for (auto& r : references_) {
        std::string why;
        const Node* target = resolve(r.path, why);
        if (!target) {
            report(r.location, why);
            continue;
        }
        r.target = const_cast<Node*>(target);
        if (r.kind == Reference::ScriptOf) {
            bool fits = false;
            for (auto& s : target->scripts)
                if (r.fits(*s)) fits = true;
            if (!fits) {
                const TypeInfo* wanted = registry_.find(*r.script_class);
                std::string name = wanted ? in_quotes(wanted->name) : std::string("the wanted");
                report(r.location, r.what() + " expects an object with a " + name + " script, " +
                                       in_quotes(r.path) + " has none");
            }
        } else if (r.kind == Reference::Listener) {
            bool has = false;
            for (const TypeInfo* t : target->script_types)
                if (t == r.listener_type) has = true;
            if (!has)
                report(r.location, "the click listener calls " + in_quotes(r.listener_type->name) + ", but " +
                                       in_quotes(r.path) + " has no " + in_quotes(r.listener_type->name) +
                                       " script");
        }
    }
    for (auto& c : child_paths_) {
        std::string why;
        if (!resolve_below(c.from, c.path, why)) report(c.location, why);
    }
}

// --- pass 2: building --------------------------------------------------------------------------

bool Loader::build(World& world) {
    for (Node& n : nodes_) {
        Object* o;
        if (n.parent)
            o = world.create(n.name, n.parent->built);
        else if (n.is_template)
            o = world.create_template(n.name);
        else
            o = world.create(n.name);
        n.built = o;
        o->tag = n.tag;
        o->local_position = n.position;
        o->local_scale = n.scale;
        o->local_rotation = n.rotation;
        o->rect_size = n.rect;
        o->sprite = std::move(n.sprite);
        o->collider = std::move(n.collider);
        o->text = std::move(n.text);
        o->image = std::move(n.image);
        o->raw_image = std::move(n.raw_image);
        o->button = std::move(n.button);
        o->scroll_bar = std::move(n.scroll_bar);
        o->mask = std::move(n.mask);
        o->animation = std::move(n.animation);
        o->particles = std::move(n.particles);
        o->audio = std::move(n.audio);
        if (!n.active) o->set_active(false);
    }
    // Scripts are attached once the whole tree stands; the World runs none of
    // their events before begin().
    for (Node& n : nodes_)
        for (auto& s : n.scripts) n.built->attach_script(std::move(s));

    bool bound = true;
    for (auto& r : references_)
        if (!r.bind(r.target->built)) {
            report(r.location, r.what() + " does not accept the object " + in_quotes(r.path));
            bound = false;
        }
    if (!bound) {
        world.discard_all_objects();
        return false;
    }

    world.set_asset_root(asset_root_);
    for (auto& [name, file] : images_)
        world.add_image(name, join_path(asset_root_, file.path), file.width, file.height);
    for (auto& [name, path] : sounds_) world.add_sound(name, join_path(asset_root_, path));
    for (Node& n : nodes_) {
        Object* o = n.built;
        if (o->sprite && !o->sprite->image.empty()) o->sprite->image_id = world.image_id(o->sprite->image);
        if (o->image && !o->image->image.empty()) o->image->image_id = world.image_id(o->image->image);
        if (o->particles && !o->particles->image.empty())
            o->particles->image_id = world.image_id(o->particles->image);
        for (auto& a : o->audio)
            if (const World::SoundResource* s = world.sound(a->clip)) a->sound_id = s->id;
    }
    return true;
}

// --- image headers --------------------------------------------------------------------------------

bool read_png_size(const std::string& head, int& width, int& height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 || head.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(head[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(head[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(head[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(head[at + 3]));
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A length in pixels: a number with "px" or no unit. Other units (%, em, mm)
// have no fixed pixel size.
bool svg_length(const std::string& s, float& out) {
    size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '+'))
        ++i;
    if (i == start) return false;
    std::string number = s.substr(start, i - start), unit;
    while (i < s.size() && !is_space(s[i])) unit += s[i++];
    while (i < s.size() && is_space(s[i])) ++i;
    if (i != s.size() || !(unit.empty() || unit == "px")) return false;
    char* end = nullptr;
    out = std::strtof(number.c_str(), &end);
    return end && *end == '\0' && out > 0;
}

bool read_svg_size(const std::string& text, int& width, int& height) {
    // Find the root element, skipping the XML declaration, comments and DOCTYPE.
    size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string::npos) return false;
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at);
            if (at == std::string::npos) return false;
            continue;
        }
        if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            ++at;
            continue;
        }
        break;
    }
    size_t name_end = at + 1;
    while (name_end < text.size() && !is_space(text[name_end]) && text[name_end] != '>' &&
           text[name_end] != '/')
        ++name_end;
    std::string element = text.substr(at + 1, name_end - at - 1);
    if (element != "svg" && element != "svg:svg") return false;

    std::string w, h, view_box;
    size_t i = name_end;
    while (i < text.size() && text[i] != '>') {
        while (i < text.size() && is_space(text[i])) ++i;
        size_t name_start = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' && !is_space(text[i])) ++i;
        std::string name = text.substr(name_start, i - name_start);
        while (i < text.size() && is_space(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') {
            if (i == name_start) ++i;  // a stray character such as '/'
            continue;
        }
        ++i;
        while (i < text.size() && is_space(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
        char quote = text[i++];
        size_t close = text.find(quote, i);
        if (close == std::string::npos) return false;
        std::string value = text.substr(i, close - i);
        i = close + 1;
        if (name == "width") w = value;
        if (name == "height") h = value;
        if (name == "viewBox") view_box = value;
    }
    float fw = 0, fh = 0;
    if (svg_length(w, fw) && svg_length(h, fh)) {
        width = static_cast<int>(std::lround(fw));
        height = static_cast<int>(std::lround(fh));
        return width > 0 && height > 0;
    }
    for (char& c : view_box)
        if (c == ',') c = ' ';
    std::istringstream in(view_box);
    float x, y, vw, vh;
    if (!(in >> x >> y >> vw >> vh) || vw <= 0 || vh <= 0) return false;
    width = static_cast<int>(std::lround(vw));
    height = static_cast<int>(std::lround(vh));
    return width > 0 && height > 0;
}

}  // namespace

bool read_image_size(const std::string& path, int& width, int& height) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // PNG needs 24 bytes; the root <svg> element sits near the top, after at
    // most a declaration and comments: read more only when it is not found.
    std::string head(1024, '\0');
    size_t got = std::fread(head.data(), 1, head.size(), f);
    head.resize(got);
    bool ok = read_png_size(head, width, height) || read_svg_size(head, width, height);
    if (!ok && got == 1024) {
        head.resize(64 * 1024);
        got += std::fread(head.data() + got, 1, head.size() - got, f);
        head.resize(got);
        ok = read_svg_size(head, width, height);
    }
    std::fclose(f);
    return ok;
}

SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file_name,
                                const std::string& asset_root) {
    SceneLoadResult result;
    JValue root;
    JsonReader reader(text);
    if (!reader.read(root)) {
        result.errors.push_back({file_name, line_and_column(text, reader.error_offset()),
                                 "JSON syntax error: " + reader.error()});
        return result;
    }
    Loader loader(world.registry(), file_name, asset_root);
    for (auto& [location, member] : reader.duplicates())
        loader.report(location, "member " + in_quotes(member) + " is written twice");
    try {
        loader.check(root);
        if (loader.errors.empty()) loader.build(world);
    } catch (const std::exception& e) {
        // A script's own field reader or constructor that throws must not take
        // the program down: the file is refused like any other broken one.
        loader.report("", std::string("the scene could not be loaded: ") + e.what());
        world.discard_all_objects();
    }
    result.errors = std::move(loader.errors);
    result.ok = result.errors.empty();
    if (result.ok) result.design_name = loader.design_name;
    return result;
}

SceneLoadResult load_scene_file(World& world, const std::string& path) {
    SceneLoadResult result;
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        result.errors.push_back({path, "", "cannot read the scene file"});
        return result;
    }
    std::ostringstream text;
    text << f.rdbuf();
    if (f.bad()) {
        result.errors.push_back({path, "", "cannot read the scene file"});
        return result;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    return load_scene_text(world, text.str(), path, folder);
}

// --- JSON Schema ------------------------------------------------------------------------------

namespace {

using ojson = nlohmann::ordered_json;

ojson choice_values(const char* words) {
    ojson values = ojson::array();
    std::string_view w(words);
    for (size_t start = 0;;) {
        size_t bar = w.find('|', start);
        values.push_back(std::string(
            w.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
        if (bar == std::string_view::npos) return values;
        start = bar + 1;
    }
}

ojson ref(const std::string& def) { return ojson{{"$ref", "#/$defs/" + def}}; }

ojson member_schema(const Member& m) {
    ojson s;
    switch (m.kind) {
        case Kind::Boolean:
            s = {{"type", "boolean"}};
            break;
        case Kind::Integer:
            s = {{"type", "integer"}};
            break;
        case Kind::Count:
            s = {{"type", "integer"}, {"minimum", 0}};
            break;
        case Kind::Number:
            s = {{"type", "number"}};
            break;
        case Kind::Fraction:
            s = {{"type", "number"}, {"minimum", 0}, {"maximum", 1}};
            break;
        case Kind::Text:
        case Kind::ImageName:
        case Kind::SoundName:
            s = {{"type", "string"}};
            break;
        case Kind::ObjectPath:
            s = ref("object_path");
            break;
        case Kind::Vec2:
            s = ref("vec2");
            break;
        case Kind::Vec3:
            s = ref("vec3");
            break;
        case Kind::Colour:
            s = ref("colour");
            break;
        case Kind::Choice:
            s = {{"enum", choice_values(m.extra)}};
            break;
        case Kind::Part:
        case Kind::Special:
            s = ref(m.extra);
            break;
        case Kind::PartList:
            s = {{"type", "array"}, {"items", ref(m.extra)}};
            break;
    }
    s["description"] = m.help;
    return s;
}

template <size_t N>
ojson part_schema(const Member (&members)[N], const char* description,
                  std::initializer_list<const char*> required = {}) {
    ojson properties = ojson::object();
    for (const Member& m : members) properties[m.name] = member_schema(m);
    ojson s = {{"type", "object"},
               {"description", description},
               {"properties", std::move(properties)},
               {"additionalProperties", false}};
    if (required.size()) s["required"] = ojson(std::vector<std::string>(required.begin(), required.end()));
    return s;
}

// The schema of one script field, from the kind its type table gives.
ojson field_schema(const FieldInfo& f) {
    const std::string& k = f.kind;
    ojson s;
    if (k == "boolean" || k == "number" || k == "string")
        s = {{"type", k}};
    else if (k.rfind("integer", 0) == 0)
        s = {{"type", "integer"}};
    else if (k == FieldTraits<Vec2>::kind())
        s = ref("vec2");
    else if (k == FieldTraits<Vec3>::kind())
        s = ref("vec3");
    else if (k == FieldTraits<Color>::kind())
        s = ref("colour");
    else if (k.rfind("object path", 0) == 0)
        s = {{"anyOf", ojson::array({ref("object_path"), ojson{{"type", "null"}}})}};
    else if (k.rfind("array", 0) == 0)
        s = {{"type", "array"}};
    else if (k.rfind("one of", 0) == 0) {
        ojson values = ojson::array();
        for (size_t open = k.find('"'); open != std::string::npos; open = k.find('"', open)) {
            size_t close = k.find('"', open + 1);
            if (close == std::string::npos) break;
            values.push_back(k.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        s = {{"enum", std::move(values)}};
    } else {
        s = ojson::object();  // a game's own field type: its reader checks it
    }
    s["description"] = k;
    return s;
}

ojson script_schema(const ScriptRegistry& registry) {
    ojson type = {{"type", "string"}, {"description", "The script type."}};
    ojson s = {{"type", "object"},
               {"description", "A script: its type and the fields it sets, by name."},
               {"required", ojson::array({"type"})}};
    if (registry.types().empty()) {
        s["properties"] = {{"type", std::move(type)}};
        return s;
    }
    ojson names = ojson::array(), cases = ojson::array();
    for (const auto& t : registry.types()) {
        names.push_back(t->name);
        ojson fields = {{"type", true}};
        for (const FieldInfo& f : t->fields) fields[f.name] = field_schema(f);
        cases.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                         {"then", {{"properties", std::move(fields)}, {"additionalProperties", false}}}});
    }
    type["enum"] = std::move(names);
    s["properties"] = {{"type", std::move(type)}};
    s["allOf"] = std::move(cases);
    return s;
}

}  // namespace

nlohmann::ordered_json scene_schema(const ScriptRegistry& registry) {
    using ojson = nlohmann::ordered_json;
    ojson defs = ojson::object();
    defs["format"] = {{"const", 1}};
    defs["images"] = {
        {"type", "object"},
        {"additionalProperties",
         {{"type", "string"}, {"pattern", "^[^/\\\\:][^\\\\:]*\\.([pP][nN][gG]|[sS][vV][gG])$"}}}};
    defs["sounds"] = {
        {"type", "object"},
        {"additionalProperties",
         {{"type", "string"}, {"pattern", "^[^/\\\\:][^\\\\:]*\\.([wW][aA][vV]|[oO][gG][gG])$"}}}};
    defs["vec2"] = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}};
    defs["vec3"] = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    defs["colour"] = {{"type", "string"},
                      {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"},
                      {"description", "\"#rrggbb\" or \"#rrggbbaa\""}};
    defs["object_path"] = {
        {"type", "string"},
        {"pattern", "^[^/]+(/[^/]+)*$"},
        {"description",
         "Names from a root object down, \"Canvas/inventory/Boxes\", or a template \"@iBox/lid\"."}};
    ojson object = part_schema(kObjectMembers, "A scene object.", {"name"});
    object["properties"]["name"]["pattern"] = "^[^/]*$";
    defs["object"] = std::move(object);
    defs["sprite"] = part_schema(kSpriteMembers, "A sprite.");
    defs["collider"] = part_schema(kColliderMembers, "A 2D box collider.");
    defs["text"] = part_schema(kTextMembers, "A UI text.");
    defs["image"] = part_schema(kImageMembers, "A UI image.");
    defs["raw_image"] = part_schema(kRawImageMembers, "A UI image showing a texture made at run time.");
    defs["button"] = part_schema(kButtonMembers, "A UI button.");
    defs["listener"] =
        part_schema(kListenerMembers, "A method called on a click.", {"object", "script", "method"});
    defs["scroll_bar"] = part_schema(kScrollBarMembers, "A scroll bar.");
    defs["mask"] = part_schema(kMaskMembers, "A rectangular sprite mask.");
    defs["animation"] = part_schema(kAnimationMembers, "A keyframed animation clip.");
    defs["track"] = part_schema(kTrackMembers, "The keys of one animated property.", {"property"});
    defs["keys"] = {{"type", "array"},
                    {"items",
                     {{"type", "array"},
                      {"prefixItems",
                       ojson::array({{{"type", "number"}, {"minimum", 0}},
                                     {{"anyOf", ojson::array({ojson{{"type", "number"}}, ref("vec3")})}}})},
                      {"minItems", 2},
                      {"maxItems", 2}}}};
    defs["particles"] = part_schema(kParticleMembers, "A particle burst.");
    defs["audio"] = part_schema(kAudioMembers, "An audio player.", {"clip"});
    defs["script"] = script_schema(registry);

    ojson schema =
        part_schema(kTopMembers, "A scene file of the game's engine (docs/scene-format.md).", {"format"});
    ojson top = {{"$schema", "https://json-schema.org/draft/2020-12/schema"}, {"title", "Scene file"}};
    top.update(schema);
    top["$defs"] = std::move(defs);
    return top;
}

}  // namespace eng
