// The strict JSON reader of scene files (json_reader.h).
#include "json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// Parses a JSON text by recursive descent into a tree of values, and builds the member paths and
// line numbers used to point at places in it. The parsing functions share pos_, which moves past
// accepted text and, after a failure, is the error's offset. Finished children wait on stack_ and
// key_stack_ until their container closes, then move as one block to nodes_ and keys_. Until the
// whole text is read, containers know their children only by position; read() then sets the
// pointers. The tree points into the reader and the text, so both must outlive it.
bool plain_member_name(std::string_view key) {
    // An empty name, a leading digit or a byte outside ASCII letters, digits, '_' and '$' (so
    // accented letters too) sends the name to the bracket form.
    if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '$'))
            return false;
    return true;
}

}  // namespace

// With base "objects[0]", the key door_val gives objects[0].door_val and the key "room 1" gives
// objects[0]["room 1"]. An empty base gets no leading dot.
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
        // Quotes and backslashes are escaped so that the end of the name stays clear; other bytes
        // are copied as they are.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += "\"]";
    return out;
}

std::string location_of(const std::string& base, size_t index) {
    return base + '[' + std::to_string(index) + ']';
}

std::string line_and_column(std::string_view text, size_t offset) {
    // An error at the end of the text has an offset equal to its size; a larger offset is cut back
    // to that too.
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

// The caller owns root; it is not in nodes_, which is why it is linked separately at the end. Its
// descendants do live in nodes_.
bool JsonReader::read(JValue& root) {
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
    // value() stops after the first complete value, so a second value or a stray bracket shows up
    // only here.
    if (pos_ < text_.size()) return fail("unexpected text after the end of the scene");
    // Children now stay where they are: link them.
    for (JValue& n : nodes_) link(n);
    link(root);
    return true;
}

// Returns false so that callers can write "return fail(...)". It records no position: pos_ must
// already be where the error should be shown.
bool JsonReader::fail(const char* message) {
    error_ = message;
    return false;
}

// One first_ serves both vectors because keys_ has an entry for every node, empty for array
// elements. This must wait until nodes_ and keys_ stop growing, since growth can move their
// contents and leave earlier pointers dangling. An empty container has count_ 0, so find() and
// to_json() never follow its pointers.
void JsonReader::link(JValue& n) {
    if (n.type_ == JValue::Type::Array || n.type_ == JValue::Type::Object) {
        n.kids_ = nodes_.data() + n.first_;
        n.keys_ = keys_.data() + n.first_;
    }
}

void JsonReader::skip_space() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
        ++pos_;
    }
}

// Replays the steps from the root to the innermost open container. The string is built only when a
// duplicate is reported; ordinary parsing just updates path_.
std::string JsonReader::location() const {
    std::string at;
    for (const Step& s : path_) at = s.in_object ? location_of(at, s.key) : location_of(at, s.index);
    return at;
}

// The first character alone decides the kind of value. The depth passed in is the number of
// containers already open, 0 for the root.
bool JsonReader::value(JValue& out, int depth) {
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

bool JsonReader::literal(std::string_view word) {
    // substr shortens at the end of the text, so a cut-off "tru" simply fails to match. For
    // "truex" the match succeeds and the caller then refuses the x, as neither a separator nor a
    // closing bracket.
    if (text_.substr(pos_, word.size()) != word)
        return fail("a value was expected here (a number, text in double quotes, true, false, null, [ or {)");
    pos_ += word.size();
    return true;
}

bool JsonReader::object(JValue& out, int depth) {
    // Containers at depth 0 to 511 are accepted, which makes 512 levels; the next one fails with
    // pos_ on its bracket. The limit bounds the recursion and so the use of the call stack.
    if (depth >= kMaxNesting) return fail("arrays and objects are nested too deeply");
    ++pos_;  // '{'
    // Entries below start belong to containers that are still open; this object may only touch
    // those from start upward.
    size_t start = stack_.size();
    path_.push_back({{}, 0, true});
    skip_space();
    // The empty object is accepted only here. After a comma the loop insists on another name,
    // which is how a trailing comma gets refused.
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
            // Set before the value is read, so that a duplicate found deeper inside is located
            // under this member.
            path_.back().key = key;
            JValue v;
            if (!value(v, depth + 1)) return false;
            // Pushed only once the value is complete. A nested container has by then removed its
            // own children from the stack, so this object's members stay next to each other.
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
    // Must come before path_.pop_back(), because the report writes the name into this object's
    // step, and before finish(), which takes the names off key_stack_.
    note_duplicates(start);
    path_.pop_back();
    finish(out, JValue::Type::Object, start);
    return true;
}

bool JsonReader::array(JValue& out, int depth) {
    if (depth >= kMaxNesting) return fail("arrays and objects are nested too deeply");
    ++pos_;  // '['
    size_t start = stack_.size();
    path_.push_back({{}, 0, false});
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
    } else {
        while (true) {
            // The stack holds only this array's finished elements above start, so their number is
            // the index of the element about to be read.
            path_.back().index = stack_.size() - start;
            JValue v;
            if (!value(v, depth + 1)) return false;
            stack_.push_back(v);
            // An empty name keeps key_stack_ in step with stack_; finish() cuts both at the same
            // position.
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
void JsonReader::finish(JValue& out, JValue::Type type, size_t start) {
    out.type_ = type;
    // For [1,[2,3]] the inner array closes first: 2 and 3 go to nodes_ 0 and 1, giving it first_ 0
    // and count_ 2. The outer one then adds 1 and the inner array at 2 and 3, giving first_ 2 and
    // count_ 2. Inner blocks thus come before the blocks of their containers.
    out.first_ = static_cast<uint32_t>(nodes_.size());
    out.count_ = static_cast<uint32_t>(stack_.size() - start);
    nodes_.insert(nodes_.end(), stack_.begin() + static_cast<std::ptrdiff_t>(start), stack_.end());
    keys_.insert(keys_.end(), key_stack_.begin() + static_cast<std::ptrdiff_t>(start), key_stack_.end());
    // Drops the moved children and leaves the enclosing containers' entries as they were; the
    // capacity stays for the next container.
    stack_.resize(start);
    key_stack_.resize(start);
}

void JsonReader::note_duplicates(size_t start) {
    size_t n = key_stack_.size() - start;
    if (n < 2) return;
    auto report = [&](std::string_view key) {
        Step& s = path_.back();
        s.key = key;
        duplicates_.push_back({location(), std::string(key)});
    };
    // Few names are compared pairwise, which needs no allocation and reports in file order. The
    // break gives a repeated member one report however many earlier ones it matches.
    if (n <= 16) {
        for (size_t i = start + 1; i < key_stack_.size(); ++i)
            for (size_t j = start; j < i; ++j)
                if (key_stack_[i] == key_stack_[j]) {
                    report(key_stack_[i]);
                    break;
                }
        return;
    }
    // Larger objects sort a copy of the names, to avoid the quadratic cost. key_stack_ itself must
    // keep its order, since its entries pair with the values on stack_.
    std::vector<std::string_view> sorted(key_stack_.begin() + static_cast<std::ptrdiff_t>(start),
                                         key_stack_.end());
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] == sorted[i - 1] && (i < 2 || sorted[i] != sorted[i - 2])) report(sorted[i]);
}

int JsonReader::hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at `at`, 0 if there is none.
size_t JsonReader::utf8_length(size_t at) const {
    // Past the end this yields 0, which is no continuation byte, so a sequence cut off by the end
    // of the text is rejected without reading beyond it.
    auto byte = [&](size_t i) { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0u; };
    unsigned c = byte(at);
    auto cont = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    // Lead bytes C0 and C1 could only start overlong forms, so the range begins at C2. Stray
    // continuation bytes and F5 upward match no range and end at the final 0, as does ASCII, which
    // string() handles itself.
    if (c >= 0xC2 && c <= 0xDF) return cont(at + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned c1 = byte(at + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;  // overlong, surrogate
        return cont(at + 1) && cont(at + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned c1 = byte(at + 1);
        // After F0, a second byte below 90 would be an overlong form; after F4, one above 8F would
        // pass U+10FFFF, the last code point.
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
        return cont(at + 1) && cont(at + 2) && cont(at + 3) ? 4 : 0;
    }
    return 0;
}

// Expects a code point up to 10FFFF that is no surrogate, which unicode_escape() ensures. The lead
// byte takes the top bits and each following byte six more: E9 becomes C3 A9.
void JsonReader::append_utf8(std::string& out, uint32_t cp) {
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

bool JsonReader::hex4(uint32_t& out) {
    // The length is checked first, so the loop can index without further tests. pos_ moves only
    // when all four digits are good.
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
bool JsonReader::unicode_escape(std::string& out) {
    uint32_t cp;
    if (!hex4(cp)) return false;
    // A high surrogate must be followed at once by an escaped low one. Each carries ten bits: D83D
    // and DE00 give 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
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

// Without escapes the result is a view straight into the text. The first escape starts a copy with
// everything read so far, and later characters are appended to it.
bool JsonReader::string(std::string_view& out) {
    ++pos_;  // opening quote
    size_t start = pos_;
    std::string* copy = nullptr;  // only made when an escape needs it
    while (true) {
        if (pos_ >= text_.size()) return fail("unexpected end of the file inside a text (a '\"' is missing)");
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        if (c == '"') break;
        if (c < 0x20) return fail("a text must not contain a line break or control character (write \\n)");
        if (c == '\\') {
            // unescaped_ is a deque because adding to its end does not move the strings already
            // there; views of earlier texts and names stay valid.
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
                    // Steps back to the backslash, so the error offset marks the start of the
                    // escape.
                    pos_ -= 2;
                    return fail(
                        "unknown escape in a text (use \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX)");
            }
            continue;
        }
        size_t n = 1;
        // A whole character is checked and skipped at once, so pos_ never stops in the middle of a
        // valid sequence.
        if (c >= 0x80 && (n = utf8_length(pos_)) == 0) return fail("the text is not valid UTF-8");
        if (copy) copy->append(text_.data() + pos_, n);
        pos_ += n;
    }
    out = copy ? std::string_view(*copy) : text_.substr(start, pos_ - start);
    ++pos_;  // closing quote
    return true;
}

// value() calls this only on '-' or a digit, so reading text_[pos_] is within the text. The
// grammar is checked first and the value worked out afterwards.
bool JsonReader::number(JValue& out) {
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
            // Tests whether v * 10 + d would pass UINT64_MAX before computing it. With v =
            // 1844674407370955161, a d of 5 just fits and 6 does not. After an overflow v is no
            // longer used.
            if (v > (UINT64_MAX - d) / 10) overflow = true;
            v = v * 10 + d;
        }
        if (!overflow) {
            // Integers take the signed type when they fit; Unsigned is left for those from 2^63 to
            // 2^64 - 1. Anything beyond these ranges falls through and is kept as a double, which
            // may round it.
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
            // The negative range reaches one further than the positive. 2^63 itself has no
            // positive int64_t to negate, so INT64_MIN is assigned directly.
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
    // A number such as 1e999 comes back as infinity and is refused, with pos_ returned to its
    // first character. One too small for a double is still finite and is accepted.
    if (!std::isfinite(d)) {
        pos_ = start;
        return fail("the number is too large");
    }
    out.type_ = JValue::Type::Float;
    out.float_ = d;
    return true;
}

}  // namespace eng
