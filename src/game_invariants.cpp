// What must hold after every frame of any play, whatever the player does;
// the driver's random player (`monkey`) checks it frame by frame.
//   - input is never shut for long: the global gate (Global.mouse_enabled)
//     and the press counters of the menu and the click dispatcher open again
//     within kMaxShutSeconds (the ending's hold, which lasts until its page,
//     is the one exception);
//   - the bar's slots are inv_arr, in order (the newest may still be in
//     flight to the bar), and inv_arr holds each item once, each collected
//     (0, the empty entry a new game's list starts with, aside);
//   - the save file on disk reads back and is the last state saved.
#include <algorithm>
#include <string>

#include "game.h"
#include "items/box_add.h"
#include "state/Click_fun.h"
#include "state/Global.h"
#include "state/Menu_Script.h"
#include "state/save_file.h"
#include "state/scene_util.h"

namespace game {

namespace {

// Longer than any action of the game keeps input shut (the longest, a
// pickup's flight and the bar's move, take under two seconds).
constexpr double kMaxShutSeconds = 5;

struct InvariantWatch {
    double shut_since[3] = {-1, -1, -1};
    int saves_checked = -1;
    uint64_t file_checked_frame = 0;
    bool bar_built = false;  // the bar has been active for a frame: its start built the slots
};

std::string list_text(const std::vector<int>& v) {
    std::string s;
    for (int i : v) s += (s.empty() ? "" : ",") + std::to_string(i);
    return "[" + s + "]";
}

std::string check_gates(eng::World& world, const Global& g, InvariantWatch& w) {
    const bool ending = scene::ending_holds_input(g);
    const struct {
        const char* name;
        bool shut;
    } gates[] = {
        {"Global.mouse_enabled", !g.mouse_enabled && !ending},
        {"Menu_Script.clk_enab", world.statics<Menu_statics>().clk_enab != 0},
        {"Click_fun.clk_enable", world.statics<Click_statics>().clk_enable != 0},
    };
    const double now = world.time();
    for (size_t i = 0; i < std::size(gates); ++i) {
        double& since = w.shut_since[i];
        // A held pointer keeps a press counter up for as long as it is held.
        if (!gates[i].shut || world.pointer().held) {
            since = -1;
        } else if (since < 0) {
            since = now;
        } else if (now - since > kMaxShutSeconds) {
            return std::string("input stuck: ") + gates[i].name + " shut for " + std::to_string(now - since) +
                   " s";
        }
    }
    return "";
}

std::string check_inventory(const Global& g, InvariantWatch& w) {
    const std::vector<int> items(g.inv_arr.items().begin(), g.inv_arr.items().end());
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == 0) continue;  // a new game's list starts with empty entries
        if (std::count(items.begin(), items.end(), items[i]) > 1)
            return "inv_arr " + list_text(items) + " holds item " + std::to_string(items[i]) + " twice";
        if (!flag(g.obj_arr, items[i]))
            return "inv_arr " + list_text(items) + " holds item " + std::to_string(items[i]) +
                   ", which was never collected (obj_arr)";
    }
    if (!g.Boxes) return "";
    if (!w.bar_built) {
        w.bar_built = g.Boxes->active_in_hierarchy();
        return "";
    }
    std::vector<int> slots;
    for (const eng::Object* slot : live_slots(g.Boxes)) {
        int n = 0;
        if (!parse_name_number(slot->name, 4, n)) return "the bar has a slot named \"" + slot->name + "\"";
        slots.push_back(n);
    }
    if (slots == items) return "";
    // A pickup in flight: its slot is made when it lands.
    std::vector<int> before = items;
    if (!before.empty()) before.pop_back();
    if (g.tween_val != 0 && slots == before) return "";
    return "the bar shows " + list_text(slots) + " but inv_arr is " + list_text(items);
}

std::string check_save_file(eng::World& world, const Global& g, InvariantWatch& w) {
    // After every save, and once a second in between.
    if (g.saves_written == w.saves_checked && world.frame() < w.file_checked_frame + 60) return "";
    w.saves_checked = g.saves_written;
    w.file_checked_frame = world.frame();
    if (!g.has_last_saved) return "";
    const std::string path = g.save_path();
    std::vector<uint8_t> bytes;
    std::string error;
    if (world.services().storage->read(path, bytes, error) != eng::ReadResult::Read)
        return "the save file " + path + " cannot be read back: " + (error.empty() ? "it is missing" : error);
    save::SaveData read;
    if (!decode_save(bytes.data(), bytes.size(), read, error))
        return "the save file " + path + " does not read back: " + error;
    if (bytes != encode_save(g.last_saved))
        return "the save file " + path + " is not the state saved last (inv_arr on disk " +
               list_text(std::vector<int>(read.inv_items.begin(), read.inv_items.end())) + ", saved " +
               list_text(std::vector<int>(g.last_saved.inv_items.begin(), g.last_saved.inv_items.end())) +
               ")";
    return "";
}

}  // namespace

std::string check_game_invariants(eng::World& world) {
    const Global* g = world.find_script<Global>();
    if (!g) return "";
    InvariantWatch& w = world.statics<InvariantWatch>();
    std::string failure = check_gates(world, *g, w);
    if (failure.empty()) failure = check_inventory(*g, w);
    if (failure.empty()) failure = check_save_file(world, *g, w);
    return failure;
}

}  // namespace game
