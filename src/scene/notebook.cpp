/*
 * Collects the clues placed in the scene and shows those the player has seen on a scrolling page
 * over the game. A press runs open_fun, which builds the page when there is none, holds the game
 * through menu_open and calls lay_out. The scene is walked once and the entries kept; each layout
 * filters them again by seen_arr and fills a fixed set of slots starting at entry "first". Arrows
 * and drags change "first" and lay the page out again, relying on the listed and on_page counts
 * that the last layout left. close_fun hides the page and lets the game go on.
 */
#include "scene/notebook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "scene/Zoom_Touch.h"
#include "scene/scene_scripts.h"
#include "state/Global.h"
#include "state/scene_util.h"

void Clue::describe(eng::TypeBuilder<Clue>& t) {
    // The number of the flag in seen_arr that puts the clue on the page. The other three fields
    // may stay empty: entries() then falls back on the texts, the look and the position of the
    // object itself.
    t.field("seen", &Clue::seen);
    t.field("note", &Clue::note);
    t.field("picture", &Clue::picture);
    t.field("place", &Clue::place);
}

void Notebook::describe(eng::TypeBuilder<Notebook>& t) {
    t.field("card_image", &Notebook::card_image);
    t.field("button_image", &Notebook::button_image);
    t.field("shade_color", &Notebook::shade_color);
    t.field("card_color", &Notebook::card_color);
    t.field("text_color", &Notebook::text_color);
    t.field("place_color", &Notebook::place_color);
    t.field("button_text_color", &Notebook::button_text_color);
    t.field("heading", &Notebook::heading);
    t.field("empty_text", &Notebook::empty_text);
    t.field("sorting_order", &Notebook::sorting_order);
    // The four fields from here on are running state, written by opening, closing, scrolling and
    // lay_out, not settings of the look.
    t.field("open", &Notebook::open);
    t.field("listed", &Notebook::listed);
    t.field("first", &Notebook::first);
    t.field("on_page", &Notebook::on_page);
    t.method("open_fun", &Notebook::open_fun);
    t.method("close_fun", &Notebook::close_fun);
    t.method("up_fun", &Notebook::up_fun);
    t.method("down_fun", &Notebook::down_fun);
}

namespace {

// The page in the canvas's design pixels (1280 x 720 about the centre).
constexpr float kCardW = 1040, kCardH = 640;
// The column ends at -470 + 860 = 390, clear of the arrow buttons, whose left edge is at 455 - 40
// = 415.
constexpr float kListLeft = -470, kListWidth = 860;  // the entries' column
// The smallest text is 28 pixels: 16 on the screen of a phone held upright,
// where the canvas is shown 0.5625 times its size.
constexpr float kListTop = 200, kListBottom = -222;
// The box is square; lay_out scales each picture so that its longer side fills it.
constexpr float kNoteSize = 32, kPlaceSize = 28, kPictureBox = 112;

// (Named apart from Global.cpp's helper: both may be built in one unit.)
std::string note_trimmed(const std::string& s) {
    // The casts to unsigned char matter: isspace is undefined for negative values, which the bytes
    // of UTF-8 text can be. A text of blanks only gives an empty string.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string capitalised(std::string s) {
    // Works on the first byte only, which is enough for plain ASCII letters; the cast is needed
    // for the same reason as in note_trimmed.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// The texts of an object and its descendants, in scene order, one a line.
void gather_text(const eng::Object* o, std::string& out) {
    if (o->text) {
        std::string t = note_trimmed(o->text->text);
        // The line break goes in only once there is text before it, so the result has no blank
        // first line.
        if (!t.empty()) out += (out.empty() ? "" : "\n") + t;
    }
    for (const eng::Object* c : o->children()) gather_text(c, out);
}

// Lines the text takes in a column `width` wide at `size`: a line break
// starts a line, and a long line wraps (a glyph is at most about 0.62 of the size, capitals included).
int lines_of(const std::string& text, float size, float width) {
    // At size 32 and width 860 this is 860 / 19.84, about 43 glyphs, so a line of 100 glyphs
    // counts as 3. The lower limit of 1 keeps a very narrow column from giving a huge count.
    const float per_line = std::max(1.0f, width / (size * 0.62f));
    int lines = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t glyphs = 0;
        for (unsigned char c : line)
            if ((c & 0xC0) != 0x80) ++glyphs;  // UTF-8: count each character once
        // An empty line still takes up one line. An empty text therefore counts as 1 too, which is
        // why lay_out treats an empty note itself.
        lines += std::max(1, static_cast<int>(std::ceil(static_cast<float>(glyphs) / per_line)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The position is relative to the parent, so the parts of the card are placed from its centre.
eng::Object* make(eng::World& w, const char* name, eng::Object* parent, eng::Vec2 at, eng::Vec2 rect) {
    eng::Object* o = w.create(name, parent);
    o->local_position = {at.x, at.y, 0};
    o->rect_size = rect;
    return o;
}

void set_text(eng::Object* o, const std::string& text, float size, eng::Color color, eng::TextAlign align,
              int order) {
    // An existing text is reused. lay_out later writes straight into the texts made here, so every
    // part it fills must have gone through this function first.
    if (!o->text) o->text = std::make_unique<eng::Text>();
    o->text->text = text;
    o->text->font_size = size;
    o->text->color = color;
    o->text->align = align;
    o->text->sorting_order = order;
}

}  // namespace

// ---- the clues ------------------------------------------------------------------------------

std::string Notebook::place_of(const eng::Object* o) const {
    // Climbs from the clue towards the root and answers at the first match: a room directly under
    // the canvas, or a "zoom" or "inner" view directly under the zoom container. Uses global_ as
    // it is, so entries() sets it beforehand.
    const eng::Object* canvas = global_ && global_->Canvas ? global_->Canvas : nullptr;
    const eng::Object* zoom_container = global_ ? global_->zoom_container : nullptr;
    auto room_title = [](const eng::Object* room) { return room ? room->title : std::string(); };
    // The room of a zoom spot that opens view `z`, and that spot.
    auto spot_of_view = [&](int z, const eng::Object*& room) -> const eng::Object* {
        if (!canvas) return nullptr;
        for (const eng::Object* r : canvas->children()) {
            if (r->name.rfind("Bg", 0) != 0) continue;
            const eng::Object* found = nullptr;
            std::function<void(const eng::Object*)> walk = [&](const eng::Object* n) {
                // The first spot in scene order wins; once it is found the rest of the walk
                // returns at once.
                if (found) return;
                if (const Zoom_Touch* zt = n->get<Zoom_Touch>()) {
                    int v = zt->zoom_num;
                    // Same rule as for the spot itself: zoom_num 0 means the number follows the
                    // first four characters of the name. The length test keeps the offset inside
                    // the string.
                    if (v == 0 && n->name.size() > 4) v = std::atoi(n->name.c_str() + 4);
                    if (v == z) found = n;
                }
                for (const eng::Object* c : n->children()) walk(c);
            };
            walk(r);
            if (found) {
                room = r;
                return found;
            }
        }
        return nullptr;
    };
    for (const eng::Object* n = o; n; n = n->parent()) {
        if (canvas && n->parent() == canvas && n->name.rfind("Bg", 0) == 0) return room_title(n);
        if (zoom_container && n->parent() == zoom_container) {
            if (n->name.rfind("zoom", 0) == 0) {
                const eng::Object* room = nullptr;
                const eng::Object* spot = spot_of_view(std::atoi(n->name.c_str() + 4), room);
                const std::string s = spot ? spot->title : "", r = room_title(room);
                // A spot titled "desk" in a room titled "Study" gives "desk in Study". With one
                // title missing the other stands alone, and with both missing the place is empty.
                if (!s.empty() && !r.empty()) return s + " in " + r;
                return !s.empty() ? s : r;
            }
            if (n->name.rfind("inner", 0) == 0) {
                // The item whose look this inner view is: the first number of its list.
                const Container_Zoom* cz = zoom_container->get<Container_Zoom>();
                if (!cz) return "";
                const std::string* lists[] = {&cz->inner1, &cz->inner2, &cz->inner3, &cz->inner4,
                                              &cz->inner5, &cz->inner6, &cz->inner7, &cz->inner8,
                                              &cz->inner9, &cz->inner10};
                const int k = std::atoi(n->name.c_str() + 5);
                // "inner3" reads lists[2]; a name without a number gives 0 and stops here, before
                // the array is indexed.
                if (k < 1 || k > 10) return "";
                // atoi stops at the first character that is not a digit, so "12,7" gives item 12.
                // An empty list gives 0 and no place.
                const int item = std::atoi(lists[k - 1]->c_str());
                if (item <= 0 || !canvas) return "";
                const eng::Object* found = nullptr;
                const std::string name = "obj" + std::to_string(item);
                std::function<void(const eng::Object*)> walk = [&](const eng::Object* x) {
                    // Objects of that name without a title are passed over, so a later one that
                    // has a title can still supply it.
                    if (!found && x->name == name && !x->title.empty()) found = x;
                    for (const eng::Object* c : x->children()) walk(c);
                };
                walk(canvas);
                return found ? found->title : "";
            }
        }
    }
    // The clue lies in neither a room nor a view; lay_out then leaves out the place line.
    return "";
}

// Walks the scene on the first call and returns the kept list afterwards, so clues added to the
// scene later are not picked up. The entries stand in scene order, which is also their order on
// the page.
const std::vector<Notebook::Entry>& Notebook::entries() {
    if (made_entries_) return entries_;
    made_entries_ = true;
    if (!global_) global_ = ::Global::of(object());
    const eng::Object* root = global_ && global_->Canvas ? global_->Canvas : object()->root();
    if (!root) return entries_;
    std::function<void(const eng::Object*)> walk = [&](const eng::Object* o) {
        if (const Clue* c = o->get<Clue>()) {
            Entry e;
            e.seen = c->seen;
            e.note = note_trimmed(c->note);
            if (e.note.empty()) gather_text(o, e.note);
            // A picture named by the clue is used in any case; the clue object itself serves as
            // the picture only when there is no text to show.
            const eng::Object* pic = c->picture ? c->picture : e.note.empty() ? o : nullptr;
            if (pic && pic->sprite && !pic->sprite->image.empty()) {
                e.picture = pic->sprite->image;
                e.picture_size = pic->sprite->size;
            } else if (pic && pic->image && !pic->image->image.empty()) {
                e.picture = pic->image->image;
                // A sprite brings its own size, while for an image the rectangle of the object is
                // taken; lay_out needs only the proportions.
                e.picture_size = pic->rect_size;
            }
            e.place = note_trimmed(c->place);
            if (e.place.empty()) e.place = place_of(o);
            // Listed numbers run from 1 to kFlagCount - 1, so a clue whose number was left at 0 is
            // reported, not shown.
            if (c->seen < 1 || c->seen >= static_cast<int>(save::kFlagCount))
                world().log().warning("Clue " + scene::where(o) + ": seen " + std::to_string(c->seen) +
                                      " is no clue number; the notebook never lists it");
            else
                entries_.push_back(std::move(e));
        }
        // The children of a clue are searched too, so a clue may lie inside another one.
        for (const eng::Object* ch : o->children()) walk(ch);
    };
    walk(root);
    return entries_;
}

// The pointers lead into entries_, which does not change once it is made. The flags are read anew
// on each call, so a clue seen since the last opening appears on the next one.
std::vector<const Notebook::Entry*> Notebook::seen_entries(const ::Global& g) {
    std::vector<const Entry*> out;
    for (const Entry& e : entries())
        if (e.seen >= 0 && static_cast<size_t>(e.seen) < g.seen_arr.size() &&
            g.seen_arr[static_cast<size_t>(e.seen)])
            out.push_back(&e);
    return out;
}

// ---- the page -------------------------------------------------------------------------------

void Notebook::on_release() { open_fun(); }

void Notebook::open_fun() {
    if (!global_) global_ = ::Global::of(object());
    if (!global_ || open) return;
    // Stays shut while the menu or an ending has the input. Because menu_open must be false to get
    // past this line, close_fun may clear it again.
    if (global_->menu_open || !global_->mouse_enabled || scene::ending_holds_input(*global_)) return;
    // Built on the first opening, and once more if the page object has been destroyed in the
    // meantime.
    if (!page_ || !page_->alive()) build_page();
    if (!page_) return;
    open = true;
    // The rest of the game waits while the page is up, as it does for the menu.
    restore_menu_ = !global_->menu_open;
    // Must follow the line above, which notes whether this page is the one that took hold of
    // menu_open.
    global_->menu_open = true;
    first = 0;
    page_->set_active(true);
    // Also sets listed, which the log line below reads.
    lay_out();
    world().log().info("notebook: " + std::to_string(listed) + " clues");
}

void Notebook::close_fun() {
    // Without this test a stray call could clear menu_open while the menu itself holds it.
    if (!open) return;
    open = false;
    dragging_ = false;
    if (page_ && page_->alive()) page_->set_active(false);
    if (global_ && restore_menu_) global_->menu_open = false;
}

void Notebook::up_fun() {
    // At the first entry there is nothing above to scroll to.
    if (!open || first <= 0) return;
    --first;
    lay_out();
}

void Notebook::down_fun() {
    // The last clue is already in view: with 5 listed and 3 on the page, scrolling ends at first =
    // 2.
    if (!open || first + on_page >= listed) return;
    ++first;
    lay_out();
}

namespace {

// Runs the notebook's page frame from the page itself.
class Page_Frame : public eng::Script {
public:
    eng::Object* button = nullptr;  // the object of the Notebook that made the page
    void on_update() override {
        // The page hangs under the canvas, not under the button, so the button's object can be
        // gone while the page is still there.
        if (!eng::alive(button)) return;
        if (Notebook* book = button->get<Notebook>()) book->page_update();
    }
};

}  // namespace

// Runs once a frame from Page_Frame and handles drags and the closing keys.
void Notebook::page_update() {
    if (!open) return;
    // A drag on the card scrolls by whole entries, one for every 80 pixels.
    const eng::PointerState& p = world().pointer();
    const eng::Object* canvas = page_ ? page_->parent() : nullptr;
    // The vertical scale of the canvas turns world units into design pixels: at a scale of 0.01, a
    // pointer at 1.5 is at 150. The lower limit prevents a division by zero.
    const float unit = canvas ? std::max(1e-6f, canvas->lossy_scale().y) : 1.0f;
    const float y = p.world.y / unit;
    if (p.down) {
        dragging_ = true;
        drag_from_ = y;
    }
    // Tested after the press, so a press and release within one frame leaves no drag running.
    if (!p.held) dragging_ = false;
    if (dragging_) {
        // Dragging upwards brings later entries. A drag of 170 pixels makes two steps and leaves
        // 10 towards the next. down_fun updates first and on_page through lay_out, so the
        // condition is fresh on each pass and the loop ends at the last clue.
        while (y - drag_from_ > 80 && first + on_page < listed) {
            down_fun();
            drag_from_ += 80;
        }
        while (drag_from_ - y > 80 && first > 0) {
            up_fun();
            drag_from_ -= 80;
        }
    }
    if (world().key_down(eng::Key::Escape) || world().key_down(eng::Key::Back)) close_fun();
}

void Notebook::build_page() {
    eng::Object* canvas = global_->Canvas ? global_->Canvas : object()->root();
    eng::World& w = world();
    // Art is used only when the world knows the image; otherwise the card and the buttons are
    // plain coloured rectangles.
    const bool card_art = !card_image.empty() && w.image_id(card_image) >= 0;
    const bool button_art = !button_image.empty() && w.image_id(button_image) >= 0;
    // The layers count up from here: shade o, card o + 1, buttons and pictures o + 2, texts o + 3.
    const int o = sorting_order;

    page_ = make(w, "notebook", canvas, {0, 0}, {0, 0});
    page_->add<Page_Frame>()->button = object();
    // The shade takes every press that misses the card; one on it closes the page.
    eng::Object* shade = make(w, "shade", page_, {0, 0}, {1280, 720});
    shade->image = std::make_unique<eng::Image>();
    shade->image->color = shade_color;
    shade->image->sorting_order = o;
    shade->add_collider().size = {1280, 720};
    shade->button = std::make_unique<eng::Button>();
    // The callbacks of the page keep a bare pointer to this Notebook, so they must not be run
    // after it is gone.
    shade->button->callbacks.push_back([this] { close_fun(); });

    eng::Object* card = make(w, "card", page_, {0, 0}, {kCardW, kCardH});
    card->image = std::make_unique<eng::Image>();
    if (card_art) card->image->image = card_image;
    card->image->color = card_color;
    card->image->sorting_order = o + 1;
    // The card needs a collider of its own; without it a press on the card would reach the shade
    // behind and close the page.
    card->add_collider().size = {kCardW, kCardH};

    set_text(make(w, "heading", card, {0, 248}, {900, 60}), heading, 46, text_color, eng::TextAlign::Center,
             o + 3);
    // Left empty here; lay_out writes the count.
    set_text(make(w, "count", card, {-300, -272}, {360, 44}), "", kPlaceSize, place_color,
             eng::TextAlign::Left, o + 3);

    auto button = [&](const char* name, eng::Vec2 at, eng::Vec2 size, const std::string& label,
                      void (Notebook::*press)()) {
        eng::Object* b = make(w, name, card, at, size);
        b->image = std::make_unique<eng::Image>();
        if (button_art)
            b->image->image = button_image;
        else
            b->image->color = {0.12f, 0.42f, 0.45f, 1};
        b->image->sorting_order = o + 2;
        b->button = std::make_unique<eng::Button>();
        b->button->callbacks.push_back([this, press] { (this->*press)(); });
        // The label is half as high as its button: 33 for the 66 pixel close button, 40 for the
        // arrows.
        set_text(make(w, "label", b, {0, 0}, {size.x - 8, size.y - 8}), label, size.y * 0.5f,
                 button_text_color, eng::TextAlign::Center, o + 3);
        return b;
    };
    button("close", {300, -272}, {220, 66}, "Close", &Notebook::close_fun);
    button("up", {455, 150}, {80, 80}, "\xE2\x96\xB2", &Notebook::up_fun);       // up-pointing triangle
    button("down", {455, -150}, {80, 80}, "\xE2\x96\xBC", &Notebook::down_fun);  // down-pointing triangle

    // lay_out finds the parts by these names and the slots by their index, so the names must match
    // there and nothing but the slots may be put under "entries".
    eng::Object* list = make(w, "entries", card, {0, 0}, {0, 0});
    // The slots are made once and refilled at each scroll, so kSlots is also the most entries one
    // page can show.
    for (int i = 1; i <= kSlots; ++i) {
        eng::Object* e = make(w, ("entry" + std::to_string(i)).c_str(), list, {0, 0}, {0, 0});
        set_text(make(w, "place", e, {0, 0}, {kListWidth, kPlaceSize * 1.3f}), "", kPlaceSize, place_color,
                 eng::TextAlign::Left, o + 3);
        set_text(make(w, "note", e, {0, 0}, {kListWidth, kNoteSize}), "", kNoteSize, text_color,
                 eng::TextAlign::Left, o + 3);
        eng::Object* pic = make(w, "picture", e, {0, 0}, {kPictureBox, kPictureBox});
        pic->image = std::make_unique<eng::Image>();
        pic->image->sorting_order = o + 2;
        pic->set_active(false);
        e->set_active(false);
    }
    set_text(make(w, "empty", card, {0, 40}, {kListWidth, 200}), empty_text, kNoteSize, text_color,
             eng::TextAlign::Center, o + 3);
    // Stays hidden until open_fun switches it on.
    page_->set_active(false);
}

// Fills the slots from the top down with the seen clues from "first" on, then sets the count and
// the arrows. Needs the page from build_page and does nothing without it.
void Notebook::lay_out() {
    if (!page_ || !global_) return;
    const std::vector<const Entry*> seen = seen_entries(*global_);
    listed = static_cast<int>(seen.size());
    // Keeps first on an existing clue, or at 0 when the list is empty.
    first = std::clamp(first, 0, std::max(0, listed - 1));
    eng::Object* card = page_->find("card");
    eng::Object* list = card->find("entries");
    float top = kListTop;
    on_page = 0;
    for (int i = 0; i < kSlots; ++i) {
        eng::Object* slot = list->child(i);
        const size_t k = static_cast<size_t>(first + i);
        // No clue is left for this slot; it may still show one from an earlier layout, so it is
        // hidden.
        if (k >= seen.size()) {
            slot->set_active(false);
            continue;
        }
        const Entry& e = *seen[k];
        const bool has_picture = !e.picture.empty() && world().image_id(e.picture) >= 0;
        // With a picture the text moves right by 112 + 24 = 136, to start at -334, and keeps 860 -
        // 136 = 724 pixels of width.
        const float text_left = kListLeft + (has_picture ? kPictureBox + 24 : 0);
        const float text_width = kListWidth - (has_picture ? kPictureBox + 24 : 0);
        const float place_h = e.place.empty() ? 0 : kPlaceSize * 1.3f;
        const int lines = e.note.empty() ? 0 : lines_of(e.note, kNoteSize, text_width);
        const float note_h = static_cast<float>(lines) * kNoteSize * 1.25f;
        const float height = std::max(place_h + note_h, has_picture ? kPictureBox : 0.0f);
        // An entry is shown whole or not at all; the first always is.
        if (on_page > 0 && top - height < kListBottom) {
            // The remaining slots are hidden as well, or they would keep the entries of the
            // previous layout.
            for (int j = i; j < kSlots; ++j) list->child(j)->set_active(false);
            break;
        }
        slot->set_active(true);
        eng::Object* place = slot->find("place");
        place->text->text = e.place.empty() ? "" : capitalised(e.place);
        place->rect_size = {text_width, place_h};
        // Positions are centres, hence the halves: the place line hangs from "top" and the note
        // from the lower edge of the place line.
        place->local_position = {text_left + text_width / 2, top - place_h / 2, 0};
        eng::Object* note = slot->find("note");
        note->text->text = e.note;
        note->rect_size = {text_width, std::max(note_h, 1.0f)};
        note->local_position = {text_left + text_width / 2, top - place_h - note_h / 2, 0};
        eng::Object* pic = slot->find("picture");
        pic->set_active(has_picture);
        if (has_picture) {
            // Fitted into its box, its own shape kept.
            const float aw = std::max(e.picture_size.x, 1e-3f), ah = std::max(e.picture_size.y, 1e-3f);
            // A 200 x 100 picture gets the factor 0.56 and becomes 112 x 56; one smaller than the
            // box is enlarged.
            const float s = kPictureBox / std::max(aw, ah);
            pic->image->image = e.picture;
            // The slot may still carry the id of the picture it showed before, so the id is reset
            // along with the name.
            pic->image->image_id = -1;
            pic->rect_size = {aw * s, ah * s};
            pic->local_position = {kListLeft + kPictureBox / 2, top - kPictureBox / 2, 0};
        }
        // The gap of 22 is added after the fit test, so the last entry needs no room for it.
        top -= height + 22;
        ++on_page;
    }
    card->find("empty")->set_active(listed == 0);
    eng::Object* count = card->find("count");
    // Gives "1 clue" or "5 clues" when all fit on the page. Otherwise it names the range counted
    // from 1: first 1 with 3 on the page out of 9 reads as clues 2 to 4 of 9.
    count->text->text = listed == 0 ? ""
                        : on_page >= listed
                            ? (listed == 1 ? std::string("1 clue") : std::to_string(listed) + " clues")
                            : "Clues " + std::to_string(first + 1) + "\xE2\x80\x93" +
                                  std::to_string(first + on_page) + " of " + std::to_string(listed);
    // Both arrows follow the tests of up_fun and down_fun, so an arrow shows only when pressing it
    // would scroll.
    card->find("up")->set_active(first > 0);
    card->find("down")->set_active(first + on_page < listed);
}
