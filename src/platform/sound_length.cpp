#include "sound_length.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "storage.h"

namespace eng {

namespace {

bool has_tag(const std::vector<unsigned char>& f, size_t pos, const char* tag, size_t n) {
    if (pos + n > f.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (f[pos + i] != static_cast<unsigned char>(tag[i])) return false;
    return true;
}

uint32_t read_le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint64_t read_le64(const unsigned char* p) { return uint64_t(read_le(p + 4, 4)) << 32 | read_le(p, 4); }

}  // namespace

// An Ogg page: "OggS", version, flags, granule position (8 bytes), serial
// number (4), sequence (4), checksum (4), the segment count and table; the
// first page carries the codec's identification header. The length is the
// granule position of the stream's last page, in samples: at the header's
// rate for Vorbis, at 48 kHz less the pre-skip for Opus.
float ogg_seconds(const std::vector<unsigned char>& f) {
    if (f.size() < 28 || !has_tag(f, 0, "OggS", 4)) return 0;
    const uint32_t serial = read_le(&f[14], 4);
    const size_t header = 27 + size_t(f[26]);
    double rate = 0;
    uint64_t skip = 0;
    if (header + 16 <= f.size() && f[header] == 1 && has_tag(f, header + 1, "vorbis", 6)) {
        rate = read_le(&f[header + 12], 4);
    } else if (header + 19 <= f.size() && has_tag(f, header, "OpusHead", 8)) {
        rate = 48000;  // Opus granule positions always count 48 kHz samples
        skip = read_le(&f[header + 10], 2);
    }
    if (rate <= 0) return 0;
    for (size_t pos = f.size() - 27; pos > 0; --pos) {
        if (f[pos] != 'O' || !has_tag(f, pos, "OggS", 4) || read_le(&f[pos + 14], 4) != serial) continue;
        uint64_t granule = read_le64(&f[pos + 6]);
        if (granule == ~uint64_t(0)) continue;  // no packet ends on this page
        return granule > skip ? float(double(granule - skip) / rate) : 0;
    }
    return 0;
}

float sound_file_seconds(const std::string& path, bool& readable) {
    readable = false;
    if (!not_a_regular_file(path).empty()) return 0;  // a FIFO would block
    std::ifstream in(path, std::ios::binary);
    readable = bool(in);
    if (!in) return 0;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ogg_seconds(bytes);
}

}  // namespace eng
