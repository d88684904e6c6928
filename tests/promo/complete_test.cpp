// The game-complete page's list against the loopback server: four icon
// buttons, a failing icon, a short list, and the maker's two buttons.
#include "feed_support.h"
#include "platform/readable.h"

namespace feedtest {
namespace {

// Entry i counts from 0 while the page's icons count from 1, so icon n shows entry n - 1: the
// damaged picture of entry 1 lands on icon 2, and the blank name of entry 3 on icon 4. Keep n at 6
// or less, since the fixture serves only icons 0 to 5.
json complete_list(int n, const std::string& base) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back(
            {{"Gameurl", "https://games.example.org/complete" + std::to_string(i)},
             {"IconUrl", base + (i == 1 ? "/icons/damaged.png" : "/icons/" + std::to_string(i) + ".png")},
             {"Name", i == 3 ? "" : "Listed game " + std::to_string(i)},
             {"Other", "ignored"}});
    return a;
}

const char* kPage = "Canvas/GameComplete";

TEST_F(Feeds, GameCompleteIconsOpenTheirGamesAndAFailedIconStaysPlain) {
    // Six entries for four buttons, so the list is longer than the page can show.
    put("complete/zelmo_game.json", complete_list(6, server->url("")));
    PlayedGame game(data_dir, options());
    game.frames(2);
    // Lets the requests made at start end first, so that the second settle waits only for what
    // showing the page sets off.
    settle(game);
    game.find(kPage)->set_active(true);
    settle(game);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        eng::Object* icon = game.find(std::string(kPage) + "/game" + std::to_string(n));
        // rfind with position 0 matches only at the start of the string, so this is a prefix test.
        bool downloaded = icon->image->image.rfind("download:", 0) == 0;
        EXPECT_EQ(downloaded, n != 2);  // the second icon is damaged
        EXPECT_EQ(icon->button->callbacks.size(), n != 2 ? 1u : 0u);
        // The list's name under its icon (none given for the fourth); the
        // failed icon keeps the scene's picture and name.
        const std::string name =
            game.find(std::string(kPage) + "/game" + std::to_string(n) + "/name")->text->text;
        if (n == 2) {
            EXPECT_EQ(name, "Castle");
        } else {
            EXPECT_EQ(name, n == 4 ? "" : "Listed game " + std::to_string(n - 1));
        }
    }
    std::string error;
    EXPECT_TRUE(eng::expect_readable(*game.world, game::readable_roles, error)) << error;
    // Clicked before the others because opened addresses pile up in one list, which must still be
    // empty here.
    game.click(std::string(kPage) + "/game2");
    EXPECT_TRUE(game.recorded().opened_urls.empty());
    game.click(std::string(kPage) + "/game3");
    game.click(std::string(kPage) + "/more_game");
    game.click(std::string(kPage) + "/fb");
    // Compared in click order: game3 opens entry 2, then come the two fixed buttons.
    EXPECT_EQ(
        game.recorded().opened_urls,
        (std::vector<std::string>{"https://games.example.org/complete2", "https://escape-room.example.org/",
                                  "https://social.example.org/escape-room"}));
    EXPECT_FALSE(game.g().resume);
    expect_only_loopback(game);
}

TEST_F(Feeds, AShortOrMissingListLeavesTheRestOfThePageAsItIs) {
    // Only short2 gets a list here; nothing is written for status500.
    put("short2/zelmo_game.json", complete_list(1, server->url("")));
    for (std::string folder : {"short2", "status500"}) {
        SCOPED_TRACE(folder);
        // The folder name is glued onto data_dir, so each round has its own data folder beside it.
        // The complete_folder setting comes after the default one in the list and has to win over
        // it.
        PlayedGame game(data_dir + folder, options({"Canvas/Feeds:Feed_Settings.complete_folder=" + folder}));
        game.frames(2);
        game.find(kPage)->set_active(true);
        settle(game);
        for (int n = 1; n <= 4; ++n) {
            eng::Object* icon = game.find(std::string(kPage) + "/game" + std::to_string(n));
            // One entry fills icon 1 alone; icons 2 to 4, and all four under status500, must stay
            // without download or callback.
            bool got = folder == "short2" && n == 1;
            EXPECT_EQ(icon->image->image.rfind("download:", 0) == 0, got) << n;
            EXPECT_EQ(icon->button->callbacks.size(), got ? 1u : 0u) << n;
        }
        if (folder == "short2") {
            EXPECT_TRUE(game.logged("1 games, so icon 2 keeps its own look"));
        } else {
            EXPECT_TRUE(game.logged("the page keeps its own icons"));
        }
        // The popup is still asked for two seconds after the page shows.
        EXPECT_TRUE(game.g().is_invoking("popup_open"));
    }
}

}  // namespace
}  // namespace feedtest
