// The frame cost of the placeholder advertisements in a window of the
// Android build: an empty scene's frame alone, with the 320 × 50 banner
// placeholder, and with a full-screen placeholder over it.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench_ads_overlay
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/backend.h"
#include "platform/engine.h"

namespace {

void BM_AdOverlayFrame(benchmark::State& state) {
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    eng::EngineSetup setup;  // an empty scene
    setup.platform = eng::PlatformKind::Android;
    setup.backend.vsync = false;
    setup.backend.scripted = true;  // nothing loads on its own; the fixed clock
    if (!engine.start(setup, eng::make_desktop_backend())) {
        state.SkipWithError("cannot open the desktop window");
        return;
    }
    engine.begin();
    eng::ads::SimulatedAds& sdk = *engine.services.simulated_ads;
    eng::ads::AdHandle banner, full;
    if (state.range(0) >= 1) {
        banner = sdk.create_banner("banner", {}, eng::ads::AdPosition::Top);
        sdk.load(banner, {});
        sdk.complete_load(eng::ads::Kind::Banner, true);
    }
    if (state.range(0) == 2) {
        full = sdk.create_interstitial("interstitial");
        sdk.load(full, {});
        sdk.complete_load(eng::ads::Kind::Interstitial, true);
        sdk.show(full);
    }
    for (int i = 0; i < 30; ++i) engine.frame();  // every text texture made
    for (auto _ : state) engine.frame();
    static const char* const labels[] = {"no advertisement", "banner placeholder",
                                         "banner and full-screen placeholder"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_AdOverlayFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
