// A spreadsheet response as the feeds read it: the title and the walk of
// each sheet an account can ask for, and single cells. Whatever the document
// holds, a walk is 11 rows of at most 11 cells, and every cell it gives is
// the one read straight from the response.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/feeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const nlohmann::json doc = feeds::parse(std::string(reinterpret_cast<const char*>(data), size));
    // The popup sheets are 0..5 (one an account), the house-ad sheets 1..6;
    // -1 and 7 stand for an index past either end.
    for (int s = -1; s <= 7; ++s) {
        (void)feeds::sheet_title(doc, s);
        const feeds::Table table = feeds::sheet_walk(doc, s);
        if (table.size() != 11) std::abort();
        for (size_t r = 0; r < table.size(); ++r) {
            if (table[r].size() > 11) std::abort();
            for (size_t c = 0; c < table[r].size(); ++c)
                if (feeds::cell(table, r, c) != feeds::sheet_cell(doc, s, r, c)) std::abort();
            if (!feeds::cell(table, r, 11).empty()) std::abort();
        }
    }
    return 0;
}
