// Script methods that reach the World, and the script type table's lookups.
#include "script.h"

#include "world.h"

namespace eng {

// Needs object_ to be set, so the methods below that go through world() must not be called from a
// script's constructor, where it is still null.
World& Script::world() const { return object_->world(); }

void Script::invoke(std::string_view method, float delay) { world().schedule(this, method, delay, 0); }

void Script::invoke_repeating(std::string_view method, float delay, float period) {
    // A period of 0 means a single run, as invoke passes it; a negative one is brought to the same
    // value after the warning.
    if (period <= 0) {
        world().log().warning((type_ ? type_->name : std::string("script")) + "." + std::string(method) +
                              ": repeating call with period " + std::to_string(period) + " runs once");
        period = 0;
    }
    world().schedule(this, method, delay, period);
}

void Script::cancel_invoke() { world().cancel(this, ""); }
void Script::cancel_invoke(std::string_view method) {
    // An empty name means all calls to World::cancel, as the overload above uses it, so it is
    // stopped here rather than cancelling everything.
    if (!method.empty()) world().cancel(this, method);
}
bool Script::is_invoking(std::string_view method) const { return world().scheduled(this, method); }

void Script::start_routine(Routine routine) { world().start_routine(this, std::move(routine)); }
void Script::stop_all_routines() { world().stop_routines(this); }

bool Script::call(std::string_view method) {
    if (!type_) return false;
    auto it = type_->methods.find(method);
    if (it == type_->methods.end()) return false;
    it->second(*this);
    return true;
}

// Looks only in text_methods, so a name registered without a parameter is not found here, and one
// name can stand in both tables.
bool Script::call(std::string_view method, const std::string& argument) {
    if (!type_) return false;
    auto it = type_->text_methods.find(method);
    if (it == type_->text_methods.end()) return false;
    it->second(*this, argument);
    return true;
}

bool send_message(World& world, const std::string& object, const std::string& method,
                  const std::string& argument) {
    Object* o = world.find(object);
    if (!o) {
        world.log().warning("page call " + method + ": there is no object \"" + object + "\"");
        return false;
    }
    for (auto& s : o->scripts())
        if (s->call(method, argument)) return true;
    world.log().warning("page call: " + object + " has no script with a method " + method);
    return false;
}

// With two types of the same name, the one registered first is found.
const TypeInfo* ScriptRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

// Copies each TypeInfo, then points the class lookups at the copies through the old-to-new map, so
// this registry holds no pointer into the other. A Base entry made by add_interface leads to the
// same copy as its implementing class.
void ScriptRegistry::add_all(const ScriptRegistry& other) {
    std::map<const TypeInfo*, const TypeInfo*> copies;
    for (auto& t : other.types_) {
        auto info = std::make_unique<TypeInfo>(*t);
        copies[t.get()] = info.get();
        types_.push_back(std::move(info));
    }
    for (auto& [type, info] : other.by_type_) by_type_[type] = copies.at(info);
}

// Matches the exact class only; a base class is found just when add_interface has entered it.
const TypeInfo* ScriptRegistry::find(const std::type_info& t) const {
    auto it = by_type_.find(std::type_index(t));
    return it == by_type_.end() ? nullptr : it->second;
}

}  // namespace eng
