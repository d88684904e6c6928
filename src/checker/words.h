// The player's words for the things of the progress model: the titles the
// scene gives its rooms, spots, items, boards, doors, passages and puzzles
// (the object member "title"), and the plain words a hint uses for one that
// has none. A hint never says a scene name ("obj7", "Bg9").
#pragma once

#include <string>
#include <vector>

#include "checker/model.h"

namespace checker {

// "the great clock" -> "The great clock".
std::string capitalised(std::string s);
// 0..12 in words ("four"), larger numbers in digits.
std::string number_word(int n);

struct Words {
    const Model& m;

    // A title, or "" when the scene gives none.
    std::string room(int r) const;
    std::string item(int item) const;
    static std::string of(const eng::Object* o);
    // Where `r` is for a player standing in `here`: "this room", its title, or "another room".
    std::string place(int r, int here) const;
    // The board a use fills (the board itself for a slot of a board of several).
    static const eng::Object* board(const Action& use);
    // A puzzle's title; else the title of the spot that opens its view; else "".
    std::string puzzle(const Action& p) const;
};

// Something a hint could name that has no title.
struct Untitled {
    const eng::Object* object;
    const char* what;     // "room", "zoom spot", "item", "board", "door", "passage", "puzzle"
    const char* generic;  // what a hint says instead ("another room")
};
// Every such thing of the model, each once, rooms first.
std::vector<Untitled> untitled(const Model& m);
// Every puzzle of the model without a rule (the object member "rule"), each once.
std::vector<const eng::Object*> unruled(const Model& m);

}  // namespace checker
