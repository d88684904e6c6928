// A list document (the more-games list, the ad networks' sites, the
// game-complete list) read into records: a document of the wrong shape gives
// no records and says why; a list gives one record an element.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "state/feeds.h"
#include "state/Global.h"

namespace {

template <class T>
void read_as(const std::string& text, size_t elements) {
    std::string problem;
    const std::vector<T> records = JsonHelper::GetArray<T>(text, &problem);
    if (problem.empty() ? records.size() != elements : !records.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json doc = feeds::parse(text);
    const size_t elements = doc.is_array() ? doc.size() : 0;
    read_as<Popup_Game>(text, elements);
    read_as<WebNames>(text, elements);
    read_as<promo::Game>(text, elements);
    return 0;
}
