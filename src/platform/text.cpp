/*
 * Splits strings, suggests near matches for misspelled names and estimates how wide a line of text
 * is. The suggestion runs the edit distance against each candidate and keeps the nearest, then
 * falls back to a prefix match when even that is too far off. The functions share no mutable
 * state, so calls may come in any order.
 */
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace eng {

std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        // A separator at the very end leaves start equal to the size, which substr accepts, so
        // "a," gives "a" and "".
        start = at + 1;
    }
}

size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // One row serves as the whole table: diag keeps the previous row's value at j - 1, which
        // the loop has already overwritten.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            char ca = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i - 1])));
            char cb = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j - 1])));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (ca == cb ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string did_you_mean(std::string_view word, const std::vector<std::string_view>& candidates) {
    std::string_view best;
    size_t best_distance = SIZE_MAX;
    for (std::string_view name : candidates) {
        size_t d = edit_distance(word, name);
        // Strictly less, so the earliest candidate wins a tie.
        if (d < best_distance) {
            best_distance = d;
            best = name;
        }
    }
    if (best.empty() || best_distance == 0) return "";
    // Beyond two edits, a third of the word's length is the limit: three edits pass for nine
    // letters but not for eight.
    if (best_distance > 2 && best_distance * 3 > word.size()) {
        // A word cut short ("Clk" for "Clk_snd") is still worth a hint.
        best = {};
        if (word.size() >= 3)
            for (std::string_view name : candidates)
                if (name.size() > word.size() && edit_distance(word, name.substr(0, word.size())) == 0) {
                    best = name;
                    break;
                }
        if (best.empty()) return "";
    }
    return " (did you mean '" + std::string(best) + "'?)";
}

namespace {

// DejaVu Sans's advances of ' ' .. '~', in thousandths of the font size.
constexpr uint16_t kAdvances[95] = {
    318, 401, 460, 838, 637, 951, 780, 275, 391, 391, 500, 838, 318, 361,  318, 337, 637, 637, 637,
    637, 637, 637, 637, 637, 637, 637, 337, 337, 838, 838, 838, 531, 1000, 685, 687, 699, 771, 632,
    576, 775, 752, 295, 295, 656, 558, 863, 749, 788, 604, 788, 695, 635,  611, 732, 685, 989, 686,
    611, 686, 391, 337, 391, 838, 500, 500, 613, 635, 550, 635, 616, 353,  635, 634, 278, 278, 580,
    278, 975, 634, 612, 635, 635, 412, 521, 393, 634, 592, 818, 592, 592,  525, 637, 337, 637, 838};
constexpr float kWideAdvance = 0.75f;  // a letter outside ASCII

}  // namespace

// Control bytes and UTF-8 continuation bytes (0x80 to 0xBF) add nothing, so a two-byte "é" counts
// 0.75 once.
float text_width_em(std::string_view s) {
    float w = 0;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127)
            w += float(kAdvances[c - 32]) / 1000.0f;
        else if (c >= 0xC0)  // the first byte of a longer character
            w += kWideAdvance;
    }
    return w;
}

}  // namespace eng
