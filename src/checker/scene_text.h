// The texts of the scene's settings that name flags and items, parsed the way
// the game's scripts read them, with a message when a text is malformed.
#pragma once

#include <string>
#include <vector>

#include "checker/model.h"

namespace checker {

// "3, 4": decimal numbers separated by commas, blanks around a number allowed.
// "" is an empty list. False with `error` on a piece that is no number.
bool parse_numbers(const std::string& text, std::vector<int>& out, std::string& error);

// A condition list ("door2,seen10"): the token i names the flag kind, the
// (i+1)-th piece of the text split at every run of non-digits its number.
// `empty_holds`: what "" and "0" mean (removals: no condition; zoom spots:
// never exhausted, returned as a list that never holds).
// A token of no known kind counts as a flag that is never set, as the game
// counts it: the list parses, never holds, and `warning` says why.
bool parse_condition(const std::string& text, bool empty_holds, Condition& out, std::string& error,
                     std::string* warning = nullptr);

// A removal list: "" or "0" is nothing, else one or two item numbers.
bool parse_removal(const std::string& text, std::vector<int>& out, std::string& error);

// The number after the first `skip` characters of a name ("obj12" -> 12); -1 when none.
int name_number(const std::string& name, size_t skip);

bool holds(const Condition& c, const State& s);

}  // namespace checker
