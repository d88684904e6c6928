// The scene file loader.
//
// Loading runs in two passes so that a broken file builds nothing:
//
//   1. Check. The JSON text is parsed and every member is read into a plan:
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
#include "scene_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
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

// Locations in the file are written the way a reader of the file names
// them: "objects[0].children[3].scripts[1].door_val". A member whose name is
// not a plain word is written in brackets: images["room 1"].
bool plain_member_name(std::string_view key) {
    if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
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

// --- parsing with positions ----------------------------------------------------------

// Builds the document like json::parse, but reports a syntax error by its
// position instead of throwing, and notices members written twice in one
// JSON object (the parser would silently keep the last).
class CheckedParser {
public:
    using string_t = json::string_t;
    explicit CheckedParser(json& result) : dom_(result, false) {}

    bool null() {
        value_done();
        return dom_.null();
    }
    bool boolean(bool v) {
        value_done();
        return dom_.boolean(v);
    }
    bool number_integer(json::number_integer_t v) {
        value_done();
        return dom_.number_integer(v);
    }
    bool number_unsigned(json::number_unsigned_t v) {
        value_done();
        return dom_.number_unsigned(v);
    }
    bool number_float(json::number_float_t v, const string_t& s) {
        value_done();
        return dom_.number_float(v, s);
    }
    bool string(string_t& v) {
        value_done();
        return dom_.string(v);
    }
    bool binary(json::binary_t& v) {
        value_done();
        return dom_.binary(v);
    }
    bool start_object(std::size_t n) {
        push(true);
        return dom_.start_object(n);
    }
    bool key(string_t& k) {
        Frame& f = frames_[depth_ - 1];
        for (auto& seen : f.keys)
            if (seen == k) duplicates_.push_back({location_of(current_location(depth_ - 1), k), k});
        f.keys.push_back(k);
        return dom_.key(k);
    }
    bool end_object() {
        --depth_;
        value_done();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        push(false);
        return dom_.start_array(n);
    }
    bool end_array() {
        --depth_;
        value_done();
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        failed_ = true;
        position_ = position;  // the characters read, up to the last one of the token that broke the file
        message_ = ex.what();
        return false;
    }

    bool failed() const { return failed_; }
    size_t position() const { return position_; }
    const std::string& message() const { return message_; }
    // (location, member) of each member written a second time
    const std::vector<std::pair<std::string, std::string>>& duplicates() const { return duplicates_; }

private:
    struct Frame {
        bool object = false;
        size_t index = 0;  // arrays: the element being read
        std::vector<std::string> keys;
    };
    void push(bool object) {
        if (depth_ == frames_.size()) frames_.emplace_back();
        Frame& f = frames_[depth_++];
        f.object = object;
        f.index = 0;
        f.keys.clear();
    }
    void value_done() {
        if (depth_ > 0 && !frames_[depth_ - 1].object) ++frames_[depth_ - 1].index;
    }
    // Pointer of the container at frame `depth` (exclusive).
    std::string current_location(size_t depth) const {
        std::string p;
        for (size_t i = 0; i < depth; ++i) {
            const Frame& f = frames_[i];
            if (f.object)
                p = location_of(p, f.keys.empty() ? std::string() : f.keys.back());
            else
                p = location_of(p, f.index);
        }
        return p;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    std::vector<Frame> frames_;
    size_t depth_ = 0;
    bool failed_ = false;
    size_t position_ = 0;
    std::string message_;
    std::vector<std::pair<std::string, std::string>> duplicates_;
};

// "line L, column C" of the byte at 1-based `position` (columns count characters).
std::string line_and_column(const std::string& text, size_t position) {
    size_t end = std::min(position > 0 ? position - 1 : 0, text.size());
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

// The parser's message without its "[json.exception...] parse error at ...: " prefix.
std::string syntax_message(const std::string& what) {
    size_t column = what.find("column ");
    size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    std::string m = colon == std::string::npos ? what : what.substr(colon + 2);
    return "JSON syntax error: " + m;
}

// --- the plan ---------------------------------------------------------------------------

struct Node {
    std::string name;
    std::string location;  // where the object is written in the file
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
    std::string field;  // "field 'move_clip'", for messages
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
    const char* name;
    Kind kind;
    const char* extra;
    const char* help;
};

const Member kTopMembers[] = {
    {"$schema", Kind::Text, nullptr, "Where an editor finds this schema."},
    {"format", Kind::Special, "format", "Version of the file format: 1."},
    {"design", Kind::Text, nullptr, "A name for the scene, shown in messages."},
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
    Members(Loader& loader, const json& j, const std::string& where) : l_(loader), j_(j), where_(where) {}

    template <size_t N>
    void allow(const Member (&members)[N], const char* what);

    const json* find(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    std::string at(const char* key) const { return location_of(where_, key); }

    bool boolean(const char* key, bool& out);
    bool integer(const char* key, int& out, int min = INT32_MIN);
    bool number(const char* key, float& out);
    bool text(const char* key, std::string& out);
    bool vec2(const char* key, Vec2& out);
    bool vec3(const char* key, Vec3& out);
    bool color(const char* key, Color& out);
    template <class E>
    bool choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> values);
    // An image name that must be declared in "images".
    bool image(const char* key, std::string& out);

private:
    void wrong(const char* key, const std::string& expected);
    Loader& l_;
    const json& j_;
    const std::string& where_;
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
    void error(const std::string& message) override { report(location_, message); }
    void defer_object(const std::string& path, std::function<bool(Object*)> bind) override {
        Reference r;
        r.location = location_;
        r.path = path;
        r.field = field_;
        r.bind = std::move(bind);
        references_.push_back(std::move(r));
    }
    void defer_script(const std::string& path, const std::type_info& type,
                      std::function<bool(const Script&)> fits, std::function<bool(Object*)> bind) override {
        Reference r;
        r.kind = Reference::ScriptOf;
        r.location = location_;
        r.path = path;
        r.field = field_;
        r.bind = std::move(bind);
        r.script_class = &type;
        r.fits = std::move(fits);
        references_.push_back(std::move(r));
    }
    bool has_image(const std::string& name) const override { return images_.count(name) != 0; }
    bool has_sound(const std::string& name) const override { return sounds_.count(name) != 0; }

    // --- pass 1 --------------------------------------------------------------------
    void check(const json& root);
    // --- pass 2 --------------------------------------------------------------------
    bool build(World& world);

    const ImageFile* image_file(const std::string& name) const {
        auto it = images_.find(name);
        return it == images_.end() ? nullptr : &it->second;
    }

private:
    friend class Members;

    void read_images(const json& j);
    void read_sounds(const json& j);
    Node* read_object(const json& j, const std::string& where, Node* parent, bool is_template, int depth);
    bool check_resource_path(const std::string& at, const std::string& path, const char* what);
    void read_sprite(Node& n, const json& j, const std::string& where);
    void read_collider(Node& n, const json& j, const std::string& where);
    void read_text(Node& n, const json& j, const std::string& where);
    void read_image(Node& n, const json& j, const std::string& where);
    void read_raw_image(Node& n, const json& j, const std::string& where);
    void read_button(Node& n, const json& j, const std::string& where);
    void read_scroll_bar(Node& n, const json& j, const std::string& where);
    void read_mask(Node& n, const json& j, const std::string& where);
    void read_animation(Node& n, const json& j, const std::string& where);
    void read_particles(Node& n, const json& j, const std::string& where);
    void read_audio(Node& n, const json& j, const std::string& where);
    void read_scripts(Node& n, const json& j, const std::string& where);
    void resolve_references();

    // A JSON object expected at `where`; reports it otherwise.
    bool expect_object(const json& j, const std::string& where, const char* what) {
        if (j.is_object()) return true;
        report(where, std::string(what) + " must be a JSON object { ... }");
        return false;
    }
    bool expect_array(const json& j, const std::string& where, const char* member) {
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
    std::string location_;  // current JSON location while a script field is read
    std::string field_;     // current "field 'name'" while a script field is read

    std::map<std::string, ImageFile, std::less<>> images_;
    std::map<std::string, std::string, std::less<>> sounds_;
    std::deque<Node> nodes_;  // every object of the file, parents before children
    std::vector<Node*> roots_, templates_;
    std::vector<Reference> references_;
    std::vector<ChildPath> child_paths_;
};

// --- Members ---------------------------------------------------------------------------------

template <size_t N>
void Members::allow(const Member (&members)[N], const char* what) {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (const Member& m : members)
            if (key == m.name) known = true;
        if (!known) {
            std::vector<std::string_view> names;
            for (const Member& m : members) names.push_back(m.name);
            l_.report(location_of(where_, key),
                      "unknown member " + in_quotes(key) + " in " + what + did_you_mean(key, names));
        }
    }
}

void Members::wrong(const char* key, const std::string& expected) {
    l_.report(at(key), "member " + in_quotes(key) + " must be " + expected);
}

bool Members::boolean(const char* key, bool& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) return wrong(key, "true or false"), false;
    out = v->get<bool>();
    return true;
}

bool Members::integer(const char* key, int& out, int min) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_number_integer()) return wrong(key, "an integer"), false;
    if (v->is_number_unsigned() ? v->get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)
                                : (v->get<int64_t>() < min || v->get<int64_t>() > INT32_MAX))
        return wrong(key, min == 0 ? "an integer, 0 or more" : "an integer in the 32-bit range"), false;
    out = v->get<int>();
    return true;
}

bool Members::number(const char* key, float& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_number()) return wrong(key, "a number"), false;
    out = v->get<float>();
    return true;
}

bool Members::text(const char* key, std::string& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!v->is_string()) return wrong(key, "a text \"...\""), false;
    out = v->get<std::string>();
    return true;
}

bool Members::vec2(const char* key, Vec2& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!FieldTraits<Vec2>::parse(*v, out, l_)) return wrong(key, "[x, y]"), false;
    return true;
}

bool Members::vec3(const char* key, Vec3& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!FieldTraits<Vec3>::parse(*v, out, l_)) return wrong(key, "[x, y, z]"), false;
    return true;
}

bool Members::color(const char* key, Color& out) {
    const json* v = find(key);
    if (!v) return false;
    if (!FieldTraits<Color>::parse(*v, out, l_))
        return wrong(key, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false;
    return true;
}

template <class E>
bool Members::choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> values) {
    const json* v = find(key);
    if (!v) return false;
    if (v->is_string())
        for (auto& p : values)
            if (v->get_ref<const std::string&>() == p.first) {
                out = p.second;
                return true;
            }
    std::string names;
    for (auto& p : values) names += (names.empty() ? "one of \"" : ", \"") + std::string(p.first) + "\"";
    wrong(key, names);
    return false;
}

bool Members::image(const char* key, std::string& out) {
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

void Loader::check(const json& root) {
    if (!root.is_object()) {
        report("", "the scene must be a JSON object { \"format\": 1, \"objects\": [...] }");
        return;
    }
    Members top(*this, root, std::string());
    top.allow(kTopMembers, "the scene");
    if (const json* f = top.find("format")) {
        if (!f->is_number_integer() || f->get<int64_t>() != 1) report("format", "member 'format' must be 1");
    } else {
        report("", "the scene has no 'format' member: write \"format\": 1");
    }
    top.text("design", design_name);
    if (const json* j = top.find("images")) read_images(*j);
    if (const json* j = top.find("sounds")) read_sounds(*j);
    if (const json* j = top.find("objects"); j && expect_array(*j, "objects", "objects"))
        for (size_t i = 0; i < j->size(); ++i)
            if (Node* n = read_object((*j)[i], location_of("objects", i), nullptr, false, 1))
                roots_.push_back(n);
    if (const json* j = top.find("templates"); j && expect_array(*j, "templates", "templates"))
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

void Loader::read_images(const json& j) {
    if (!j.is_object()) {
        report("images", "member 'images' must be a JSON object { \"name\": \"file.png\", ... }");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string at = location_of("images", it.key());
        ImageFile file;
        if (!it.value().is_string()) {
            report(at, "image " + in_quotes(it.key()) + " must be a file path \"art/name.png\"");
        } else {
            file.path = it.value().get<std::string>();
            std::string full = join_path(asset_root_, file.path);
            if (!ends_with_nocase(file.path, ".png") && !ends_with_nocase(file.path, ".svg"))
                report(at, "image file " + in_quotes(file.path) + " must be a PNG or SVG file");
            else if (check_resource_path(at, file.path, "image")) {
                if (!file_exists(full))
                    report(at, "image file " + in_quotes(file.path) + " not found (looked for " +
                                   in_quotes(full) + ")");
                else if (!read_image_size(full, file.width, file.height))
                    report(at, "image file " + in_quotes(file.path) +
                                   " has no readable size (not a PNG or SVG image?)");
            }
        }
        // Declared even when broken, so that uses of it are not reported twice.
        images_[it.key()] = std::move(file);
    }
}

void Loader::read_sounds(const json& j) {
    if (!j.is_object()) {
        report("sounds", "member 'sounds' must be a JSON object { \"name\": \"file.wav\", ... }");
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string at = location_of("sounds", it.key());
        std::string path;
        if (!it.value().is_string()) {
            report(at, "sound " + in_quotes(it.key()) + " must be a file path \"sounds/name.wav\"");
        } else {
            path = it.value().get<std::string>();
            std::string full = join_path(asset_root_, path);
            if (!ends_with_nocase(path, ".wav") && !ends_with_nocase(path, ".ogg"))
                report(at, "sound file " + in_quotes(path) + " must be a WAV or OGG file");
            else if (check_resource_path(at, path, "sound") && !file_exists(full))
                report(at,
                       "sound file " + in_quotes(path) + " not found (looked for " + in_quotes(full) + ")");
        }
        sounds_[it.key()] = std::move(path);
    }
}

Node* Loader::read_object(const json& j, const std::string& where, Node* parent, bool is_template,
                          int depth) {
    if (!expect_object(j, where, "an object")) return nullptr;
    if (depth > kMaxDepth) {
        report(where, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return nullptr;
    }
    Node& n = nodes_.emplace_back();
    n.location = where;
    n.parent = parent;
    n.is_template = is_template;

    Members m(*this, j, where);
    m.allow(kObjectMembers, "an object");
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
    if (const json* p = m.find("sprite")) read_sprite(n, *p, m.at("sprite"));
    if (const json* p = m.find("collider")) read_collider(n, *p, m.at("collider"));
    if (const json* p = m.find("text")) read_text(n, *p, m.at("text"));
    if (const json* p = m.find("image")) read_image(n, *p, m.at("image"));
    if (const json* p = m.find("raw_image")) read_raw_image(n, *p, m.at("raw_image"));
    if (const json* p = m.find("button")) read_button(n, *p, m.at("button"));
    if (const json* p = m.find("scroll_bar")) read_scroll_bar(n, *p, m.at("scroll_bar"));
    if (const json* p = m.find("mask")) read_mask(n, *p, m.at("mask"));
    if (const json* p = m.find("animation")) read_animation(n, *p, m.at("animation"));
    if (const json* p = m.find("particles")) read_particles(n, *p, m.at("particles"));
    if (const json* p = m.find("audio")) read_audio(n, *p, m.at("audio"));
    if (const json* p = m.find("scripts")) read_scripts(n, *p, m.at("scripts"));

    if (const json* c = m.find("children"); c && expect_array(*c, m.at("children"), "children")) {
        std::string at = m.at("children");
        n.children.reserve(c->size());
        for (size_t i = 0; i < c->size(); ++i)
            if (Node* child = read_object((*c)[i], location_of(at, i), &n, is_template, depth + 1))
                n.children.push_back(child);
    }
    return &n;
}

void Loader::read_sprite(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'sprite'")) return;
    Members m(*this, j, where);
    m.allow(kSpriteMembers, "sprite");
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

void Loader::read_collider(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'collider'")) return;
    Members m(*this, j, where);
    m.allow(kColliderMembers, "collider");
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

void Loader::read_text(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'text'")) return;
    Members m(*this, j, where);
    m.allow(kTextMembers, "text");
    auto t = std::make_unique<Text>();
    m.text("text", t->text);
    m.number("size", t->font_size);
    m.color("color", t->color);
    m.choice("align", t->align,
             {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    m.integer("order", t->sorting_order);
    n.text = std::move(t);
}

void Loader::read_image(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'image'")) return;
    Members m(*this, j, where);
    m.allow(kImageMembers, "image");
    auto i = std::make_unique<Image>();
    m.image("image", i->image);
    m.color("color", i->color);
    m.integer("order", i->sorting_order);
    n.image = std::move(i);
}

void Loader::read_raw_image(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'raw_image'")) return;
    Members m(*this, j, where);
    m.allow(kRawImageMembers, "raw_image");
    auto r = std::make_unique<RawImage>();
    m.color("color", r->color);
    m.integer("order", r->sorting_order);
    n.raw_image = std::move(r);
}

void Loader::read_button(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'button'")) return;
    Members m(*this, j, where);
    m.allow(kButtonMembers, "button");
    auto b = std::make_unique<Button>();
    m.boolean("interactable", b->interactable);
    if (const json* list = m.find("on_click"); list && expect_array(*list, m.at("on_click"), "on_click")) {
        // Sized first: the references below keep pointers to the listeners.
        b->on_click.resize(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            std::string at = location_of(m.at("on_click"), i);
            const json& e = (*list)[i];
            if (!expect_object(e, at, "a click listener")) continue;
            Members lm(*this, e, at);
            lm.allow(kListenerMembers, "a click listener");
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
            r.field = "the click listener";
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

void Loader::read_scroll_bar(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'scroll_bar'")) return;
    Members m(*this, j, where);
    m.allow(kScrollBarMembers, "scroll_bar");
    auto s = std::make_unique<ScrollBar>();
    if (m.number("value", s->value) && (s->value < 0 || s->value > 1))
        report(m.at("value"), "member 'value' must be between 0 and 1");
    n.scroll_bar = std::move(s);
}

void Loader::read_mask(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'mask'")) return;
    Members m(*this, j, where);
    m.allow(kMaskMembers, "mask");
    auto k = std::make_unique<SpriteMask>();
    m.vec2("size", k->size);
    m.integer("front", k->front_order);
    m.integer("back", k->back_order);
    n.mask = std::move(k);
}

void Loader::read_animation(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'animation'")) return;
    Members m(*this, j, where);
    m.allow(kAnimationMembers, "animation");
    auto a = std::make_unique<Animation>();
    m.text("clip", a->clip);
    m.boolean("play_on_start", a->play_on_start);
    const json* tracks = m.find("tracks");
    if (tracks && expect_array(*tracks, m.at("tracks"), "tracks")) {
        for (size_t t = 0; t < tracks->size(); ++t) {
            std::string at = location_of(m.at("tracks"), t);
            const json& tj = (*tracks)[t];
            if (!expect_object(tj, at, "an animation track")) continue;
            Members tm(*this, tj, at);
            tm.allow(kTrackMembers, "an animation track");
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
            const json* keys = tm.find("keys");
            if (keys && expect_array(*keys, tm.at("keys"), "keys")) {
                for (size_t k = 0; k < keys->size(); ++k) {
                    std::string kat = location_of(tm.at("keys"), k);
                    const json& kj = (*keys)[k];
                    AnimKey key;
                    bool ok = kj.is_array() && kj.size() == 2 && kj[0].is_number() && kj[0].get<float>() >= 0;
                    if (ok) {
                        key.time = kj[0].get<float>();
                        if (vector_values)
                            ok = FieldTraits<Vec3>::parse(kj[1], key.value, *this);
                        else if ((ok = kj[1].is_number()))
                            key.value = {kj[1].get<float>(), 0, 0};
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

void Loader::read_particles(Node& n, const json& j, const std::string& where) {
    if (!expect_object(j, where, "member 'particles'")) return;
    Members m(*this, j, where);
    m.allow(kParticleMembers, "particles");
    auto p = std::make_unique<ParticleEffect>();
    m.image("image", p->image);
    m.color("color", p->color);
    m.integer("count", p->count, 0);
    m.number("lifetime", p->lifetime);
    m.number("speed", p->speed);
    m.number("start_size", p->start_size);
    n.particles = std::move(p);
}

void Loader::read_audio(Node& n, const json& j, const std::string& where) {
    if (!expect_array(j, where, "audio")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        if (!expect_object(j[i], at, "an audio player")) continue;
        Members m(*this, j[i], at);
        m.allow(kAudioMembers, "an audio player");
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

void Loader::read_scripts(Node& n, const json& j, const std::string& where) {
    if (!expect_array(j, where, "scripts")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        const json& e = j[i];
        if (!expect_object(e, at, "a script entry")) continue;
        auto type_member = e.find("type");
        if (type_member == e.end()) {
            report(at, "the script entry has no 'type'");
            continue;
        }
        if (!type_member->is_string()) {
            report(location_of(at, "type"), "member 'type' must be a script type name");
            continue;
        }
        const std::string& type_name = type_member->get_ref<const std::string&>();
        const TypeInfo* type = registry_.find(type_name);
        if (!type) {
            std::vector<std::string> names;
            for (auto& t : registry_.types()) names.push_back(t->name);
            report(location_of(at, "type"),
                   "unknown script type " + in_quotes(type_name) + did_you_mean(type_name, names));
            continue;
        }
        std::unique_ptr<Script> script = type->make();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            location_ = location_of(at, key);
            const FieldInfo* field = type->find_field(key);
            if (!field) {
                std::vector<std::string> names;
                for (auto& f : type->fields) names.push_back(f.name);
                report(location_, "script " + in_quotes(type_name) + " has no field " + in_quotes(key) +
                                      did_you_mean(key, names));
                continue;
            }
            field_ = "field " + in_quotes(key);
            size_t errors_before = errors.size();
            if (!field->parse(*script, it.value(), *this) && errors.size() == errors_before)
                report(location_,
                       "field " + in_quotes(key) + " of " + in_quotes(type_name) + " must be " + field->kind);
        }
        location_.clear();
        field_.clear();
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
// `shown` is what the messages call the start ("" for roots and templates).
const Node* walk(const std::vector<Node*>& level, std::string_view steps, const std::string& full_path,
                 std::string shown, const char* first_kind, std::string& why) {
    const std::vector<Node*>* candidates = &level;
    const Node* current = nullptr;
    const bool below = !shown.empty() && shown != "@";  // the walk starts at an object
    size_t start = 0;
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
            if (c->name == step) {
                if (!found) found = c;
                ++count;
            }
        if (count == 0) {
            why = "object " + in_quotes(full_path) + " not found: ";
            if (current || below)
                why += in_quotes(shown) + " has no child named " + in_quotes(step);
            else
                why += std::string("there is no ") + first_kind + " named " + in_quotes(step);
            std::vector<std::string> names;
            for (const Node* c : *candidates) names.push_back(c->name);
            why += did_you_mean(step, names);
            return nullptr;
        }
        if (count > 1) {
            why = "path " + in_quotes(full_path) + " is ambiguous: ";
            if (current || below)
                why += "two children of " + in_quotes(shown) + " are named " + in_quotes(step);
            else
                why += std::string("two ") + first_kind + "s are named " + in_quotes(step);
            return nullptr;
        }
        current = found;
        shown += (shown.empty() || shown == "@" ? "" : "/") + std::string(step);
        if (slash == std::string_view::npos) return current;
        candidates = &current->children;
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
        return walk(templates_, std::string_view(path).substr(1), path, "@", "template", why);
    }
    return walk(roots_, path, path, "", "root object", why);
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
                report(r.location, r.field + " expects an object with a " + name + " script, " +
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
            report(r.location, r.field + " does not accept the object " + in_quotes(r.path));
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
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    // The root <svg> element sits near the top; PNG needs only 24 bytes.
    std::string head(64 * 1024, '\0');
    f.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(f.gcount()));
    if (read_png_size(head, width, height)) return true;
    return read_svg_size(head, width, height);
}

SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file_name,
                                const std::string& asset_root) {
    SceneLoadResult result;
    json root;
    CheckedParser parser(root);
    json::sax_parse(text, &parser);
    if (parser.failed()) {
        result.errors.push_back(
            {file_name, line_and_column(text, parser.position()), syntax_message(parser.message())});
        return result;
    }
    Loader loader(world.registry(), file_name, asset_root);
    for (auto& [location, member] : parser.duplicates())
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
    if (k == "boolean" || k == "integer" || k == "number" || k == "string")
        s = {{"type", k}};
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
