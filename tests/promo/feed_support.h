// The bundled game with its feeds pointed at the loopback fixture server:
// spreadsheet documents and lists written by the test, settings through --set.
#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixture.h"
#include "game_test_support.h"
#include "platform/http.h"
#include "save_file/temp_folder.h"
#include "state/feeds.h"

namespace feedtest {

using nlohmann::json;

inline constexpr const char* kPopupId = "popupsheet";
inline constexpr const char* kMyAdId = "myadsheet";
inline constexpr const char* kKey = "AIzaTestKey_0123456789-abcdefghijklmno";

// A cell holding a text, a number, or nothing.
inline json cell_text(const std::string& s) { return {{"userEnteredValue", {{"stringValue", s}}}}; }
inline json cell_number(double v) { return {{"userEnteredValue", {{"numberValue", v}}}}; }
inline json empty_cell() { return json::object(); }

// A sheet from rows of cells ("" is an empty cell).
inline json sheet(const std::string& title, const std::vector<std::vector<std::string>>& rows) {
    json data = json::array();
    for (auto& r : rows) {
        json values = json::array();
        for (auto& c : r) values.push_back(c.empty() ? empty_cell() : cell_text(c));
        data.push_back({{"values", values}});
    }
    return {{"properties", {{"title", title}}}, {"data", json::array({{{"rowData", data}}})}};
}
inline json spreadsheet(std::vector<json> sheets) { return {{"sheets", sheets}}; }

// The popup spreadsheet: sheet 0 (account TVR) with the mode word and five
// games whose icons are served at /icons/N.png.
inline json popup_sheet(const std::string& mode, const std::string& custom = "") {
    std::vector<std::vector<std::string>> rows = {
        {"mode", mode, "x", "x", "x", "x", custom.empty() ? "none" : custom}};
    for (int i = 1; i <= 5; ++i)
        rows.push_back({i % 2 ? "Android" : "Web", "-", "Sheet game " + std::to_string(i), "-",
                        "https://games.example.org/sheet" + std::to_string(i), "@ICON" + std::to_string(i)});
    return spreadsheet({sheet("TVR games", rows)});
}

// A more-games list of n entries (entry 0 first), icons at /icons/N.png.
inline json game_list(int n, const std::string& icon_base) {
    json a = json::array();
    for (int i = 0; i < n; ++i)
        a.push_back({{"No", std::to_string(i)},
                     {"Name", "List game " + std::to_string(i)},
                     {"Play_Type", i % 2 ? "Android" : "Web"},
                     {"Gameurl", "https://games.example.org/list" + std::to_string(i)},
                     {"IconUrl", icon_base + "/icons/" + std::to_string(i % 6) + ".png"},
                     {"Extra", 1}});
    return a;
}

class Feeds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_folder = new TempFolder;
        server = new FixtureServer(server_folder->path);
        for (int i = 0; i < 6; ++i) server->put("icons/" + std::to_string(i) + ".png", make_png(32, 32));
        server->put("icons/damaged.png", "\x89PNG\r\n\x1a\nnot really");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete server_folder;
        server_folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server && server->up()) << (server ? server->start_error : "");
        // The test's own folder: data_dir and any sibling named from it.
        data_dir = folder / "data";
    }
    // Writes a document with "@ICONn" replaced by the server's icon address n.
    void put(const std::string& path, const json& doc) {
        std::string text = doc.dump();
        for (int i = 0; i <= 5; ++i) {
            std::string mark = "@ICON" + std::to_string(i);
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, mark.size(), server->url("/icons/" + std::to_string(i) + ".png"));
        }
        server->put(path, text);
    }
    void put_sheet(const std::string& id, const json& doc) { put("sheets/" + id + ".json", doc); }

    // Settings pointing every feed at the server, folders "portal", "complete", "ads".
    // The timeouts leave time to spare on a loaded machine; a test of a server
    // that holds its request sets a short one.
    std::vector<std::string> settings(const std::vector<std::string>& extra = {}) const {
        const std::string f = "Canvas/Feeds:Feed_Settings.";
        std::vector<std::string> s = {f + "sheets_host=" + server->host(),
                                      f + "portal_host=" + server->host(),
                                      f + "maker_host=" + server->host(),
                                      f + "popup_sheet_id=" + kPopupId,
                                      f + "myad_sheet_id=" + kMyAdId,
                                      f + "api_key=" + kKey,
                                      f + "popup_folder=portal",
                                      f + "complete_folder=complete",
                                      f + "ad_folder=ads",
                                      f + "ca_file=" + server->ca_file(),
                                      f + "request_timeout=20",
                                      f + "connect_timeout=10"};
        s.insert(s.end(), extra.begin(), extra.end());
        return s;
    }
    PlayOptions options(const std::vector<std::string>& extra = {}) const {
        PlayOptions o;
        o.overrides = settings(extra);
        return o;
    }

    // Plays frames, waiting in real time for requests, until three frames in
    // a row end with nothing in flight and nothing new asked for. The bound
    // (120 s) only keeps a broken chain from hanging the suite.
    static void settle(PlayedGame& game) {
        eng::Http* http = game.services.http;
        ASSERT_NE(http, nullptr);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (int quiet = 0; quiet < 3;) {
            size_t asked = http->requested.size();
            if (http->in_flight() > 0) http->wait(0.05);
            game.frames(1);
            quiet = http->in_flight() == 0 && http->requested.size() == asked ? quiet + 1 : 0;
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "requests still pending";
        }
    }
    // Every request went to the loopback server, and the key never showed.
    static void expect_only_loopback(PlayedGame& game) {
        for (const auto& u : game.services.http->requested) {
            EXPECT_EQ(u.rfind("https://127.0.0.1:", 0), 0u) << u;
            EXPECT_EQ(u.find(kKey), std::string::npos) << u;
        }
        for (const auto& l : game.services.log.lines())
            EXPECT_EQ(l.text.find(kKey), std::string::npos) << l.text;
    }
    static float popup_y(PlayedGame& game) { return game.find("Canvas/Game_Popup")->local_position.y; }

    static TempFolder* server_folder;
    static FixtureServer* server;
    TempFolder folder;
    std::string data_dir;
};
inline TempFolder* Feeds::server_folder = nullptr;
inline FixtureServer* Feeds::server = nullptr;

}  // namespace feedtest
