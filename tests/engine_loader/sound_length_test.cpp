// How long the headless game lets each sound play: read from the Ogg headers
// of Vorbis and Opus files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader_fixture.h"
#include "platform/sound_length.h"

using namespace loader_test;

namespace {

std::vector<unsigned char> bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SoundLength, VorbisAndOpusStreams) {
    const std::vector<unsigned char> vorbis = bytes_of(ESCAPE_ASSET_DIR "/sounds/music_loop.ogg");
    const std::vector<unsigned char> opus = bytes_of(fixture_dir() + "/tone_opus.ogg");
    ASSERT_GT(vorbis.size(), 10000u);
    ASSERT_GT(opus.size(), 1000u);
    // The identification page of each stream alone, and a stream of another codec.
    std::vector<unsigned char> vorbis_head(vorbis.begin(), vorbis.begin() + 58);
    std::vector<unsigned char> other = opus;
    std::copy_n("OpusTail", 8, other.begin() + 28);
    std::vector<unsigned char> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    riff.resize(64);
    struct Case {
        const char* what;
        const std::vector<unsigned char>& bytes;
        float seconds;
    } cases[] = {
        {"the game's music, Vorbis at 22050 Hz", vorbis, 16.0f},
        {"half a second of Opus (48 kHz granules less the 312-sample pre-skip)", opus, 0.5f},
        {"only the first page: no sample is there yet", vorbis_head, 0},
        {"an Ogg stream of an unknown codec", other, 0},
        {"a WAV file", riff, 0},
        {"nothing", {}, 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(eng::ogg_seconds(c.bytes), c.seconds, 0.002f) << c.what;

    // A stream cut short plays for what is there.
    std::vector<unsigned char> cut(vorbis.begin(), vorbis.begin() + long(vorbis.size() / 2));
    float part = eng::ogg_seconds(cut);
    EXPECT_GT(part, 2.0f);
    EXPECT_LT(part, 14.0f);

    bool readable = true;
    EXPECT_EQ(eng::sound_file_seconds(fixture_dir() + "/no_such.ogg", readable), 0);
    EXPECT_FALSE(readable);
    EXPECT_NEAR(eng::sound_file_seconds(fixture_dir() + "/tone_opus.ogg", readable), 0.5f, 0.002f);
    EXPECT_TRUE(readable);
}

}  // namespace
