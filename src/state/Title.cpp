// The title screen.
#include "Title.h"

#include "Custom_Script.h"
#include "Global.h"

Title_statics& Title::statics() const { return world().statics<Title_statics>(); }

void Title::on_start() {
    Global = ::Global::of(object());
    if (!Global) {
        world().log().error("Title: the root of " + object()->path() + " has no Global script");
        return;
    }
    // 1. The room capture of a previous run is not needed any more.
    if (world().image_id("screen_bg") >= 0) world().unload_image("screen_bg");

    // 2. Offer "Resume" only with a game in progress; without one a new game loses nothing.
    Global->show("Title/Play_Page/Resume", Global->resume);
    if (!Global->resume) statics().alert_display = true;

    // 3. This run's score.
    Global->Score = world().random_range(5000, 15000);

    // 4. The normal pointer.
    if (Global->Custom_Script) Global->Custom_Script->set_cursor(0);

    // 5. The loading bar belongs to the Android build.
    Global->show("Title/ProgressBar", Global->android_build());

    // 6. The more-games popup waits out of view, its carousel on its first page.
    if (eng::Object* popup = Global->canvas_find("Game_Popup")) {
        popup->set_active(true);
        world().tweens().kill_target(popup);
        popup->local_position.y = 800;
        if (eng::Object* content = popup->find("Scroll View/Viewport/Content"))
            if (Popup_Carousel* carousel = content->get<Popup_Carousel>()) carousel->pos_set();
    }
}

void Title::start_play(bool new_game) {
    if (!Global) return;
    if (Global->web_build()) Global->play_web_ad();
    if (new_game) Global->ResetData();
    Global->show("Title", false);
    // Showing room 1 makes it the active room, which saves the game.
    for (const char* path : {"Menu", "Bg1", "black", "inventory", "inventory/Boxes"})
        Global->show(path, true);
    Global->Play_Sound("Bg_snd");
}

void Title::play_fun() { start_play(true); }

void Title::resume_fun() { start_play(false); }

void Title::inst_fun() {
    if (!Global) return;
    if (statics().alert_display) {
        Global->show("Title/inst", true);
        Global->show("Title/Play_Page", false);
    } else {
        statics().alert_display = true;
        Global->show("Title/Play_Page/Alert", true);
    }
}

void Title::alert_cancel_fun() {
    if (Global) Global->show("Title/Play_Page/Alert", false);
}

void Title::MouseDown() {
    auto& services = world().services();
    if (!services.save_capture_png) {
        world().log().warning("Title: this platform cannot capture the screen");
        return;
    }
    std::string dir = services.data_dir.empty() ? "." : services.data_dir;
    std::string path = dir + "/SomeLevel.png";
    if (!services.save_capture_png(path))
        world().log().error("Title: cannot save the screen capture " + path);
}

void Title::describe(eng::TypeBuilder<Title>& t) {
    t.method("play_fun", &Title::play_fun);
    t.method("resume_fun", &Title::resume_fun);
    t.method("inst_fun", &Title::inst_fun);
    t.method("alert_cancel_fun", &Title::alert_cancel_fun);
    t.method("MouseDown", &Title::MouseDown);
    t.shared_read_out("alert_display",
                      [](eng::World& w) { return w.statics<Title_statics>().alert_display; });
}
