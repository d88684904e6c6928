// Opening the more-games popup: at once when it has content and no close-up
// is open, otherwise it asks again every 3 seconds.
#include "state/Global.h"
#include "state/scene_util.h"

void Global::popup_open() {
    if (testing) return;
    if (zoom || inner_open || !popup_loaded) {
        cancel_invoke("popup_open");  // one pending retry, however many callers asked
        invoke("popup_open", 3);
        return;
    }
    scene::show(scene::canvas_child(*this, "Title"), false);
    scene::show(scene::canvas_child(*this, "Bg" + std::to_string(current_bg)), false);
    scene::show(scene::canvas_child(*this, "inventory"), false);
    scene::show(scene::canvas_child(*this, "black"), false);
    if (eng::Object* popup = scene::canvas_child(*this, "Game_Popup")) {
        world().tweens().kill_target(popup);
        world().tweens().move_y(popup, 0, 0.5f);
    }
    if (eng::Object* content = scene::canvas_child(*this, "Game_Popup/Scroll View/Viewport/Content"))
        if (Popup_Carousel* carousel = content->get<Popup_Carousel>()) carousel->pos_set();
}
