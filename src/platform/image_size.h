// Reads the pixel size of an image file from its header, without decoding it.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

// PNG: the IHDR chunk. SVG: the root element's width and height in pixels
// (a number with "px" or no unit), else its viewBox.
bool read_image_size(const std::string& path, int& width, int& height);

// How much of a file read_image_size looks at.
inline constexpr size_t kImageHeadBytes = 64 * 1024;

// The same on bytes read from the start of a file.
bool image_size_from_bytes(const std::string& head, int& width, int& height);

}  // namespace eng
