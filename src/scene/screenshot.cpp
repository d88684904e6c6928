// Screen capture through the screenshot package: the picture of the last
// capture, its scale to the height of its container, and Global.ss_scale.
#include <string>

#include "scene/MyScreenShot.h"
#include "state/Global.h"
#include "state/scene_util.h"

void MyScreenShot::describe(eng::TypeBuilder<MyScreenShot>& t) {
    t.field("m_Texture", &MyScreenShot::m_Texture);
    t.field("m_ImageContainer", &MyScreenShot::m_ImageContainer);
    t.field("subscriptions", &MyScreenShot::subscriptions);
    t.field("captures_ended", &MyScreenShot::captures_ended);
    t.method("OnSaveCallback", &MyScreenShot::OnSaveCallback);
    t.method("OnDiscardCallback", &MyScreenShot::OnDiscardCallback);
}

MyScreenShot::~MyScreenShot() {
    // The package outlives the scene: leave no subscription that points here.
    if (m_ScreenshotManager)
        while (m_ScreenshotManager->capture_end.remove(this)) {
        }
}

eng::shots::ScreenshotManager* MyScreenShot::manager() {
    if (!m_ScreenshotManager) m_ScreenshotManager = world().services().screenshots;
    return m_ScreenshotManager;
}

void MyScreenShot::on_start() {
    Global = ::Global::of(object());
    if (Global && !Global->MyScreenShot) Global->MyScreenShot = this;
    if (!manager())
        world().log().warning("MyScreenShot: this platform has no screenshot package; no capture");
}

void MyScreenShot::Capture() {
    eng::shots::ScreenshotManager* m = manager();
    if (!m) return;
    m->capture_end.add(this, [this] { OnCaptureEndDelegate(); });
    subscriptions = int(m->capture_end.count(this));
    m->capture_all();
}

void MyScreenShot::OnCaptureEndDelegate() {
    eng::shots::ScreenshotManager* m = manager();
    if (!m) return;
    m->capture_end.remove(this);
    subscriptions = int(m->capture_end.count(this));
    ++captures_ended;
    if (!Global) Global = ::Global::of(object());
    eng::Capture texture = m->first_active_texture();
    if (texture.height <= 0) return;
    if (m_Texture) {
        if (!m_Texture->raw_image) m_Texture->raw_image = std::make_unique<eng::RawImage>();
        m_Texture->raw_image->texture = texture.texture;
        m_Texture->raw_image->texture_width = texture.width;
        m_Texture->raw_image->texture_height = texture.height;
    }
    if (!m_ImageContainer || m_ImageContainer->rect_size.y <= 0) return;
    // The picture fills the height of its container's rectangle, in the
    // container's own units, whatever the screen's size.
    float s = m_ImageContainer->rect_size.y / static_cast<float>(texture.height);
    if (m_Texture) m_Texture->local_scale = {s, s, s};
    if (Global) Global->ss_scale = s;
}

void MyScreenShot::OnSaveCallback() {
    eng::shots::ScreenshotManager* m = manager();
    std::string dir = world().services().data_dir;
    if (!m || dir.empty()) {
        world().log().warning("MyScreenShot: no screenshot package or data folder to export the captures to");
        return;
    }
    // The game's own data folder: nothing of the path comes from outside.
    m->export_all(dir);
}
