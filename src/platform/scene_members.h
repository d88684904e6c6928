// The members a scene file may write, one table per kind of JSON object in
// it. The loader refuses members that are not listed; the JSON Schema
// (scene_schema.cpp) is made from the same tables, so the two cannot drift
// apart. The parts of an object come from the part table (for_each_part in
// object.h); PartFormat<P> holds the members of part P.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "object.h"

namespace eng::scene_format {

// Says what JSON value a member takes. Choice, Part, PartList and Special need the extra string in
// Member; the tables leave it null for the other kinds. ImageName and SoundName are strings in the
// file, kept apart from Text because they must name an entry declared elsewhere in the same file.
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
    // "none|inside|outside" therefore offers three words; the words themselves cannot contain '|'.
    Choice,      // one of the words in `extra`, separated by '|'
    Part,        // a JSON object described by the $defs entry `extra`
    PartList,    // an array of those
    Special,     // described by the $defs entry `extra`
};

// One row of a table. The rows are written as positional initialisers, so reordering these fields
// would change the meaning of every table. The name, extra and help are views or bare pointers
// that own nothing: their characters must outlive the table, as string literals do.
struct Member {
    std::string_view name;
    Kind kind;
    const char* extra;
    const char* help;
    bool required = false;  // for the schema; the loader words its own message
};

using MemberTable = std::span<const Member>;

// The part type a member of ObjectParts holds, and whether it holds a list.
template <class M>
struct PartSlot;
// Matches a pointer to an ObjectParts member that holds at most one part: `std::unique_ptr<Sprite>
// ObjectParts::*` gives type = Sprite and list = false. The primary template has no body, so a
// slot of any other shape stops the build instead of being described wrongly.
template <class P>
struct PartSlot<std::unique_ptr<P> ObjectParts::*> {
    using type = P;
    static constexpr bool list = false;
};
// Matches a member that can hold several parts of one type; type is still the single part P, not
// the vector.
template <class P>
struct PartSlot<std::vector<std::unique_ptr<P>> ObjectParts::*> {
    using type = P;
    static constexpr bool list = true;
};

// Declared without a body, so asking for the members of a part type that has no specialisation
// below is a compile error. A new part needs its own table here.
template <class P>
struct PartFormat;

template <>
struct PartFormat<Sprite> {
    static constexpr Member members[] = {
        {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
        {"size", Kind::Vec2, nullptr, "Size in local units (default: the image's pixel size / 100)."},
        {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
        {"order", Kind::Integer, nullptr, "Sorting order: higher is drawn in front."},
        {"material_alpha", Kind::Number, nullptr, "A second alpha, faded separately (default 1)."},
        {"mask", Kind::Choice, "none|inside|outside", "How sprite masks covering its order clip it."},
        {"visible", Kind::Boolean, nullptr, "Whether the sprite is drawn (default true)."},
    };
};
template <>
struct PartFormat<BoxCollider> {
    static constexpr Member members[] = {
        {"size", Kind::Vec2, nullptr, "Size in local units (default: the sprite's size, else the rect)."},
        {"offset", Kind::Vec2, nullptr, "Centre offset in local units."},
        {"enabled", Kind::Boolean, nullptr, "Default true."},
        {"overlap_only", Kind::Boolean, nullptr, "Reports overlaps but never takes pointer input."},
        {"body", Kind::Boolean, nullptr,
         "A collider that moves: overlaps are looked for between bodies and the others."},
    };
};
// "size" is one number here but a pair in Sprite and BoxCollider, so a member's kind is only known
// together with the part it belongs to.
template <>
struct PartFormat<Text> {
    static constexpr Member members[] = {
        {"text", Kind::Text, nullptr, "The text shown."},
        {"size", Kind::Number, nullptr, "Font size in local units (default 32)."},
        {"color", Kind::Colour, nullptr, "Default black."},
        {"align", Kind::Choice, "left|center|right", "Horizontal alignment in the rect (default center)."},
        {"order", Kind::Integer, nullptr, "Sorting order."},
        {"fit", Kind::Boolean, nullptr,
         "Drawn smaller where needed so that every line fits the rect unwrapped (default false)."},
    };
};
// Has no "size" of its own: the extent comes from the object's "rect". With "fit", a picture twice
// as wide as high in a 100 by 100 rect is drawn 100 by 50; without it, 100 by 100.
template <>
struct PartFormat<Image> {
    static constexpr Member members[] = {
        {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
        {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
        {"order", Kind::Integer, nullptr, "Sorting order."},
        {"mask", Kind::Choice, "none|inside|outside", "How sprite masks covering its order clip it."},
        {"fit", Kind::Boolean, nullptr,
         "Drawn as large as fits the rect keeping the picture's shape, centred (default false: stretched)."},
    };
};
// Lists no "image", so a scene file that names one here is refused.
template <>
struct PartFormat<RawImage> {
    static constexpr Member members[] = {
        {"color", Kind::Colour, nullptr, "Tint and alpha (default white)."},
        {"order", Kind::Integer, nullptr, "Sorting order."},
    };
};
template <>
struct PartFormat<Button> {
    static constexpr Member members[] = {
        {"on_click", Kind::PartList, "listener", "Methods called when the button is clicked."},
        {"interactable", Kind::Boolean, nullptr, "Default true."},
    };
};
template <>
struct PartFormat<ScrollBar> {
    static constexpr Member members[] = {
        {"value", Kind::Fraction, nullptr, "Position from 0 to 1."},
    };
};
// The range leaves out "back" and includes "front": with back 2 and front 5, sprites of order 3, 4
// and 5 are clipped and order 2 is not. Equal values clip nothing.
template <>
struct PartFormat<SpriteMask> {
    static constexpr Member members[] = {
        {"size", Kind::Vec2, nullptr, "Size in local units."},
        {"front", Kind::Integer, nullptr, "Sprites with back < order <= front are clipped."},
        {"back", Kind::Integer, nullptr, "Sprites with back < order <= front are clipped."},
    };
};
template <>
struct PartFormat<Animation> {
    static constexpr Member members[] = {
        {"clip", Kind::Text, nullptr, "The clip's name."},
        {"play_on_start", Kind::Boolean, nullptr, "Plays when the object first becomes active."},
        {"tracks", Kind::PartList, "track", "One track per animated property."},
    };
};
template <>
struct PartFormat<ParticleEffect> {
    static constexpr Member members[] = {
        {"image", Kind::ImageName, nullptr, "Name of an image declared in \"images\"."},
        {"color", Kind::Colour, nullptr, "Default white."},
        {"count", Kind::Count, nullptr, "Particles per burst (default 12)."},
        {"lifetime", Kind::Number, nullptr, "Seconds (default 0.8)."},
        {"speed", Kind::Number, nullptr, "Units per second (default 1.5)."},
        {"start_size", Kind::Number, nullptr, "Units (default 0.2)."},
    };
};
// "clip" is the only member of any part marked required. It must name a declared sound, unlike
// Animation's "clip", which is free text.
template <>
struct PartFormat<AudioPlayer> {
    static constexpr Member members[] = {
        {"clip", Kind::SoundName, nullptr, "Name of a sound declared in \"sounds\".", true},
        {"volume", Kind::Number, nullptr, "Default 1."},
        {"pitch", Kind::Number, nullptr, "Default 1."},
        {"loop", Kind::Boolean, nullptr, "Default false."},
    };
};

// The JSON objects inside parts.
inline constexpr Member kListenerMembers[] = {
    {"object", Kind::ObjectPath, nullptr, "Path of the object whose script is called.", true},
    {"script", Kind::Text, nullptr, "Script type on that object.", true},
    {"method", Kind::Text, nullptr, "A method the script type registers.", true},
};
// "keys" is Special because its shape depends on "property": a position key looks like [0.5, [1,
// 2, 0]], an alpha key like [0.5, 1]. No single plain kind covers both.
inline constexpr Member kTrackMembers[] = {
    {"property", Kind::Choice, "position|scale|rotation|alpha|active", "The animated property.", true},
    {"child", Kind::Text, nullptr, "Path of the animated descendant; empty for the object itself."},
    {"keys", Kind::Special, "keys",
     "Keys in time order: [time, [x, y, z]], or [time, value] for alpha and active."},
};

// "$schema" needs a row although it only serves editors, since members that are not listed are
// refused. "images" and "sounds" are Special because their keys are names chosen by the scene's
// author, which a fixed table cannot list.
inline constexpr Member kTopMembers[] = {
    {"$schema", Kind::Text, nullptr, "Where an editor finds this schema."},
    {"format", Kind::Special, "format", "Version of the file format: 1.", true},
    {"design", Kind::Text, nullptr, "A name for the scene, handed to the program with the loaded scene."},
    {"images", Kind::Special, "images",
     "Image resources by name: PNG or SVG files, relative to the scene file."},
    {"sounds", Kind::Special, "sounds",
     "Sound resources by name: Ogg (Vorbis or Opus) files, relative to the scene file."},
    {"objects", Kind::PartList, "object", "The root objects of the scene, in order."},
    {"templates", Kind::PartList, "object",
     "Objects kept outside the scene, copied by scripts; referenced as \"@name\"."},
};

// An object's members: its own, then one for each part (named like the part,
// described by the $defs entry of that name), then its scripts and children.
inline MemberTable object_members() {
    // Built on the first call and kept for the rest of the program. A vector is used because the
    // number of rows depends on the part table.
    static const std::vector<Member> members = [] {
        std::vector<Member> m = {
            {"name", Kind::Text, nullptr,
             "The object's name; paths are made of names, so it must not contain '/'.", true},
            {"active", Kind::Boolean, nullptr, "Whether the object starts active (default true)."},
            {"tag", Kind::Text, nullptr, "A tag scripts can test."},
            {"title", Kind::Text, nullptr,
             "The name a player reads for this object, written as the game's sentences use it (\"the great "
             "clock\")."},
            {"rule", Kind::Text, nullptr,
             "How a puzzle works, in a player's words: what its controls do and where its clue is found. The "
             "hints tell it."},
            {"position", Kind::Vec3, nullptr, "Local position (default [0, 0, 0])."},
            {"scale", Kind::Vec3, nullptr, "Local scale (default [1, 1, 1])."},
            {"rotation", Kind::Vec3, nullptr, "Local rotation in degrees; z turns the drawing."},
            {"rect", Kind::Vec2, nullptr, "Size of UI elements (image, raw image, text) in local units."},
        };
        // Only the type of `slot` matters. It is taken by value so that decltype yields the plain
        // pointer-to-member type; a reference type would match neither PartSlot specialisation.
        for_each_part([&](const PartInfo& part, auto slot) {
            // The part's name serves twice, as the JSON key and as the $defs entry, so an entry of
            // exactly that name must exist. "required" stays false, so an object may leave out any
            // part.
            m.push_back({part.name, PartSlot<decltype(slot)>::list ? Kind::PartList : Kind::Part, part.name,
                         part.help});
        });
        m.push_back({"scripts", Kind::PartList, "script", "Scripts with their field settings."});
        // Refers back to "object", which makes the description recursive: a child takes the same
        // members as a root object.
        m.push_back({"children", Kind::PartList, "object", "Child objects, in order."});
        return m;
    }();
    // The returned span points into the static vector, which is const and never grows, so callers
    // may keep it without copying.
    return members;
}

}  // namespace eng::scene_format
