// The image-size reader on any bytes, as read from the start of a file: it
// finds a size or none, and a size it finds is positive.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/image_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > eng::kImageHeadBytes) size = eng::kImageHeadBytes;
    const std::string head(reinterpret_cast<const char*>(data), size);
    int width = 0, height = 0;
    if (eng::image_size_from_bytes(head, width, height) && (width <= 0 || height <= 0)) std::abort();
    return 0;
}
