/*
 * Lets a driver script play the part of the advertisement SDK and of the player, and check what
 * became of an advertisement. sdk_command turns the words of an `sdk` line into one call on the
 * world's simulated SDK, whose result tells whether anything was there to act on; expect_ad
 * compares the presence of one kind with the expected word. Both take the simulator from the
 * world's services and fail with a message when there is none. Neither plays a frame.
 */
#include "driver_ads.h"

#include "ads.h"
#include "world.h"

namespace eng {

namespace {

// Shown in error messages only; the words themselves are parsed by ads::parse_kind, so the two
// must be kept in step.
const char* kKindsText = "banner, interstitial, rewarded, rewarded-interstitial, app-open";

ads::SimulatedAds* simulated(World& world, const std::string& cmd, std::string& error) {
    ads::SimulatedAds* sdk = world.services().simulated_ads;
    if (!sdk) error = cmd + ": this backend has no simulated ads SDK to drive";
    return sdk;
}

// `kind` may be used only after a true result; otherwise `error` holds the message.
bool kind_of(const std::string& word, ads::Kind& kind, std::string& error) {
    if (ads::parse_kind(word, kind)) return true;
    error = "unknown advertisement kind \"" + word + "\" (" + kKindsText + ")";
    return false;
}

// Why nothing happened: the build is not served, or there is nothing of that kind.
std::string nothing(const ads::SimulatedAds& sdk, const std::string& what) {
    return sdk.serves() ? what
                        : what + " (the SDK serves only the Android build: run with --platform android)";
}

}  // namespace

bool sdk_command(World& world, const std::vector<std::string>& words, std::string& error) {
    const size_t argc = words.size() - 1;
    // A bare `sdk` leaves this empty and, like a wrong number of words, falls through to the usage
    // text at the end.
    const std::string sub = argc >= 1 ? words[1] : "";
    ads::SimulatedAds* sdk = simulated(world, "sdk", error);
    if (!sdk) return false;
    if (sub == "init" && argc == 1) {
        if (sdk->report_init()) return true;
        error = nothing(*sdk, "sdk init: nothing waits for the SDK's initialisation");
        return false;
    }
    if (sub == "load" && argc == 3 && (words[3] == "ok" || words[3] == "fail")) {
        ads::Kind kind;
        if (!kind_of(words[2], kind, error)) return false;
        // The last word decides the outcome reported to the game: `sdk load rewarded fail`
        // completes the pending load as a failure.
        if (sdk->complete_load(kind, words[3] == "ok")) return true;
        error = nothing(*sdk, "sdk load " + words[2] + ": no load of that kind is pending");
        return false;
    }
    if ((sub == "close" || sub == "reward") && argc == 2) {
        ads::Kind kind;
        if (!kind_of(words[2], kind, error)) return false;
        // Banners are refused for both commands, but the reason follows the command: `sdk reward
        // banner` gets the text about rewards, `sdk close banner` the one about the player.
        if (kind == ads::Kind::Banner ||
            (sub == "reward" && kind != ads::Kind::Rewarded && kind != ads::Kind::RewardedInterstitial)) {
            error = "sdk " + sub + " " + words[2] + ": " +
                    (sub == "close" ? "a banner is not closed by the player; the game destroys it"
                                    : "only rewarded and rewarded-interstitial advertisements earn a reward");
            return false;
        }
        if (sub == "close" ? sdk->close(kind) : sdk->reward(kind)) return true;
        error = nothing(*sdk, "sdk " + sub + " " + words[2] + ": no " + words[2] + " advertisement " +
                                  (sub == "reward" ? "that can still earn a reward " : "") + "is on screen");
        return false;
    }
    if (sub == "app" && argc == 2 && (words[2] == "background" || words[2] == "foreground")) {
        if (sdk->report_app_state(words[2] == "foreground" ? ads::AppState::Foreground
                                                           : ads::AppState::Background))
            return true;
        error = nothing(*sdk, "sdk app: nobody subscribed to the app-state notifier");
        return false;
    }
    error =
        "usage: sdk init | sdk load KIND ok|fail | sdk close KIND | sdk reward KIND | sdk app "
        "background|foreground";
    return false;
}

bool expect_ad(World& world, const std::vector<std::string>& words, std::string& error) {
    // The count includes `expect` and `ad`, as in `expect ad rewarded loaded`.
    if (words.size() != 4) {
        error = "usage: expect ad KIND showing|loaded|loading|none";
        return false;
    }
    ads::SimulatedAds* sdk = simulated(world, "expect ad", error);
    ads::Kind kind;
    // The order matters: without a simulator the kind is not parsed, and the message about the
    // missing SDK is kept.
    if (!sdk || !kind_of(words[2], kind, error)) return false;
    const std::string& want = words[3];
    // Checked before the comparison, so a misspelt state gives the usage text and not a mismatch.
    if (want != "showing" && want != "loaded" && want != "loading" && want != "none") {
        error = "usage: expect ad KIND showing|loaded|loading|none";
        return false;
    }
    // The name must match exactly: an advertisement reported as showing does not satisfy `loaded`.
    std::string found = ads::presence_name(sdk->presence(kind));
    if (found == want) return true;
    error = "expected the " + words[2] + " advertisement to be " + want + ", found " + found;
    return false;
}

}  // namespace eng
