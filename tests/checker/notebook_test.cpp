// The notebook of clues found, on the checker's fixture game: which clues it
// lists (those whose seen flag is set), where it says each was found, and how
// a long list is laid out and scrolled on its card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game.h"
#include "platform/backend.h"
#include "platform/driver.h"
#include "platform/engine.h"
#include "scene/notebook.h"
#include "state/Global.h"

namespace notebook_test {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDir = std::string(ESCAPE_SOURCE_DIR) + "/tests/checker/fixtures";

json& child(json& o, const std::string& name) {
    for (json& c : o["children"])
        if (c["name"] == name) return c;
    throw std::runtime_error("no child " + name);
}

json& canvas(json& s) { return s["objects"][0]; }

// The fixture with more clues: the lock's view shows scratches (clue 3,
// marked by its spot), the key's letter (inner view 1, clue 4) and `extra`
// signs in the hall (clues 10 on, long and short).
json scene_with_clues(int extra) {
    std::ifstream in(kDir + "/game.json");
    json s = json::parse(in);
    json& zoom = child(canvas(s), "Zoom");
    zoom["scripts"][0]["inner1"] = "1,4";
    child(child(zoom, "zoom1"),
          "back")["scripts"] = {{{"type", "Clue"}, {"seen", 3}, {"note", "Scratches: 1 2"}}};
    child(zoom, "inner1")["scripts"] = {{{"type", "Clue"}, {"seen", 4}}};
    json& hall = child(canvas(s), "Bg1");
    std::string seen = "2";
    for (int i = 0; i < extra; ++i) {
        std::string words = "Sign " + std::to_string(i + 1) + ".";
        for (int k = 0; k < i % 4; ++k)
            words += " The clock in the tower strikes when the four gems are home.";
        if (i % 3 == 2) words += "\nA SECOND LINE IN CAPITALS";
        hall["children"].push_back({{"name", "sign" + std::to_string(i)},
                                    {"position", {0, -3.2, 0}},
                                    {"rect", {1, 0.3}},
                                    {"text", {{"text", words}, {"size", 0.1}, {"order", 1}}},
                                    {"scripts", {{{"type", "Clue"}, {"seen", 10 + i}}}}});
        seen += "," + std::to_string(10 + i);
    }
    hall["scripts"][0]["seen_true"] = seen;
    return s;
}

struct Game {
    fs::path dir = fs::temp_directory_path() / ("notebook_test_" + std::to_string(::getpid()));
    eng::Engine engine;
    Global* g = nullptr;
    Notebook* book = nullptr;

    explicit Game(const json& scene) {
        fs::create_directories(dir);
        for (const char* f : {"click.ogg", "box.png"})
            fs::copy_file(kDir + "/" + f, dir / f, fs::copy_options::overwrite_existing);
        std::ofstream(dir / "scene.json") << scene.dump(1);
        engine.services.log.sink = nullptr;
        eng::EngineSetup setup = game::setup((dir / "scene.json").string());
        setup.data_dir = (dir / "data").string();
        if (!engine.start(setup, eng::make_headless_backend())) throw std::runtime_error(engine.error);
        engine.begin();
        for (int i = 0; i < 3; ++i) engine.frame();
        g = engine.world->find_script<Global>();
        book = engine.world->find("Canvas/inventory/notebook_btn")->get<Notebook>();
        g->menu_open = false;  // the title's own gate is no part of these tests
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    eng::Object* at(const std::string& path) { return engine.world->find(path); }
    std::string text(const std::string& path) { return at(path)->text->text; }
    // Every entry of the open notebook, "place: note", paging down to the last.
    std::vector<std::string> listing() {
        std::vector<std::string> out;
        book->up_fun();
        while (book->first > 0) book->up_fun();
        for (int guard = 0; guard < 100; ++guard) {
            const int from = static_cast<int>(out.size()) - book->first;
            for (int i = from + 1; i <= book->on_page; ++i) {
                const std::string e = "Canvas/notebook/card/entries/entry" + std::to_string(i);
                out.push_back(text(e + "/place") + ": " + text(e + "/note"));
            }
            if (book->first + book->on_page >= book->listed) break;
            book->down_fun();
        }
        return out;
    }
};

TEST(Notebook, ListsTheCluesSeenAndWhereEachWasFound) {
    Game game(scene_with_clues(0));
    for (size_t i = 0; i < game.g->seen_arr.size(); ++i) game.g->seen_arr[i] = false;
    game.book->open_fun();
    ASSERT_TRUE(game.book->open);
    EXPECT_EQ(game.book->listed, 0);
    EXPECT_TRUE(game.at("Canvas/notebook/card/empty")->active_in_hierarchy());
    game.book->close_fun();

    // From the flags alone: the study's sign (1), the scratches in the lock's
    // view (3) and the letter of the key (4), in scene order; the words of
    // the letter are its texts, one a line.
    for (int n : {1, 3, 4}) game.g->seen_arr[static_cast<size_t>(n)] = true;
    game.book->open_fun();
    EXPECT_EQ(game.book->listed, 3);
    EXPECT_FALSE(game.at("Canvas/notebook/card/empty")->active_in_hierarchy());
    const std::vector<std::string> expected = {
        "The study: 1 then 2",
        "The brass key: Dear guest,\nThe house keeps you until the clock wakes.\nThree cogs wake the clock; "
        "a bulb "
        "lights the lamp.\nThe lit lamp shows the way down.\nTwo locks, one key. Gold opens the door.",
        "The writing desk in the hall: Scratches: 1 2",
    };
    EXPECT_EQ(game.listing(), expected);
    const std::string e = "Canvas/notebook/card/entries/entry";
    // The painting's clue has a picture: its own image, its shape kept.
    game.book->close_fun();
    game.g->seen_arr[2] = true;
    game.book->open_fun();
    eng::Object* picture = game.at(e + "1/picture");
    ASSERT_TRUE(picture->active_in_hierarchy());
    EXPECT_EQ(picture->image->image, "box");
    EXPECT_NEAR(picture->rect_size.x / picture->rect_size.y, 1.6f, 1e-3f);
    EXPECT_EQ(game.text(e + "1/place"), "The hall");
}

TEST(Notebook, HoldsTheGameWhileOpenAndWaitsForTheMenu) {
    Game game(scene_with_clues(0));
    game.g->menu_open = true;  // the settings menu is up
    game.book->open_fun();
    EXPECT_FALSE(game.book->open);
    EXPECT_FALSE(game.at("Canvas/notebook") && game.at("Canvas/notebook")->active_in_hierarchy());
    game.g->menu_open = false;
    game.book->open_fun();
    EXPECT_TRUE(game.book->open);
    EXPECT_TRUE(game.g->menu_open);
    game.book->close_fun();
    EXPECT_FALSE(game.g->menu_open);
    EXPECT_FALSE(game.at("Canvas/notebook")->active_in_hierarchy());
}

// Many clues: each page shows whole entries inside the card, between the
// heading and the bottom row, none over another; the buttons and a drag
// scroll by one entry until the last is in view.
TEST(Notebook, ScrollsALongListByWholeEntries) {
    Game game(scene_with_clues(14));
    game.g->seen_arr[2] = true;
    for (size_t n = 10; n < 24; ++n) game.g->seen_arr[n] = true;
    game.book->open_fun();
    ASSERT_EQ(game.book->listed, 15);  // the painting and the fourteen signs
    eng::Object* card = game.at("Canvas/notebook/card");
    auto check_page = [&](const std::string& when) {
        ASSERT_GT(game.book->on_page, 0) << when;
        float last_bottom = 1e9f;
        for (int i = 1; i <= game.book->on_page; ++i) {
            const std::string e = "Canvas/notebook/card/entries/entry" + std::to_string(i);
            ASSERT_TRUE(game.at(e)->active_in_hierarchy()) << when << ": " << e;
            for (const char* part : {"place", "note", "picture"}) {
                eng::Object* o = game.at(e + "/" + part);
                if (!o->active_in_hierarchy() || (o->text && o->text->text.empty())) continue;
                const float top = o->local_position.y + o->rect_size.y / 2;
                const float bottom = o->local_position.y - o->rect_size.y / 2;
                const float left = o->local_position.x - o->rect_size.x / 2;
                const float right = o->local_position.x + o->rect_size.x / 2;
                EXPECT_LE(top, 218) << when << ": " << e << "/" << part << " reaches the heading";
                EXPECT_GE(bottom, -239) << when << ": " << e << "/" << part << " reaches the bottom row";
                EXPECT_GE(left, -card->rect_size.x / 2) << when << ": " << e << "/" << part;
                EXPECT_LE(right, 400) << when << ": " << e << "/" << part << " reaches the scroll buttons";
                if (std::string(part) != "picture") {
                    EXPECT_LE(top, last_bottom + 0.01f) << when << ": " << e << "/" << part << " overlaps";
                    last_bottom = bottom;
                }
            }
        }
        if (game.book->on_page < 8) {
            const std::string next =
                "Canvas/notebook/card/entries/entry" + std::to_string(game.book->on_page + 1);
            EXPECT_FALSE(game.at(next)->active_in_hierarchy()) << when;
        }
    };
    check_page("the first page");
    EXPECT_LT(game.book->on_page, 15);
    EXPECT_FALSE(game.at("Canvas/notebook/card/up")->active_in_hierarchy());
    EXPECT_TRUE(game.at("Canvas/notebook/card/down")->active_in_hierarchy());

    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    eng::Driver driver(*game.engine.world, hooks, [&game] { return game.engine.frame(); });
    ASSERT_TRUE(driver.run_text("click Canvas/notebook/card/down").ok);
    EXPECT_EQ(game.book->first, 1);
    EXPECT_TRUE(game.at("Canvas/notebook/card/up")->active_in_hierarchy());
    check_page("one down");
    ASSERT_TRUE(driver.run_text("click Canvas/notebook/card/up").ok);
    EXPECT_EQ(game.book->first, 0);
    // A drag up the card brings later entries, one for each 80 pixels.
    ASSERT_TRUE(driver.run_text("drag 500 560 500 300").ok);
    EXPECT_EQ(game.book->first, 3);
    EXPECT_TRUE(game.book->open);
    for (int guard = 0; guard < 20 && game.book->first + game.book->on_page < game.book->listed; ++guard) {
        game.book->down_fun();
        check_page("page from " + std::to_string(game.book->first));
    }
    EXPECT_EQ(game.book->first + game.book->on_page, 15);
    EXPECT_FALSE(game.at("Canvas/notebook/card/down")->active_in_hierarchy());
    EXPECT_EQ(game.text("Canvas/notebook/card/count"),
              "Clues " + std::to_string(game.book->first + 1) + "\xE2\x80\x93" + "15 of 15");
}

}  // namespace notebook_test
