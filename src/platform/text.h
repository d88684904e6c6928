// Small text helpers shared by the engine and the game's scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The pieces of `s` between the separators, empty ones kept: "1,,2" gives
// "1", "" and "2"; "" gives one empty piece.
std::vector<std::string> split(std::string_view s, char sep);

// The number of letters to insert, delete or change to turn `a` into `b`,
// ignoring case.
size_t edit_distance(std::string_view a, std::string_view b);

// " (did you mean 'color'?)" when one of `candidates` is close to `word` (a
// letter or two off, or `word` cut short), else "". The scene loader and the
// automation driver word their suggestions with it.
std::string did_you_mean(std::string_view word, const std::vector<std::string_view>& candidates);

// The width of `s` set on one line in DejaVu Sans, the font every backend
// draws with, as a multiple of the font size: the font's own advances for
// printable ASCII, a wide letter's for any other character (counted by code
// point). Drawing and the readable check measure texts with it.
float text_width_em(std::string_view s);
// DejaVu Sans's line height as a multiple of the font size.
inline constexpr float kTextLineHeightEm = 1.165f;
template <class Names>
std::string did_you_mean(std::string_view word, const Names& candidates) {
    std::vector<std::string_view> names;
    for (const auto& c : candidates) names.emplace_back(c);
    return did_you_mean(word, names);
}

}  // namespace eng
