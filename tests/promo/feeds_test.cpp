// The feeds' pure parts: the sheet walk, accounts, list records, addresses.
#include "feed_support.h"

namespace feedtest {
namespace {

// The sheet is larger than the walk's limit both ways, so the cut at index 10 shows in rows and in
// columns.
TEST(SheetWalk, LeadingCellsOfElevenRowsAndColumns) {
    // 13 rows of 13 cells; row 1 has an empty cell in column 3; row 2 starts with a number.
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 13; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 13; ++c) row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        rows.push_back(row);
    }
    // sheet() turns an empty string into a cell without a value. The walk ends the row there, so
    // row 1 yields three cells although texts follow the gap.
    rows[1][3] = "";
    json doc = spreadsheet({sheet("TVR", rows)});
    // sheet() writes texts only, so the numbers and the boolean are set in the finished document,
    // in row 2.
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][0] = cell_number(42);
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][1] = cell_number(2.5);
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][2] =
        json{{"userEnteredValue", {{"boolValue", true}}}};
    // Numbers beyond an integer's range keep their JSON text.
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][3] = cell_number(1e300);
    doc["sheets"][0]["data"][0]["rowData"][2]["values"][4] = cell_number(-1e300);
    feeds::Table t = feeds::sheet_walk(doc, 0);
    ASSERT_EQ(t.size(), 11u);
    EXPECT_EQ(t[0].size(), 11u);
    EXPECT_EQ(t[0][10], "r0c10");
    EXPECT_EQ(t[10][10], "r10c10");
    EXPECT_EQ(t[1], (std::vector<std::string>{"r1c0", "r1c1", "r1c2"}));  // columns 4 and 5 are not read
    // cell_number stores a double, yet a whole value must read as "42" with no decimal part, while
    // 2.5 keeps its fraction.
    EXPECT_EQ(t[2][0], "42");
    EXPECT_EQ(t[2][1], "2.5");
    EXPECT_EQ(t[2][2], "true");
    EXPECT_EQ(t[2][3], "1e+300");
    EXPECT_EQ(t[2][4], "-1e+300");
    EXPECT_EQ(feeds::sheet_title(doc, 0), "TVR");
    EXPECT_EQ(feeds::sheet_cell(doc, 0, 12, 12), "r12c12");  // read straight, not walked
    // Missing sheets, rows and garbage read as empty.
    for (const json& bad : {json(), json("text"), json{{"sheets", 3}}, doc}) {
        // Index 5 is past the end even for the good document, which has one sheet. The result
        // still has eleven rows, each of them empty, so a caller may index rows 0 to 10 without
        // checking the size.
        feeds::Table e = feeds::sheet_walk(bad, 5);
        EXPECT_EQ(e.size(), 11u);
        for (auto& row : e) EXPECT_TRUE(row.empty());
        EXPECT_EQ(feeds::sheet_title(bad, 5), "");
    }
    // Row 99 is outside the table, and cell() answers with an empty text instead of reading past
    // the end.
    EXPECT_EQ(feeds::cell(t, 99, 0), "");
}

TEST(Accounts, PartnerCodesComeFirst) {
    struct Case {
        std::string id, web;
        int popup, myad;
    };
    // Where an account is found, the second number is the first plus one; where none is, both are
    // -1. The first case matches two accounts, Q7B in the id and TVR in both texts, and must give
    // 2 and 3 rather than 0 and 1. The Morwen cases show that either text can decide, in lower
    // case or capitalised.
    for (const Case& c : std::vector<Case>{{"com.TVR.Q7B", "TVR_tavorlin", 2, 3},
                                           {"a.Lomu", "", 3, 4},
                                           {"a.WSD", "", 4, 5},
                                           {"a.HN", "", 5, 6},
                                           {"a.plain", "TVR_tavorlin", 0, 1},
                                           {"a.TVR", "", 0, 1},
                                           {"a.morwen", "x", 1, 2},
                                           {"a.plain", "Morwen", 1, 2},
                                           {"a.plain", "other", -1, -1}}) {
        SCOPED_TRACE(c.id + " " + c.web);
        EXPECT_EQ(feeds::popup_account(c.id, c.web), c.popup);
        EXPECT_EQ(feeds::myad_sheet(c.id, c.web), c.myad);
    }
}

TEST(ListReading, RecordsByFieldNameWhateverElseTheDocumentHolds) {
    std::string problem;
    // Every element yields a record, even the bare 7, so positions hold: the entry with the null
    // name is still games[3]. The number 1 is read as the text "1", null and absent fields read as
    // empty, and Extra is passed over without a problem being reported.
    auto games = JsonHelper::GetArray<Popup_Game>(
        R"([{"No":1,"Name":"A","Play_Type":"Android","IconUrl":"u","Extra":{"x":1}}, {}, 7, {"Name":null}])",
        &problem);
    EXPECT_EQ(problem, "");
    ASSERT_EQ(games.size(), 4u);
    EXPECT_EQ(games[0].No, "1");
    EXPECT_EQ(games[0].Name, "A");
    EXPECT_EQ(games[0].Account, "");
    EXPECT_EQ(games[1].Name, "");
    EXPECT_EQ(games[3].Name, "");
    // An object that wraps an array is refused like broken JSON, since the list must be the
    // outermost value. The reason text is what tells a failed reading from a list that is merely
    // empty.
    for (const char* bad : {"", "{]", "{\"data\": []}", "\"text\"", "[1,"}) {
        std::string why;
        EXPECT_TRUE(JsonHelper::GetArray<Popup_Game>(bad, &why).empty()) << bad;
        EXPECT_NE(why, "") << bad;
    }
    auto names =
        JsonHelper::GetArray<WebNames>(R"([{"gd_websites":"a.com,b.com","others_ad":"cpm_websites"}])");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].gd_websites, "a.com,b.com");
    EXPECT_EQ(names[0].others_ad, "cpm_websites");
}

TEST(FeedAddresses, FixedPathsAndCheckedSettings) {
    TempFolder folder;
    PlayOptions o;
    const std::string f = "Canvas/Feeds:Feed_Settings.";
    // The port must survive into the address, as the portal checks below show. myad_sheet_id is
    // left out on purpose for the empty address further down.
    o.overrides = {f + "sheets_host=sheets.test", f + "portal_host=portal.test:8443",
                   f + "maker_host=maker.test",   f + "popup_sheet_id=abc",
                   f + "api_key=KEY123",          f + "popup_folder=0123abcd",
                   f + "complete_folder=c0ffee",  f + "ad_folder=add"};
    // Only the two popup lists name their file after the platform; the other addresses must come
    // out the same in both rounds.
    for (auto platform : {eng::PlatformKind::Desktop, eng::PlatformKind::Android}) {
        o.platform = platform;
        PlayedGame game(folder / "addr", o);
        eng::World& w = *game.world;
        bool android = platform == eng::PlatformKind::Android;
        using F = feeds::Feed;
        EXPECT_EQ(feeds::address(w, F::PopupSheet),
                  "https://sheets.test/v4/spreadsheets/abc?includeGridData=true&key=KEY123");
        EXPECT_EQ(feeds::address(w, F::PopupPortal), std::string("https://portal.test:8443/0123abcd/") +
                                                         (android ? "Android" : "TVR") + "_Popup.json");
        // The whole text is compared, so the double slash after the host counts here, while the
        // AdMaker address has a single one.
        EXPECT_EQ(feeds::address(w, F::PopupMaker),
                  std::string("https://maker.test//games/Zelmo3D/Game_Popup/") +
                      (android ? "Android" : "TVR") + "_Popup.json");
        EXPECT_EQ(feeds::address(w, F::Complete), "https://portal.test:8443/c0ffee/zelmo_game.json");
        EXPECT_EQ(feeds::address(w, F::AdPortal), "https://portal.test:8443/add/Ad_Controller.json");
        EXPECT_EQ(feeds::address(w, F::AdMaker), "https://maker.test/games/Zelmo3D/JSON/Ad_Controller.json");
        EXPECT_EQ(feeds::address(w, F::MyAdSheet), "");  // no id set
        EXPECT_TRUE(game.logged("Feed_Settings.myad_sheet_id is empty"));
        // The form meant for showing must not carry the key, which the real address above does
        // contain.
        EXPECT_EQ(feeds::shown(w, feeds::address(w, F::PopupSheet)).find("KEY123"), std::string::npos);
    }
    // Settings that would change what the address means are refused.
    for (std::string bad : {"sheets_host=evil.test/path", "sheets_host=user@host", "popup_sheet_id=a/../b",
                            "api_key=k&x=1", "popup_sheet_id=a?b"}) {
        PlayOptions b;
        // The bad setting goes last so that it replaces the good value of the same name. The other
        // two stay valid, so an empty address can only come from the one under test. With
        // "sheets_host=user@host", for example, the sheet id is still abc and the key still KEY.
        b.overrides = {f + "sheets_host=sheets.test", f + "popup_sheet_id=abc", f + "api_key=KEY", f + bad};
        PlayedGame game(folder / "addr-bad", b);
        EXPECT_EQ(feeds::address(*game.world, feeds::Feed::PopupSheet), "") << bad;
        EXPECT_TRUE(game.logged("so that feed is not fetched")) << bad;
    }
}

}  // namespace
}  // namespace feedtest
