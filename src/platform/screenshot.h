// The screenshot package: a manager that captures the screen at its
// configured resolutions and tells its subscribers when a capture has ended.
//
// A capture asked for during a frame ends at the start of the next one, when
// the backend has drawn and kept that frame (the backend calls `deliver`).
// The capture-end notification calls each subscriber once per ended capture,
// however often it subscribed; a subscriber that adds itself once per
// capture and removes itself once per end stays balanced.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services.h"

namespace eng::shots {

struct Resolution {
    int width = 0, height = 0;  // pixels; 0: the size of the captured frame
    bool active = true;
};

class CaptureEnd {
public:
    // `key` names the subscriber (the script); the same key may be added several times.
    void add(const void* key, std::function<void()> callback);
    // Removes one subscription of `key`; false when it has none.
    bool remove(const void* key);
    size_t size() const { return entries_.size(); }
    size_t count(const void* key) const;
    // Calls each subscriber once (the first callback it gave).
    void notify();
    void clear() { entries_.clear(); }

private:
    struct Entry {
        const void* key;
        std::function<void()> callback;
    };
    std::vector<Entry> entries_;
};

class ScreenshotManager {
public:
    explicit ScreenshotManager(Services& services) : services_(services) {}

    // The resolutions captured (the package's own settings).
    std::vector<Resolution> resolutions{Resolution{}};
    // The capture-end notification.
    CaptureEnd capture_end;
    // The virtual screen's size (set by the backend): a resolution of size 0
    // is reported at it, whatever the window's pixel size.
    int screen_width = 0, screen_height = 0;

    // Captures every active resolution; ends on the next frame.
    void capture_all();
    // The texture of the first active resolution of the latest ended capture
    // (texture -1 and size 0 before any).
    Capture first_active_texture() const;
    // Writes the latest capture of each active resolution as a PNG into
    // `folder` ("screenshot_1.png", ...); false with a log line on failure.
    bool export_all(const std::string& folder);

    // The backend, at the start of each frame: captures asked for before it end now.
    void deliver();
    int running() const { return int(requested_.size()); }
    int ended() const { return ended_; }

private:
    Services& services_;
    std::vector<std::vector<Capture>> requested_;  // one set per capture_all, oldest first
    std::vector<Capture> latest_;
    int ended_ = 0;
};

}  // namespace eng::shots
