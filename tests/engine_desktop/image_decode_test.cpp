// Downloaded images on the desktop: sizes read from the header before
// SDL2_image decodes, damaged and huge images refused.
#include <gtest/gtest.h>

#ifdef ESCAPE_HAVE_DESKTOP

#include <SDL.h>
#include <SDL_image.h>

#include <string>
#include <vector>

#include "platform/desktop/desktop.h"

namespace {

// Fills a w x h surface with one colour and encodes it as PNG into a 1 MiB memory buffer. The
// result is empty when the surface cannot be created or the encoding fails.
std::string png_of(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    std::string out;
    if (!s) return out;
    SDL_FillRect(s, nullptr, 0xff8040ff);
    std::vector<char> buf(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buf.data(), int(buf.size()));
    // The last argument 0 leaves the stream open after saving, so its position can still be read
    // as the length of the PNG.
    if (IMG_SavePNG_RW(s, rw, 0) == 0) out.assign(buf.data(), size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

TEST(DesktopImageDecode, WholeImagesPassOthersAreRefused) {
    int w = 0, h = 0;
    std::string why;
    std::string ok = png_of(40, 20);
    ASSERT_FALSE(ok.empty());
    EXPECT_TRUE(eng::desktop::decode_image(ok, 2048, w, h, why)) << why;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    // A JPEG frame header announcing 30000 x 30000 pixels: refused unread.
    std::string jpeg = {'\xff', '\xd8', '\xff', '\xc0', '\x00', '\x11',
                        '\x08', '\x75', '\x30', '\x75', '\x30', '\x03'};
    // The bytes 0x75 0x30 are 117 * 256 + 48 = 30000, once for the height and once for the width.
    jpeg += std::string(16, '\0');
    EXPECT_FALSE(eng::desktop::decode_image(jpeg, 2048, w, h, why));
    EXPECT_NE(why.find("30000x30000"), std::string::npos) << why;
    // Half the file still begins as a PNG within the limit, so the refusal has to come from the
    // missing rest.
    std::string damaged = ok.substr(0, ok.size() / 2);
    EXPECT_FALSE(eng::desktop::decode_image(damaged, 2048, w, h, why));
    EXPECT_NE(why.find("damaged"), std::string::npos) << why;
    EXPECT_FALSE(eng::desktop::decode_image("<html>not an image</html>", 2048, w, h, why));
    // The width 300 exceeds the limit of 256 while the height 10 does not: one long side is
    // enough.
    EXPECT_FALSE(eng::desktop::decode_image(png_of(300, 10), 256, w, h, why));
    EXPECT_NE(why.find("300x10"), std::string::npos) << why;
}

}  // namespace

#endif
