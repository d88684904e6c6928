// The game-list feeds: addresses, requests, spreadsheet and list reading,
// account choice and downloaded sprites.
#include "state/feeds.h"

#include <cctype>

#include "state/Global.h"

namespace {

// A feed address of the shared state as the driver shows it: the key hidden.
eng::json shown_address(eng::World& world, std::string Global::*address) {
    ::Global* g = world.find_script<::Global>();
    // Without a Global script the read-out is null, which differs from the empty text of an
    // address not yet set.
    return g ? eng::json(feeds::shown(world, g->*address)) : eng::json(nullptr);
}

}  // namespace

void Feed_Settings::describe(eng::TypeBuilder<Feed_Settings>& t) {
    t.field("sheets_host", &Feed_Settings::sheets_host);
    t.field("portal_host", &Feed_Settings::portal_host);
    t.field("maker_host", &Feed_Settings::maker_host);
    t.field("popup_sheet_id", &Feed_Settings::popup_sheet_id);
    t.field("myad_sheet_id", &Feed_Settings::myad_sheet_id);
    t.field("api_key", &Feed_Settings::api_key).secret();
    t.field("popup_folder", &Feed_Settings::popup_folder);
    t.field("complete_folder", &Feed_Settings::complete_folder);
    t.field("ad_folder", &Feed_Settings::ad_folder);
    t.field("maker_site", &Feed_Settings::maker_site);
    t.field("social_page", &Feed_Settings::social_page);
    t.field("ca_file", &Feed_Settings::ca_file);
    t.field("connect_timeout", &Feed_Settings::connect_timeout);
    t.field("request_timeout", &Feed_Settings::request_timeout);
    t.field("max_document_bytes", &Feed_Settings::max_document_bytes);
    t.field("max_image_bytes", &Feed_Settings::max_image_bytes);
    t.field("max_image_side", &Feed_Settings::max_image_side);
    // The feed addresses the shared state holds may carry the API key: the
    // driver reads them out hidden.
    t.shared_read_out("myad_json_url",
                      [](eng::World& w) { return shown_address(w, &Global::myad_json_url); });
    t.shared_read_out("popup_json_url",
                      [](eng::World& w) { return shown_address(w, &Global::popup_json_url); });
}

namespace feeds {

// The position is the account number popup_account returns, from 0 for TVR to 5 for HN, so a
// change of order here needs the same change there.
const std::vector<std::string> kAccounts = {"TVR", "Morwen", "Q7B", "Lomu", "WSD", "HN"};

// Falls back to the built-in defaults when the scene has no Feed_Settings. Each call also
// registers the key with the web service; address, fetch and shown all pass through here, so the
// key is known before a request is made or an address is shown.
const Feed_Settings& settings(eng::World& world) {
    static const Feed_Settings defaults;  // constant: never written
    const Feed_Settings* s = world.find_script<Feed_Settings>();
    if (!s) s = &defaults;
    if (eng::Http* http = world.services().http) http->add_secret(s->api_key);
    return *s;
}

namespace {

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A host name, with an optional port: letters, digits, '.', '-', ':' and the brackets of [::1].
bool valid_host(const std::string& h) {
    // 253 is the longest host name DNS allows. Refusing '/', '?' and '@' keeps the setting from
    // spilling into other parts of the address.
    if (h.empty() || h.size() > 253) return false;
    for (unsigned char c : h)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']')) return false;
    return true;
}
// An id, key or folder name: letters, digits, '-' and '_'.
bool valid_word(const std::string& w) {
    if (w.empty() || w.size() > 200) return false;
    // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes. The accepted characters need no escaping in a path or query.
    for (unsigned char c : w)
        if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
    return true;
}

}  // namespace

// Builds the address of a feed from the settings, or returns an empty text when a setting it needs
// is empty or malformed. fetch answers that empty text with a finished, failed request, so a feed
// that is switched off needs no special path.
std::string address(eng::World& world, Feed feed) {
    const Feed_Settings& s = settings(world);
    bool android = world.services().platform == eng::PlatformKind::Android;
    std::string host, path;
    // Each setting that goes into the path, paired with its name so that a refusal can say which
    // one is at fault. The pointers lead into s and are used only during this call.
    std::vector<std::pair<const char*, const std::string*>> words;
    switch (feed) {
        case Feed::PopupSheet:
        case Feed::MyAdSheet: {
            const std::string& id = feed == Feed::PopupSheet ? s.popup_sheet_id : s.myad_sheet_id;
            host = s.sheets_host;
            words = {{feed == Feed::PopupSheet ? "popup_sheet_id" : "myad_sheet_id", &id},
                     {"api_key", &s.api_key}};
            // Put together before the id and key are checked; it leaves the function only after
            // the loop below has accepted both.
            path = "/v4/spreadsheets/" + id + "?includeGridData=true&key=" + s.api_key;
            break;
        }
        case Feed::PopupPortal:
            host = s.portal_host;
            words = {{"popup_folder", &s.popup_folder}};
            path = "/" + s.popup_folder + (android ? "/Android_Popup.json" : "/TVR_Popup.json");
            break;
        case Feed::PopupMaker:
            host = s.maker_host;
            path = android ? "//games/Zelmo3D/Game_Popup/Android_Popup.json"
                           : "//games/Zelmo3D/Game_Popup/TVR_Popup.json";
            break;
        case Feed::Complete:
            host = s.portal_host;
            words = {{"complete_folder", &s.complete_folder}};
            path = "/" + s.complete_folder + "/zelmo_game.json";
            break;
        case Feed::AdPortal:
            host = s.portal_host;
            words = {{"ad_folder", &s.ad_folder}};
            path = "/" + s.ad_folder + "/Ad_Controller.json";
            break;
        case Feed::AdMaker:
            host = s.maker_host;
            path = "/games/Zelmo3D/JSON/Ad_Controller.json";
            break;
    }
    const char* host_setting = feed == Feed::PopupSheet || feed == Feed::MyAdSheet ? "sheets_host"
                               : feed == Feed::PopupMaker || feed == Feed::AdMaker ? "maker_host"
                                                                                   : "portal_host";
    // An empty setting switches its feed off (info); a malformed one is a fault (warning).
    auto refuse = [&](const char* setting, const std::string& why) {
        // The log level hangs on this exact wording: a caller that phrased an empty setting
        // differently would turn the info line into a warning.
        world.log().write(why == "is empty" ? eng::LogLevel::Info : eng::LogLevel::Warning,
                          std::string("feeds: the setting Feed_Settings.") + setting + " " + why +
                              ", so that feed is not fetched");
        return std::string();
    };
    // Tested before valid_host, which also rejects an empty text and would report a feed that is
    // merely switched off as malformed.
    if (host.empty()) return refuse(host_setting, "is empty");
    if (!valid_host(host)) return refuse(host_setting, "is not a host name");
    // The maker feeds have no words, since their paths are fixed, so for them only the host is
    // checked.
    for (auto& [name, value] : words) {
        if (value->empty()) return refuse(name, "is empty");
        if (!valid_word(*value))
            return refuse(name, "holds characters other than letters, digits, '-' and '_'");
    }
    return "https://" + host + path;
}

// Starts a request with the limits from the settings. With no address or no web service it returns
// a request that is already done and carries an error, so a caller waiting on done does not hang.
std::shared_ptr<eng::HttpRequest> fetch(eng::World& world, const std::string& url, bool image) {
    const Feed_Settings& s = settings(world);
    eng::HttpOptions o;
    o.ca_file = s.ca_file;
    // Zero or a negative number selects the fallback instead of meaning "no limit": a
    // connect_timeout of 0 becomes 5 and a request_timeout of -1 becomes 15.
    o.connect_timeout = s.connect_timeout > 0 ? s.connect_timeout : 5;
    o.request_timeout = s.request_timeout > 0 ? s.request_timeout : 15;
    int cap = image ? s.max_image_bytes : s.max_document_bytes;
    // The fallback of 1 << 20 is 1,048,576 bytes, for pictures and documents alike.
    o.max_bytes = cap > 0 ? size_t(cap) : size_t(1) << 20;
    o.image = image;
    o.max_image_side = s.max_image_side > 0 ? s.max_image_side : 2048;
    eng::Http* http = world.services().http;
    if (http && !url.empty()) return http->get(url, o);
    auto r = std::make_shared<eng::HttpRequest>();
    r->done = true;
    r->url = url;
    r->hidden_url = shown(world, url);
    r->error = url.empty() ? "no address" : "this build makes no web requests";
    return r;
}

std::string shown(eng::World& world, const std::string& url) {
    if (eng::Http* http = world.services().http) {
        settings(world);  // registers the key
        return http->hide(url);
    }
    // Without a service the key is hidden the same way.
    return eng::hide_secrets(url, {settings(world).api_key});
}

// Registers a finished download as a world image and returns its description. A failed request
// gives an empty sprite, which put_sprite ignores. The "download:" prefix is part of the name
// under which put_sprite looks up the image id, so the image has to be added first.
IconSprite make_sprite(eng::World& world, const eng::HttpRequest& done) {
    IconSprite s;
    if (!done.ok || done.image_path.empty()) return s;
    s.image = "download:" + done.image_path;
    s.width = done.width;
    s.height = done.height;
    world.add_image(s.image, done.image_path, done.width, done.height);
    return s;
}

void put_sprite(eng::Object* o, const IconSprite& sprite) {
    // The target may be gone by the time its download ends. An empty sprite leaves the present
    // picture in place.
    if (!eng::alive(o) || sprite.empty()) return;
    int id = o->world().image_id(sprite.image);
    if (o->image) {
        // A downloaded picture has a shape of its own: fitted into the rect
        // the scene gave, never stretched over it.
        o->image->image = sprite.image;
        o->image->image_id = id;
        o->image->fit = true;
    } else if (o->sprite) {
        o->sprite->image = sprite.image;
        o->sprite->image_id = id;
        // Converts pixels to world units: at 100 pixels per unit, a picture 256 pixels wide
        // becomes 2.56 units wide.
        o->sprite->size = {float(sprite.width) / sprite.pixels_per_unit,
                           float(sprite.height) / sprite.pixels_per_unit};
    }
}

// --- documents ---------------------------------------------------------------------

nlohmann::json parse(const std::string& text) {
    // The false turns off exceptions, so broken text yields a discarded value. It is swapped for
    // null, which the readers below treat as a document with nothing in it.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    return j.is_discarded() ? nlohmann::json() : j;
}

namespace {

// Missing members and elements read as null, as the reader's node tree does.
const nlohmann::json& member(const nlohmann::json& j, const char* key) {
    // Static because a reference to it is returned; a local null would be gone by then. Other
    // results point into the document, which must therefore outlive them.
    static const nlohmann::json null_node;
    if (!j.is_object()) return null_node;
    auto it = j.find(key);
    return it == j.end() ? null_node : *it;
}
const nlohmann::json& element(const nlohmann::json& j, size_t i) {
    static const nlohmann::json null_node;
    return j.is_array() && i < j.size() ? j[i] : null_node;
}

// Gives a JSON value as text; null, objects and arrays become an empty text.
std::string value_text(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) {
        // Whole numbers read as integers, as the sheet shows them; the range
        // is checked before the conversion (one beyond long long is undefined).
        double d = v.get<double>();
        // 12.0 reads as "12", while 2.5 fails the comparison and is dumped as it is. Values of
        // 1e15 and beyond, either way, are dumped too.
        if (d > -1e15 && d < 1e15 && d == static_cast<double>(static_cast<long long>(d)))
            return std::to_string(static_cast<long long>(d));
        return v.dump();
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return "";
}

const nlohmann::json& sheet(const nlohmann::json& doc, int s) {
    // A negative index becomes the largest size_t, which element finds out of range, so a "no
    // sheet" of -1 reads as null instead of wrapping to a real sheet.
    return element(member(doc, "sheets"), s < 0 ? size_t(-1) : size_t(s));
}

}  // namespace

std::string sheet_title(const nlohmann::json& doc, int s) {
    const nlohmann::json& t = member(member(sheet(doc, s), "properties"), "title");
    return t.is_string() ? t.get<std::string>() : "";
}

// Reads the top-left block of at most 11 by 11 cells. The table has 11 rows even when the sheet
// has fewer, and each row is only as long as its unbroken run of filled cells.
Table sheet_walk(const nlohmann::json& doc, int s) {
    Table table(11);
    const nlohmann::json& rows = member(element(member(sheet(doc, s), "data"), 0), "rowData");
    for (size_t r = 0; r <= 10; ++r) {
        const nlohmann::json& row = element(rows, r);
        // The first absent row ends the walk; a row that is there but has no cells just stays
        // empty, and the walk goes on.
        if (row.is_null()) break;
        for (size_t c = 0; c <= 10; ++c) {
            const nlohmann::json& entered = member(element(member(row, "values"), c), "userEnteredValue");
            // A gap ends the row, so that later cells never shift left: "a", blank, "c" gives only
            // "a". sheet_cell can still read the "c".
            if (!entered.is_object() || entered.empty()) break;
            // The entered value is an object with a single member named after its type, such as
            // stringValue or numberValue, so the first member is taken whatever its name.
            const nlohmann::json& first = entered.begin().value();
            if (first.is_null()) break;
            table[r].push_back(value_text(first));
        }
    }
    return table;
}

// Reads one cell directly, with no 11-row limit and no stop at gaps; a missing sheet, row or cell
// gives an empty text.
std::string sheet_cell(const nlohmann::json& doc, int s, size_t r, size_t c) {
    const nlohmann::json& rows = member(element(member(sheet(doc, s), "data"), 0), "rowData");
    const nlohmann::json& entered =
        member(element(member(element(rows, r), "values"), c), "userEnteredValue");
    if (!entered.is_object() || entered.empty()) return "";
    return value_text(entered.begin().value());
}

// Rows from sheet_walk differ in length, so both indexes are checked and a position outside reads
// as an empty text.
std::string cell(const Table& t, size_t r, size_t c) {
    return r < t.size() && c < t[r].size() ? t[r][c] : "";
}

// The order decides when several names match. The first four look at id alone and win over web: an
// id holding "Q7B" gives 2 even when web holds "TVR". Nothing matching gives -1.
int popup_account(const std::string& id, const std::string& web) {
    if (has(id, "Q7B")) return 2;
    if (has(id, "Lomu")) return 3;
    if (has(id, "WSD")) return 4;
    if (has(id, "HN")) return 5;
    if (has(id, "TVR") || has(web, "TVR")) return 0;
    // The search is case-sensitive, hence both spellings.
    if (has(id, "Morwen") || has(id, "morwen") || has(web, "Morwen") || has(web, "morwen")) return 1;
    return -1;
}

int myad_sheet(const std::string& id, const std::string& web) {
    int a = popup_account(id, web);
    // The sheets are numbered one past the accounts: account 0 uses sheet 1 and account 5 sheet 6.
    // The -1 is passed on as it is, since adding 1 would turn it into sheet 0.
    return a < 0 ? -1 : a + 1;
}

std::string text_of(const nlohmann::json& j, const char* key) { return value_text(member(j, key)); }

}  // namespace feeds

// Overwrites each field listed here, so a member missing from the feed clears the old text. A
// number is accepted as well: a No of 7 becomes "7".
void read_record(const nlohmann::json& o, Popup_Game& g) {
    g.No = feeds::text_of(o, "No");
    g.Account = feeds::text_of(o, "Account");
    g.Name = feeds::text_of(o, "Name");
    g.Play_Type = feeds::text_of(o, "Play_Type");
    g.Gameurl = feeds::text_of(o, "Gameurl");
    g.IconUrl = feeds::text_of(o, "IconUrl");
}

// A missing list becomes an empty text, and the result does not show whether it was absent or
// blank.
void read_record(const nlohmann::json& o, WebNames& w) {
    w.gd_websites = feeds::text_of(o, "gd_websites");
    w.a4g_websites = feeds::text_of(o, "a4g_websites");
    w.adinplay_websites = feeds::text_of(o, "adinplay_websites");
    w.cpm_websites = feeds::text_of(o, "cpm_websites");
    w.others_ad = feeds::text_of(o, "others_ad");
}

// Sets only these three texts; anything else the record holds keeps its value.
void read_record(const nlohmann::json& o, promo::Game& g) {
    g.Gameurl = feeds::text_of(o, "Gameurl");
    g.IconUrl = feeds::text_of(o, "IconUrl");
    g.Name = feeds::text_of(o, "Name");
}
