// A PNG check for runs without an image library of their own: libpng decodes
// the whole image, so a damaged file is refused before anything draws it.
#include <png.h>

#include <vector>

#include "curl_http.h"

namespace eng {

bool decode_png(const std::string& bytes, int max_side, int& width, int& height, std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = std::string("not a readable PNG image (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > png_uint_32(max_side) ||
        image.height > png_uint_32(max_side)) {
        why = "image of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
              " pixels is larger than " + std::to_string(max_side) + " on a side";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        why = std::string("damaged PNG image (") + image.message + ")";
        png_image_free(&image);
        return false;
    }
    width = int(image.width);
    height = int(image.height);
    return true;
}

}  // namespace eng
