// Changing a script field of the loaded scene by name (--set).
#include "field_override.h"

#include <memory>

#include "script.h"
#include "world.h"

namespace eng {

namespace {

// Resolves references at once: every object exists when a change is applied.
class OverrideContext : public LoadContext {
public:
    explicit OverrideContext(World& w) : world_(w) {}
    // Keeps the first message only. A non-empty message_ also marks the change as failed when the
    // parse itself returned true.
    void error(const std::string& message) override {
        if (message_.empty()) message_ = message;
    }
    // Binds before returning, and since it returns nothing, a missing or unsuitable object can be
    // reported only through error().
    void defer_object(const std::string& path, std::function<bool(Object*)> bind) override {
        Object* o = world_.find(path);
        if (!o) {
            error("there is no object \"" + path + "\"");
            return;
        }
        if (!bind(o)) error("the object \"" + path + "\" does not fit the field");
    }
    bool has_image(const std::string& name) const override { return world_.image_id(name) >= 0; }
    bool has_sound(const std::string& name) const override { return world_.sound(name) != nullptr; }
    std::string message_;

private:
    World& world_;
};

}  // namespace

bool apply_field_override(World& world, const std::string& change, std::string& error) {
    const std::string usage = "\"" + change + "\": a change is written PATH:Script.field=VALUE";
    // The searches for '=' and '.' start at the first colon, so a path may contain either, and a
    // value may contain all three marks. "Canvas/Title:Label.text=a.b=c" has its colon at 12, dot
    // at 18 and equals sign at 23, giving the value "a.b=c". In "A:B=0.5" the only dot lies after
    // the equals sign, so it is refused.
    size_t colon = change.find(':');
    size_t eq = colon == std::string::npos ? std::string::npos : change.find('=', colon);
    size_t dot = eq == std::string::npos ? std::string::npos : change.find('.', colon);
    if (colon == std::string::npos || eq == std::string::npos || dot == std::string::npos || dot > eq ||
        colon == 0) {
        error = usage;
        return false;
    }
    std::string path = change.substr(0, colon);
    std::string type = change.substr(colon + 1, dot - colon - 1);
    std::string field = change.substr(dot + 1, eq - dot - 1);
    std::string value = change.substr(eq + 1);
    std::string where = path + ":" + type + "." + field;

    Object* o = world.find(path);
    if (!o) {
        error = where + ": there is no object \"" + path + "\"";
        return false;
    }
    // The loop does not stop at a match, so of two scripts with the same type name the last is
    // changed.
    Script* script = nullptr;
    for (const auto& s : o->scripts())
        if (s->type() && s->type()->name == type) script = s.get();
    if (!script) {
        error = where + ": the object has no script \"" + type + "\"";
        return false;
    }
    const FieldInfo* info = script->type()->find_field(field);
    if (!info) {
        error = where + ": the script has no field \"" + field + "\"";
        return false;
    }
    json j;
    if (info->kind == "string") {
        j = value;
    } else {
        // With exceptions turned off, text that is not JSON comes back as discarded instead of
        // throwing. Text that is valid JSON keeps its JSON meaning, so null clears an object
        // reference.
        j = json::parse(value, nullptr, false);
        // An object path or an image name may be written bare.
        if (j.is_discarded()) j = value;
    }
    // Parsed into a scratch copy first, so a wrong value leaves the field as it was.
    OverrideContext ctx(world);
    // Saved before parse is handed the live script, so that a failed change can be undone by
    // parsing this value back.
    json before = info->dump(*script);
    // Both tests are needed: an object reference parses as true even when its path names nothing,
    // and the failure then shows only in ctx.message_.
    if (!info->parse(*script, j, ctx) || !ctx.message_.empty()) {
        OverrideContext restore(world);
        info->parse(*script, before, restore);
        error = where + ": \"" + (info->secret ? std::string("(hidden)") : value) + "\" is not a " +
                info->kind + (ctx.message_.empty() ? std::string() : " (" + ctx.message_ + ")");
        return false;
    }
    return true;
}

// Changes made before a wrong one stay applied. When two name the same field the later wins, and
// an empty list succeeds.
bool apply_field_overrides(World& world, const std::vector<std::string>& specs, std::string& error) {
    for (const auto& s : specs)
        if (!apply_field_override(world, s, error)) return false;
    return true;
}

}  // namespace eng
