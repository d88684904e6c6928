// The popup's carousel: the scrollbar's value (0..1) is the position, pages
// sit at i / (pages - 1); a selected page is glided to, a drag snaps to the
// page in the middle or, when short, steps to the neighbour; the centred
// page's dot grows and takes the current colour, and pages fade with their
// distance from the centre. The content follows the value, and the pointer
// drags it when it went down on the viewport.
#include <algorithm>
#include <cmath>

#include "promo/popup.h"
#include "state/Global.h"
#include "state/scene_util.h"

namespace {

float lerp(float a, float b, float t) { return a + (b - a) * t; }
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

void set_alpha(eng::Object* o, float a) {
    if (!eng::alive(o)) return;
    if (o->image) o->image->color.a = a;
    if (o->sprite) o->sprite->color.a = a;
}

// Whether a world point lies on the object's rect (its bounds when it draws
// something, else its rect size alone).
bool on_rect(const eng::Object* o, eng::Vec2 p) {
    eng::Rect b = o->bounds();
    if (b.width() > 0 && b.height() > 0) return b.contains(p);
    eng::Vec2 local = o->world_matrix().inverse().apply(p);
    return std::fabs(local.x) <= o->rect_size.x / 2 && std::fabs(local.y) <= o->rect_size.y / 2;
}

// World units at the canvas's reference size per world unit now: 1 on a
// screen of the reference size, or without a scaled canvas.
float reference_units(eng::World& w) {
    const eng::CanvasScaler& scaler = w.canvas_scaler();
    if (!eng::alive(scaler.canvas) || scaler.reference.y <= 0) return 1;
    const float now = std::fabs(scaler.canvas->local_scale.x);
    const float at_reference = w.camera().view_height / scaler.reference.y;
    return now > 0 ? at_reference / now : 1;
}

}  // namespace

void swipe::describe(eng::TypeBuilder<swipe>& t) {
    t.field("colors", &swipe::colors);
    t.field("scrollbar", &swipe::scrollbar);
    t.field("imageContent", &swipe::imageContent);
    t.field("starting_Button", &swipe::starting_Button);
    t.field("viewport", &swipe::viewport);
    t.field("page_spacing", &swipe::page_spacing);
    t.method("pos_set", &swipe::pos_set);
}

void swipe::on_start() {
    Global = ::Global::of(object());
    for (eng::Object* p = object(); p; p = p->parent())
        if (p->name == "Game_Popup") popup_ = p;
    base_x_ = object()->local_position.x;
    // The dots select their pages.
    if (eng::alive(imageContent))
        for (eng::Object* dot : imageContent->children())
            ButtonExtension::AddEventListener(dot, dot, [this](eng::Object* b) { WhichBtnClicked(b); });
}

float swipe::value() const {
    return eng::alive(scrollbar) && scrollbar->scroll_bar ? scrollbar->scroll_bar->value : scroll_pos;
}

void swipe::set_value(float v) {
    if (eng::alive(scrollbar) && scrollbar->scroll_bar) scrollbar->scroll_bar->value = clamp01(v);
}

float swipe::drag_moved() const { return dragging_ || world().pointer().up ? last_drag_ : 0; }

void swipe::select(int page) {
    btnNumber = page;
    time = 0;
    if (page >= 0 && size_t(page) < pos.size()) scroll_pos = pos[size_t(page)];
    runIt = true;
}

void swipe::pos_set() {
    // The positions are built by the frame work, which does not run while the
    // popup is hidden; built here too, so that the first opening selects page 2.
    const size_t pages = object()->children().size();
    if (pos.size() != pages && pages >= 2) {
        pos.resize(pages);
        for (size_t i = 0; i < pages; ++i) pos[i] = float(i) / float(pages - 1);
    }
    if (pos.size() < 3) return;
    btnNumber = 2;
    world().log().info("btn_number..." + std::to_string(btnNumber));
    takeTheBtn = starting_Button;
    time = 0;
    scroll_pos = pos[2];
    runIt = true;
}

void swipe::WhichBtnClicked(eng::Object* btn) {
    if (!eng::alive(btn) || !btn->parent()) return;
    btn->name = "clicked";
    int index = -1;
    const auto& siblings = btn->parent()->children();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i]->name == "clicked") index = int(i);
    if (index < 0) return;
    takeTheBtn = btn;
    select(index);
    picked_ = true;
    world().log().info(std::to_string(index));
}

void swipe::on_update() {
    // 1. Nothing while the popup is out of view.
    if (!popup_ || popup_->local_position.y > 100) return;
    const size_t pages = object()->children().size();
    if (pages < 2) return;
    // 2. Page positions.
    const float d = 1.0f / float(pages - 1);
    pos.resize(pages);
    for (size_t i = 0; i < pages; ++i) pos[i] = float(i) * d;
    auto in_window = [&](size_t i) { return std::fabs(scroll_pos - pos[i]) <= d / 2; };
    const float dt = world().delta_time();
    const eng::PointerState& ptr = world().pointer();

    struct ClearPick {
        bool& flag;
        ~ClearPick() { flag = false; }
    } clear_pick{picked_};
    // Where the pointer let go, before this frame's snapping moves it on.
    const float released_at = value();

    // 3. The glide to the selected page.
    if (runIt) {
        for (size_t i = 0; i < pages; ++i)
            if (in_window(i) && btnNumber >= 0 && size_t(btnNumber) < pages)
                set_value(lerp(value(), pos[size_t(btnNumber)], dt));
        if (eng::alive(takeTheBtn)) takeTheBtn->name = ".";
        time += dt;
        if (time > 1) {
            runIt = false;
            time = 0;
        }
    }

    // The pointer drags the content when it went down on the viewport.
    if (ptr.down) {
        dragging_ = eng::alive(viewport) && viewport->active_in_hierarchy() && on_rect(viewport, ptr.world);
        press_x_ = ptr.world.x;
        press_value_ = value();
        last_drag_ = 0;
    }
    if (dragging_ && ptr.held) {
        float travel = page_spacing * float(pages - 1) * object()->lossy_scale().x;
        if (travel > 0) {
            float moved = (ptr.world.x - press_x_) / travel;
            set_value(press_value_ - moved);
            // Measured on the pointer, so that a drag against an end counts too.
            last_drag_ = std::max(last_drag_, std::fabs(moved));
        }
    }

    // 4. Held: follow the scrollbar; remember where the drag began.
    if (ptr.held) {
        scroll_pos = value();
        if (!clicked) {
            if (current_text.empty() && Global && Global->game_type.size() > 2)
                current_text = Global->game_type[2];
            prev_text = current_text;
            init_pos = scroll_pos;
            clicked = true;
        }
    } else {
        // 5. Let go: snap toward the page in whose window the position lies.
        for (size_t i = 0; i < pages; ++i)
            if (in_window(i)) set_value(lerp(value(), pos[i], 0.1f));
    }

    // 6. The centred page, its title, its dot.
    for (size_t i = 0; i < pages; ++i) {
        if (!in_window(i)) continue;
        current_level = int(i);
        if (Global) {
            Global->popup_current_level = int(i);
            if (i < Global->game_type.size()) current_text = Global->game_type[i];
            if (eng::Object* title = popup_->find("Game_Type"))
                if (title->text) title->text->text = current_text;
        }
        eng::Object* page = object()->children()[i];
        page->local_scale = {lerp(page->local_scale.x, 1, 0.1f), lerp(page->local_scale.y, 1, 0.1f), 0};
        if (eng::alive(imageContent)) {
            const auto& dots = imageContent->children();
            for (size_t k = 0; k < dots.size(); ++k) {
                eng::Object* dot = dots[k];
                float target = k == i ? 1.2f : 0.8f;
                dot->local_scale = {lerp(dot->local_scale.x, target, 0.1f),
                                    lerp(dot->local_scale.y, target, 0.1f), dot->local_scale.z};
                if (dot->image && colors.size() >= 2) dot->image->color = colors[k == i ? 1 : 0];
            }
        }
        break;
    }

    // The content follows the position, as a scroll view's would.
    object()->local_position.x = base_x_ - value() * page_spacing * float(pages - 1);

    // 7. Pages fade and shrink with their distance from the centre of the
    // world, measured in the units of the canvas at its reference size, so
    // that a window of another shape, which scales the canvas, shows the
    // carousel as the reference screen does.
    const float units = reference_units(world());
    for (int n = 1; n <= 5; ++n) {
        eng::Object* page = object()->find("game" + std::to_string(n));
        if (!page) continue;
        eng::Vec3 wp = page->world_position();
        float dist = std::sqrt(wp.x * wp.x + wp.y * wp.y) * units;
        float c = dist > 0 ? std::min(2 / dist, 1.0f) : 1.0f;
        for (const char* part : {"bg", "game_icon", "play_web", "playstore"}) set_alpha(page->find(part), c);
        page->local_scale = {c, c, 1};
    }

    // 8. Let go this frame: a short drag that kept the title steps to the neighbour.
    // A dot pressed with this release has chosen its page already.
    if (ptr.up && picked_) {
        clicked = false;
        dragging_ = false;
    } else if (ptr.up) {
        scroll_pos = released_at;
        world().log().info("s_pos_upp..." + std::to_string(scroll_pos));
        if (prev_text == current_text) {
            constexpr float kStep = 0.02f - 1e-5f;  // 0.02, allowing for float rounding
            float moved = init_pos - scroll_pos;
            if (moved >= kStep && current_level != 0) {
                world().log().info("need_swipe_left" + std::to_string(moved));
                select(current_level - 1);
            } else if (-moved >= kStep && current_level != int(pages) - 1) {
                world().log().info("need_swipe_right" + std::to_string(-moved));
                select(current_level + 1);
            }
        }
        clicked = false;
        dragging_ = false;
    }
}
