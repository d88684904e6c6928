// The automation driver's view of the shared state: `expect state FIELD VALUE`
// and `dump FILE` read the controller's fields and read-outs and the values
// the other script types share, by their names, all from the script types'
// own descriptions (Global::describe and the others' describe). It sits beside
// the program, not in state/, because it reads the registry of every folder.
//
// FIELD is a name ("inv_arr", "mouse_enabled", "alert_display"), an element
// ("obj_arr[7]", "inner_arr[2]"), or, for the flag arrays, "obj_arr.set" (the
// numbers of the set flags, "3,7") and "obj_arr.length".
#include "game.h"
#include "platform/driver.h"
#include "state/Global.h"

namespace game {

namespace {

using eng::json;

// The state as one JSON object; with `only`, just that member (or nothing),
// so that a check of one field does not build every other.
json state_of(eng::World& world, Global& g, const std::string* only = nullptr) {
    json s = json::object();
    const auto put = [&](const std::string& name, const auto& value) {
        if (!only || *only == name) s[name] = value();
    };
    if (const eng::TypeInfo* type = g.type()) {
        for (const eng::FieldInfo& f : type->fields)
            put(f.name, [&] { return f.secret ? json("(hidden)") : f.dump(g); });
        for (const eng::ReadOut& r : type->read_outs) put(r.name, [&] { return r.read(g); });
    }
    for (const auto& type : world.registry().types())
        for (const eng::SharedReadOut& r : type->shared_read_outs) put(r.name, [&] { return r.read(world); });
    return s;
}

Global* find_global(eng::World& world) { return world.find_script<Global>(); }

}  // namespace

bool read_global_state(eng::World& world, const std::string& field, std::string& value) {
    Global* g = find_global(world);
    if (!g) return false;
    std::string name = field, suffix;
    long index = -1;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        suffix = name.substr(dot + 1);
        name.resize(dot);
    }
    if (!name.empty() && name.back() == ']') {
        size_t open = name.find('[');
        if (open == std::string::npos) return false;
        std::string digits = name.substr(open + 1, name.size() - open - 2);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        index = std::stol(digits);
        name.resize(open);
    }
    const json s = state_of(world, *g, &name);
    auto it = s.find(name);
    if (it == s.end()) return false;
    const json& j = *it;
    if (!suffix.empty()) {
        if (!j.is_array() || index >= 0) return false;
        if (suffix == "length") {
            value = std::to_string(j.size());
            return true;
        }
        if (suffix == "set") {
            value.clear();
            for (size_t i = 0; i < j.size(); ++i)
                if (j[i].is_boolean() && j[i].get<bool>())
                    value += (value.empty() ? "" : ",") + std::to_string(i);
            return true;
        }
        return false;
    }
    if (index >= 0) {
        // An index past the end of a flag array reads as an unset flag, as the game reads it.
        if (!j.is_array()) return false;
        if (static_cast<size_t>(index) >= j.size()) {
            if (j.empty() || !j[0].is_boolean()) return false;
            value = "false";
            return true;
        }
        value = eng::value_text(j[static_cast<size_t>(index)]);
        return true;
    }
    value = eng::value_text(j);
    return true;
}

std::string dump_global_state(eng::World& world) {
    Global* g = find_global(world);
    if (!g) return "{}";
    return state_of(world, *g).dump(2);
}

}  // namespace game
