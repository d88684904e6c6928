// Image sizes from file headers (image_size.h).
#include "image_size.h"

#include "storage.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace eng {

namespace {

bool read_png_size(const std::string& head, int& width, int& height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (head.size() < 24 || head.compare(0, 8, kSignature, 8) != 0 || head.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(head[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(head[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(head[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(head[at + 3]));
    };
    uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// An SVG side larger than this is no picture a screen shows; it would not
// fit an int once rounded.
constexpr float kMaxSvgPixels = float(1 << 20);

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A length in pixels: a number with "px" or no unit. Other units (%, em, mm)
// have no fixed pixel size.
bool svg_length(const std::string& s, float& out) {
    size_t i = 0;
    while (i < s.size() && is_space(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '+'))
        ++i;
    if (i == start) return false;
    std::string number = s.substr(start, i - start), unit;
    while (i < s.size() && !is_space(s[i])) unit += s[i++];
    while (i < s.size() && is_space(s[i])) ++i;
    if (i != s.size() || !(unit.empty() || unit == "px")) return false;
    char* end = nullptr;
    out = std::strtof(number.c_str(), &end);
    return end && *end == '\0' && out > 0 && out <= kMaxSvgPixels;
}

bool read_svg_size(const std::string& text, int& width, int& height) {
    // Find the root element, skipping the XML declaration, comments and DOCTYPE.
    size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string::npos) return false;
        if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at);
            if (at == std::string::npos) return false;
            continue;
        }
        if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            ++at;
            continue;
        }
        break;
    }
    size_t name_end = at + 1;
    while (name_end < text.size() && !is_space(text[name_end]) && text[name_end] != '>' &&
           text[name_end] != '/')
        ++name_end;
    std::string element = text.substr(at + 1, name_end - at - 1);
    if (element != "svg" && element != "svg:svg") return false;

    std::string w, h, view_box;
    size_t i = name_end;
    while (i < text.size() && text[i] != '>') {
        while (i < text.size() && is_space(text[i])) ++i;
        size_t name_start = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' && !is_space(text[i])) ++i;
        std::string name = text.substr(name_start, i - name_start);
        while (i < text.size() && is_space(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') {
            if (i == name_start) ++i;  // a stray character such as '/'
            continue;
        }
        ++i;
        while (i < text.size() && is_space(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return false;
        char quote = text[i++];
        size_t close = text.find(quote, i);
        if (close == std::string::npos) return false;
        std::string value = text.substr(i, close - i);
        i = close + 1;
        if (name == "width") w = value;
        if (name == "height") h = value;
        if (name == "viewBox") view_box = value;
    }
    float fw = 0, fh = 0;
    if (svg_length(w, fw) && svg_length(h, fh)) {
        width = static_cast<int>(std::lround(fw));
        height = static_cast<int>(std::lround(fh));
        return width > 0 && height > 0;
    }
    for (char& c : view_box)
        if (c == ',') c = ' ';
    std::istringstream in(view_box);
    float x, y, vw, vh;
    if (!(in >> x >> y >> vw >> vh) || !(vw > 0 && vw <= kMaxSvgPixels) || !(vh > 0 && vh <= kMaxSvgPixels))
        return false;
    width = static_cast<int>(std::lround(vw));
    height = static_cast<int>(std::lround(vh));
    return width > 0 && height > 0;
}

}  // namespace

bool image_size_from_bytes(const std::string& head, int& width, int& height) {
    return read_png_size(head, width, height) || read_svg_size(head, width, height);
}

bool read_image_size(const std::string& path, int& width, int& height) {
    // A FIFO or a device is never opened: it would block or read without end.
    if (!not_a_regular_file(path).empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // PNG needs 24 bytes; the root <svg> element sits near the top, after at
    // most a declaration and comments: read more only when it is not found.
    std::string head(1024, '\0');
    size_t got = std::fread(head.data(), 1, head.size(), f);
    head.resize(got);
    bool ok = image_size_from_bytes(head, width, height);
    if (!ok && got == 1024) {
        head.resize(kImageHeadBytes);
        got += std::fread(head.data() + got, 1, head.size() - got, f);
        head.resize(got);
        ok = read_svg_size(head, width, height);
    }
    std::fclose(f);
    return ok;
}

}  // namespace eng
