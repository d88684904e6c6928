// The JSON Schema of scene files (scene_schema.h).
#include "scene_schema.h"

#include <string>
#include <vector>

#include "scene_members.h"

namespace eng {

using namespace scene_format;

namespace {

using ojson = nlohmann::ordered_json;

// Splits a list of words joined by '|' into a JSON array: for "left|right" the bar is found at 4,
// "left" is pushed, start becomes 5, and the next search finds no bar, so "right" is pushed and
// the array returned. A text without a bar gives one entry, and an empty text gives one empty
// string.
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

// Only writes the pointer; nothing here checks that the name exists, so each name passed must be a
// key that scene_schema puts into $defs.
ojson ref(const std::string& def) { return ojson{{"$ref", "#/$defs/" + def}}; }

// What m.extra holds depends on the kind: the '|' list of words for Choice, the name of a
// definition for Part, Special and PartList. The other kinds ignore it.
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
        // Image and sound names pass as any string; the schema does not tie them to the entries
        // under "images" and "sounds".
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
    // Set after the switch so that it also lands beside a "$ref"; draft 2020-12, which the top
    // level declares, allows other keywords next to one.
    s["description"] = m.help;
    return s;
}

// Turns a member table into a closed object schema: a member missing from the table is refused
// because additionalProperties is false, so a misspelt name shows up as an error.
ojson part_schema(MemberTable members, const char* description) {
    ojson properties = ojson::object();
    std::vector<std::string> required;
    for (const Member& m : members) {
        properties[m.name] = member_schema(m);
        if (m.required) required.emplace_back(m.name);
    }
    ojson s = {{"type", "object"},
               {"description", description},
               {"properties", std::move(properties)},
               {"additionalProperties", false}};
    if (!required.empty()) s["required"] = ojson(std::move(required));
    return s;
}

// The schema of one script field, from the kind its type table gives.
ojson field_schema(const FieldInfo& f) {
    // The kind text is the only source here, so its wording in FieldTraits and TypeBuilder must
    // stay in step with these tests. Prefixes are compared where text may follow: "integer from 0
    // to 5" becomes a plain integer, and "object path" also covers references to scripts. Bounds
    // reach the schema only through the description.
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
        // Collects the quoted words of an enum field's kind. For one of "a" "bc" the first pair of
        // quotes is at 7 and 9 and gives a; the search resumes at 10, finds the pair at 11 and 14
        // and gives bc.
        ojson values = ojson::array();
        for (size_t open = k.find('"'); open != std::string::npos; open = k.find('"', open)) {
            size_t close = k.find('"', open + 1);
            if (close == std::string::npos) break;
            values.push_back(k.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        s = {{"enum", std::move(values)}};
    } else {
        // A schema without constraints accepts any value.
        s = ojson::object();  // a game's own field type: its reader checks it
    }
    s["description"] = k;
    return s;
}

// Each registered type adds an if/then pair to allOf: when "type" equals its name, only that
// type's fields are allowed. An "if" on properties also holds when "type" is absent, but the
// required list refuses such a script anyway.
ojson script_schema(const ScriptRegistry& registry) {
    ojson type = {{"type", "string"}, {"description", "The script type."}};
    ojson s = {{"type", "object"},
               {"description", "A script: its type and the fields it sets, by name."},
               {"required", ojson::array({"type"})}};
    // Without types an enum would be empty and refuse every script, so "type" stays a free string
    // and other fields are let through.
    if (registry.types().empty()) {
        s["properties"] = {{"type", std::move(type)}};
        return s;
    }
    ojson names = ojson::array(), cases = ojson::array();
    for (const auto& t : registry.types()) {
        names.push_back(t->name);
        // additionalProperties sees only the properties listed beside it, so "type" has to be
        // repeated in each case or it would be refused. true accepts any value, since the outer
        // schema already checks it.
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
    // Keys are free; values are relative paths with forward slashes. "art/Door.PNG" passes, while
    // "/art/door.png" and "C:/door.png" fail on the leading slash and the colon.
    defs["images"] = {
        {"type", "object"},
        {"additionalProperties",
         {{"type", "string"}, {"pattern", "^[^/\\\\:][^\\\\:]*\\.([pP][nN][gG]|[sS][vV][gG])$"}}}};
    defs["sounds"] = {
        {"type", "object"},
        {"additionalProperties", {{"type", "string"}, {"pattern", "^[^/\\\\:][^\\\\:]*\\.[oO][gG][gG]$"}}}};
    defs["vec2"] = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}};
    defs["vec3"] = {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    defs["colour"] = {{"type", "string"},
                      {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"},
                      {"description", "\"#rrggbb\" or \"#rrggbbaa\""}};
    // Each segment needs at least one character, so "/Canvas" and "Canvas//Boxes" are refused.
    defs["object_path"] = {
        {"type", "string"},
        {"pattern", "^[^/]+(/[^/]+)*$"},
        {"description",
         "Names from a root object down, \"Canvas/inventory/Boxes\", or a template \"@iBox/lid\"."}};
    ojson object = part_schema(object_members(), "A scene object.");
    // The slash separates names in object_path, so a name must not contain one. This has to be
    // added before the object is moved into defs.
    object["properties"]["name"]["pattern"] = "^[^/]*$";
    defs["object"] = std::move(object);
    // The slot serves only to carry the part's type, from which the member table is picked at
    // compile time.
    for_each_part([&](const PartInfo& part, auto slot) {
        using Part = typename PartSlot<decltype(slot)>::type;
        defs[part.name] = part_schema(PartFormat<Part>::members, part.description);
    });
    defs["listener"] = part_schema(kListenerMembers, "A method called on a click.");
    defs["track"] = part_schema(kTrackMembers, "The keys of one animated property.");
    // Each key is a pair such as [0.5, 2] or [0.5, [1, 2, 3]], its first number not negative.
    // prefixItems does not demand that the items exist, so minItems is what refuses [0.5].
    defs["keys"] = {{"type", "array"},
                    {"items",
                     {{"type", "array"},
                      {"prefixItems",
                       ojson::array({{{"type", "number"}, {"minimum", 0}},
                                     {{"anyOf", ojson::array({ojson{{"type", "number"}}, ref("vec3")})}}})},
                      {"minItems", 2},
                      {"maxItems", 2}}}};
    defs["script"] = script_schema(registry);

    ojson schema = part_schema(kTopMembers, "A scene file of the game's engine (docs/scene-format.md).");
    // ordered_json keeps insertion order, so "$schema" and "title" lead the output, the members of
    // the part schema follow, and "$defs" comes last.
    ojson top = {{"$schema", "https://json-schema.org/draft/2020-12/schema"}, {"title", "Scene file"}};
    top.update(schema);
    top["$defs"] = std::move(defs);
    return top;
}

}  // namespace eng
