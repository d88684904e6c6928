// A strict JSON reader for scene files (RFC 8259: no comments, no trailing
// commas, UTF-8 text). The text is read into a small tree of its own rather
// than the general JSON library's: values and member names point into the
// file's text (only strings with escapes are copied), and the children of an
// array or object lie side by side in one vector. That keeps a large scene's
// load within a few milliseconds. Values that game code reads through
// FieldTraits are handed over as library values (JValue::to_json).
#pragma once

#include <cfloat>
#include <cmath>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// Equal names; most names differ in length or in their first or last letter
// ("item1", "item2"), so those are looked at before the bytes are compared.
inline bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a.back() == b.back() && a.compare(b) == 0));
}

// Locations in a JSON text are written the way a reader of the file names
// them: "objects[0].children[3].scripts[1].door_val". A member whose name is
// not a plain word is written in brackets: images["room 1"].
std::string location_of(const std::string& base, std::string_view key);
std::string location_of(const std::string& base, size_t index);

// "line L, column C" of the byte at `offset` (columns count characters, from 1).
std::string line_and_column(std::string_view text, size_t offset);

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
    // A number that number_f() keeps finite (at most ±3.4e38).
    bool fits_float() const { return is_number() && std::fabs(number()) <= double(FLT_MAX); }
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

    nlohmann::json to_json() const {
        switch (type_) {
            case Type::Null:
                return nlohmann::json(nullptr);
            case Type::Boolean:
                return nlohmann::json(boolean_);
            case Type::Integer:
                return nlohmann::json(integer_);
            case Type::Unsigned:
                return nlohmann::json(unsigned_);
            case Type::Float:
                return nlohmann::json(float_);
            case Type::String:
                return nlohmann::json(std::string(text_));
            case Type::Array: {
                nlohmann::json a = nlohmann::json::array();
                for (uint32_t i = 0; i < count_; ++i) a.push_back(kids_[i].to_json());
                return a;
            }
            case Type::Object: {
                nlohmann::json o = nlohmann::json::object();
                for (uint32_t i = 0; i < count_; ++i) o[std::string(keys_[i])] = kids_[i].to_json();
                return o;
            }
        }
        return nlohmann::json(nullptr);
    }

private:
    friend class JsonReader;
    Type type_ = Type::Null;
    // One value at a time, as type_ says: a scene of many small numbers
    // takes a node of 56 bytes for each (72 with a member per kind).
    union {
        int64_t integer_ = 0;
        bool boolean_;
        uint64_t unsigned_;
        double float_;
    };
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
    bool read(JValue& root);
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

    bool fail(const char* message);
    void link(JValue& n);
    void skip_space();
    std::string location() const;
    bool value(JValue& out, int depth);
    bool literal(std::string_view word);
    bool object(JValue& out, int depth);
    bool array(JValue& out, int depth);
    void finish(JValue& out, JValue::Type type, size_t start);
    void note_duplicates(size_t start);
    static int hex(char c);
    size_t utf8_length(size_t at) const;
    static void append_utf8(std::string& out, uint32_t cp);
    bool hex4(uint32_t& out);
    bool unicode_escape(std::string& out);
    bool string(std::string_view& out);
    bool number(JValue& out);

    std::string_view text_;
    size_t pos_ = 0;
    std::string error_;
    std::vector<JValue> nodes_, stack_;
    std::vector<std::string_view> keys_, key_stack_;
    std::deque<std::string> unescaped_;
    std::vector<Step> path_;
    std::vector<std::pair<std::string, std::string>> duplicates_;
};

}  // namespace eng
