// Scripts: behaviour attached to scene objects, and the type table that lets
// the scene file set their fields by name and delayed calls reach their
// methods by name.
//
// A script class derives from Script, overrides the events it cares about and
// describes itself once:
//
//   class Door_script : public eng::Script {
//   public:
//       int door_val = 0;
//       eng::Object* move_clip = nullptr;
//       void hide_show_fun();
//       static void describe(eng::TypeBuilder<Door_script>& t) {
//           t.field("door_val", &Door_script::door_val);
//           t.field("move_clip", &Door_script::move_clip);
//           t.method("hide_show_fun", &Door_script::hide_show_fun);
//       }
//   };
//   registry.add<Door_script>("Door_script");
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "math.h"
#include "object.h"
#include "routine.h"

namespace eng {

class World;
struct TypeInfo;
using json = nlohmann::json;

class Script {
public:
    virtual ~Script() = default;

    Object* object() const { return object_; }
    World& world() const;
    const TypeInfo* type() const { return type_; }
    // Whether its first-frame work (on_start) has run.
    bool started() const { return started_; }

    // --- events, called by the World -----------------------------------------
    virtual void on_create() {}   // once, when the object is first active
    virtual void on_enable() {}   // each time the object becomes active in the hierarchy
    virtual void on_disable() {}  // each time it stops being active
    virtual void on_start() {}    // once, before the first on_update, after on_enable
    virtual void on_update() {}   // every frame while active
    virtual void on_press() {}    // pointer went down on this object's collider
    virtual void on_drag() {}     // every frame the pointer stays down after a press here
    virtual void on_release() {}  // pointer went up after a press here, wherever it is
    virtual void on_enter() {}    // pointer moved onto the collider
    virtual void on_exit() {}     // pointer left the collider
    virtual void on_overlap_begin(Object* /*other*/) {}
    virtual void on_overlap_end(Object* /*other*/) {}
    virtual void on_destroy() {}

    // --- delayed calls by method name -------------------------------------
    // The method must be registered in describe(); an unknown name is logged.
    void invoke(std::string_view method, float delay);
    void invoke_repeating(std::string_view method, float delay, float period);
    void cancel_invoke();                         // all of this script's calls
    void cancel_invoke(std::string_view method);  // only those of one method
    bool is_invoking(std::string_view method) const;

    // --- timed routines ---------------------------------------------------------
    // Runs until it returns; ended when the object is deactivated or destroyed.
    void start_routine(Routine routine);
    void stop_all_routines();

    // Calls a registered method now; false when the name is unknown.
    bool call(std::string_view method);
    // Calls a registered method that takes one text (a call from the hosting page).
    bool call(std::string_view method, const std::string& argument);

private:
    friend class World;
    friend class Object;
    Object* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool enabled_seen_ = false;  // on_enable ran and on_disable has not
};

// --- loading context for field values ----------------------------------------------

// Collects the errors of one scene load and the object references that can
// only be resolved once every object exists.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Reports a problem at the current JSON location.
    virtual void error(const std::string& message) = 0;
    // Resolves `path` after all objects exist; `bind` returns false (and the
    // loader reports it) when the object found does not fit.
    virtual void defer_object(const std::string& path, std::function<bool(Object*)> bind) = 0;
    // Like defer_object for a reference to a script of class `type`: `fits`
    // tells whether a script is one, so the loader can check the reference
    // against the file before it builds any object.
    virtual void defer_script(const std::string& path, const std::type_info& type,
                              std::function<bool(const Script&)> fits, std::function<bool(Object*)> bind) {
        (void)type;
        (void)fits;
        defer_object(path, std::move(bind));
    }
    virtual bool has_image(const std::string& name) const = 0;
    virtual bool has_sound(const std::string& name) const = 0;
};

// Remaps object references when a template is copied: references into the
// copied subtree point to the copy, others stay.
struct CopyContext {
    std::function<Object*(Object*)> map_object;
};

// How one field type is read from the scene file, written out for the
// automation driver, and fixed up in template copies. Specialise it for a
// game's own record types.
template <class T, class Enable = void>
struct FieldTraits;

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_same_v<T, std::string>>> {
    static const char* kind() {
        if constexpr (std::is_same_v<T, bool>)
            return "boolean";
        else if constexpr (std::is_integral_v<T>) {
            static const std::string text = "integer from " + std::to_string(std::numeric_limits<T>::min()) +
                                            " to " + std::to_string(std::numeric_limits<T>::max());
            return text.c_str();
        } else if constexpr (std::is_floating_point_v<T>)
            return "number";
        else
            return "string";
    }
    static bool parse(const json& j, T& out, LoadContext&) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return false;
        } else if constexpr (std::is_integral_v<T>) {
            if (!j.is_number_integer()) return false;
            // A value the field cannot hold is refused rather than wrapped.
            if (j.is_number_unsigned()) {
                if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            } else {
                const int64_t v = j.get<int64_t>();
                if constexpr (std::is_signed_v<T>) {
                    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                        v > static_cast<int64_t>(std::numeric_limits<T>::max()))
                        return false;
                } else if (v < 0 ||
                           static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
                    return false;
                }
            }
        } else if constexpr (std::is_floating_point_v<T>) {
            // A number the field would hold as infinity is refused.
            if (!j.is_number() || !(std::fabs(j.get<double>()) <= double(std::numeric_limits<T>::max())))
                return false;
        } else {
            if (!j.is_string()) return false;
        }
        out = j.get<T>();
        return true;
    }
    static json dump(const T& v) { return v; }
    static void remap(T&, const CopyContext&) {}
};

template <>
struct FieldTraits<Vec2> {
    static const char* kind() { return "[x, y]"; }
    static bool parse(const json& j, Vec2& v, LoadContext&);
    static json dump(const Vec2& v) { return json::array({v.x, v.y}); }
    static void remap(Vec2&, const CopyContext&) {}
};
template <>
struct FieldTraits<Vec3> {
    static const char* kind() { return "[x, y, z]"; }
    static bool parse(const json& j, Vec3& v, LoadContext&);
    static json dump(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
    static void remap(Vec3&, const CopyContext&) {}
};
template <>
struct FieldTraits<Color> {
    static const char* kind() { return "colour \"#rrggbb\" or \"#rrggbbaa\""; }
    static bool parse(const json& j, Color& v, LoadContext&);
    static json dump(const Color& v);
    static void remap(Color&, const CopyContext&) {}
};
template <>
struct FieldTraits<Object*> {
    static const char* kind() { return "object path"; }
    static bool parse(const json& j, Object*& v, LoadContext& ctx);
    static json dump(Object* const& v) { return v ? json(v->path()) : json(nullptr); }
    static void remap(Object*& v, const CopyContext& c) { v = c.map_object(v); }
};

// A reference to a script of type T on the object at a path.
template <class T>
struct FieldTraits<T*, std::enable_if_t<std::is_base_of_v<Script, T>>> {
    static const char* kind() { return "object path (of an object with the script)"; }
    static bool parse(const json& j, T*& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return false;
        T** slot = &v;
        ctx.defer_script(
            j.get<std::string>(), typeid(T),
            [](const Script& s) { return dynamic_cast<const T*>(&s) != nullptr; },
            [slot](Object* o) {
                *slot = o ? o->get<T>() : nullptr;
                return *slot != nullptr;
            });
        return true;
    }
    static json dump(T* const& v) { return v && v->object() ? json(v->object()->path()) : json(nullptr); }
    static void remap(T*& v, const CopyContext& c) {
        if (!v) return;
        Object* o = c.map_object(v->object());
        if (o != v->object()) v = o ? o->get<T>() : nullptr;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static const char* kind() { return "array"; }
    static bool parse(const json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) return false;
        v.clear();
        v.resize(j.size());  // sized first: deferred references keep element addresses
        for (size_t i = 0; i < j.size(); ++i)
            if (!FieldTraits<T>::parse(j[i], v[i], ctx)) return false;
        return true;
    }
    static json dump(const std::vector<T>& v) {
        json a = json::array();
        for (auto& e : v) a.push_back(FieldTraits<T>::dump(e));
        return a;
    }
    static void remap(std::vector<T>& v, const CopyContext& c) {
        for (auto& e : v) FieldTraits<T>::remap(e, c);
    }
};

// --- type table ----------------------------------------------------------------

struct FieldInfo {
    std::string name;
    std::string kind;  // for error messages and the schema
    std::function<bool(Script&, const json&, LoadContext&)> parse;
    std::function<json(const Script&)> dump;
    std::function<void(Script& dst, const Script& src, const CopyContext&)> copy;
    bool secret = false;  // never shown: the driver reads and dumps it as "(hidden)"
};

// A value of a script that the automation driver reads out (`expect state`,
// `dump`) beside its scene fields, but that no scene file or --set writes:
// run-time state (where the player stands) or what the script works out
// (whether its save file exists).
struct ReadOut {
    std::string name;
    std::function<json(const Script&)> read;
};
// A value every script of a type shares (kept in the World's statics), read
// out under its own name.
struct SharedReadOut {
    std::string name;
    std::function<json(World&)> read;
};

// How a read-out shows a value: as its field type dumps it, a reference to
// a destroyed object as null.
template <class V>
json read_out_value(const V& v) {
    if constexpr (std::is_same_v<V, json>)
        return v;
    else if constexpr (std::is_same_v<V, Object*>)
        return alive(v) ? json(v->path()) : json(nullptr);
    else
        return FieldTraits<V>::dump(v);
}

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Script>()> make;
    std::vector<FieldInfo> fields;
    std::vector<ReadOut> read_outs;
    std::vector<SharedReadOut> shared_read_outs;
    std::map<std::string, std::function<void(Script&)>, std::less<>> methods;
    std::map<std::string, std::function<void(Script&, const std::string&)>, std::less<>> text_methods;
    const FieldInfo* find_field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldTraits<M>::kind();
        f.parse = [member](Script& s, const json& j, LoadContext& ctx) {
            return FieldTraits<M>::parse(j, static_cast<T&>(s).*member, ctx);
        };
        f.dump = [member](const Script& s) { return FieldTraits<M>::dump(static_cast<const T&>(s).*member); };
        f.copy = [member](Script& dst, const Script& src, const CopyContext& c) {
            static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
            FieldTraits<M>::remap(static_cast<T&>(dst).*member, c);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // An enum field written in the scene by its value names.
    template <class E>
    TypeBuilder& enum_field(const char* name, E T::*member, std::vector<std::pair<std::string, E>> values) {
        FieldInfo f;
        f.name = name;
        std::string kinds = "one of";
        for (auto& v : values) kinds += " \"" + v.first + "\"";
        f.kind = kinds;
        f.parse = [member, values](Script& s, const json& j, LoadContext&) {
            if (!j.is_string()) return false;
            for (auto& v : values)
                if (v.first == j.get<std::string>()) {
                    static_cast<T&>(s).*member = v.second;
                    return true;
                }
            return false;
        };
        f.dump = [member, values](const Script& s) {
            for (auto& v : values)
                if (v.second == static_cast<const T&>(s).*member) return json(v.first);
            return json(static_cast<int>(static_cast<const T&>(s).*member));
        };
        f.copy = [member](Script& dst, const Script& src, const CopyContext&) {
            static_cast<T&>(dst).*member = static_cast<const T&>(src).*member;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A run-time value the driver reads out: a member (`&T::current_bg`) or a
    // function of the script (`[](const T& t) { return t.save_exists(); }`).
    template <class Get>
    TypeBuilder& read_out(std::string name, Get get) {
        info_.read_outs.push_back({std::move(name), [get](const Script& s) {
                                       return read_out_value(std::invoke(get, static_cast<const T&>(s)));
                                   }});
        return *this;
    }
    // A value the type's scripts share, read from the World (`[](World& w) {
    // return w.statics<T_statics>().count; }`).
    template <class Get>
    TypeBuilder& shared_read_out(const char* name, Get get) {
        info_.shared_read_outs.push_back({name, [get](World& w) { return read_out_value(get(w)); }});
        return *this;
    }

    // Bounds the integer field (or list of integers) added last to lo..hi: a
    // value outside is a load error naming the object and field.
    TypeBuilder& range(long long lo, long long hi) {
        FieldInfo& f = info_.fields.back();
        const std::string bounds = " from " + std::to_string(lo) + " to " + std::to_string(hi);
        f.kind = (f.kind.rfind("integer", 0) == 0 ? "integer" : "array of integers") + bounds;
        f.parse = [parse = std::move(f.parse), dump = f.dump, lo, hi](Script& s, const json& j,
                                                                      LoadContext& ctx) {
            if (!parse(s, j, ctx)) return false;
            const auto within = [lo, hi](const json& v) {
                return v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
            };
            const json v = dump(s);
            return v.is_array() ? std::all_of(v.begin(), v.end(), within) : within(v);
        };
        return *this;
    }

    // Marks the field added last as a secret (an API key, say).
    TypeBuilder& secret() {
        if (!info_.fields.empty()) info_.fields.back().secret = true;
        return *this;
    }

    TypeBuilder& method(const char* name, void (T::*fn)()) {
        info_.methods[name] = [fn](Script& s) { (static_cast<T&>(s).*fn)(); };
        return *this;
    }
    // A method the hosting page of the web build may call with one text.
    TypeBuilder& method(const char* name, void (T::*fn)(const std::string&)) {
        info_.text_methods[name] = [fn](Script& s, const std::string& a) { (static_cast<T&>(s).*fn)(a); };
        return *this;
    }

private:
    TypeInfo& info_;
};

// Delivers a call by object path and method name with one text, as the
// hosting page of the web build makes them: the first script of the object
// that has such a method takes it. false, with a log line naming what is
// missing, when there is no such object or method.
bool send_message(World& world, const std::string& object, const std::string& method,
                  const std::string& argument);

// The script types a game knows. Filled once at start by the game's
// registration function; a World keeps a pointer to it.
class ScriptRegistry {
public:
    template <class T>
    void add(const char* name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->make = [] { return std::unique_ptr<Script>(new T()); };
        TypeBuilder<T> b(*info);
        T::describe(b);
        by_type_[std::type_index(typeid(T))] = info.get();
        types_.push_back(std::move(info));
    }
    // Names the registered class T for a reference typed by Base, an abstract
    // script a lower layer of the game declares and T implements: the
    // loader's message about a reference that finds no such script then says
    // which script it wants.
    template <class Base, class T>
    void add_interface() {
        static_assert(std::is_base_of_v<Base, T> && std::is_base_of_v<Script, Base>);
        if (const TypeInfo* t = find(typeid(T))) by_type_[std::type_index(typeid(Base))] = t;
    }
    // Registers every type of `other` here too (a second engine that the
    // running game starts on the same scripts).
    void add_all(const ScriptRegistry& other);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(const std::type_info& t) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::type_index, const TypeInfo*> by_type_;
};

}  // namespace eng
