// The readable check on small frames: each rule catching a frame that
// breaks it, and frames that break none (exempt overlays, layers, parked
// cards, a text whose rect is wider than its words).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/readable.h"
#include "platform/text.h"
#include "platform/world.h"

namespace {

// A fresh world per case: a canvas of 12.8 x 7.2 units on a 1280 x 720 screen.
struct Frame {
    eng::Services services;
    eng::ScriptRegistry registry;
    std::unique_ptr<eng::World> world;
    eng::Object* canvas = nullptr;
    eng::ReadableRoles roles;

    Frame() {
        services.log.sink = nullptr;
        world = std::make_unique<eng::World>(services, registry);
        world->add_image("img", "img.png", 100, 100);
        canvas = world->create("Canvas");
        canvas->local_scale = {0.01f, 0.01f, 1};
        world->canvas_scaler().canvas = canvas;
    }
    // A picture of `size` units at `at`, in world units (the parent's under a parent).
    eng::Object* sprite(const char* name, eng::Vec2 at, eng::Vec2 size, int order,
                        eng::Object* parent = nullptr) {
        eng::Object* o = world->create(name, parent ? parent : canvas);
        const float k = parent ? 1 : 100;  // a child of a picture is in its units
        o->local_position = {at.x * k, at.y * k, 0};
        o->local_scale = {k, k, 1};
        o->sprite = std::make_unique<eng::Sprite>();
        o->sprite->image = "img";
        o->sprite->size = size;
        o->sprite->sorting_order = order;
        return o;
    }
    eng::Object* text(const char* name, const char* words, eng::Vec2 at, eng::Vec2 rect, int order,
                      eng::Object* parent) {
        eng::Object* o = world->create(name, parent);
        o->local_position = {at.x, at.y, 0};
        o->rect_size = rect;
        o->text = std::make_unique<eng::Text>();
        o->text->text = words;
        o->text->font_size = 0.3f;
        o->text->sorting_order = order;
        return o;
    }
    std::vector<std::string> faults() {
        world->begin();
        world->step(1.0f / 60);
        eng::DrawList list;
        world->build_draw_list(list);
        return eng::readable_faults(*world, list, roles);
    }
};

struct Case {
    const char* name;
    std::function<void(Frame&)> build;
    std::vector<std::string> want;  // the faults' beginnings, in order; none for a clean frame
};

const Case kCases[] = {
    {"a clean frame: a view with its parts inside, a label above its piece, buttons apart",
     [](Frame& f) {
         eng::Object* back = f.sprite("back", {0, 0}, {6, 4}, 20);
         eng::Object* piece = f.sprite("piece", {1, 0}, {1, 1}, 21, back);
         piece->add_collider();
         f.text("label", "5", {0, 0}, {1, 1}, 22, piece);
         eng::Object* help = f.sprite("help", {-5.5f, 3}, {0.9f, 0.9f}, 30);
         help->add_collider();
         f.roles.frames.push_back({back, back, "panel"});
         f.roles.pressable.push_back(back);
         f.roles.guarded.push_back(back);
         f.roles.fixed.push_back(help);
     },
     {}},
    {"(a) a label under the piece raised over it",
     [](Frame& f) {
         eng::Object* piece = f.sprite("piece", {0, 0}, {1, 1}, 10);
         f.text("label", "5", {0, 0}, {1, 1}, 11, piece);
         f.sprite("other", {0.5f, 0}, {1, 1}, 15);
     },
     {"(a) text Canvas/piece/label \"5\" is under Canvas/other"}},
    {"(a) a cover in a layer the text is not part of, or in an overlay, hides it on purpose",
     [](Frame& f) {
         eng::Object* sign = f.sprite("sign", {0, 0}, {3, 1}, 2);
         f.text("text", "A room's sign", {0, 0}, {3, 1}, 3, sign);
         f.roles.layers.push_back(f.sprite("view", {0, 0}, {9, 6}, 20));
         f.roles.overlays.push_back(f.sprite("flying", {0, 0}, {1, 1}, 40));
     },
     {}},
    {"(a) a picture over the empty end of a wide text rect covers no words",
     [](Frame& f) {
         eng::Object* card = f.sprite("card", {0, 0}, {6, 1}, 1);
         f.text("text", "Hi", {0, 0}, {6, 0.6f}, 2, card);
         f.sprite("icon", {2.5f, 0}, {0.8f, 0.8f}, 3);
     },
     {}},
    {"(b) a part past its view's panel, and one on the panel's rim",
     [](Frame& f) {
         eng::Object* back = f.sprite("back", {0, 0}, {6, 4}, 20);
         f.sprite("goal", {3, 0}, {1, 1}, 21, back);
         f.sprite("pan", {-2.6f, 0}, {0.6f, 0.6f}, 21, back);
         f.roles.frames.push_back({back, back, "panel", false, 0.5f});
     },
     {"(b) Canvas/back/goal stands 1.00 past the panel Canvas/back (right)",
      "(b) Canvas/back/pan stands 0.40 past the panel Canvas/back (left)"}},
    {"(b) a bar cell cut by its window; a cell scrolled wholly out is fine",
     [](Frame& f) {
         eng::Object* window = f.world->create("window", f.canvas);
         window->mask = std::make_unique<eng::SpriteMask>();
         window->mask->size = {100, 400};
         eng::Object* boxes = f.world->create("Boxes", f.canvas);
         f.sprite("slot1", {0, 1}, {1, 1}, 33, boxes);
         f.sprite("slot4", {0, -2}, {1, 1}, 33, boxes);
         f.sprite("slot6", {0, -4}, {1, 1}, 33, boxes);
         boxes->local_scale = {100, 100, 1};
         f.roles.frames.push_back({window, boxes, "bar window", true});
     },
     {"(b) Canvas/Boxes/slot4 is cut by the bar window Canvas/window (0.50 past its bottom edge)"}},
    {"(b) a card parked wholly out of the letter-box is out of play",
     [](Frame& f) {
         eng::Object* card = f.sprite("popup", {0, 9}, {6, 3}, 60);
         f.sprite("page", {5, 0}, {2, 2}, 61, card)->add_collider();
         f.roles.frames.push_back({card, card, "card"});
     },
     {}},
    {"(c) a fixed button over a hotspot and over the room's sign",
     [](Frame& f) {
         eng::Object* room = f.world->create("Bg1", f.canvas);
         room->local_scale = {100, 100, 1};
         f.sprite("door", {-5, 2.5f}, {1.5f, 2}, 5, room)->add_collider();
         eng::Object* sign = f.sprite("sign", {-3.6f, 3}, {2, 0.8f}, 2, room);
         eng::Object* help = f.sprite("help", {-4.5f, 3}, {1, 1}, 30);
         help->add_collider();
         f.roles.pressable.push_back(room);
         f.roles.guarded.push_back(sign);
         f.roles.fixed.push_back(help);
     },
     {"(c) Canvas/help covers the hotspot Canvas/Bg1/door",
      "(c) Canvas/help covers the picture Canvas/Bg1/sign"}},
    {"(d) a button half out of the letter-box; a backdrop wider than it is not a button",
     [](Frame& f) {
         f.sprite("gear", {6.3f, 3}, {1, 1}, 30)->add_collider();
         f.sprite("backdrop", {0, 0}, {20, 12}, 1)->add_collider();
     },
     {"(d) Canvas/gear lies 0.40 outside the letter-box (right)"}},
};

TEST(Readable, EachRuleCatchesTheFrameThatBreaksIt) {
    for (const Case& c : kCases) {
        Frame f;
        c.build(f);
        const std::vector<std::string> got = f.faults();
        ASSERT_EQ(got.size(), c.want.size()) << c.name << ": " << ::testing::PrintToString(got);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].rfind(c.want[i], 0), 0u) << c.name << ": " << got[i];
    }
}

// The words of a text, as the backends wrap them at its rect's width.
TEST(Readable, TextInkBoxFollowsTheWordsNotTheRect) {
    std::string words = "Slide the stops into the empty place";
    eng::DrawItem d;
    d.kind = eng::DrawItem::Text;
    d.text = &words;
    d.font_size = 0.3f;
    d.transform = {10, 0, 0, 1, 0, 0};  // a rect 10 x 1 centred on the origin
    const float one_line = eng::text_width_em(words) * 0.3f;
    eng::Rect r = eng::text_ink_box(d);
    EXPECT_NEAR(r.width(), one_line, 1e-3);
    EXPECT_NEAR(r.center().x, 0, 1e-3);
    d.align = 0;
    EXPECT_NEAR(eng::text_ink_box(d).min_x, -5, 1e-3);
    d.transform = {3, 0, 0, 1, 0, 0};  // narrower: the words wrap onto more lines
    r = eng::text_ink_box(d);
    EXPECT_LE(r.width(), 3.0f);
    EXPECT_GE(r.height(), 2 * eng::kTextLineHeightEm * 0.3f - 1e-4f);

    // Measured with the font's own advances: a name of capitals in a box of
    // 240 at size 34 takes 248 and wraps, as the window draws it; an
    // average letter width would have put it on one line.
    std::string name = "TVR Bta Game";
    d.text = &name;
    d.font_size = 34;
    d.transform = {240, 0, 0, 40, 0, 0};
    r = eng::text_ink_box(d);
    EXPECT_NEAR(r.height(), 2 * eng::kTextLineHeightEm * 34, 1e-2);
    EXPECT_NEAR(eng::text_width_em("TVR Bta Game"), 7.296f, 0.01f);  // as SDL_ttf measures DejaVu Sans
}

}  // namespace

namespace {

// Draws the frame and returns the item `o` drew.
eng::DrawItem drawn(Frame& f, const eng::Object* o) {
    f.world->begin();
    f.world->step(1.0f / 60);
    eng::DrawList list;
    f.world->build_draw_list(list);
    for (const eng::DrawItem& d : list.items)
        if (d.object == o) return d;
    ADD_FAILURE() << "nothing drawn for " << o->path();
    return {};
}

}  // namespace

TEST(Readable, FittedPicturesKeepTheirShapeAndFittedTextsStayOnOneLine) {
    struct Case {
        const char* what;
        int width, height;  // the picture's pixels
        eng::Vec2 rect;
        bool fit;
        eng::Vec2 drawn;  // in the canvas's units
    };
    const Case cases[] = {
        {"a 4:1 picture in a 150 x 72 box", 400, 100, {150, 72}, true, {150, 37.5f}},
        {"a 16:9 picture in a box of 2:1", 320, 180, {800, 400}, true, {711.1f, 400}},
        {"a square in a tall box", 96, 96, {100, 300}, true, {100, 100}},
        {"stretched when not fitted", 400, 100, {150, 72}, false, {150, 72}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.world->add_image("pic", "pic.png", c.width, c.height);
        eng::Object* o = f.world->create("pic", f.canvas);
        o->rect_size = c.rect;
        o->image = std::make_unique<eng::Image>();
        o->image->image = "pic";
        o->image->fit = c.fit;
        const eng::Rect box = eng::box_bounds(drawn(f, o).transform, {0, 0}, {1, 1});
        EXPECT_NEAR(box.width() * 100, c.drawn.x, 0.2f);
        EXPECT_NEAR(box.height() * 100, c.drawn.y, 0.2f);
        EXPECT_NEAR(box.center().x, 0, 1e-4f);
    }

    // A name longer than its box is drawn smaller, so it fits unwrapped; a
    // short one keeps its size.
    for (const char* name : {"TVR Bta Game", "A much longer game name from a list", "Ox"}) {
        SCOPED_TRACE(name);
        Frame f;
        eng::Object* o = f.text("name", name, {0, 0}, {156, 36}, 1, f.canvas);
        o->text->font_size = 30;
        o->text->fit = true;
        const eng::DrawItem d = drawn(f, o);
        const float size = d.font_size * 100;  // back in the canvas's units
        EXPECT_LE(eng::text_width_em(name) * size, 156.0f);
        EXPECT_LE(size, 30.0f);
        if (eng::text_width_em(name) * 30 <= 156 * 0.97f) {
            EXPECT_FLOAT_EQ(size, 30.0f);
        }
        const eng::Rect ink = eng::text_ink_box(d);
        EXPECT_NEAR(ink.height() * 100, eng::kTextLineHeightEm * size, 0.01f);  // one line
    }
}
