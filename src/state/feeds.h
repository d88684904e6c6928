// The game-list feeds: where each document is fetched from, the scene's feed
// settings, reading spreadsheet responses and list documents, choosing the
// account, and turning a downloaded image into a sprite.
//
// The more-games popup, the house ads and the game-complete page (promo/),
// the web build's site check (ads/web_ads.cpp) and the game-complete list of
// scene/ all read them, so they sit here, below every folder that does.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/routine.h"
#include "platform/script.h"
#include "platform/world.h"

// A sprite made from a downloaded image: the whole image, pivot (0, 0), 10
// pixels per unit. `image` names the World's image resource ("" for none).
struct IconSprite {
    std::string image;
    int width = 0, height = 0;
    eng::Vec2 pivot{0, 0};
    float pixels_per_unit = 10;
    bool empty() const { return image.empty(); }
};

// One game of the more-games list.
struct Popup_Game {
    std::string No, Account, Name, Play_Type, Gameurl, IconUrl;
    IconSprite Icon;
};

// One game of the game-complete list (GameComplete::Game).
namespace promo {
struct Game {
    std::string Gameurl;
    IconSprite Icon;
    std::string IconUrl;
    std::string Name;  // shown under the game's icon; empty when the list gives none
};
}  // namespace promo

// The scene's feed settings (script "Feed_Settings" on the root canvas): host
// names, spreadsheet ids, the API key, folder names, the pages the
// game-complete page opens, and the limits every request keeps to.
class Feed_Settings : public eng::Script {
public:
    std::string sheets_host = "sheets.googleapis.com";
    std::string portal_host, maker_host;
    std::string popup_sheet_id, myad_sheet_id, api_key;
    std::string popup_folder, complete_folder, ad_folder;
    std::string maker_site, social_page;  // addresses opened by the game-complete page
    std::string ca_file;                  // certificate authorities to trust; empty: the system's
    float connect_timeout = 5, request_timeout = 15;
    int max_document_bytes = 4 << 20, max_image_bytes = 2 << 20, max_image_side = 2048;

    static void describe(eng::TypeBuilder<Feed_Settings>& t);
};

namespace feeds {

// The settings of `world` (its Feed_Settings, else the defaults). The API key
// is registered with the HTTP service as a secret on the way.
const Feed_Settings& settings(eng::World& world);

enum class Feed { PopupSheet, MyAdSheet, PopupPortal, PopupMaker, Complete, AdPortal, AdMaker };
// The address of a feed; "" (with a warning naming the setting) when a
// setting it needs is empty or holds characters an address part cannot.
std::string address(eng::World& world, Feed feed);

// Starts a GET of a document or an image with the settings' limits. An empty
// address, or a run without an HTTP service, fails at once.
std::shared_ptr<eng::HttpRequest> fetch(eng::World& world, const std::string& url, bool image = false);
// What a routine awaits: `co_await feeds::until_done(req);`. The routine's
// own `req` keeps the request alive; the wait holds only a plain pointer
// (a shared pointer captured in the awaited expression is released twice by
// GCC 12's coroutines).
inline auto until_done(const std::shared_ptr<eng::HttpRequest>& req) {
    const eng::HttpRequest* p = req.get();
    return eng::wait_until([p] { return p->done; });
}
// The address as it may be logged (secrets hidden).
std::string shown(eng::World& world, const std::string& url);

// Makes the sprite of a downloaded image (registered as a World image).
IconSprite make_sprite(eng::World& world, const eng::HttpRequest& done);
// Puts a sprite on the UI image (or sprite) of `o`.
void put_sprite(eng::Object* o, const IconSprite& sprite);

// --- documents -----------------------------------------------------------------
using Table = std::vector<std::vector<std::string>>;  // 11 rows of leading non-empty cells

// The JSON reader's node tree: a text that is not JSON reads as null.
nlohmann::json parse(const std::string& text);
// "sheets"[s]."properties"."title", or "".
std::string sheet_title(const nlohmann::json& doc, int sheet);
// The sheet walk: rows and columns 0..10, an empty cell ends its row.
Table sheet_walk(const nlohmann::json& doc, int sheet);
// The text of one cell read straight from the response (no walk): sheet s,
// row r, column c; "" when absent.
std::string sheet_cell(const nlohmann::json& doc, int s, size_t r, size_t c);
// Cell text of row r, column c of a table; "" when absent.
std::string cell(const Table& t, size_t r, size_t c);

// Accounts: 0 "TVR", 1 "Morwen", 2 "Q7B", 3 "Lomu", 4 "WSD", 5 "HN"; -1 for none.
int popup_account(const std::string& app_id, const std::string& web_package);
// The house-ads sheet index (account + 1); -1 for none.
int myad_sheet(const std::string& app_id, const std::string& web_package);
extern const std::vector<std::string> kAccounts;

}  // namespace feeds

// JsonHelper.GetArray: a list document (a top-level array of objects) read
// into records by field name; unknown keys are ignored, missing keys leave
// their field empty, and a document of the wrong shape gives no records
// (`problem` says why).
namespace JsonHelper {
template <class T>
std::vector<T> GetArray(const std::string& json, std::string* problem = nullptr);
}  // namespace JsonHelper

// Fills one record from a list element; defined for Popup_Game, WebNames and
// GameComplete's Game.
struct WebNames;
void read_record(const nlohmann::json& o, Popup_Game& out);
void read_record(const nlohmann::json& o, WebNames& out);
void read_record(const nlohmann::json& o, promo::Game& out);

// ButtonExtension.AddEventListener: adds to the button of `button` a listener
// that calls on_click(param), with the argument bound now. false when the
// object has no button.
namespace ButtonExtension {
template <class P, class F>
bool AddEventListener(eng::Object* button, P param, F on_click) {
    if (!eng::alive(button) || !button->button) return false;
    button->button->callbacks.push_back([param, on_click] { on_click(param); });
    return true;
}
}  // namespace ButtonExtension

namespace feeds {
// A member's text: a string as it is, a number as its decimal text, else "".
std::string text_of(const nlohmann::json& j, const char* key);
}  // namespace feeds

template <class T>
std::vector<T> JsonHelper::GetArray(const std::string& json, std::string* problem) {
    nlohmann::json wrapper = nlohmann::json::object();
    wrapper["data"] = feeds::parse(json);
    const nlohmann::json& data = wrapper["data"];
    std::vector<T> out;
    if (!data.is_array()) {
        if (problem) *problem = data.is_null() ? "the document is not JSON" : "the document is not a list";
        return out;
    }
    for (const auto& e : data) {
        T record{};
        if (e.is_object()) read_record(e, record);
        out.push_back(std::move(record));
    }
    return out;
}
