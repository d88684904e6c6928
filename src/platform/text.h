// Small text helpers shared by the engine and the game's scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The pieces of `s` between the separators, empty ones kept: "1,,2" gives
// "1", "" and "2"; "" gives one empty piece.
std::vector<std::string> split(std::string_view s, char sep);

}  // namespace eng
