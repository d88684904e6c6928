/*
 * Cuts a string at every separator in one left-to-right scan, copying each piece so the results
 * outlive the input.
 */
#include "platform/text.h"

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

}  // namespace eng
