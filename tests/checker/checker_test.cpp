// The scene checker on small broken scenes: each case changes one thing in
// the fixture game (tests/checker/fixtures/game.json: two rooms, a lock in a
// zoom view whose clue is in the second room, the key it reveals and the
// final board) and names the finding it must produce.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "checker/check.h"
#include "checker/hints.h"
#include "checker/move_words.h"
#include "game.h"
#include "platform/backend.h"
#include "platform/driver.h"
#include "platform/engine.h"
#include "platform/program.h"
#include "puzzles/grid/grid_scripts.h"
#include "save_file/temp_folder.h"
#include "state/Global.h"
#include "state/Property.h"
#include "state/scene_util.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kFixtures = std::string(ESCAPE_SOURCE_DIR) + "/tests/checker/fixtures";

json fixture() {
    std::ifstream in(kFixtures + "/game.json");
    return json::parse(in);
}

// The object at a path ("Canvas/Bg1/zoom1") of a scene's JSON.
json& at(json& scene, const std::string& path) {
    json* list = &scene["objects"];
    json* found = nullptr;
    std::stringstream parts(path);
    std::string name;
    while (std::getline(parts, name, '/')) {
        if (!list) throw std::runtime_error("no object " + path);
        found = nullptr;
        for (json& o : *list)
            if (o.at("name") == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path);
        list = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return *found;
}

json& script(json& scene, const std::string& path) { return at(scene, path)["scripts"][0]; }

// A scene written next to the fixture's sound and image.
std::string write_scene(const json& scene, const std::string& name) {
    // A fresh folder for the test (ctest runs each in its own process),
    // removed when the process ends.
    static const TempFolder folder;
    const fs::path dir = folder.path;
    for (const char* f : {"click.ogg", "box.png"})
        fs::copy_file(kFixtures + "/" + f, dir / f, fs::copy_options::overwrite_existing);
    fs::path file = dir / (name + ".json");
    std::ofstream(file) << scene.dump(1);
    return file.string();
}

struct Checked {
    int status = -1;
    std::string output;
};

Checked check(const json& scene, const std::string& name, const std::string& plan = "") {
    std::ostringstream out;
    Checked c;
    c.status = checker::run_check(write_scene(scene, name), plan, game::register_scripts, out);
    c.output = out.str();
    return c;
}

struct Case {
    const char* name;
    std::function<void(json&)> change;
    int status;            // the exit status
    const char* expected;  // a line of the output holds this
};

const Case kCases[] = {
    {"the fixture as it is", [](json&) {}, 0, "the end is 4 steps away; 0 errors, 0 warnings"},
    {"a room without a title (a warning)", [](json& s) { at(s, "Canvas/Bg2").erase("title"); }, 0,
     "warning: TMP: Canvas/Bg2: room has no title: the hints can only call it \"another room\""},
    {"an item without a title (a warning)",
     [](json& s) { at(s, "Canvas/Bg1/zoom1/object/obj1").erase("title"); }, 0,
     "warning: TMP: Canvas/Bg1/zoom1/object/obj1: item has no title: the hints can only call it \"the "
     "item\""},
    {"a board without a title (a warning)", [](json& s) { at(s, "Canvas/Bg1/board2").erase("title"); }, 0,
     "warning: TMP: Canvas/Bg1/board2: board has no title: the hints can only call it \"the place it fits\""},
    {"a puzzle without a rule (a warning)", [](json& s) { at(s, "Canvas/Zoom/zoom1/lock").erase("rule"); }, 0,
     "warning: TMP: Canvas/Zoom/zoom1/lock: puzzle has no rule: the hints can only say that it can be "
     "solved, not how it works"},
    {"a clue nothing marks seen (a warning)", [](json& s) { script(s, "Canvas/Bg2/sign")["seen"] = 50; }, 0,
     "warning: TMP: Canvas/Bg2/sign: Clue.seen: clue 50 is marked seen by nothing in the scene, so the "
     "notebook "
     "never lists it"},
    {"a clue number past the flags", [](json& s) { script(s, "Canvas/Bg2/sign")["seen"] = 105; }, 1,
     "error: TMP: Canvas/Bg2/sign: Clue.seen: 105 is no clue number (1..104)"},
    {"a puzzle's clue the notebook cannot list (a warning)",
     [](json& s) { at(s, "Canvas/Bg2/sign").erase("scripts"); }, 0,
     "warning: TMP: Canvas/Zoom/zoom1/lock: its clue (seen1) has no Clue object, so the notebook cannot list "
     "it"},
    {"a clue with nothing to show (a warning)",
     [](json& s) {
         json& p = at(s, "Canvas/Bg1/painting");
         p.erase("sprite");
         p["scripts"][0].erase("note");
         p["scripts"][0].erase("picture");
     },
     0,
     "warning: TMP: Canvas/Bg1/painting: Clue: it has neither words nor a picture for the notebook to show"},
    {"a missing view", [](json& s) { at(s, "Canvas/Zoom/zoom1")["name"] = "zoom9"; }, 1,
     "Canvas/Bg1/zoom1: Zoom_Touch: its view \"zoom1\" does not exist in the zoom container"},
    {"a view without its spot", [](json& s) { at(s, "Canvas/Zoom/zoom1")["name"] = "zoom9"; }, 1,
     "warning: TMP: Canvas/Zoom/zoom9: no zoom spot opens this view"},
    {"a lock whose clue is unreachable", [](json& s) { script(s, "Canvas/Bg2").erase("seen_true"); }, 1,
     "Canvas/Zoom/zoom1/lock: this puzzle can never be solved: its clue (seen1) is never shown"},
    {"the same lock blocks the end", [](json& s) { script(s, "Canvas/Bg2").erase("seen_true"); }, 1,
     "the game cannot be finished: no way from a new game reaches the end"},
    {"a soft-lock by a used-up item",
     [](json& s) {
         // A second board in the second room takes the key before the door.
         json board = at(s, "Canvas/Bg1/board2");
         board["name"] = "board3";
         board["scripts"][0].erase("char_scale");
         at(s, "Canvas/Bg2")["children"].push_back(board);
     },
     1,
     "soft-lock: the end can no longer be reached after these steps (among the rooms of room 1, carrying "
     "nothing):"},
    {"a soft-lock by a one-way passage",
     [](json& s) {
         // The clue moves to room 1, room 2 is reached only by a passage
         // without a way back, and the final board waits there.
         script(s, "Canvas/Bg2").erase("seen_true");
         script(s, "Canvas/Bg2").erase("left_bg_num");
         script(s, "Canvas/Bg1")["seen_true"] = "1";
         script(s, "Canvas/Bg1").erase("right_bg_num");
         at(s, "Canvas/Bg1")["children"].push_back({{"name", "pas2"},
                                                    {"position", {-4, -2, 0}},
                                                    {"sprite", {{"order", 2}, {"size", {1, 1}}}},
                                                    {"collider", {{"size", {1, 1}}}},
                                                    {"scripts", {{{"type", "Bgmove"}}}}});
         json board = at(s, "Canvas/Bg1/board2");
         json& bg1 = at(s, "Canvas/Bg1")["children"];
         for (size_t i = 0; i < bg1.size(); ++i)
             if (bg1[i]["name"] == "board2") bg1.erase(i);
         at(s, "Canvas/Bg2")["children"].push_back(board);
     },
     1, "carrying nothing):\n    1. passage Canvas/Bg1/pas2\n"},
    {"an unsolvable grid puzzle",
     [](json& s) {
         // Three pieces; the third may not move, and the answer wants it moved.
         json pieces = json::array();
         for (int i = 1; i <= 3; ++i)
             pieces.push_back({{"name", "b" + std::to_string(i)},
                               {"position", {i - 2, 0, 0}},
                               {"sprite", {{"order", 22}, {"size", {0.9, 0.9}}}},
                               {"collider", {{"size", {0.9, 0.9}}}}});
         json puzzle = {{"name", "swap"},
                        {"children", pieces},
                        {"scripts",
                         {{{"type", "Swap_All_in_One"},
                           {"self_puzzle", true},
                           {"path_arr", {"2", "1", ""}},
                           {"answer", "3,2,1"}}}}};
         at(s, "Canvas/Zoom")["children"].push_back(
             {{"name", "zoom2"}, {"active", false}, {"scale", {100, 100, 1}}, {"children", {puzzle}}});
         json spot = at(s, "Canvas/Bg1/zoom1");
         spot["name"] = "zoom2";
         spot["position"] = {0, -2, 0};
         spot["children"] = {spot["children"][0]};
         at(s, "Canvas/Bg2")["children"].push_back(spot);
     },
     1, "Canvas/Zoom/zoom2/swap: Swap_All_in_One: cannot be solved: solver: unsolvable"},
    {"rooms with a gap",
     [](json& s) {
         at(s, "Canvas/Bg2")["name"] = "Bg3";
         script(s, "Canvas/Bg1")["right_bg_num"] = 3;
     },
     1, "rooms are not numbered without gaps: there is no \"Bg2\""},
    {"an arrow into no room", [](json& s) { script(s, "Canvas/Bg1")["right_bg_num"] = 5; }, 1,
     "Canvas/Bg1: Bg_Enter.right_bg_num: room 5 does not exist"},
    {"two collectables of one number",
     [](json& s) {
         json twin = at(s, "Canvas/Bg1/zoom1/object/obj1");
         at(s, "Canvas/Bg2")["children"].push_back(twin);
     },
     1, "Canvas/Bg2/obj1: Object_Collect: item 1 is also carried by Canvas/Bg1/zoom1/object/obj1"},
    {"an item without bar graphics or use",
     [](json& s) {
         json extra = at(s, "Canvas/Bg1/zoom1/object/obj1");
         extra["name"] = "obj2";
         at(s, "Canvas/Bg2")["children"].push_back(extra);
     },
     1, "Canvas/Bg2/obj2: item 2 has no bar graphic"},
    {"the same item has no use (a warning)",
     [](json& s) {
         json extra = at(s, "Canvas/Bg1/zoom1/object/obj1");
         extra["name"] = "obj2";
         at(s, "Canvas/Bg2")["children"].push_back(extra);
     },
     1, "warning: TMP: Canvas/Bg2/obj2: item 2 has no use"},
    {"a condition naming no item",
     [](json& s) { script(s, "Canvas/Bg1/zoom1")["zoom_end_conditions"] = "obj9"; }, 1,
     "Canvas/Bg1/zoom1: Zoom_Touch.zoom_end_conditions: \"obj9\" names an item no collectable carries"},
    // A token of no known kind counts as a flag never set: the list never
    // holds, which a scene may mean, so it is a warning.
    {"a condition of no known kind is only a warning",
     [](json& s) { script(s, "Canvas/Bg1/zoom1")["zoom_end_conditions"] = "key1"; }, 0,
     "warning: TMP: Canvas/Bg1/zoom1: Zoom_Touch.zoom_end_conditions: token \"key1\" of \"key1\" names no "
     "flag kind (obj, seen, code or door), so the list never holds"},
    {"a removal condition of no known kind is only a warning",
     [](json& s) {
         json& collect = script(s, "Canvas/Bg1/zoom1/object/obj1");
         collect["iobj_remove"] = "1";
         collect["iobj_conditions"] = "obj1,hit9";
     },
     0,
     "warning: TMP: Canvas/Bg1/zoom1/object/obj1: Object_Collect.iobj_conditions: token \"hit9\" of "
     "\"obj1,hit9\" names no flag kind"},
    {"a token without a number is still an error",
     [](json& s) { script(s, "Canvas/Bg1/zoom1")["zoom_end_conditions"] = "obj1,seen"; }, 1,
     "token \"seen\" of \"obj1,seen\" has no number of its own"},
    {"a condition that never holds is only a warning",
     [](json& s) { script(s, "Canvas/Bg1/zoom1")["zoom_end_conditions"] = "seen7"; }, 0,
     "warning: TMP: Canvas/Bg1/zoom1: Zoom_Touch.zoom_end_conditions: \"seen7\" is never set"},
    {"a clue past the flag arrays", [](json& s) { script(s, "Canvas/Bg2")["seen_true"] = "1,105"; }, 1,
     "Canvas/Bg2: Bg_Enter.seen_true: clue 105 lies outside the seen flags 1..104"},
    {"a lock answer no key enters", [](json& s) { script(s, "Canvas/Zoom/zoom1/lock")["answer"] = "1,3,"; },
     1, "NumberLock: cannot be solved: no key enters \"3\" of the answer \"1,3,\""},
    {"a removal list naming no item",
     [](json& s) { script(s, "Canvas/Bg1/zoom1/object/obj1")["iobj_remove"] = "8"; }, 1,
     "Object_Collect.iobj_remove: item 8 is carried by no collectable"},
    // The layout a player would see, before anyone plays (warnings only).
    {"a piece past its view's panel",
     [](json& s) {
         // The fixture's parts are drawn without pictures; these two get one.
         at(s, "Canvas/Zoom/zoom1/back")["sprite"]["image"] = "box";
         at(s, "Canvas/Zoom/zoom1/lock/b2")["sprite"]["image"] = "box";
         at(s, "Canvas/Zoom/zoom1/lock/b2")["position"] = {4.5, 0, 0};
     },
     0, "warning: TMP: Canvas/Zoom/zoom1/lock/b2: stands 1.60 past the panel Canvas/Zoom/zoom1/back (right)"},
    {"a line past its page's card",
     [](json& s) {
         at(s, "Canvas/GameComplete")["image"]["image"] = "box";
         at(s, "Canvas/GameComplete/thanks")["position"] = {0, -260, 0};
     },
     0, "warning: TMP: Canvas/GameComplete/thanks: stands"},
    {"a masked part is checked where its mask lets it show",
     [](json& s) {
         // A page of a carousel far past the card, drawn only inside a mask
         // that lies within the card: nothing of it shows past the card.
         at(s, "Canvas/GameComplete")["image"]["image"] = "box";
         at(s, "Canvas/GameComplete")["children"].push_back(
             {{"name", "strip"},
              {"mask", {{"size", {600, 200}}, {"front", 80}, {"back", 70}}},
              {"children",
               {{{"name", "page"},
                 {"position", {900, 0, 0}},
                 {"rect", {200, 200}},
                 {"image", {{"image", "box"}, {"order", 75}, {"mask", "inside"}}}}}}});
     },
     0, "0 errors, 0 warnings"},
    {"a fixed button over a hotspot",
     [](json& s) {
         at(s, "Canvas/inventory/hint_btn")["position"] = {-200, 100, 0};
     },
     0, "warning: TMP: Canvas/inventory/hint_btn: covers the hotspot Canvas/Bg1/zoom1 by"},
};

class CheckerCases : public testing::TestWithParam<Case> {};

TEST_P(CheckerCases, ReportTheFinding) {
    const Case& c = GetParam();
    json scene = fixture();
    c.change(scene);
    Checked r = check(scene, "case");
    std::string expected = c.expected;
    size_t tmp = expected.find("TMP");
    if (tmp != std::string::npos) expected.replace(tmp, 3, write_scene(scene, "case"));
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(expected), std::string::npos) << "expected: " << expected << "\nfound:\n"
                                                          << r.output;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CheckerCases, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

// A scene that cannot be read is status 2, with the reason: what is wrong in
// the text, or why the file is not read at all (a FIFO would block the check,
// a device read without end).
TEST(Checker, AnUnreadableSceneIsStatusTwoWithTheReason) {
    TempFolder folder;
    const std::string broken = folder / "broken.json", fifo = folder / "fifo.json";
    std::ofstream(broken) << "{\"format\": 1, \"objects\": [";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string scene, reason;
    } cases[] = {
        {broken, broken + ": line 1, column 27: JSON syntax error: unexpected end of the file"},
        {fifo, fifo + ": cannot read the scene file: it is a FIFO, not a regular file"},
        {"/dev/zero", "/dev/zero: cannot read the scene file: it is a device, not a regular file"},
        {folder.path, folder.path + ": cannot read the scene file: it is a folder, not a file"},
        {folder / "none.json", folder / "none.json: cannot read the scene file: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        EXPECT_EQ(checker::run_check(c.scene, "", game::register_scripts, out), 2) << c.scene;
        EXPECT_NE(out.str().find(c.reason), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.scene + ": the scene cannot be read\n"), std::string::npos) << out.str();
    }
}

TEST(Checker, TheSoftLockPathIsTheShortestIntoIt) {
    json scene = fixture();
    json board = at(scene, "Canvas/Bg1/board2");
    board["name"] = "board3";
    board["scripts"][0].erase("char_scale");
    at(scene, "Canvas/Bg2")["children"].push_back(board);
    Checked r = check(scene, "softlock");
    // The clue of room 2, the lock, the key, and the key used up in room 2.
    EXPECT_NE(r.output.find("1. arrow right_arw from room 1 to room 2\n"
                            "    2. NumberLock Canvas/Zoom/zoom1/lock\n"
                            "    3. collect Canvas/Bg1/zoom1/object/obj1\n"
                            "    4. use item 1 on Canvas/Bg2/board3\n"),
              std::string::npos)
        << r.output;
}

// The fixture with its key lying in room 1 and three doors that lead
// nowhere before it: opening a door is an action the search takes alone,
// so the first way it finds opens all three. `trap`: a second board in room
// 2 that uses the key up.
json doors_before_the_key(bool trap) {
    json s = fixture();
    json& room = at(s, "Canvas/Bg1")["children"];
    json key = at(s, "Canvas/Bg1/zoom1/object/obj1");
    at(s, "Canvas/Bg1/zoom1/object")["children"] = json::array();
    for (int i = 3; i <= 5; ++i)
        room.insert(room.begin() + 1,
                    json{{"name", "door" + std::to_string(i)},
                         {"position", {i - 6, -2.5, 0}},
                         {"sprite", {{"order", 2}, {"size", {0.8, 0.8}}}},
                         {"collider", {{"size", {0.8, 0.8}}}},
                         {"scripts", {{{"type", "Door_script"}}}},
                         {"children",
                          {{{"name", "panel"}, {"sprite", {{"order", 3}, {"size", {0.7, 0.7}}}}},
                           {{"name", "object"},
                            {"active", false},
                            {"sprite", {{"order", 3}, {"size", {0.7, 0.7}}}}}}}});
    key["position"] = {0, 2.5, 0};
    room.push_back(key);
    if (trap) {
        json board = at(s, "Canvas/Bg1/board2");
        board["name"] = "board3";
        board["scripts"][0].erase("char_scale");
        at(s, "Canvas/Bg2")["children"].push_back(board);
    }
    return s;
}

// The ways the checker reports are the fewest steps: the key and the board
// (two steps), not the three doors first.
TEST(Checker, TheWaysReportedAreTheFewestSteps) {
    Checked end = check(doors_before_the_key(false), "doors");
    EXPECT_EQ(end.status, 0) << end.output;
    EXPECT_NE(end.output.find("; the end is 2 steps away;"), std::string::npos) << end.output;

    Checked trap = check(doors_before_the_key(true), "doors_trap");
    EXPECT_EQ(trap.status, 1) << trap.output;
    EXPECT_NE(trap.output.find("after these steps (among the rooms of room 1, carrying nothing):\n"
                               "    1. collect Canvas/Bg1/obj1\n"
                               "    2. use item 1 on Canvas/Bg2/board3\n"),
              std::string::npos)
        << trap.output;
    EXPECT_EQ(trap.output.find("    3. "), std::string::npos) << trap.output;

    // Where the search in full does not fit its bound, the way found is
    // called a way, not the shortest.
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(write_scene(doors_before_the_key(true), "doors_bound")),
                             eng::make_headless_backend()));
    checker::Report small = checker::check_world(*engine.world, 30);
    EXPECT_TRUE(small.exploration.reduced);
    // The way written is still the found one with its needless steps left
    // out: the key and the front door.
    EXPECT_EQ(small.way.size(), 2u);
    bool said = false;
    for (const checker::Finding& f : small.findings)
        if (f.message.find("after a way of these steps, not shown to be the fewest") != std::string::npos)
            said = true;
    EXPECT_TRUE(said);
    checker::Report full = checker::check_world(*engine.world, 10'000);
    EXPECT_FALSE(full.exploration.reduced);
}

// Taking actions alone needs a way back from every room a way leads to. In
// the bundled house the arrows back from the workshop's side (4 -> 3, 5 -> 4)
// have passages as their reverse, which appear only later, but every room
// walks back to room 1 by arrows: the shortcut stays on, and the search
// taken that way still finds the end and no soft-lock. A passage into a room
// with no way out keeps it off.
TEST(Checker, ArrowsHomeKeepTheShortcutOn) {
    struct Scene {
        std::string file;
        bool reduce;
    };
    json one_way = fixture();
    script(one_way, "Canvas/Bg2").erase("left_bg_num");
    script(one_way, "Canvas/Bg1").erase("right_bg_num");
    at(one_way, "Canvas/Bg1")["children"].push_back({{"name", "pas2"},
                                                     {"position", {-4, -2, 0}},
                                                     {"sprite", {{"order", 2}, {"size", {1, 1}}}},
                                                     {"collider", {{"size", {1, 1}}}},
                                                     {"scripts", {{{"type", "Bgmove"}}}}});
    for (const Scene& c : {Scene{std::string(ESCAPE_ASSET_DIR) + "/scene.json", true},
                           Scene{write_scene(one_way, "one_way"), false}}) {
        eng::Engine engine;
        engine.services.log.sink = nullptr;
        ASSERT_TRUE(engine.start(game::setup(c.file), eng::make_headless_backend())) << c.file;
        std::vector<checker::Finding> findings;
        checker::Model m = checker::build_model(*engine.world, findings, false, false);
        EXPECT_EQ(m.reduce, c.reduce) << c.file;
        if (!c.reduce) continue;
        checker::Exploration e = checker::explore(m, 2'000'000);
        EXPECT_TRUE(e.reduced) << c.file;
        EXPECT_FALSE(e.bound_hit) << c.file;
        EXPECT_GE(e.first_end, 0) << c.file;
        EXPECT_LT(e.first_stuck, 0) << c.file;
    }
}

// Every puzzle of the puzzle test scenes is found, proved solvable by its
// rules and given the lines that solve it.
TEST(Checker, ThePuzzleScenesPuzzlesAreAllSolvable) {
    for (const char* file : {"/tests/puzzles/puzzles_scene.json", "/tests/grid/fixture/grid_scene.json"}) {
        eng::Engine engine;
        engine.services.log.sink = nullptr;
        eng::EngineSetup setup = game::setup(std::string(ESCAPE_SOURCE_DIR) + file);
        ASSERT_TRUE(engine.start(setup, eng::make_headless_backend())) << file << ": " << engine.error;
        checker::Report r = checker::check_world(*engine.world, 200'000);
        EXPECT_GE(r.model.puzzles.size(), 6u) << file;
        for (const checker::PuzzleInfo& p : r.model.puzzles) {
            EXPECT_TRUE(p.solvable) << file << ": " << p.kind << ": " << p.why;
            if (p.kind != "count_puzzle") {
                EXPECT_FALSE(p.lines.empty()) << file << ": " << p.kind << ": " << p.lines_error;
            }
        }
    }
}

// Block numbers as large as an int holds: summed in an int, three of
// 2147483647 and two of 13 would wrap round to 11 on both the middle row and
// column (and the sanitizer build stop on the overflow); summed wide, no swap
// gives 11, and the checker calls the puzzle unsolvable.
TEST(Checker, ACountPuzzleOfHugeNumbersIsUnsolvable) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup =
        game::setup(std::string(ESCAPE_SOURCE_DIR) + "/tests/puzzles/puzzles_scene.json");
    TempFolder data;
    setup.data_dir = data.path;
    ASSERT_TRUE(engine.start(setup, eng::make_headless_backend())) << engine.error;
    constexpr int kMax = 2147483647;
    const int numbers[9] = {kMax, kMax, kMax, 13, 13, 1, 1, 1, 1};
    for (int i = 1; i <= 9; ++i) {
        eng::Object* b = engine.world->find("Canvas/Zoom/zoom17/grid/b" + std::to_string(i));
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->get<Property>(), nullptr);
        b->get<Property>()->pro = numbers[i - 1];
    }
    checker::Report r = checker::check_world(*engine.world, 200'000);
    int counted = 0;
    for (const checker::PuzzleInfo& p : r.model.puzzles) {
        if (p.kind != "count_puzzle") continue;
        ++counted;
        EXPECT_FALSE(p.solvable);
        EXPECT_EQ(p.why, "no swap of its numbers makes the middle row and column add up to 11");
    }
    EXPECT_EQ(counted, 1);
    bool reported = false;
    for (const checker::Finding& f : r.findings)
        reported |= f.error && f.path == "Canvas/Zoom/zoom17/grid" &&
                    f.message.find("cannot be solved") != std::string::npos;
    EXPECT_TRUE(reported) << "no error names the count puzzle";
}

}  // namespace

namespace {

// What a hint says wrong, or "": a scene name ("obj7", "board10", "Bg9",
// "key_hit1"), a room, view, board, item or slot by its number, or an item
// "in your hands" or "from your bar" that the bar does not hold.
std::string wrong_words(const std::string& text, const checker::Model& m, const checker::State& now,
                        const std::set<std::string>& scene_names) {
    static const std::regex numbered(
        R"(\b(room|view|board|item|slot|zoom|obj|bg|door|pas|inner|hit|seen|code)\s*[0-9]+)",
        std::regex::icase);
    if (std::regex_search(text, numbered)) return "a thing by its number";
    if (text.find("in your hands") != std::string::npos) return "\"in your hands\"";
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        const bool digits_only = !word.empty() && std::all_of(word.begin(), word.end(), [](char ch) {
            return std::isdigit(static_cast<unsigned char>(ch));
        });
        if (word.find('_') != std::string::npos ||
            (!digits_only && scene_names.count(word) && std::any_of(word.begin(), word.end(), [](char ch) {
                return std::isdigit(static_cast<unsigned char>(ch));
            })))
            return "the scene name \"" + word + "\"";
        word.clear();
    }
    if (text.find("your bar") != std::string::npos)
        for (const auto& [item, o] : m.item_objects)
            if (!o->title.empty() && text.find(o->title) != std::string::npos &&
                !now.has({checker::kInv, item})) {
                bool held = false;  // another item of the same title may be the one held
                for (const auto& [other, p] : m.item_objects)
                    if (p->title == o->title && now.has({checker::kInv, other})) held = true;
                if (!held) return "\"" + o->title + "\" is not in the bar";
            }
    return "";
}

std::set<std::string> names_of(const eng::World& w) {
    std::set<std::string> names;
    std::function<void(const eng::Object*)> walk = [&](const eng::Object* o) {
        names.insert(o->name);
        for (const eng::Object* c : o->children()) walk(c);
    };
    for (const eng::Object* r : w.roots()) walk(r);
    return names;
}

void expect_player_words(const checker::Hint& h, const checker::Model& m, const checker::State& now,
                         const std::set<std::string>& names, const std::string& when) {
    for (int g = 1; g <= 3; ++g) {
        const std::string wrong = wrong_words(h.grade(g), m, now, names);
        EXPECT_EQ(wrong, "") << when << ", grade " << g << ": \"" << h.grade(g) << "\"";
    }
}

TEST(Hints, TheWrongWordsAreFound) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(kFixtures + "/game.json"), eng::make_headless_backend()));
    std::vector<checker::Finding> findings;
    checker::Model m = checker::build_model(*engine.world, findings, false);
    const std::set<std::string> names = names_of(*engine.world);
    checker::State none = m.start, holding = m.start;
    holding.set({checker::kInv, 1});
    const struct {
        const char* text;
        bool wrong;
    } cases[] = {
        {"Go to room 9.", true},
        {"Drag item 9 from the bar onto the desk.", true},
        {"Solve the puzzle in view 46.", true},
        {"Pick up obj1 here.", true},
        {"Tap board2 to open it.", true},
        {"Tap key_hit1.", true},
        {"Its clue is now in your hands.", true},
        {"Drag the brass key from your bar onto the front door.", true},  // not held
        {"The lock opens with 1 2.", false},
        {"The great clock has four empty places.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(wrong_words(c.text, m, none, names).empty(), !c.wrong) << c.text;
    EXPECT_EQ(wrong_words("Drag the brass key from your bar onto the front door.", m, holding, names), "");
}

// The fixture game names everything: along its way out, every grade of every
// hint speaks those names, and never a plain word standing in for one.
TEST(Hints, SpeakTheScenesNames) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(kFixtures + "/game.json"), eng::make_headless_backend()));
    checker::Report r = checker::check_world(*engine.world);
    ASSERT_GE(r.exploration.first_end, 0);
    const std::set<std::string> names = names_of(*engine.world);
    const std::vector<std::string> told = {
        "Go to the study.",
        "Take the arrow on the right to the study.",
        "Look closer at the writing desk in the hall.",
        "Press the two keys in the order the sign in the study gives.",
        "Pick up the brass key here.",
        "Drag the brass key from your bar onto the front door.",
    };
    std::string all;
    checker::State s = r.model.start;
    for (int step : r.exploration.path_to(r.exploration.first_end)) {
        for (int here : {1, 2}) {
            checker::Hint h = checker::hint_for(r.model, s, 10'000, here);
            ASSERT_TRUE(h.found);
            expect_player_words(h, r.model, s, names, "fixture");
            for (int g = 1; g <= 3; ++g) {
                all += h.grade(g) + "\n";
                for (const char* generic : {"another room", "a spot", "the item", "the place it fits",
                                            "the puzzle", "the passage", "the right item"})
                    EXPECT_EQ(h.grade(g).find(generic), std::string::npos) << h.grade(g);
            }
        }
        s = r.model.apply(r.model.actions[static_cast<size_t>(step)], s);
    }
    for (const std::string& t : told) EXPECT_NE(all.find(t), std::string::npos) << t << " in\n" << all;
}

// Along the shortest way through the bundled scene, the hint for each
// state is a step not yet done that brings the end one step nearer, and its
// three grades tell more and more.
TEST(Hints, FollowTheWayThroughTheBundledScene) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(std::string(ESCAPE_ASSET_DIR) + "/scene.json"),
                             eng::make_headless_backend()));
    checker::Report r = checker::check_world(*engine.world);
    ASSERT_GE(r.exploration.first_end, 0);
    const checker::WayTable ways = checker::make_way_table(r.model);
    const std::set<std::string> names = names_of(*engine.world);
    // Along the shortest way out, at every state: the hint's step is one that
    // can be taken, is not done already, and brings the end one step nearer;
    // at every tenth state the table's answer agrees with a fresh search.
    const std::vector<int> way = r.exploration.path_to(r.exploration.first_end);
    checker::State s = r.model.start;
    for (size_t step = 0; step < way.size(); ++step) {
        checker::Hint h = checker::hint_for(r.model, s, 200'000, 0, &ways);
        ASSERT_TRUE(h.found) << "step " << step;
        const checker::Action& a = r.model.actions[static_cast<size_t>(h.action)];
        ASSERT_TRUE(r.model.enabled(a, s)) << a.label;
        checker::State t = r.model.apply(a, s);
        EXPECT_FALSE(t == s) << "a hint for a step already done: " << a.label;
        EXPECT_NE(h.where, h.what);
        EXPECT_NE(h.what, h.step);
        expect_player_words(h, r.model, s, names, "step " + std::to_string(step));
        auto at = ways.index.find(t);
        ASSERT_NE(at, ways.index.end()) << a.label;
        EXPECT_EQ(ways.to_end[static_cast<size_t>(at->second)], static_cast<int>(way.size() - step - 1))
            << a.label;
        if (step % 10 == 0) {
            checker::Exploration rest = checker::explore(r.model, 1'000'000, &t, /*until_end=*/true);
            ASSERT_GE(rest.first_end, 0) << a.label;
            EXPECT_EQ(rest.path_to(rest.first_end).size(), way.size() - step - 1) << a.label;
        }
        s = r.model.apply(r.model.actions[static_cast<size_t>(way[step])], s);
    }
    EXPECT_TRUE(s.ended);
}

}  // namespace

namespace {

// The hotspot reveal's outlines: four plain quads a rectangle, above
// everything, until their time is up.
TEST(Hints, OutlinesAreDrawnForAMoment) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup = game::setup(kFixtures + "/game.json");
    TempFolder data;
    setup.data_dir = data.path;  // the game saves as it starts
    ASSERT_TRUE(engine.start(setup, eng::make_headless_backend()));
    engine.begin();
    engine.runner->draw_headless = true;
    eng::World& w = *engine.world;
    w.show_outlines({{-1, -1, 1, 1}, {2, 2, 3, 3}}, w.time() + 0.5);
    auto outline_quads = [&] {
        engine.frame();
        int n = 0;
        for (const eng::DrawItem& d : engine.runner->draw_list().items)
            if (d.kind == eng::DrawItem::RawImage && d.image == -1 && d.sorting_order == 1 << 30) ++n;
        return n;
    };
    EXPECT_EQ(outline_quads(), 8);
    for (int i = 0; i < 40; ++i) engine.frame();
    EXPECT_EQ(outline_quads(), 0);
}

}  // namespace

namespace {

bool parse(std::vector<std::string> args, eng::ProgramOptions& o, std::string& error) {
    args.insert(args.begin(), "escape-room");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return eng::parse_options(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(CheckOptions, SceneAndPlan) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string scene, plan, error;
    };
    const Case cases[] = {
        {{"--check"}, true, "", "", ""},
        {{"--check", "a.json"}, true, "a.json", "", ""},
        {{"--check=a.json", "--plan", "p.txt"}, true, "a.json", "p.txt", ""},
        {{"--check", "--plan=p.txt"}, true, "", "p.txt", ""},
        {{"--check", "--scene", "b.json"}, true, "b.json", "", ""},
        {{"--plan", "p.txt"}, false, "", "", "--plan needs --check"},
        {{"--check", "--plan"}, false, "", "", "--plan needs a value"},
    };
    for (const Case& c : cases) {
        eng::ProgramOptions o;
        std::string error;
        EXPECT_EQ(parse(c.args, o, error), c.ok) << c.args[0] << " " << error;
        if (c.ok) {
            EXPECT_TRUE(o.check);
            EXPECT_EQ(o.scene, c.scene);
            EXPECT_EQ(o.plan, c.plan);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

// The program's exit status: 0 for the bundled scene, 2 for a file that is not there.
TEST(CheckOptions, TheProgramsExitStatus) {
    EXPECT_EQ(std::system((std::string(ESCAPE_PROGRAM) + " --check >/dev/null").c_str()), 0);
    int missing =
        std::system((std::string(ESCAPE_PROGRAM) + " --check /nonexistent/scene.json >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(missing));
    EXPECT_EQ(WEXITSTATUS(missing), 2);
}

}  // namespace

namespace {

// The hints' model and table are made over the frames from the first room
// on: a press before they are shows "Thinking…" on the panel and logs no
// hint; the hint follows by itself once they are made, as the first grade
// of the same step the table tells.
TEST(Hints, APressBeforeTheTableThinksThenAnswers) {
    const std::string scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json";
    fs::path data = fs::temp_directory_path() / ("checker_thinking_" + std::to_string(::getpid()));
    fs::remove_all(data);
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup = game::setup(scene);
    setup.data_dir = data.string();
    ASSERT_TRUE(engine.start(setup, eng::make_headless_backend()));
    eng::World& w = *engine.world;
    engine.begin();
    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    eng::Driver driver(w, hooks, [&engine] { return engine.frame(); });
    // Into room 1 and pressed in the frame the room opens: nothing is made yet.
    ASSERT_TRUE(driver
                    .run_text("wait 0.5\nclick Canvas/Title/Play_Page/Play\nwait 0.4\n"
                              "click Canvas/Title/inst/Start")
                    .ok);
    Hint_Button* button = w.find_script<Hint_Button>();
    ASSERT_NE(button, nullptr);
    eng::Object* panel = w.find("Canvas/inventory/hint_text");
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(button->ready()) << "made in half a second: press earlier in this test";
    ASSERT_TRUE(driver.run_text("click Canvas/inventory/hint_btn").ok);
    EXPECT_EQ(button->shown, "Thinking\u2026");
    EXPECT_TRUE(panel->active_in_hierarchy());
    EXPECT_EQ(panel->text->text, "Thinking\u2026");
    EXPECT_TRUE(driver.run_text("expect no-log hint 1:").ok);
    // The frames go on and the hint comes by itself.
    eng::DriverResult r = driver.run_text("wait log hint 1:");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(button->ready());
    EXPECT_EQ(button->grade, 1);
    EXPECT_NE(button->shown, "Thinking\u2026");
    EXPECT_EQ(panel->text->text, button->shown);
    fs::remove_all(data);
}

// The bundled walkthrough played line by line with a hint button added to
// the bar: after every step of the player the button answers, and what it
// tells is a step not yet done that the progress allows; pressed three
// times it goes from where to what to the exact step.
// The move a hint tells inside each grid puzzle of the tower, a few moves
// from its end: the solver's next move in words the player reads on the
// pieces and buttons, naming controls that exist, and one that brings the
// end a move nearer. Far from the end, where the search a press may make
// does not reach it, the hint tells a move to a stepping stone instead.
TEST(Hints, TellTheNextMoveOfTheTowersGridPuzzles) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(std::string(ESCAPE_ASSET_DIR) + "/scene.json"),
                             eng::make_headless_backend()));
    const struct {
        const char* puzzle;
        const char* words;  // what the first move's text must hold
    } cases[] = {
        {"Canvas/Zoom/zoom45/puzzle", "Tap the piece in the "},
        {"Canvas/Zoom/zoom46/puzzle", "the brass button marked"},
        {"Canvas/Zoom/zoom47/puzzle", "Press the switch marked "},
        {"Canvas/Zoom/zoom48/puzzle", "Tap the drawer marked "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.puzzle);
        const eng::Object* p = engine.world->find(c.puzzle);
        ASSERT_NE(p, nullptr);
        grid::Grid g;
        std::string error;
        ASSERT_TRUE(grid::puzzle_rules(*p, g, error)) << error;
        const grid::Solution whole = grid::solve(g);
        ASSERT_EQ(whole.status, grid::Solution::Status::Solved);
        ASSERT_GE(whole.moves.size(), 3u);
        // Three moves from the end.
        grid::Arrangement a = g.start;
        for (size_t i = 0; i + 3 < whole.moves.size(); ++i) a = *grid::apply(g, a, whole.moves[i]);
        const checker::LiveStep told = checker::grid_step(*p, &a, p->title, checker::kMoveSolveBound);
        EXPECT_NE(told.text.find(c.words), std::string::npos) << told.text;
        ASSERT_FALSE(told.presses.empty()) << told.text;
        for (const std::string& name : told.presses) EXPECT_NE(p->find(name), nullptr) << name;
        // The presses told, made as moves, leave two moves to the end.
        grid::Move m;
        if (told.presses[0].rfind("btn", 0) == 0) {
            m = {grid::Move::Kind::Rotate, std::stoi(told.presses[0].substr(3)), 0};
        } else {
            ASSERT_EQ(told.presses.size(), 2u);
            m = {grid::Move::Kind::Exchange, std::stoi(told.presses[0].substr(1)),
                 std::stoi(told.presses[1].substr(1))};
        }
        const auto next = grid::apply(g, a, m);
        ASSERT_TRUE(next.has_value()) << told.text;
        EXPECT_EQ(grid::solve(g, *next).moves.size(), 2u) << told.text;
        // From the start the search of a press does not reach the end (but
        // for the painting, a short one): a move to a stepping stone is told,
        // one more piece in place; with no search at all, the rule.
        const checker::LiveStep far = checker::grid_step(*p, nullptr, p->title, checker::kMoveSolveBound);
        ASSERT_FALSE(far.presses.empty()) << far.text;
        for (const std::string& name : far.presses) EXPECT_NE(p->find(name), nullptr) << name;
        if (std::string(c.puzzle) != "Canvas/Zoom/zoom45/puzzle") {
            EXPECT_GT(far.toward, 0) << far.text;
        }
        const checker::LiveStep none = checker::grid_step(*p, nullptr, p->title, 0);
        EXPECT_TRUE(none.presses.empty()) << none.text;
        EXPECT_NE(none.text.find(p->rule), std::string::npos) << none.text;
    }
}

// A player stuck at the start of a tower puzzle who follows every move the
// hint tells, asking again after each, solves it: where the end is beyond
// the search of a press, each move leads to a stepping stone of one more
// piece in place, and a stone once told is kept until it is reached.
TEST(Hints, MovesToldOneAfterAnotherSolveTheTowersGridPuzzles) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    ASSERT_TRUE(engine.start(game::setup(std::string(ESCAPE_ASSET_DIR) + "/scene.json"),
                             eng::make_headless_backend()));
    for (const char* path :
         {"Canvas/Zoom/zoom46/puzzle", "Canvas/Zoom/zoom47/puzzle", "Canvas/Zoom/zoom48/puzzle"}) {
        SCOPED_TRACE(path);
        const eng::Object* p = engine.world->find(path);
        ASSERT_NE(p, nullptr);
        grid::Grid g;
        std::string error;
        ASSERT_TRUE(grid::puzzle_rules(*p, g, error)) << error;
        grid::Arrangement a = g.start;
        int toward = 0, moves = 0;
        bool stone_told = false;
        for (; moves < 400; ++moves) {
            const checker::NextMove next = checker::next_grid_move(*p, &a, checker::kMoveSolveBound, toward);
            if (next.solved) break;
            ASSERT_TRUE(next.found) << "no move told after " << moves << " moves";
            ASSERT_FALSE(next.presses.empty());
            stone_told = stone_told || next.toward > 0;
            const auto after = grid::apply(g, a, next.move);
            ASSERT_TRUE(after.has_value());
            a = *after;
            toward = next.toward;
        }
        EXPECT_TRUE(grid::solved(g, a)) << "not solved after " << moves << " moves";
        EXPECT_TRUE(stone_told);  // from the start the end is beyond one press's search
    }
}

TEST(Hints, AlongTheWalkthrough) {
    const std::string scene = std::string(ESCAPE_ASSET_DIR) + "/scene.json";
    TempFolder data;
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup = game::setup(scene);
    setup.data_dir = data.path;
    ASSERT_TRUE(engine.start(setup, eng::make_headless_backend()));
    eng::World& w = *engine.world;
    eng::Object* bar = w.find("Canvas/inventory");
    ASSERT_NE(bar, nullptr);
    Hint_Button* button = w.create("hint_btn", bar)->add<Hint_Button>();
    button->hint_text = w.find("Canvas/inventory/hint_text");  // the panel a player reads
    ASSERT_NE(button->hint_text, nullptr);
    engine.begin();
    button->finish_now();  // the table a game makes over its first frames

    // The checker's own model of the same file, to judge the hints by.
    eng::Engine judge;
    judge.services.log.sink = nullptr;
    ASSERT_TRUE(judge.start(game::setup(scene), eng::make_headless_backend()));
    std::vector<checker::Finding> findings;
    checker::Model m = checker::build_model(*judge.world, findings, false);
    const checker::WayTable ways = checker::make_way_table(m);
    const std::set<std::string> names = names_of(*judge.world);
    int worded = 0;

    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    eng::Driver driver(w, hooks, [&engine] { return engine.frame(); });
    std::ifstream in(std::string(ESCAPE_ASSET_DIR) + "/walkthrough.txt");
    std::string line;
    int hints = 0, steps = 0, moves_told = 0;
    while (std::getline(in, line)) {
        // Before each step of the player, with the game at rest.
        auto run = [&] {
            eng::DriverResult r = driver.run_text(line);
            ASSERT_TRUE(r.ok) << line << ": " << r.message;
        };
        if (line.rfind("click", 0) != 0 && line.rfind("drag", 0) != 0) {
            run();
            continue;
        }
        ++steps;
        Global* g = w.find_script<Global>();
        const bool at_rest = g && !g->inner_open && !g->menu_open && g->mouse_enabled && g->tween_val == 0 &&
                             !scene::ending_holds_input(*g) &&
                             w.find("Canvas/inventory")->active_in_hierarchy();
        if (!at_rest) {
            run();
            continue;
        }
        // At every step at rest the hint speaks the player's words; every
        // third step the button is pressed through its grades.
        checker::State now = checker::state_of(m, *g);
        checker::Hint h = checker::hint_for(m, now, 200'000, g->current_bg, &ways);
        ASSERT_TRUE(h.found) << "before " << line;
        expect_player_words(h, m, now, names, "before " + line);
        ++worded;
        if (steps % 3 != 0) {
            run();
            continue;
        }
        const checker::Action& a = m.actions[static_cast<size_t>(h.action)];
        EXPECT_TRUE(m.enabled(a, now)) << a.label;
        EXPECT_FALSE(m.apply(a, now) == now) << "before " << line << ": a step already done: " << a.label;
        button->grade = 0;
        button->step = -1;
        // The third grade is the step as the game stands: a grid puzzle's
        // next move from its pieces as they are, in the player's words too.
        const checker::LiveStep live = checker::live_step(m, h, w);
        // In the view where the step is made, the first press skips where it lies.
        const bool in_its_view = a.zoom > 0 && g->zoom && g->current_zoom == a.zoom;
        for (int grade = in_its_view ? 2 : 1; grade <= 3; ++grade) {
            button->hint_fun();
            EXPECT_EQ(button->grade, grade);
            EXPECT_EQ(button->shown, grade == 3 ? live.text : h.grade(grade)) << "before " << line;
            EXPECT_EQ(wrong_words(button->shown, m, now, names), "")
                << "before " << line << ": " << button->shown;
            // However long, the hint's panel keeps off the view's panel and
            // what is pressed there (what else moves there at the moment is
            // the walkthrough's to check).
            ASSERT_TRUE(driver.run_text("frames 1").ok);
            const eng::DriverResult readable = driver.run_text("expect readable");
            EXPECT_EQ(readable.message.find("hint_text/panel"), std::string::npos)
                << "before " << line << ", grade " << grade << ": " << readable.message;
        }
        if (!live.presses.empty()) ++moves_told;
        button->hint_hide_fun();  // the walkthrough goes on as a player who has read it
        ++hints;
        run();
    }
    EXPECT_GE(hints, steps / 6) << "of " << steps << " steps";
    EXPECT_GE(worded, steps / 2) << "of " << steps << " steps";
    // Some of those presses came inside a grid puzzle near its end.
    EXPECT_GT(moves_told, 0);
}

}  // namespace
