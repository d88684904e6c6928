// Reads the pixel size of an image file from its header, without decoding it.
#pragma once

#include <string>

namespace eng {

// PNG: the IHDR chunk. SVG: the root element's width and height in pixels
// (a number with "px" or no unit), else its viewBox.
bool read_image_size(const std::string& path, int& width, int& height);

}  // namespace eng
