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
        start = at + 1;
    }
}

size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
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
        if (d < best_distance) {
            best_distance = d;
            best = name;
        }
    }
    if (best.empty() || best_distance == 0) return "";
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

}  // namespace eng
