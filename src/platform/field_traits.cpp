// How the engine's own value types are written in a scene file: vectors as
// JSON arrays of numbers, colours as "#rrggbb" / "#rrggbbaa", object
// references as paths resolved once every object exists.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "scene_loader.h"
#include "script.h"

namespace eng {

namespace {

// May have filled part of `out` when it fails, so callers pass a local array and assign their
// vector only on success. The range test is made on the double, before narrowing: 1e39 is a valid
// JSON number but is refused.
bool read_numbers(const json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        // A number a float would hold as infinity is refused.
        if (!j[i].is_number() || !(std::fabs(j[i].get<double>()) <= double(FLT_MAX))) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Rounds to the nearest byte, so a channel read from byte n as n / 255 is written back as n. A
// value of 0.5 gives 127.5, which rounds to 128, written "80".
int channel_byte(float v) {
    float clamped = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<int>(std::lround(clamped * 255.0f));
}

}  // namespace

bool FieldTraits<Vec2>::parse(const json& j, Vec2& v, LoadContext&) {
    float n[2];
    if (!read_numbers(j, n, 2)) return false;
    v = {n[0], n[1]};
    return true;
}

bool FieldTraits<Vec3>::parse(const json& j, Vec3& v, LoadContext&) {
    float n[3];
    if (!read_numbers(j, n, 3)) return false;
    v = {n[0], n[1], n[2]};
    return true;
}

// Leaves `v` untouched unless the whole text is valid. "#ff8000" fills three channels with 1, 128
// / 255 and 0, and alpha keeps its starting 1; a fourth pair replaces it.
bool parse_colour(std::string_view s, Color& v) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
        int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    v = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool FieldTraits<Color>::parse(const json& j, Color& v, LoadContext&) {
    return j.is_string() && parse_colour(j.get_ref<const std::string&>(), v);
}

json FieldTraits<Color>::dump(const Color& v) {
    // Room for the longest form: '#', eight digits and the terminating zero.
    char buf[10];
    // Opacity is judged after rounding, so an alpha of 0.999 becomes 255 and is left out too.
    int a = channel_byte(v.a);
    if (a == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", channel_byte(v.r), channel_byte(v.g),
                      channel_byte(v.b));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", channel_byte(v.r), channel_byte(v.g),
                      channel_byte(v.b), a);
    return json(std::string(buf));
}

// True means only that the value has the right form; whether the path names an object is known
// when the context calls the function given to it.
bool FieldTraits<Object*>::parse(const json& j, Object*& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return true;
    }
    if (!j.is_string()) return false;
    // The function keeps the field's address, so the field must stay where it is until the context
    // has called it.
    Object** slot = &v;
    ctx.defer_object(j.get<std::string>(), [slot](Object* o) {
        *slot = o;
        return o != nullptr;
    });
    return true;
}

}  // namespace eng
