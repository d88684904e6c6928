/*
 * Looks up the titles that hints use for the model's rooms, items, boards and puzzles, and lists
 * what lacks a title or a rule. An empty string means that no title was found; place() alone
 * replaces it with a generic phrase. The two listing functions walk the model's actions and use a
 * set of object pointers to report an object once even when several actions share it.
 */
#include "checker/words.h"

#include <cctype>
#include <set>

namespace checker {

std::string capitalised(std::string s) {
    // The cast keeps toupper's argument in its valid range; only the first byte changes.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

std::string number_word(int n) {
    static const char* const words[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                        "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return n >= 0 && n <= 12 ? words[n] : std::to_string(n);
}

std::string Words::of(const eng::Object* o) { return o ? o->title : std::string(); }

std::string Words::room(int r) const {
    // The sign is tested before the cast, which would turn a negative number into a huge index.
    return r >= 0 && static_cast<size_t>(r) < m.room_objects.size()
               ? of(m.room_objects[static_cast<size_t>(r)])
               : std::string();
}

std::string Words::item(int item) const {
    auto it = m.item_objects.find(item);
    return it == m.item_objects.end() ? std::string() : of(it->second);
}

std::string Words::place(int r, int here) const {
    // Zero and negative numbers also count as the room the player is in.
    if (r <= 0 || r == here) return "this room";
    std::string t = room(r);
    return t.empty() ? "another room" : t;
}

const eng::Object* Words::board(const Action& use) {
    // A second entry in `visible` is taken as the board; with fewer entries the object itself is.
    return use.visible.size() > 1 ? use.visible[1] : use.object;
}

std::string Words::puzzle(const Action& p) const {
    if (!p.object->title.empty()) return p.object->title;
    // The spots are indices into m.actions; the first one with a title wins, in the order listed.
    // The action passed in must have an object.
    auto spots = m.spots_of_view.find(p.zoom);
    if (spots != m.spots_of_view.end())
        for (int s : spots->second)
            if (!m.actions[static_cast<size_t>(s)].object->title.empty())
                return m.actions[static_cast<size_t>(s)].object->title;
    return "";
}

std::vector<Untitled> untitled(const Model& m) {
    std::vector<Untitled> out;
    std::set<const eng::Object*> said;
    auto add = [&](const eng::Object* o, const char* what, const char* generic) {
        // An object enters the set only when it is reported, so one reached under two kinds keeps
        // the words of the first.
        if (o && o->title.empty() && said.insert(o).second) out.push_back({o, what, generic});
    };
    for (const eng::Object* r : m.room_objects) add(r, "room", "another room");
    for (const Action& a : m.actions) {
        switch (a.kind) {
            case ActionKind::Passage:
                add(a.object, "passage", "the passage");
                break;
            case ActionKind::OpenZoom:
                add(a.object, "zoom spot", "a spot");
                break;
            case ActionKind::Collect:
                add(a.object, "item", "the item");
                break;
            case ActionKind::Use:
                add(Words::board(a), "board", "the place it fits");
                // Several slots of one board lead to the same object here and give one entry.
                break;
            case ActionKind::Door:
                add(a.object, "door", "the door");
                break;
            case ActionKind::Puzzle:
                add(a.object, "puzzle", "the puzzle");
                break;
            // These kinds add nothing to the list.
            case ActionKind::Arrow:
            case ActionKind::CloseZoom:
            case ActionKind::Inner:
                break;
        }
    }
    return out;
}

// Results follow the order of the actions; an object without a rule is listed at its first puzzle
// action.
std::vector<const eng::Object*> unruled(const Model& m) {
    std::vector<const eng::Object*> out;
    std::set<const eng::Object*> said;
    for (const Action& a : m.actions)
        if (a.kind == ActionKind::Puzzle && a.object && a.object->rule.empty() &&
            said.insert(a.object).second)
            out.push_back(a.object);
    return out;
}

}  // namespace checker
