// The scene file loader.
//
// Loading runs in two passes so that a broken file builds nothing:
//
//   1. Check. The JSON text is read (JsonReader) and every member into a plan:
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
//
// Messages name the place in the file the way its reader would:
// "objects[0].children[3].scripts[1].door_val"; syntax errors name a line
// and column.
#include "scene_loader.h"

#include "json_reader.h"
#include "scene_members.h"
#include "text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

namespace eng {

// Joins file, location and message with ": ". An empty location, used for problems of the whole
// file, drops the middle part, so the text reads "room.json: message" rather than showing an empty
// field between two colons.
std::string SceneError::text() const {
    if (location.empty()) return file + ": " + message;
    return file + ": " + location + ": " + message;
}

namespace {

using namespace scene_format;

// --- small helpers ---------------------------------------------------------------

std::string single_quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// An absolute `relative` or an empty root gives `relative` unchanged. Otherwise exactly one slash
// is put at the joint when the root already ends in one or has none: "/game/" and "/game" with
// "a.png" both give "/game/a.png".
std::string join_path(const std::string& root, const std::string& relative) {
    if (root.empty() || (!relative.empty() && relative[0] == '/')) return relative;
    if (root.back() == '/') return root + relative;
    return root + "/" + relative;
}

// "" when `path` is a file that can be read, else why not. A FIFO or a
// device is never opened: opening a FIFO waits for a writer.
std::string unreadable_file(const std::string& path) {
    if (std::string kind = not_a_regular_file(path); !kind.empty()) return kind;
    std::ifstream f(path, std::ios::binary);
    return f.good() ? "" : "it cannot be opened";
}

// Only `s` is lowered, so `suffix` must be given in lower case: "A.PNG" matches ".png", but
// nothing with letters would match ".PNG". The cast to unsigned char is needed because
// std::tolower is undefined for negative char values, which bytes of UTF-8 names can be.
bool ends_with_nocase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i])
            return false;
    return true;
}

// --- the plan ---------------------------------------------------------------------------

struct Node : ObjectParts {
    std::string name;
    std::string location;  // where a template is written in the file
    // Points into Loader::nodes_, as `children` does. The nodes are not owned through these
    // pointers; they stay valid because the deque only grows at its end. Null for a root object
    // and for the top of a template.
    Node* parent = nullptr;
    bool is_template = false;  // a template or inside one
    std::vector<Node*> children;

    bool active = true;
    std::string tag;
    std::string title;
    std::string rule;
    // These are the values an object keeps when the file leaves the member out: no offset, no
    // rotation, and a scale of one rather than zero.
    Vec3 position{}, scale{1, 1, 1}, rotation{};
    Vec2 rect{};
    std::vector<std::unique_ptr<Script>> scripts;  // made and set up, attached in the build
    // Runs parallel to `scripts`: read_scripts() appends to both together, so equal indexes belong
    // to the same script. resolve_references() uses it to match a listener's type by pointer.
    std::vector<const TypeInfo*> script_types;

    // Null until the build creates the object. Children read their parent's value, so a parent has
    // to be built before them.
    Object* built = nullptr;
};

// An object reference met while reading, resolved once every name is known.
struct Reference {
    // Decides what the target must have besides existing: nothing more for Plain, a script
    // accepted by `fits` for ScriptOf, a script of type `listener_type` for Listener.
    enum Kind { Plain, ScriptOf, Listener } kind = Plain;
    std::string location;
    std::string path;
    std::string field;  // the script field's name ("move_clip"), "" for a click listener
    // Names the source of the reference in messages. A listener's reference leaves `field` empty,
    // and that alone selects the first wording.
    std::string what() const {
        return field.empty() ? "the click listener" : "field " + single_quoted(field);
    }
    // Called once in the build with the created object, after all objects exist and their scripts
    // are attached. Returning false refuses the object and makes the whole load fail.
    std::function<bool(Object*)> bind;
    // ScriptOf: the wanted script class
    const std::type_info* script_class = nullptr;
    // Tried during the check on the target's scripts while they are still held by the plan, so a
    // wrong reference is found before anything is created.
    std::function<bool(const Script&)> fits;
    // Listener: the script type and method to call on the target
    const TypeInfo* listener_type = nullptr;
    // Filled in by resolve_references(). It stays null when the path leads nowhere, but that also
    // reports an error, and with an error the build that reads this pointer does not run.
    Node* target = nullptr;
};

// An animation track's child path, resolved below its object.
struct ChildPath {
    // Unlike a Reference this binds nothing: the path is walked once during the check to report a
    // child that does not exist, and the result is dropped. The track itself keeps the path as
    // text.
    std::string location;
    const Node* from;
    std::string path;
};

struct ImageFile {
    std::string path;  // as written, relative to the scene's folder
    // Both stay 0 when the file was refused or its size could not be read; the sprite reader tests
    // for that before it derives a size from them.
    int width = 0, height = 0;
};

// Objects nest no deeper than this: a deeper file is refused instead of
// running the loader (and later the World's tree walks) out of stack.
constexpr int kMaxDepth = 100;

class Loader;

// Reads the members of one JSON object of the file, reporting unknown
// members and members of the wrong type at their own location.
class Members {
public:
    // Reads the member names of `j` against `table`, reporting those it does
    // not list.
    Members(Loader& loader, const JValue& j, const std::string& where, MemberTable table, const char* what)
        : l_(loader), j_(j), where_(where), table_(table) {
        for (size_t i = 0; i < j.size(); ++i)
            if (!known(j.key(i))) unknown(j.key(i), what);
    }

    // Looks among the members written, usually a handful.
    const JValue* find(std::string_view key) const { return j_.find(key); }
    // Spells out the location of one member below this object, for messages and for the readers of
    // nested values.
    std::string at(std::string_view key) const { return location_of(where_, key); }

    // The typed readers share one contract: true means the member was there and good. False means
    // it is absent, which is silent, or wrong, which has been reported here. A caller that
    // requires a member must therefore test find() itself; one with a default simply ignores the
    // result.
    bool boolean(std::string_view key, bool& out);
    bool integer(std::string_view key, int& out, int min = INT32_MIN);
    bool number(std::string_view key, float& out);
    bool text(std::string_view key, std::string& out);
    bool vec2(std::string_view key, Vec2& out);
    bool vec3(std::string_view key, Vec3& out);
    bool color(std::string_view key, Color& out);
    template <class E>
    bool choice(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> values);
    // An image name that must be declared in "images".
    bool image(std::string_view key, std::string& out);

private:
    // A linear search through the table. It runs once for each member written in the file, when
    // the constructor looks for names that do not belong.
    bool known(std::string_view key) const {
        for (const Member& m : table_)
            if (same_name(m.name, key)) return true;
        return false;
    }
    void unknown(std::string_view key, const char* what);
    void wrong(std::string_view key, const std::string& expected);
    Loader& l_;
    const JValue& j_;
    // Kept as a reference, so the string passed to the constructor must outlive this reader. A
    // temporary made in the constructor call would be gone before the first message needs it.
    const std::string& where_;
    MemberTable table_;
};

// Holds the plan and the errors of one load. check() fills the plan; build() then moves parts and
// scripts out of it into the World, so a loader serves a single load. As the LoadContext it is
// also what script fields talk to while they are parsed: they report errors and hand in object
// paths, which are kept in `references_` until every name is known.
class Loader : public LoadContext {
public:
    Loader(const ScriptRegistry& registry, std::string file, std::string asset_root)
        : registry_(registry), file_(std::move(file)), asset_root_(std::move(asset_root)) {}

    std::vector<SceneError> errors;
    std::string design_name;

    // Records the problem and returns; reading goes on so that later problems are found too. One
    // entry in `errors` is enough to keep load_scene_text() from building.
    void report(const std::string& location, const std::string& message) {
        errors.push_back({file_, location, message});
    }

    // --- LoadContext -------------------------------------------------------------
    void error(const std::string& message) override { report(current_location(), message); }
    // Called by a script field while it is parsed. The path cannot be looked up yet, since it may
    // name an object further down the file. The location and field name are copied now because the
    // members they come from are reset after the parse.
    void defer_object(const std::string& path, std::function<bool(Object*)> bind) override {
        Reference r;
        r.location = current_location();
        r.path = path;
        r.field = std::string(field_key_);
        r.bind = std::move(bind);
        references_.push_back(std::move(r));
    }
    // As defer_object(), with two additions for the check: `fits` tests a script of the target,
    // and the class is used to name the wanted type in a message. Keeping the address of `type` is
    // fine for a typeid result, which lives as long as the program.
    void defer_script(const std::string& path, const std::type_info& type,
                      std::function<bool(const Script&)> fits, std::function<bool(Object*)> bind) override {
        Reference r;
        r.kind = Reference::ScriptOf;
        r.location = current_location();
        r.path = path;
        r.field = std::string(field_key_);
        r.bind = std::move(bind);
        r.script_class = &type;
        r.fits = std::move(fits);
        references_.push_back(std::move(r));
    }
    // True for every declared name, even one whose file was refused. It gives useful answers only
    // once the images have been read, which is why check() reads them before the objects.
    bool has_image(const std::string& name) const override { return images_.count(name) != 0; }
    bool has_sound(const std::string& name) const override { return sounds_.count(name) != 0; }

    // --- pass 1 --------------------------------------------------------------------
    void check(const JValue& root);
    // --- pass 2 --------------------------------------------------------------------
    bool build(World& world);

    // Null when the name is not declared. The pointer goes into the map and stays valid while the
    // entry exists.
    const ImageFile* image_file(const std::string& name) const {
        auto it = images_.find(name);
        return it == images_.end() ? nullptr : &it->second;
    }

private:
    friend class Members;

    void read_images(const JValue& j);
    void read_sounds(const JValue& j);
    // Returns null, with the reason reported, when the value is not a JSON object or lies too
    // deep. In both cases no node has been added to the plan.
    Node* read_object(const JValue& j, const std::string& where, Node* parent, bool is_template, int depth);
    bool check_resource_path(const std::string& at, const std::string& path, const char* what);
    bool resource_readable(const std::string& at, const char* what, const std::string& path,
                           const std::string& full);
    // One for each part type; `out` is the part's slot in `n`.
    template <class P>
    void read_part(Node& n, const JValue& j, const std::string& where, std::unique_ptr<P>& out);
    void read_part(Node& n, const JValue& j, const std::string& where,
                   std::vector<std::unique_ptr<AudioPlayer>>& out);
    void read_scripts(Node& n, const JValue& j, const std::string& where);
    void resolve_references();

    // A JSON object expected at `where`; reports it otherwise.
    bool expect_object(const JValue& j, const std::string& where, const char* what) {
        if (j.is_object()) return true;
        report(where, std::string(what) + " must be a JSON object { ... }");
        return false;
    }
    bool expect_array(const JValue& j, const std::string& where, const char* member) {
        if (j.is_array()) return true;
        report(where, "member " + single_quoted(member) + " must be an array [ ... ]");
        return false;
    }

    const Node* resolve(const std::string& path, std::string& why) const;
    const Node* resolve_below(const Node* from, const std::string& path, std::string& why) const;
    std::string node_path(const Node* n) const;

    const ScriptRegistry& registry_;
    std::string file_;
    std::string asset_root_;
    // The script field being read: its entry's location and its name. The
    // full location is only spelled out when something needs it.
    const std::string* script_at_ = nullptr;
    // A view of the key inside the JSON value being read, so it is set just before a field is
    // parsed and cleared right after, together with `script_at_`.
    std::string_view field_key_;
    // Empty outside the parsing of a script field, in which case a message carries the file name
    // alone.
    std::string current_location() const {
        return script_at_ ? location_of(*script_at_, field_key_) : std::string();
    }

    std::map<std::string, ImageFile, std::less<>> images_;
    std::map<std::string, std::string, std::less<>> sounds_;
    // A deque because growing at the end does not move its elements: parent, child and animation
    // pointers, and the reference held by read_object() during its recursion, all depend on that.
    // The order lets build() find a finished parent for every child.
    std::deque<Node> nodes_;  // every object of the file, parents before children
    std::vector<Node*> roots_, templates_;
    std::deque<Reference> references_;  // grows without moving what it holds
    std::vector<ChildPath> child_paths_;
};

// --- Members ---------------------------------------------------------------------------------

void Members::unknown(std::string_view key, const char* what) {
    // The table's names are collected only here, after a name has failed to match, so that the
    // message can suggest a similar one.
    std::vector<std::string_view> names;
    for (const Member& m : table_) names.push_back(m.name);
    l_.report(location_of(where_, key),
              "unknown member " + single_quoted(key) + " in " + what + did_you_mean(key, names));
}

void Members::wrong(std::string_view key, const std::string& expected) {
    l_.report(at(key), "member " + single_quoted(key) + " must be " + expected);
}

// Numbers are kept as floats: a larger one would become infinity, which no
// drawing or tween can use.
constexpr char kFloatRange[] = "within -3.4e38 and 3.4e38";

// [x, y] or [x, y, z]: `count` numbers that fit a float.
bool read_numbers(const JValue& j, float* out, size_t count) {
    // The count must match exactly. On failure `out` may be partly written: [1, "a"] stores the 1
    // before it is refused. Callers therefore pass a local array and copy it only after success.
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].fits_float()) return false;
        out[i] = j[i].number_f();
    }
    return true;
}

// Goes through a local array so that `v` keeps its old value when any of the three numbers is
// refused.
bool read_vec3(const JValue& j, Vec3& v) {
    float n[3];
    if (!read_numbers(j, n, 3)) return false;
    v = {n[0], n[1], n[2]};
    return true;
}

bool Members::boolean(std::string_view key, bool& out) {
    const JValue* v = find(key);
    if (!v) return false;
    // The comma expression reports the problem and then yields false. The other readers below use
    // the same form.
    if (!v->is_boolean()) return wrong(key, "true or false"), false;
    out = v->boolean();
    return true;
}

// `min` is the lowest value accepted, and only a minimum of 0 has its own wording in the message.
// The range is tested before the cast to int, so 3000000000 is refused instead of turning into
// some other number.
bool Members::integer(std::string_view key, int& out, int min) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_number_integer()) return wrong(key, "an integer"), false;
    if (!v->integer_in(min, INT32_MAX))
        return wrong(key, min == 0 ? "an integer, 0 or more" : "an integer in the 32-bit range"), false;
    out = static_cast<int>(v->integer());
    return true;
}

bool Members::number(std::string_view key, float& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_number()) return wrong(key, "a number"), false;
    // A number such as 1e39 is valid JSON but exceeds what a float can hold, so it is refused
    // before the conversion.
    if (!v->fits_float()) return wrong(key, kFloatRange), false;
    out = v->number_f();
    return true;
}

bool Members::text(std::string_view key, std::string& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_string()) return wrong(key, "a text \"...\""), false;
    out = v->str();
    return true;
}

bool Members::vec2(std::string_view key, Vec2& out) {
    const JValue* v = find(key);
    if (!v) return false;
    float n[2];
    if (!read_numbers(*v, n, 2)) return wrong(key, std::string("[x, y] with numbers ") + kFloatRange), false;
    out = {n[0], n[1]};
    return true;
}

bool Members::vec3(std::string_view key, Vec3& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!read_vec3(*v, out)) return wrong(key, std::string("[x, y, z] with numbers ") + kFloatRange), false;
    return true;
}

bool Members::color(std::string_view key, Color& out) {
    const JValue* v = find(key);
    if (!v) return false;
    if (!v->is_string() || !parse_colour(v->text(), out))
        return wrong(key, "a colour \"#rrggbb\" or \"#rrggbbaa\""), false;
    return true;
}

template <class E>
bool Members::choice(std::string_view key, E& out, std::initializer_list<std::pair<const char*, E>> values) {
    // A value that is not a string and a string that matches no name both fall through to the same
    // message, since the list of accepted names answers either mistake. `out` is written only on a
    // match.
    const JValue* v = find(key);
    if (!v) return false;
    if (v->is_string())
        for (auto& p : values)
            if (v->text() == p.first) {
                out = p.second;
                return true;
            }
    // Builds the expected values as one phrase. For none, inside and outside the loop gives: one
    // of "none", "inside", "outside". The first name brings the opening words, each later one a
    // comma.
    std::string names;
    for (auto& p : values) names += (names.empty() ? "one of \"" : ", \"") + std::string(p.first) + "\"";
    wrong(key, names);
    return false;
}

// An empty name is accepted without a lookup. For an undeclared name the result is false although
// `out` already holds the name, so a caller that ignores the result keeps a name that image_file()
// answers with null.
bool Members::image(std::string_view key, std::string& out) {
    if (!text(key, out)) return false;
    if (!out.empty() && !l_.has_image(out)) {
        std::vector<std::string> declared;
        for (auto& [name, file] : l_.images_) declared.push_back(name);
        l_.report(at(key),
                  "image " + single_quoted(out) + " is not declared in images" + did_you_mean(out, declared));
        return false;
    }
    return true;
}

// --- pass 1: reading the file -----------------------------------------------------------------

void Loader::check(const JValue& root) {
    // The one problem that ends the check at once, as there are no members to look at. A missing
    // or wrong format is reported below and reading still goes on.
    if (!root.is_object()) {
        report("", "the scene must be a JSON object { \"format\": 1, \"objects\": [...] }");
        return;
    }
    // Members keeps a reference to its location, so the empty text needs a variable that lives as
    // long as `top`.
    const std::string whole_file;
    Members top(*this, root, whole_file, kTopMembers, "the scene");
    if (const JValue* f = top.find("format")) {
        if (!f->is_number_integer() || f->integer() != 1) report("format", "member 'format' must be 1");
    } else {
        report("", "the scene has no 'format' member: write \"format\": 1");
    }
    top.text("design", design_name);
    // Images and sounds are read before any object, because sprites, buttons and audio players
    // look their names up while they are read. Members are found by name, so their order in the
    // file does not matter.
    if (const JValue* j = top.find("images")) read_images(*j);
    if (const JValue* j = top.find("sounds")) read_sounds(*j);
    // Depth starts at 1 for a root object. An entry that could not be read gives null and is left
    // out of the roots, but the loop continues with the next one.
    if (const JValue* j = top.find("objects"); j && expect_array(*j, "objects", "objects"))
        for (size_t i = 0; i < j->size(); ++i)
            if (Node* n = read_object((*j)[i], location_of("objects", i), nullptr, false, 1))
                roots_.push_back(n);
    // Read like the root objects, but with the template flag set. They go into a list of their
    // own, which paths starting with '@' are looked up in.
    if (const JValue* j = top.find("templates"); j && expect_array(*j, "templates", "templates"))
        for (size_t i = 0; i < j->size(); ++i)
            if (Node* n = read_object((*j)[i], location_of("templates", i), nullptr, true, 1)) {
                // Scripts copy templates by name: two of one name would make
                // the copy depend on the order of the file.
                for (const Node* t : templates_)
                    if (!n->name.empty() && t->name == n->name)
                        report(location_of(n->location, "name"), "template " + single_quoted(n->name) +
                                                                     " is defined twice (also at " +
                                                                     t->location + ")");
                // Added after the comparison above, so a template is not compared with itself.
                // With three of one name, the second reports one error and the third reports two.
                templates_.push_back(n);
            }
    // Comes last because a reference may point to any object or template of the file, including
    // ones written after it.
    resolve_references();
}

// A resource path as written in the file: relative to the scene's folder and
// staying inside it, so a scene cannot reach other files of the machine.
bool Loader::check_resource_path(const std::string& at, const std::string& path, const char* what) {
    // Refuses an empty path, an absolute one, and any with a backslash or colon, which some
    // platforms read as a folder separator or a drive.
    bool inside = !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos &&
                  path.find(':') == std::string::npos;
    // Compares whole steps between slashes with "..". So "art/../x.png" is refused at its second
    // step, while "art/a..b.png" passes, since the dots there are only part of a name. `start` may
    // equal the size after a trailing slash, which gives an empty last step.
    for (size_t start = 0; inside && start <= path.size();) {
        size_t slash = path.find('/', start);
        std::string_view step(path.data() + start,
                              (slash == std::string::npos ? path.size() : slash) - start);
        if (step == "..") inside = false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!inside)
        report(at, std::string(what) + " file " + single_quoted(path) +
                       " must be a relative path inside the scene's folder (no '..', no leading '/')");
    return inside;
}

// Whether the image or sound file `full` can be read; else reported: not
// found, or what else is in its place (a folder, a FIFO, ...).
bool Loader::resource_readable(const std::string& at, const char* what, const std::string& path,
                               const std::string& full) {
    const std::string problem = unreadable_file(full);
    if (problem.empty()) {
        // A symbolic link on the way may lead out of the folder, as '..' would.
        char* real = ::realpath(full.c_str(), nullptr);
        // realpath() allocates both results, hence the two free() calls, and gives null on
        // failure, which becomes an empty text here. An empty root stands for the current folder.
        char* root = ::realpath(asset_root_.empty() ? "." : asset_root_.c_str(), nullptr);
        const std::string real_path = real ? real : "", root_path = root ? root : "";
        std::free(real);
        std::free(root);
        // The slash added to the root keeps a neighbour out: with the root "/game/room", the file
        // "/game/room2/a.png" does not count as inside. A root of "/" is accepted separately,
        // because adding a slash would give "//", which no resolved path starts with.
        const bool inside = !real_path.empty() && !root_path.empty() &&
                            (root_path == "/" || real_path.rfind(root_path + "/", 0) == 0);
        if (inside) return true;
        report(at, std::string(what) + " file " + single_quoted(path) +
                       " leads outside the scene's folder through a symbolic link (to " +
                       single_quoted(real_path) + ")");
        return false;
    }
    // Only chooses the message. Missing files, and paths that run through something that is not a
    // folder, are called not found; whatever else is in the way is described by `problem`. stat()
    // follows links, so a link to a missing file also counts as not found.
    struct stat st {};
    if (::stat(full.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        report(at, std::string(what) + " file " + single_quoted(path) + " not found (looked for " +
                       single_quoted(full) + ")");
    else
        report(at, std::string(what) + " file " + single_quoted(path) + " cannot be read (" +
                       single_quoted(full) + "): " + problem);
    return false;
}

void Loader::read_images(const JValue& j) {
    if (!j.is_object()) {
        report("images", "member 'images' must be a JSON object { \"name\": \"file.png\", ... }");
        return;
    }
    // Each entry goes through a chain that stops at the first failure: type, file ending, path
    // rule, readable file, image size. One image thus gives at most one error, and the disk is not
    // touched for a path that breaks the rule.
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of("images", j.key(i));
        ImageFile file;
        if (!j[i].is_string()) {
            report(at, "image " + single_quoted(j.key(i)) + " must be a file path \"art/name.png\"");
        } else {
            file.path = j[i].str();
            std::string full = join_path(asset_root_, file.path);
            if (!ends_with_nocase(file.path, ".png") && !ends_with_nocase(file.path, ".svg"))
                report(at, "image file " + single_quoted(file.path) + " must be a PNG or SVG file");
            else if (check_resource_path(at, file.path, "image")) {
                if (!resource_readable(at, "image", file.path, full)) {
                } else if (!read_image_size(full, file.width, file.height)) {
                    report(at, "image file " + single_quoted(file.path) +
                                   " has no readable size (not a PNG or SVG image?)");
                }
            }
        }
        // Declared even when broken, so that uses of it are not reported twice.
        images_[std::string(j.key(i))] = std::move(file);
    }
}

// Follows the same steps as the images, except that nothing looks inside the file: the ending and
// whether it can be opened are all that is tested here.
void Loader::read_sounds(const JValue& j) {
    if (!j.is_object()) {
        report("sounds", "member 'sounds' must be a JSON object { \"name\": \"file.ogg\", ... }");
        return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of("sounds", j.key(i));
        std::string path;
        if (!j[i].is_string()) {
            report(at, "sound " + single_quoted(j.key(i)) + " must be a file path \"sounds/name.ogg\"");
        } else {
            path = j[i].str();
            std::string full = join_path(asset_root_, path);
            // One set of Ogg files serves every build: the browser, SDL_mixer and
            // the headless length reader all read Ogg Vorbis and Ogg Opus.
            if (!ends_with_nocase(path, ".ogg"))
                report(at, "sound file " + single_quoted(path) + " must be an Ogg file (.ogg)");
            else if (check_resource_path(at, path, "sound"))
                resource_readable(at, "sound", path, full);
        }
        // Stored even when the entry was refused, so that an audio player using the name does not
        // add a second error for the same mistake.
        sounds_[std::string(j.key(i))] = std::move(path);
    }
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<Sprite>& out) {
    // The slot `out` is assigned only at the end of a part reader, so a value of the wrong type
    // leaves the object without the part. The readers below work the same way.
    if (!expect_object(j, where, "member 'sprite'")) return;
    Members m(*this, j, where, PartFormat<Sprite>::members, "sprite");
    auto s = std::make_unique<Sprite>();
    m.image("image", s->image);
    // Without a usable size the sprite takes its image's, at 100 pixels to one world unit: 256 by
    // 128 pixels become 2.56 by 1.28. If the image has no known size, the part's own default
    // stays.
    if (!m.vec2("size", s->size))
        if (const ImageFile* f = image_file(s->image); f && f->width > 0)
            s->size = {static_cast<float>(f->width) / 100.0f, static_cast<float>(f->height) / 100.0f};
    m.color("color", s->color);
    m.integer("order", s->sorting_order);
    // Has to follow the reading of "order", as it keeps a second copy of the value given by the
    // file; taken earlier it would hold the default.
    s->scene_order = s->sorting_order;
    m.number("material_alpha", s->material_alpha);
    m.choice("mask", s->mask,
             {{"none", MaskInteraction::None},
              {"inside", MaskInteraction::VisibleInside},
              {"outside", MaskInteraction::VisibleOutside}});
    m.boolean("visible", s->visible);
    out = std::move(s);
}

template <>
void Loader::read_part(Node& n, const JValue& j, const std::string& where,
                       std::unique_ptr<BoxCollider>& out) {
    if (!expect_object(j, where, "member 'collider'")) return;
    Members m(*this, j, where, PartFormat<BoxCollider>::members, "collider");
    auto c = std::make_unique<BoxCollider>();
    // Without a usable size the collider takes the sprite's, else the object's rect if either side
    // is not zero, else its own default. This relies on for_each_part() reaching the sprite before
    // the collider, and on "rect" having been read before the parts.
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
    out = std::move(c);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<Text>& out) {
    if (!expect_object(j, where, "member 'text'")) return;
    Members m(*this, j, where, PartFormat<Text>::members, "text");
    auto t = std::make_unique<Text>();
    m.text("text", t->text);
    // The member named "size" is a single number here, the font size, unlike the [x, y] pair of
    // the same name in a sprite, collider or mask.
    m.number("size", t->font_size);
    m.color("color", t->color);
    m.choice("align", t->align,
             {{"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}});
    m.integer("order", t->sorting_order);
    m.boolean("fit", t->fit);
    out = std::move(t);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<Image>& out) {
    if (!expect_object(j, where, "member 'image'")) return;
    Members m(*this, j, where, PartFormat<Image>::members, "image");
    auto i = std::make_unique<Image>();
    m.image("image", i->image);
    m.color("color", i->color);
    m.integer("order", i->sorting_order);
    m.choice("mask", i->mask,
             {{"none", MaskInteraction::None},
              {"inside", MaskInteraction::VisibleInside},
              {"outside", MaskInteraction::VisibleOutside}});
    m.boolean("fit", i->fit);
    out = std::move(i);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<RawImage>& out) {
    if (!expect_object(j, where, "member 'raw_image'")) return;
    Members m(*this, j, where, PartFormat<RawImage>::members, "raw_image");
    auto r = std::make_unique<RawImage>();
    m.color("color", r->color);
    m.integer("order", r->sorting_order);
    out = std::move(r);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<Button>& out) {
    if (!expect_object(j, where, "member 'button'")) return;
    Members m(*this, j, where, PartFormat<Button>::members, "button");
    auto b = std::make_unique<Button>();
    m.boolean("interactable", b->interactable);
    if (const JValue* list = m.find("on_click"); list && expect_array(*list, m.at("on_click"), "on_click")) {
        // Sized first: the references below keep pointers to the listeners.
        b->on_click.resize(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            std::string at = location_of(m.at("on_click"), i);
            const JValue& e = (*list)[i];
            if (!expect_object(e, at, "a click listener")) continue;
            Members lm(*this, e, at, kListenerMembers, "a click listener");
            ClickListener& l = b->on_click[i];
            // text() is silent about an absent member, so the loop below reports each missing one
            // first. An entry without "script" and "method" gets two errors, and then the listener
            // is skipped.
            std::string target;
            bool complete = true;
            for (const char* key : {"object", "script", "method"})
                if (!lm.find(key)) {
                    report(at, "the click listener has no " + single_quoted(key));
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
                       "unknown script type " + single_quoted(l.script) + did_you_mean(l.script, names));
                continue;
            }
            // Type and method can be checked now because they depend on the registry alone.
            // Whether the target carries such a script has to wait for resolve_references().
            if (!type->methods.count(l.method)) {
                std::vector<std::string> names;
                for (auto& [name, fn] : type->methods) names.push_back(name);
                report(lm.at("method"), "script " + single_quoted(l.script) + " has no method " +
                                            single_quoted(l.method) + did_you_mean(l.method, names));
                continue;
            }
            Reference r;
            r.kind = Reference::Listener;
            r.location = lm.at("object");
            r.path = target;
            r.listener_type = type;
            // The address must hold until the build binds it. It does, because the listeners lie
            // in the vector's own memory and the button is handed from plan to object by moving
            // its unique_ptr, which leaves the button where it is.
            ClickListener* slot = &l;
            r.bind = [slot](Object* o) {
                slot->target = o;
                return o != nullptr;
            };
            references_.push_back(std::move(r));
        }
    }
    out = std::move(b);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<ScrollBar>& out) {
    if (!expect_object(j, where, "member 'scroll_bar'")) return;
    Members m(*this, j, where, PartFormat<ScrollBar>::members, "scroll_bar");
    auto s = std::make_unique<ScrollBar>();
    // The value is stored before its range is tested. That does no harm, as the reported error
    // keeps the plan from being built. Both ends, 0 and 1, are accepted.
    if (m.number("value", s->value) && (s->value < 0 || s->value > 1))
        report(m.at("value"), "member 'value' must be between 0 and 1");
    out = std::move(s);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where, std::unique_ptr<SpriteMask>& out) {
    if (!expect_object(j, where, "member 'mask'")) return;
    Members m(*this, j, where, PartFormat<SpriteMask>::members, "mask");
    auto k = std::make_unique<SpriteMask>();
    m.vec2("size", k->size);
    m.integer("front", k->front_order);
    m.integer("back", k->back_order);
    out = std::move(k);
}

template <>
void Loader::read_part(Node& n, const JValue& j, const std::string& where, std::unique_ptr<Animation>& out) {
    if (!expect_object(j, where, "member 'animation'")) return;
    Members m(*this, j, where, PartFormat<Animation>::members, "animation");
    auto a = std::make_unique<Animation>();
    m.text("clip", a->clip);
    m.boolean("play_on_start", a->play_on_start);
    const JValue* tracks = m.find("tracks");
    if (tracks && expect_array(*tracks, m.at("tracks"), "tracks")) {
        for (size_t t = 0; t < tracks->size(); ++t) {
            std::string at = location_of(m.at("tracks"), t);
            const JValue& tj = (*tracks)[t];
            if (!expect_object(tj, at, "an animation track")) continue;
            Members tm(*this, tj, at, kTrackMembers, "an animation track");
            AnimTrack track;
            // choice() says nothing about an absent member, so the missing property is reported
            // here. Reading goes on with the track's default property, which then decides the form
            // expected of its keys.
            if (!tm.find("property")) report(at, "the animation track has no 'property'");
            tm.choice("property", track.property,
                      {{"position", AnimProperty::LocalPosition},
                       {"scale", AnimProperty::LocalScale},
                       {"rotation", AnimProperty::LocalRotation},
                       {"alpha", AnimProperty::Alpha},
                       {"active", AnimProperty::Active}});
            // A child path is noted for resolve_references(), since the children of this object
            // are read after its parts. An empty or absent one leaves nothing to resolve.
            if (tm.text("child", track.child) && !track.child.empty())
                child_paths_.push_back({tm.at("child"), &n, track.child});
            // Position, scale and rotation keys carry three numbers; alpha and active keys carry
            // one, which is stored in the first component.
            bool vector_values = track.property == AnimProperty::LocalPosition ||
                                 track.property == AnimProperty::LocalScale ||
                                 track.property == AnimProperty::LocalRotation;
            const JValue* keys = tm.find("keys");
            if (keys && expect_array(*keys, tm.at("keys"), "keys")) {
                for (size_t k = 0; k < keys->size(); ++k) {
                    std::string kat = location_of(tm.at("keys"), k);
                    const JValue& kj = (*keys)[k];
                    AnimKey key;
                    // A key is a pair of time and value, with a time of 0 or more. For an alpha
                    // track [0.5, 1] gives the time 0.5 and the value {1, 0, 0}; for a position
                    // track the same pair is refused, as it needs [0.5, [x, y, z]].
                    bool ok = kj.is_array() && kj.size() == 2 && kj[0].fits_float() && kj[0].number() >= 0;
                    if (ok) {
                        key.time = kj[0].number_f();
                        if (vector_values)
                            ok = read_vec3(kj[1], key.value);
                        else if ((ok = kj[1].fits_float()))
                            key.value = {kj[1].number_f(), 0, 0};
                    }
                    if (!ok) {
                        report(kat, vector_values ? "an animation key must be [time, [x, y, z]]"
                                                  : "an animation key must be [time, value]");
                        continue;
                    }
                    // Compared with the last key that was accepted. Equal times pass, so 0, 0.5,
                    // 0.5, 1 is in order, while in 0, 1, 0.5 the third key is reported.
                    if (!track.keys.empty() && key.time < track.keys.back().time)
                        report(kat, "animation keys must be in time order");
                    track.keys.push_back(key);
                }
            }
            // The keys are in time order, so the last one ends the track, and the longest track
            // sets the clip's length: tracks ending at 0.5 and 1.2 give 1.2. The length does not
            // drop below the value the part starts with.
            if (!track.keys.empty()) a->length = std::max(a->length, track.keys.back().time);
            a->tracks.push_back(std::move(track));
        }
    }
    out = std::move(a);
}

template <>
void Loader::read_part(Node&, const JValue& j, const std::string& where,
                       std::unique_ptr<ParticleEffect>& out) {
    if (!expect_object(j, where, "member 'particles'")) return;
    Members m(*this, j, where, PartFormat<ParticleEffect>::members, "particles");
    auto p = std::make_unique<ParticleEffect>();
    m.image("image", p->image);
    m.color("color", p->color);
    // Negative counts are refused by integer() itself through the minimum of 0; the upper limit is
    // tested here, where the message can state the reason.
    if (m.integer("count", p->count, 0) && p->count > kMaxParticleCount) {
        report(m.at("count"), "member 'count' must be at most " + std::to_string(kMaxParticleCount) +
                                  " (each particle is drawn every frame), not " + std::to_string(p->count));
        p->count = kMaxParticleCount;
    }
    m.number("lifetime", p->lifetime);
    m.number("speed", p->speed);
    m.number("start_size", p->start_size);
    out = std::move(p);
}

void Loader::read_part(Node&, const JValue& j, const std::string& where,
                       std::vector<std::unique_ptr<AudioPlayer>>& out) {
    // The only part written as an array, since one object may have several players. An entry that
    // is not an object is skipped and the others are still read.
    if (!expect_array(j, where, "audio")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        if (!expect_object(j[i], at, "an audio player")) continue;
        Members m(*this, j[i], at, PartFormat<AudioPlayer>::members, "an audio player");
        auto a = std::make_unique<AudioPlayer>();
        // The missing clip is tested first because text() would pass over it silently. A clip of
        // the wrong type is reported by text(), which then skips the lookup among the sounds.
        if (!m.find("clip")) {
            report(at, "the audio player has no 'clip'");
        } else if (m.text("clip", a->clip) && !has_sound(a->clip)) {
            std::vector<std::string> declared;
            for (auto& [name, path] : sounds_) declared.push_back(name);
            report(m.at("clip"), "sound " + single_quoted(a->clip) + " is not declared in sounds" +
                                     did_you_mean(a->clip, declared));
        }
        m.number("volume", a->volume);
        m.number("pitch", a->pitch);
        m.boolean("loop", a->loop);
        out.push_back(std::move(a));
    }
}

// Defined after the part readers: they are explicit specializations, which
// must be declared before the part loop below instantiates them.
Node* Loader::read_object(const JValue& j, const std::string& where, Node* parent, bool is_template,
                          int depth) {
    if (!expect_object(j, where, "an object")) return nullptr;
    // Tested before a node is made and before any child is visited, so the recursion really ends
    // here. Roots count as 1: an object on level 100 is read, its children on level 101 are
    // refused.
    if (depth > kMaxDepth) {
        report(where, "objects are nested more than " + std::to_string(kMaxDepth) + " levels deep");
        return nullptr;
    }
    // The reference is used again after the children below have added their own nodes. That is
    // valid for a deque; a vector could have moved this node meanwhile.
    Node& n = nodes_.emplace_back();
    if (is_template && !parent) n.location = where;  // for messages about duplicate templates
    n.parent = parent;
    n.is_template = is_template;

    Members m(*this, j, where, object_members(), "an object");
    if (!m.find("name"))
        report(where, "the object has no 'name'");
    else if (m.text("name", n.name) && n.name.find('/') != std::string::npos)
        report(m.at("name"),
               "name " + single_quoted(n.name) + " must not contain '/': paths separate names with it");
    m.boolean("active", n.active);
    m.text("tag", n.tag);
    m.text("title", n.title);
    m.text("rule", n.rule);
    m.vec3("position", n.position);
    m.vec3("scale", n.scale);
    m.vec3("rotation", n.rotation);
    m.vec2("rect", n.rect);

    // Calls the lambda with each part's name and a pointer to the member of ObjectParts that holds
    // it. The type of `n.*slot` picks the matching read_part(). The temporary from m.at() lives
    // until that call returns, which is as long as the part's reader needs it.
    for_each_part([&](const PartInfo& part, auto slot) {
        if (const JValue* p = m.find(part.name)) read_part(n, *p, m.at(part.name), n.*slot);
    });
    if (const JValue* p = m.find("scripts")) read_scripts(n, *p, m.at("scripts"));

    // Children get the template flag of their parent, so a whole template subtree is marked. Each
    // child's node is appended after this one, which gives the order build() relies on.
    if (const JValue* c = m.find("children"); c && expect_array(*c, m.at("children"), "children")) {
        std::string at = m.at("children");
        n.children.reserve(c->size());
        for (size_t i = 0; i < c->size(); ++i)
            if (Node* child = read_object((*c)[i], location_of(at, i), &n, is_template, depth + 1))
                n.children.push_back(child);
    }
    return &n;
}

void Loader::read_scripts(Node& n, const JValue& j, const std::string& where) {
    if (!expect_array(j, where, "scripts")) return;
    for (size_t i = 0; i < j.size(); ++i) {
        std::string at = location_of(where, i);
        const JValue& e = j[i];
        if (!expect_object(e, at, "a script entry")) continue;
        // Read directly instead of through Members: which members are allowed depends on the
        // script type, so there is no fixed table to check them against.
        const JValue* type_member = e.find("type");
        if (!type_member) {
            report(at, "the script entry has no 'type'");
            continue;
        }
        if (!type_member->is_string()) {
            report(location_of(at, "type"), "member 'type' must be a script type name");
            continue;
        }
        const std::string type_name = type_member->str();
        const TypeInfo* type = registry_.find(type_name);
        if (!type) {
            std::vector<std::string> names;
            for (auto& t : registry_.types()) names.push_back(t->name);
            report(location_of(at, "type"),
                   "unknown script type " + single_quoted(type_name) + did_you_mean(type_name, names));
            continue;
        }
        // The script exists before its fields are read, because each field is parsed straight into
        // it. Fields the file leaves out keep what the script was made with.
        std::unique_ptr<Script> script = type->make();
        for (size_t f = 0; f < e.size(); ++f) {
            std::string_view key = e.key(f);
            if (key == "type") continue;
            const FieldInfo* field = type->find_field(key);
            if (!field) {
                std::vector<std::string> names;
                for (auto& fi : type->fields) names.push_back(fi.name);
                report(location_of(at, key), "script " + single_quoted(type_name) + " has no field " +
                                                 single_quoted(key) + did_you_mean(key, names));
                continue;
            }
            // From here until the reset below, error() and the defer functions called by the field
            // know where in the file they are. `script_at_` points to a local variable, so it must
            // not outlive this step.
            script_at_ = &at;
            field_key_ = key;
            // A field may have reported a precise reason itself. The count from before the parse
            // tells the two cases apart, so the general "must be" message is added only when the
            // field failed without a word.
            size_t errors_before = errors.size();
            if (!field->parse(*script, e[f].to_json(), *this) && errors.size() == errors_before)
                report(location_of(at, key), "field " + single_quoted(key) + " of " +
                                                 single_quoted(type_name) + " must be " + field->kind);
            script_at_ = nullptr;
            field_key_ = {};
        }
        n.scripts.push_back(std::move(script));
        n.script_types.push_back(type);
    }
}

// --- pass 1: references ------------------------------------------------------------------------

std::string Loader::node_path(const Node* n) const {
    // Builds the path from the object upwards: for Icon inside the template Card, "Icon" becomes
    // "Card/Icon" and then "@Card/Icon". The result has the form that resolve() reads.
    std::string p = n->name;
    for (const Node* up = n->parent; up; up = up->parent) p = up->name + "/" + p;
    return n->is_template ? "@" + p : p;
}

// Walks the names of `path` from `level` (the candidates of the first step).
// `base` is what the messages call the start: "" for the roots, "@" for the
// templates, an object's path for a walk below it.
const Node* walk(const std::vector<Node*>& level, std::string_view steps, const std::string& full_path,
                 const std::string& base, const char* first_kind, std::string& why) {
    // Moves down one level for each step of the path. It is a pointer because it is set anew to
    // the children of the object found.
    const std::vector<Node*>* candidates = &level;
    const bool below = !base.empty() && base != "@";  // the walk starts at an object
    size_t start = 0;
    // The object reached so far, spelled out for a message.
    auto shown = [&] {
        // Everything before the current step, without the slash that precedes it. In
        // "Canvas/Panel/Label" the step Label starts at 13, so the first 12 characters give
        // "Canvas/Panel". At the first step the prefix is empty.
        std::string prefix(steps.substr(0, start > 0 ? start - 1 : 0));
        if (base.empty() || base == "@") return base + prefix;
        return prefix.empty() ? base : base + "/" + prefix;
    };
    while (true) {
        size_t slash = steps.find('/', start);
        std::string_view step =
            steps.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Catches a leading, doubled or trailing slash, as in "/A", "A//B" or "A/", each of which
        // leaves nothing between two ends.
        if (step.empty()) {
            why = "object path " + single_quoted(full_path) + " has an empty name in it";
            return nullptr;
        }
        const Node* found = nullptr;
        // All candidates are counted rather than stopping at the first match: names need not be
        // unique in the file, and a path that fits two objects is refused instead of quietly
        // taking the first.
        int count = 0;
        for (const Node* c : *candidates)
            if (same_name(c->name, step)) {
                if (!found) found = c;
                ++count;
            }
        // False only for the first step among roots or templates, where there is no object yet
        // whose children could be named in the message.
        bool at_object = start > 0 || below;
        if (count == 0) {
            why = "object " + single_quoted(full_path) + " not found: ";
            if (at_object)
                why += single_quoted(shown()) + " has no child named " + single_quoted(step);
            else
                why += std::string("there is no ") + first_kind + " named " + single_quoted(step);
            std::vector<std::string_view> names;
            for (const Node* c : *candidates) names.push_back(c->name);
            why += did_you_mean(step, names);
            return nullptr;
        }
        if (count > 1) {
            why = "path " + single_quoted(full_path) + " is ambiguous: ";
            if (at_object)
                why += "two children of " + single_quoted(shown()) + " are named " + single_quoted(step);
            else
                why += std::string("two ") + first_kind + "s are named " + single_quoted(step);
            return nullptr;
        }
        if (slash == std::string_view::npos) return found;
        // A slash follows, so the object found becomes the parent for the next step. Without one,
        // the line above has already returned it as the target.
        candidates = &found->children;
        start = slash + 1;
    }
}

// A path starts at the root objects, or at the templates when it begins with '@': "@Card/Icon"
// walks "Card/Icon" from the template list. Null comes with the reason in `why`; reporting it is
// left to the caller, who knows the location.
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
        static const std::string kTemplates = "@";
        return walk(templates_, std::string_view(path).substr(1), path, kTemplates, "template", why);
    }
    static const std::string kRoots;
    return walk(roots_, path, path, kRoots, "root object", why);
}

// The path is relative to `from`, whose own name is not part of it, and '@' has no special
// meaning. The object's full path is passed along so that a message can say where the walk began.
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
        // resolve() is const and so returns a pointer to const, but the nodes belong to this
        // loader and were not created const, which makes the cast valid.
        r.target = const_cast<Node*>(target);
        if (r.kind == Reference::ScriptOf) {
            bool fits = false;
            // One accepting script is enough, so an object may carry other scripts beside the
            // wanted one.
            for (auto& s : target->scripts)
                if (r.fits(*s)) fits = true;
            if (!fits) {
                const TypeInfo* wanted = registry_.find(*r.script_class);
                std::string name = wanted ? single_quoted(wanted->name) : std::string("the wanted");
                report(r.location, r.what() + " expects an object with a " + name + " script, " +
                                       single_quoted(r.path) + " has none");
            }
        } else if (r.kind == Reference::Listener) {
            bool has = false;
            // Both pointers come from the same registry, so comparing addresses is comparing
            // types.
            for (const TypeInfo* t : target->script_types)
                if (t == r.listener_type) has = true;
            if (!has)
                report(r.location, "the click listener calls " + single_quoted(r.listener_type->name) +
                                       ", but " + single_quoted(r.path) + " has no " +
                                       single_quoted(r.listener_type->name) + " script");
        }
    }
    for (auto& c : child_paths_) {
        std::string why;
        if (!resolve_below(c.from, c.path, why)) report(c.location, why);
    }
}

// --- pass 2: building --------------------------------------------------------------------------

bool Loader::build(World& world) {
    // Must run only after a check without errors: then every reference has a target and every part
    // is good. Parents come first in `nodes_`, so `n.parent->built` is already set when a child is
    // created.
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
        o->title = n.title;
        o->rule = n.rule;
        o->local_position = n.position;
        o->local_scale = n.scale;
        o->local_rotation = n.rotation;
        o->rect_size = n.rect;
        // Moves all parts at once through the shared base class and leaves the node's own slots
        // empty. Code after this has to look at the object, not the node, for its parts.
        static_cast<ObjectParts&>(*o) = std::move(static_cast<ObjectParts&>(n));
        if (!n.active) o->set_active(false);
    }
    // Scripts are attached once the whole tree stands; the World runs none of
    // their events before begin().
    for (Node& n : nodes_)
        for (auto& s : n.scripts) n.built->attach_script(std::move(s));

    // Binding waits until here because a reference may lead to an object created after the one
    // holding it. All references are tried even after a refusal, so that each refused one is
    // reported.
    bool bound = true;
    for (auto& r : references_)
        if (!r.bind(r.target->built)) {
            report(r.location, r.what() + " does not accept the object " + single_quoted(r.path));
            bound = false;
        }
    if (!bound) {
        world.discard_all_objects();
        return false;
    }

    world.set_asset_root(asset_root_);
    // The images and sounds must be registered before the loop below asks the World for their ids
    // by name.
    for (auto& [name, file] : images_)
        world.add_image(name, join_path(asset_root_, file.path), file.width, file.height);
    for (auto& [name, path] : sounds_) world.add_sound(name, join_path(asset_root_, path));
    for (Node& n : nodes_) {
        // Goes through the built object, as the node's parts were moved away above. A part with an
        // empty image name is left without a lookup.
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

}  // namespace

// Reads the text, checks it and builds it, with every outcome in the result. `ok` is true only
// when no step reported anything, and the design name is handed over only then. `asset_root` is
// the folder that the image and sound paths are relative to.
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file_name,
                                const std::string& asset_root) {
    SceneLoadResult result;
    // Tested before parsing, so an oversized text costs no further memory. The shift by 20 turns
    // bytes into whole MiB for the message.
    if (text.size() > kMaxSceneBytes) {
        result.errors.push_back({file_name, "",
                                 "the scene file is larger than " + std::to_string(kMaxSceneBytes >> 20) +
                                     " MiB (" + std::to_string(text.size()) + " bytes)"});
        return result;
    }
    JValue root;
    JsonReader reader(text);
    bool read = false;
    try {
        read = reader.read(root);
    } catch (const std::bad_alloc&) {
        result.errors.push_back({file_name, "", "the scene could not be loaded: out of memory"});
        return result;
    }
    if (!read) {
        result.errors.push_back({file_name, line_and_column(text, reader.error_offset()),
                                 "JSON syntax error: " + reader.error()});
        return result;
    }
    // Members written twice are put in the loader's list before the check. They alone are enough
    // to prevent the build, but the check still runs and adds what else it finds.
    Loader loader(world.registry(), file_name, asset_root);
    for (auto& [location, member] : reader.duplicates())
        loader.report(location, "member " + single_quoted(member) + " is written twice");
    try {
        loader.check(root);
        if (loader.errors.empty()) loader.build(world);
    } catch (const std::exception& e) {
        // A script's own field reader or constructor that throws must not take
        // the program down: the file is refused like any other broken one.
        loader.report("", std::string("the scene could not be loaded: ") + e.what());
        // The exception may have come in the middle of the build with some objects already made,
        // so they are dropped. If it came during the check, that pass had created none.
        world.discard_all_objects();
    }
    result.errors = std::move(loader.errors);
    result.ok = result.errors.empty();
    if (result.ok) result.design_name = loader.design_name;
    return result;
}

// Finds the folder and reads the bytes, then leaves the rest to load_scene_text(). Its own
// refusals carry the path and no location, since nothing has been parsed yet.
SceneLoadResult load_scene_file(World& world, const std::string& path) {
    SceneLoadResult result;
    const auto refuse = [&](const std::string& why) {
        result.errors.push_back({path, "", "cannot read the scene file: " + why});
        return result;
    };
    if (std::string kind = not_a_regular_file(path); !kind.empty()) return refuse(kind);
    std::ifstream f(path, std::ios::binary);
    if (!f) return refuse("it cannot be opened");
    // Read at most one byte past the cap: enough to tell a file too large.
    std::string text(kMaxSceneBytes + 1, '\0');
    // Asks for more than a permitted file holds, so reaching the end early is the normal case and
    // sets the stream's fail flag. For that reason the next line tests bad(), and gcount() gives
    // the true length.
    f.read(text.data(), std::streamsize(text.size()));
    if (f.bad()) return refuse("a read failed");
    text.resize(size_t(f.gcount()));
    if (text.size() > kMaxSceneBytes)
        return refuse("it is larger than " + std::to_string(kMaxSceneBytes >> 20) + " MiB");
    // The folder becomes the root for images and sounds: "scenes/room.json" gives "scenes", and
    // "room.json" gives ".". For "/room.json" the slash is at 0 and one character is kept, giving
    // "/" instead of an empty text.
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    return load_scene_text(world, text, path, folder);
}

}  // namespace eng
