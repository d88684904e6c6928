// Screen capture: the picture of the last frame, its scale to the height of
// its container, and Global.ss_scale.
#include <cmath>
#include <string>

#include "scene/MyScreenShot.h"
#include "state/scene_util.h"
#include "state/Global.h"

void MyScreenShot::describe(eng::TypeBuilder<MyScreenShot>& t) {
    t.field("m_Texture", &MyScreenShot::m_Texture);
    t.field("m_ImageContainer", &MyScreenShot::m_ImageContainer);
    t.method("OnSaveCallback", &MyScreenShot::OnSaveCallback);
    t.method("OnDiscardCallback", &MyScreenShot::OnDiscardCallback);
}

void MyScreenShot::on_start() {
    Global = ::Global::of(object());
    if (Global && !Global->MyScreenShot) Global->MyScreenShot = this;
}

void MyScreenShot::Capture() {
    auto& capture = world().services().capture_frame;
    if (!capture) return;
    ++subscriptions;
    last_ = capture();
    // The backends hand the frame over at once: the capture has ended.
    OnCaptureEndDelegate();
}

void MyScreenShot::OnCaptureEndDelegate() {
    if (subscriptions > 0) --subscriptions;
    ++captures_ended;
    if (!Global) Global = ::Global::of(object());
    if (last_.height <= 0) return;
    if (m_Texture) {
        if (!m_Texture->raw_image) m_Texture->raw_image = std::make_unique<eng::RawImage>();
        m_Texture->raw_image->texture = last_.texture;
        m_Texture->raw_image->texture_width = last_.width;
        m_Texture->raw_image->texture_height = last_.height;
    }
    // The container fills the screen top to bottom, as a stretched element
    // would: its height, in its own units, is the frame's pixel height over
    // the pixels one of its units covers on screen.
    float s = 1;
    if (m_ImageContainer) {
        eng::Affine m = m_ImageContainer->world_matrix();
        float units_per_world = std::hypot(m.c, m.d);  // world length of one local unit upwards
        float px_per_unit = units_per_world * world().camera().pixels_per_unit();
        if (px_per_unit > 0) {
            float container_height = static_cast<float>(last_.height) / px_per_unit;
            s = container_height / static_cast<float>(last_.height);
        }
    }
    if (m_Texture) m_Texture->local_scale = {s, s, s};
    if (Global) Global->ss_scale = s;
}

void MyScreenShot::OnSaveCallback() {
    auto& save = world().services().save_capture_png;
    if (!save || !Global) return;
    std::string dir = world().services().data_dir;
    if (dir.empty()) return;
    // A fixed name in the game's own data folder: nothing of the path comes from outside.
    std::string path = dir + "/capture.png";
    if (!save(path)) world().log().warning("MyScreenShot: cannot save the capture to \"" + path + "\"");
}
