// The controller: the save file, start-up, per-frame work, the small
// services every script calls, and sound.
#include "Global.h"

#include <algorithm>
#include <climits>

#include "AudioManager.h"
#include "Custom_Script.h"
#include "save_file.h"

// ---- small parsers shared by the scripts ------------------------------------------------

namespace {

// Text made only of blanks gives "", which parse_number_list takes as no entry.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Takes an optional sign and then digits only, so "+5" is 5 while "-", "5a" and " 5" fail. The
// result is written only on success, and a caller's default survives a failure.
bool parse_int(const std::string& s, int& out) {
    if (s.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
        // Tested after every digit, so v never exceeds INT_MAX before it is multiplied again and
        // cannot overflow a long long. 2147483647 passes and 2147483648 fails. The test ignores
        // the sign, so -2147483648 is refused too.
        if (v > INT_MAX) return false;
    }
    out = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace

// Reads a comma-separated list and keeps its order and its duplicates. "3, x,,7" returns {3, 7}
// and adds "x" to bad; the empty piece is skipped without a report. With a null bad, unreadable
// pieces are dropped silently.
std::vector<int> parse_number_list(const std::string& text, std::vector<std::string>* bad) {
    std::vector<int> out;
    size_t start = 0;
    // The start may equal the size, after a trailing comma or for empty text. substr allows that
    // position and gives an empty piece, and the loop then ends at the break.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string piece =
            trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!piece.empty()) {
            int v = 0;
            if (parse_int(piece, v))
                out.push_back(v);
            else if (bad)
                bad->push_back(piece);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Reads the number behind a prefix of skip characters: with skip 4, "zoom12" gives 12 and "zoom"
// fails. The prefix itself is not compared, so the caller must know it matches.
bool parse_name_number(const std::string& name, size_t skip, int& out) {
    if (name.size() <= skip) return false;
    std::string digits = name.substr(skip);
    // parse_int would accept a sign, so the digits are checked first; with skip 4, "zoom-1" is
    // refused here.
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    return parse_int(digits, out);
}

// Writes a flag and grows the list when needed. Setting flag 5 in a list of 3 makes it 6 long,
// with flags 3 and 4 false.
void set_flag(Flags& flags, int i, bool value) {
    if (i < 0) return;
    if (static_cast<size_t>(i) >= flags.size()) {
        // The limit bounds growth, so a huge index from a bad name or setting cannot make the list
        // huge. Such a write is dropped, as is one with a negative index.
        if (i > kLastFlag) return;
        flags.resize(static_cast<size_t>(i) + 1, false);
    }
    flags[static_cast<size_t>(i)] = value;
}

// ---- finding things ---------------------------------------------------------------------

Global* Global::of(eng::Object* o) {
    // The controller is looked for only on the root of the object's tree, not on the parents in
    // between.
    if (!o) return nullptr;
    return o->root()->get<Global>();
}

// Logs an error when the path is missing, so it is meant for objects the scene must have. Code
// that can do without an object, such as the "blur_mc" lookup, calls find on the canvas directly
// and stays quiet.
eng::Object* Global::canvas_find(std::string_view path) const {
    eng::Object* canvas = Canvas ? Canvas : object();
    eng::Object* o = canvas->find(path);
    if (!o) world().log().error("Global: the canvas has no object \"" + std::string(path) + "\"");
    return o;
}

// Like canvas_find but below the zoom container, and with no fallback: without a container it logs
// and returns nullptr, which callers must test.
eng::Object* Global::zoom_find(std::string_view path) const {
    if (!zoom_container) {
        world().log().error("Global: no zoom container is set, so \"" + std::string(path) +
                            "\" cannot be found");
        return nullptr;
    }
    eng::Object* o = zoom_container->find(path);
    if (!o)
        world().log().error("Global: the zoom container " + zoom_container->path() + " has no object \"" +
                            std::string(path) + "\"");
    return o;
}

// A missing object has already been logged by canvas_find, so nothing more happens here.
void Global::show(std::string_view path, bool on) {
    if (eng::Object* o = canvas_find(path)) o->set_active(on);
}

void Global::open_address(const std::string& url) {
    // The opener is an optional service. Without it the address is only logged, with its
    // credentials hidden and its text made printable.
    auto& services = world().services();
    // The web build's address opener opens a new tab; the others use the system's browser.
    if (services.open_url)
        services.open_url(url);
    else
        world().log().warning("cannot open \"" + eng::printable_text(eng::hide_credentials(url)) +
                              "\": this platform opens no addresses");
}

namespace {

// A null object is passed over without a message because the lookup that failed has reported it
// already; an object that exists but has no text is reported here.
void set_text(eng::World& world, eng::Object* o, const std::string& text) {
    if (!o) return;
    if (!o->text) {
        world.log().error("Global: " + o->path() + " has no text to show \"" + text + "\"");
        return;
    }
    o->text->text = text;
}

const char* true_false(bool b) { return b ? "True" : "False"; }

}  // namespace

// ---- the save file ------------------------------------------------------------------------

std::string Global::save_path() const {
    // An empty data directory means the current one, which gives "./" followed by game_name and
    // ".txt".
    std::string dir = world().services().data_dir;
    if (dir.empty()) dir = ".";
    return dir + "/" + game_name + ".txt";
}

bool Global::save_exists() const { return world().services().storage->exists(save_path()); }

// Writes the whole progress record in one go. It can be called at any time: Click_fun calls it
// after each accepted release, on_start when there is no usable file.
void Global::SaveGame() {
    save::SaveData data = to_save_data(progress);
    std::string error;
    if (save::write(*world().services().storage, save_path(), data, error)) {
        ++saves_written;
        // Replaced only after the write succeeded, so last_saved matches what reached the storage.
        // The data is moved, so it must not be read below this line.
        last_saved = std::move(data);
        has_last_saved = true;
        if (failing_saves_ > 0)
            world().log().info("saved again to " + save_path() + " after " + std::to_string(failing_saves_) +
                               " failed saves");
        failing_saves_ = 0;
        save_error_.clear();
    } else {
        // The next save tries again. A disk that stays full fails every save
        // the same way: the reason is logged when it first appears, not at
        // each save.
        ++save_failures;
        // save_failures counts every failure of the run, while failing_saves_ counts only those in
        // a row. After three failures a good save logs "after 3 failed saves" and sets the second
        // back to 0.
        ++failing_saves_;
        if (error != save_error_) world().log().error(error);
        save_error_ = error;
    }
    // Called after a failed write as well as a good one.
    if (web_build()) call_page_function("SyncFiles");
}

void Global::LoadGame() {
    // Cleared first, so both early returns leave it false and on_start can tell a loaded game from
    // one that must begin anew. In those cases progress is not touched.
    save_loaded = false;
    save::SaveData data;
    std::string message;
    switch (save::load(*world().services().storage, save_path(), data, message)) {
        case save::LoadResult::Missing:
            world().log().info("There is no save data!");
            return;
        case save::LoadResult::Damaged:
            // The file was moved aside (the message says where); the game starts fresh.
            world().log().warning(message + "; starting a new game");
            return;
        case save::LoadResult::Loaded:
            break;
    }
    save_loaded = true;
    // A loaded file can still come with a message; it is logged as a warning and the data is used
    // all the same.
    if (!message.empty()) world().log().warning(message);
    progress = from_save_data(std::move(data));
}

void Global::ResetData() {
    // Returns before progress is touched when there is no file.
    if (!save_exists()) return;
    std::string error;
    if (world().services().storage->remove(save_path(), error) == eng::RemoveResult::Failed)
        world().log().error(error);
    // From here last_saved no longer counts as a saved state, until the next good write sets the
    // mark again.
    has_last_saved = false;
    progress = Progress{};
    world().log().info("Data reset complete!");
}

// ---- start-up and frame ----------------------------------------------------------------------

void Global::on_start() {
    // Must come before the scaler and the other steps of start-up, which use Canvas directly.
    if (!Canvas) Canvas = object();
    eng::Log& log = world().log();

    // 1. The canvas follows the screen height on Android, the width elsewhere.
    world().canvas_scaler().canvas = Canvas;
    world().canvas_scaler().match = android_build() ? 1.0f : 0.0f;

    // 2. The entry point of the inventory.
    if (eng::Object* box = canvas_find("Box")) {
        // If the scene has no "Box", ibox_pos keeps the value it had.
        ibox_pos = box->local_position;
        box->set_active(false);
    }
    show("inventory", false);

    // 3. The instruction text.
    if (inst_txt) set_text(world(), inst_txt, instruction);

    // 4. Load the save file, or write a fresh one.
    if (save_exists()) {
        LoadGame();
        // LoadGame returns nothing, so save_loaded is the only sign of how it went.
        if (save_loaded)
            log.info("load game");
        else
            SaveGame();  // the file was damaged (LoadGame moved it aside): a new game, saved at once
    } else {
        log.info("save file not exist");
        // A write cut off before any save was whole leaves only its temporary file.
        world().services().storage->remove_leftovers(save_path());
        SaveGame();
    }

    // 5.-7. The title screen.
    if (testing) show("Title/Test_Btn", true);
    if (testing) show("Title/Dialogs_Btn", true);
    set_text(world(), canvas_find("Title/version"), current_version);
    show("black", false);
    show("Title", true);

    // 8. The look of the bar slots.
    box_change_fun();

    // Looked up once and kept, because on_update uses both each frame and a failing lookup there
    // would log an error every frame. It also has to come before the early return of the web
    // build.
    pop_up_btn_ = canvas_find("inventory/pop_up_btn");
    zoom_close_ = zoom_find("zoom_close");

    // 9. The web build checks which site hosts it.
    if (web_build()) {
        // The return skips the Android step, which does not apply to a web build.
        check_website(0);
        return;
    }
    // 10. The Android build has no site or store buttons.
    if (android_build()) {
        show("inventory/Web_logo", false);
        show("inventory/Android_link", false);
        // Found directly on the canvas instead of through show, so a scene without this banner
        // logs no error.
        if (eng::Object* banner = Canvas->find("Title/Android_Title Banner")) banner->set_active(false);
    }
}

// Sets the visibility of both buttons again in every frame from the current state. Another script
// that shows or hides them is overruled at the next update; to change what is seen, change the
// flags.
void Global::on_update() {
    if (zoom || inner_open) {
        // The pointers were taken at start, so each use asks alive() first in case the object has
        // gone since.
        if (alive(pop_up_btn_)) pop_up_btn_->set_active(false);
        if (alive(zoom_close_)) {
            zoom_close_->local_scale = {100, 100, 1};
            zoom_close_->set_active(true);
        }
    } else {
        // All three must hold: a room has been entered, the popup is loaded and test mode is off.
        if (alive(pop_up_btn_)) pop_up_btn_->set_active(Bg_Entered && popup_loaded && !testing);
        if (alive(zoom_close_)) zoom_close_->set_active(false);
    }
    // The escape key and the back key do the same thing here.
    if (world().key_down(eng::Key::Escape) || world().key_down(eng::Key::Back)) {
        // The notebook's page closes on this key itself (its script runs after
        // this one in the frame), so the key does not also ask to quit.
        eng::Object* notebook = Canvas ? Canvas->find("notebook") : nullptr;
        const bool notebook_open = notebook && notebook->active_in_hierarchy();
        if (notebook_open) {
            // left to the notebook
        } else if (ZED_Script) {
            ZED_Script->Quit_fun();
        } else {
            world().log().warning("Global: the back key has no quit question to ask (no ZED_Script is set)");
        }
    }
}

// Opens the input gate that Click_fun closes on release, and hides "blur_mc" if the canvas has
// one.
void Global::mouse_enab_fun() {
    if (eng::Object* blur = (Canvas ? Canvas : object())->find("blur_mc")) blur->set_active(false);
    mouse_enabled = true;
}

// Ends a move of the inventory box: the box may move again and no longer counts as moving.
void Global::i_box_move_enab_fun() {
    i_box_move = true;
    ibox_moving = false;
}

// True when all val2 flags of hit_arr from val1 on are set. condition_check(4, 3) looks at flags
// 4, 5 and 6; with only two of them set the count is 2 and the answer is false. A val2 of zero or
// less asks for nothing and is met.
bool Global::condition_check(int val1, int val2) const {
    if (val2 <= 0) return true;
    int count = 0;
    for (int i = val1; i < val1 + val2; ++i)
        if (flag(hit_arr, i)) ++count;
    return count >= val2;
}

void Global::shake_effect() {
    eng::Object* canvas = Canvas ? Canvas : object();
    // A shake still running ends where it started before the next one begins,
    // so repeated shakes never leave the canvas off its place.
    world().tweens().kill_target(canvas, true);
    world().tweens().shake_position(canvas, 0.5f, {0.1f, 0.1f, 0}, 10, 90, false, true);
    // Vibration is an optional service, so it is tested before the call.
    if (world().services().vibrate) world().services().vibrate();
}

// Shows a line in the "text" object under the canvas's "say" box. A scene without that box, or
// whose "text" holds no text, still gets the line in the log.
void Global::say(const std::string& line) {
    eng::Object* canvas = Canvas ? Canvas : object();
    eng::Object* box = canvas->find("say");
    eng::Object* words = box ? box->find("text") : nullptr;
    if (!words || !words->text) {
        world().log().info("say: " + line);
        return;
    }
    words->text->text = line;
    box->set_active(true);
    world().log().info("say: " + line);
    // A new line restarts the time it stays: long enough to read it, 1.5 s
    // and a twentieth of a second a letter, at most 5 s.
    cancel_invoke("say_hide_fun");
    // A line of 20 characters stays 1.5 + 0.05 * 20 = 2.5 s, and from 70 characters on the limit
    // of 5 s applies. size() counts bytes, so a letter stored in several bytes adds more time.
    invoke("say_hide_fun", std::min(5.0f, 1.5f + 0.05f * static_cast<float>(line.size())));
}

// Called by name through the delay that say() sets.
void Global::say_hide_fun() {
    eng::Object* canvas = Canvas ? Canvas : object();
    if (eng::Object* box = canvas->find("say")) box->set_active(false);
}

// There is one effect object for the whole scene. It is moved to the node and played there, so a
// second call soon after takes it away from the first place.
void Global::open_eff_fun(eng::Object* node) {
    if (!Custom_Script || !Custom_Script->open_eff) {
        world().log().warning("Global: no open effect is set in Custom_Script");
        return;
    }
    if (!node) return;
    eng::Object* eff = Custom_Script->open_eff;
    eff->set_world_position(node->world_position());
    eff->play_particles();
}

// Fills the test panel. In a zoom view it shows all four values; outside one, zoomnum is shown as
// the "Hint Showing-" text in the "clue" line and the other lines are emptied. With testing off it
// only hides the panel.
void Global::test_fun(const std::string& zoomnum, bool clue, const std::string& remove, int hint) {
    if (!testing_mc) return;
    if (!testing) {
        testing_mc->set_active(false);
        return;
    }
    // Logs a missing part and hands back nullptr, which set_text and the tests of view accept, so
    // an incomplete panel still shows the parts it has.
    auto part = [&](const char* name) {
        eng::Object* o = testing_mc->find(name);
        if (!o)
            world().log().error("Global: the test panel " + testing_mc->path() + " has no \"" + name + "\"");
        return o;
    };
    eng::Object* view = part("view");
    if (zoom) {
        if (view) view->set_active(true);
        set_text(world(), part("zoom"), "Zoom-" + zoomnum);
        set_text(world(), part("clue"), std::string("Clue-") + true_false(clue));
        set_text(world(), part("i_remove"), "Remove-" + remove);
        set_text(world(), part("hint"), "Hint-" + std::to_string(hint));
    } else {
        set_text(world(), part("zoom"), "");
        set_text(world(), part("i_remove"), "");
        set_text(world(), part("hint"), "");
        set_text(world(), part("clue"), "Hint Showing-" + zoomnum);
        if (view) view->set_active(false);
    }
    testing_mc->set_active(true);
}

// With testing false, later calls of test_fun keep the panel hidden, and on_update may show the
// popup button again.
void Global::testing_disable() {
    show("Title/Test_Btn", false);
    testing = false;
    if (testing_mc) testing_mc->set_active(false);
}

namespace {

// An object may carry a sprite, an image or both, and each one present is changed. The name and
// its id are written together so that they keep meaning the same picture.
void set_look(eng::World& world, eng::Object* o, const std::string& image) {
    if (!o) return;
    int id = world.image_id(image);
    if (o->sprite) {
        o->sprite->image = image;
        o->sprite->image_id = id;
    }
    if (o->image) {
        o->image->image = image;
        o->image->image_id = id;
    }
}

}  // namespace

void Global::box_change_fun() {
    // box_sprite knows looks 1 to 6, so this relies on random_range leaving out its upper bound.
    // The number is drawn before the check below, so one draw is used up whether or not
    // Custom_Script is set.
    int k = world().random_range(1, 7);
    if (!Custom_Script) {
        world().log().warning("Global: no Custom_Script is set, so the bar slots keep their look");
        return;
    }
    const std::string& image = Custom_Script->box_sprite(k);
    // A negative id means the scene declares no such image. Leaving here, before anything is
    // changed, keeps "Box", iBox and box_look in agreement with each other.
    if (world().image_id(image) < 0) {
        world().log().error("Custom_Script: box_sprite" + std::to_string(k) + " names the image \"" + image +
                            "\", which the scene does not declare");
        return;
    }
    set_look(world(), (Canvas ? Canvas : object())->find("Box"), image);
    set_look(world(), iBox, image);
    box_look = k;
}

// ---- sound ---------------------------------------------------------------------------------

void Global::Play_Sound(const std::string& snd_name) {
    // The effects switch does not apply to "Bg_snd", the one name that plays even while vfx_sound
    // is false.
    if (snd_name != "Bg_snd" && !vfx_sound) return;
    if (AudioManager* manager = world().find_script<AudioManager>())
        manager->Play_Sound(snd_name);
    else
        world().log().warning("Global: no AudioManager in the scene to play \"" + snd_name + "\"");
}

// Does not ask the effects switch, so a sound started before the effects were turned off can still
// be stopped.
void Global::Stop_Sound(const std::string& snd_name) {
    if (AudioManager* manager = world().find_script<AudioManager>())
        manager->Stop_Sound(snd_name);
    else
        world().log().warning("Global: no AudioManager in the scene to stop \"" + snd_name + "\"");
}

// ---- the type table ------------------------------------------------------------------------

namespace {

// How the driver shows the progress record's fields: the flags and the
// inventory as arrays.
eng::json progress_json(const Flags& flags) { return flags; }
// The overload is picked by the type of the field being visited. The inventory is shown as its
// items, without its capacity, which has a read-out of its own.
eng::json progress_json(const InvList& list) { return list.items(); }
eng::json progress_json(bool b) { return b; }

}  // namespace

// Registers the settings a scene may give with field, the run-time state with read_out and the
// calls made by name with method. A string here is what scenes, the driver and invoke use, so
// changing one means changing its users as well.
void Global::describe(eng::TypeBuilder<Global>& t) {
    t.field("website_name", &Global::website_name);
    t.field("web_package", &Global::web_package);
    t.field("walkthrough", &Global::walkthrough);
    t.field("youtube", &Global::youtube);
    t.field("android", &Global::android);
    t.field("instruction", &Global::instruction);
    t.field("testing", &Global::testing);
    t.field("Canvas", &Global::Canvas);
    t.field("zoom_container", &Global::zoom_container);
    t.field("ZED_Script", &Global::ZED_Script);
    t.field("MyScreenShot", &Global::MyScreenShot);
    t.field("Zoom_Touch", &Global::Zoom_Touch);
    t.field("box_add", &Global::box_add);
    t.field("iBox", &Global::iBox);
    t.field("obj_coll_eff", &Global::obj_coll_eff);
    t.field("BlueStar_eff", &Global::BlueStar_eff);
    t.field("Boxes", &Global::Boxes);
    t.field("Custom_Script", &Global::Custom_Script);
    t.field("inst_txt", &Global::inst_txt);
    t.field("tween_mc", &Global::tween_mc);
    t.field("testing_mc", &Global::testing_mc);
    t.field("Prefab_Move_effect", &Global::Prefab_Move_effect);
    t.field("popup_number", &Global::popup_number);
    t.field("game_type", &Global::game_type);

    // Run-time state, which the automation driver reads out and dumps beside
    // the settings above (`expect state current_bg 2`); no scene sets it.
    // The progress record's fields under their own names, in its order:
    size_t index = 0;
    // A default record, visited only for the names of its fields; the values come from the live
    // progress when a read-out is asked for.
    const Progress names;
    visit_progress(names, [&](const char* name, const auto&) {
        // Each read-out captures its own position by value, since it runs after describe has
        // returned. It walks the live record and takes the field at that position: the third has
        // index 2, so k passes 0 and 1 and matches at 2. This needs visit_progress to go through
        // the fields in the same order every time.
        t.read_out(name, [index](const Global& g) {
            eng::json value;
            size_t k = 0;
            visit_progress(g.progress, [&](const char*, const auto& field) {
                if (k++ == index) value = progress_json(field);
            });
            return value;
        });
        ++index;
    });
    t.read_out("inv_arr_capacity", [](const Global& g) { return g.inv_arr.capacity(); });
    t.read_out("current_bg", &Global::current_bg);
    t.read_out("left_bg_num", &Global::left_bg_num);
    t.read_out("right_bg_num", &Global::right_bg_num);
    t.read_out("zoom", &Global::zoom);
    t.read_out("current_zoom", &Global::current_zoom);
    t.read_out("inner_open", &Global::inner_open);
    t.read_out("current_inner_num", &Global::current_inner_num);
    t.read_out("current_inner_box", &Global::current_inner_box);
    t.read_out("inner_arr", &Global::inner_arr);
    // n is captured by value for the same reason. Element 0 of inner_arr gets no read-out here,
    // and a list not present reads as null: with 4 elements, "inner1" to "inner3" have values and
    // "inner4" to "inner10" are null.
    for (size_t n = 1; n <= 10; ++n)  // the inner-view lists one by one: "inner3"
        t.read_out("inner" + std::to_string(n), [n](const Global& g) {
            return n < g.inner_arr.size() ? eng::json(g.inner_arr[n]) : eng::json(nullptr);
        });
    t.read_out("mouse_enabled", &Global::mouse_enabled);
    t.read_out("menu_open", &Global::menu_open);
    t.read_out("tween_val", &Global::tween_val);
    t.read_out("remove_iobj", &Global::remove_iobj);
    t.read_out("i_box_move", &Global::i_box_move);
    t.read_out("ibox_moving", &Global::ibox_moving);
    t.read_out("ibox_pos", &Global::ibox_pos);
    t.read_out("Bg_Entered", &Global::Bg_Entered);
    t.read_out("vfx_sound", &Global::vfx_sound);
    t.read_out("ss_scale", &Global::ss_scale);
    t.read_out("screen_fit", &Global::screen_fit);
    t.read_out("Score", &Global::Score);
    t.read_out("game_name", &Global::game_name);
    t.read_out("current_version", &Global::current_version);
    t.read_out("Pause", &Global::Pause);
    t.read_out("bg_music", &Global::bg_music);
    t.read_out("ibox_gap", &Global::ibox_gap);
    t.read_out("Canvas_scale", &Global::Canvas_scale);
    t.read_out("current_zoom_mc", &Global::current_zoom_mc);
    t.read_out("ad_json", &Global::ad_json);
    t.read_out("ad_alert_val", &Global::ad_alert_val);
    t.read_out("popup_loaded", &Global::popup_loaded);
    t.read_out("popup_current_level", &Global::popup_current_level);
    t.read_out("my_ads_approved", &Global::my_ads_approved);
    t.read_out("my_Ita_ads_loaded", &Global::my_Ita_ads_loaded);
    t.read_out("my_Bta_ads_loaded", &Global::my_Bta_ads_loaded);
    // myad_json_url and popup_json_url may carry the feeds' API key: the
    // feeds read them out, hidden (Feed_Settings in promo/feeds.cpp).
    t.read_out("box_look", &Global::box_look);
    // Worked out anew at each read, so it follows a change of game_name or of the data directory.
    t.read_out("save_path", [](const Global& g) { return g.save_path(); });
    t.read_out("save_exists", [](const Global& g) { return g.save_exists(); });
    t.read_out("saves_written", &Global::saves_written);
    t.read_out("save_failures", &Global::save_failures);
    // Without an audio service this reads as false, not as null.
    t.read_out("audio_paused", [](const Global& g) {
        const eng::Audio* audio = g.world().services().audio;
        return audio ? audio->paused() : false;
    });

    // Methods reached by name: delayed calls and buttons of the scene.
    t.method("SaveGame", &Global::SaveGame);
    t.method("LoadGame", &Global::LoadGame);
    t.method("ResetData", &Global::ResetData);
    // Click_fun::on_release invokes this one on Global by this exact string, and the input gate it
    // closed stays shut until the call arrives.
    t.method("mouse_enab_fun", &Global::mouse_enab_fun);
    // say() both cancels and schedules the call by this string.
    t.method("say_hide_fun", &Global::say_hide_fun);
    t.method("i_box_move_enab_fun", &Global::i_box_move_enab_fun);
    t.method("shake_effect", &Global::shake_effect);
    t.method("bg_change_eff", &Global::bg_change_eff);
    t.method("testing_disable", &Global::testing_disable);
    t.method("box_change_fun", &Global::box_change_fun);
    t.method("down_arw_fun", &Global::down_arw_fun);
    t.method("up_arw_fun", &Global::up_arw_fun);
    t.method("iobj_remove_global", &Global::iobj_remove_global);
    t.method("popup_open", &Global::popup_open);
    // The hosting page of the web build reports its domain by this call.
    t.method("zelmo_call", &Global::zelmo_call);
    t.method("play_web_ad", &Global::play_web_ad);
    t.method("gd_ads_calling", &Global::gd_ads_calling);
    t.method("skip_adfun", &Global::skip_adfun);
    t.method("skip_ad_alert_show", &Global::skip_ad_alert_show);
    t.method("ad_alert_hide", &Global::ad_alert_hide);
}
