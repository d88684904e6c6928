// The simulated SDK stamps loads and shows with its real clock where it has
// one: a frame held up by a native dialog leaves the frame's clock seconds
// behind, and an advertisement shown then must not count that wait as time
// on screen.
#include <gtest/gtest.h>

#include "platform/ads.h"
#include "platform/services.h"

namespace {

using namespace eng;

TEST(SimulatedAdsClock, AShowAfterABlockedFrameIsStampedWithTheRealTime) {
    Log log;
    ads::SimulatedAds sdk(log, true);
    double real = 100;
    for (bool real_clock : {false, true}) {
        SCOPED_TRACE(real_clock ? "with a real clock" : "with the frame's clock only");
        sdk.now = real_clock ? std::function<double()>([&] { return real; }) : nullptr;
        ads::AdHandle ad = sdk.create_rewarded("unit");
        sdk.clock = real = 100;  // the frame starts
        sdk.load(ad, {});
        ASSERT_TRUE(sdk.complete_load(ads::Kind::Rewarded, true));
        real = 107;  // a dialog held the frame for 7 s; then the player asks for the advertisement
        sdk.show(ad);
        ASSERT_EQ(sdk.showing(ads::Kind::Rewarded), ad);
        EXPECT_DOUBLE_EQ(ad->shown_at, real_clock ? 107 : 100);
        sdk.clock = 107.02;  // the next frame: the desktop pays after 5 s on screen
        EXPECT_EQ(sdk.clock - ad->shown_at >= 5, !real_clock);
        sdk.close(ads::Kind::Rewarded);
    }
}

}  // namespace
