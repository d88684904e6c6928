// Downloaded images on the desktop: their size is read from the file's
// header first (PNG or JPEG), so a huge image is refused before anything is
// decoded, then SDL2_image decodes the whole file, the library the painter
// draws it with.
#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "desktop.h"

namespace eng::desktop {

namespace {

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const unsigned char* p) { return be16(p) << 16 | be16(p + 2); }

// Width and height from a PNG's IHDR or a JPEG's frame header; false for anything else.
bool header_size(const std::string& bytes, uint32_t& w, uint32_t& h) {
    auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 24 && std::equal(png, png + 8, b) && std::string(bytes, 12, 4) == "IHDR") {
        w = be32(b + 16);
        h = be32(b + 20);
        return true;
    }
    if (n < 4 || b[0] != 0xff || b[1] != 0xd8) return false;
    for (size_t i = 2; i + 9 < n;) {
        if (b[i] != 0xff) return false;
        unsigned char m = b[i + 1];
        if (m == 0xff) {
            ++i;
            continue;
        }
        uint32_t len = be16(b + i + 2);
        // Start-of-frame markers (not DHT, JPG or DAC) carry the size.
        if (m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc) {
            h = be16(b + i + 5);
            w = be16(b + i + 7);
            return true;
        }
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

}  // namespace

bool decode_image(const std::string& bytes, int max_side, int& width, int& height, std::string& why) {
    uint32_t w = 0, h = 0;
    if (!header_size(bytes, w, h)) {
        why = "not a PNG or JPEG image";
        return false;
    }
    if (w == 0 || h == 0 || w > uint32_t(max_side) || h > uint32_t(max_side)) {
        why = "image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
              std::to_string(max_side) + " on a side";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!s) {
        why = std::string("damaged image (") + IMG_GetError() + ")";
        return false;
    }
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    if (uint32_t(width) != w || uint32_t(height) != h) {
        why = "the image's header and its pixels disagree on its size";
        return false;
    }
    return true;
}

}  // namespace eng::desktop
