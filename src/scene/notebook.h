// The notebook of clues found: every clue the player has seen so far, its
// words or picture and where it was found, on one page over the game.
//
// A clue is said by a `Clue` script on the object that shows it (a sign, a
// letter's view, a painting): its clue number (the `seen_arr` flag the
// rooms, spots, inner views, doors, boards and puzzles set), and what the
// notebook writes, taken from the object itself when the scene leaves it
// out. The page lists the clues whose flag is set, so it is saved with the
// progress and needs nothing of its own in the save file.
//
// `Notebook` sits on the button that opens the page (a pressable object, say
// Canvas/inventory/notebook_btn). It builds the page under the canvas the
// first time it opens ("Canvas/notebook": a shade over the game, the card
// with its heading, the entries, the scroll buttons "up" and "down", the
// count and "close"). A long list scrolls by whole entries, with the two
// buttons or by dragging the card up and down.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"

class Global;

class Clue : public eng::Script {
public:
    int seen = 0;                    // the clue number: listed once seen_arr[seen] is set
    std::string note;                // the words; "": the texts of the object and its descendants
    eng::Object* picture = nullptr;  // drawn beside the words (its sprite or image); none: no picture,
                                     // unless the clue has no words, then the object itself
    std::string place;               // where it was found; "": from the titles of its room, spot or item
    static void describe(eng::TypeBuilder<Clue>& t);
};

class Notebook : public eng::Script {
public:
    // The look: image resources of the scene ("" or a name the scene does not
    // declare draws a plain colour).
    std::string card_image = "panel";
    std::string button_image = "button_teal";
    eng::Color shade_color{0.04f, 0.05f, 0.08f, 0.72f};
    eng::Color card_color{0.97f, 0.94f, 0.88f, 1};
    eng::Color text_color{0.08f, 0.09f, 0.13f, 1};
    eng::Color place_color{0.36f, 0.27f, 0.18f, 1};
    eng::Color button_text_color{0.96f, 0.94f, 0.9f, 1};
    std::string heading = "Notebook";
    std::string empty_text = "Nothing noted yet. The clues you find in the house are written here.";
    int sorting_order = 200;  // the page's lowest order; everything of it lies above

    // Where the page stands (the driver reads them; a scene leaves them out).
    bool open = false;
    int listed = 0;  // clues in the notebook now
    int first = 0;   // the first one on the page (0-based)
    int on_page = 0;

    void on_release() override;
    // The page's own frame (a drag on the card, the escape key); run by a
    // script on the page, so it works wherever the button is.
    void page_update();
    void open_fun();
    void close_fun();
    void up_fun();
    void down_fun();
    static void describe(eng::TypeBuilder<Notebook>& t);

    // One clue as the notebook writes it.
    struct Entry {
        int seen = 0;
        std::string note, place;
        std::string picture;  // image resource name
        bool picture_is_image = false;
        eng::Vec2 picture_size{};  // its size in the scene, for the aspect
    };
    // Every clue of the scene in scene order, seen or not (made on first use).
    const std::vector<Entry>& entries();
    // The clues of `entries()` seen in the progress `g`.
    std::vector<const Entry*> seen_entries(const ::Global& g);

private:
    static constexpr int kSlots = 8;
    ::Global* global_ = nullptr;
    eng::Object* page_ = nullptr;
    bool restore_menu_ = false;
    bool made_entries_ = false;
    std::vector<Entry> entries_;
    float drag_from_ = 0;
    bool dragging_ = false;

    void build_page();
    void lay_out();
    std::string place_of(const eng::Object* o) const;
};
