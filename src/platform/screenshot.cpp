/*
 * Turns capture requests into finished sets of captures and tells subscribers about them. A
 * request grabs the frame at once, makes one entry per active resolution and queues the set; the
 * next delivery makes it the latest set and notifies. Reading or exporting therefore yields
 * nothing until a delivery has followed a request.
 */
#include "screenshot.h"

#include <algorithm>
#include <utility>

namespace eng::shots {

void CaptureEnd::add(const void* key, std::function<void()> callback) {
    entries_.push_back({key, std::move(callback)});
}

bool CaptureEnd::remove(const void* key) {
    // Searches from the back, so the newest subscription goes first and the callback that notify()
    // uses, the oldest, stays until last.
    for (size_t i = entries_.size(); i-- > 0;)
        if (entries_[i].key == key) {
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
            return true;
        }
    return false;
}

size_t CaptureEnd::count(const void* key) const {
    return size_t(
        std::count_if(entries_.begin(), entries_.end(), [key](const Entry& e) { return e.key == key; }));
}

void CaptureEnd::notify() {
    // Subscribers may remove themselves while being called: call copies.
    std::vector<const void*> seen;
    std::vector<std::function<void()>> calls;
    for (const auto& e : entries_) {
        if (std::find(seen.begin(), seen.end(), e.key) != seen.end()) continue;
        seen.push_back(e.key);
        calls.push_back(e.callback);
    }
    for (auto& f : calls)
        if (f) f();
}

void ScreenshotManager::capture_all() {
    if (!services_.capture_frame) {
        services_.log.warning("screenshot: this platform cannot capture the screen");
        return;
    }
    Capture frame = services_.capture_frame();
    std::vector<Capture> set;
    for (const Resolution& r : resolutions) {
        if (!r.active) continue;
        Capture c = frame;
        // Sizes are settled per axis, later lines winning: with a 960x600 screen, a resolution of
        // 1920x0 is reported as 1920x600.
        if (screen_width > 0 && screen_height > 0) c.width = screen_width, c.height = screen_height;
        if (r.width > 0) c.width = r.width;
        if (r.height > 0) c.height = r.height;
        set.push_back(c);
    }
    requested_.push_back(std::move(set));
}

Capture ScreenshotManager::first_active_texture() const {
    return latest_.empty() ? Capture{} : latest_.front();
}

void ScreenshotManager::deliver() {
    if (requested_.empty()) return;
    // The queue is emptied before any callback runs, so a capture requested by a subscriber waits
    // for the next delivery.
    std::vector<std::vector<Capture>> done = std::move(requested_);
    requested_.clear();
    for (auto& set : done) {
        // Set before notifying, so subscribers already read the new captures.
        latest_ = std::move(set);
        ++ended_;
        capture_end.notify();
    }
}

bool ScreenshotManager::export_all(const std::string& folder) {
    if (folder.empty() || !services_.save_capture_png) {
        services_.log.warning("screenshot: nowhere to export the captures to");
        return false;
    }
    if (latest_.empty()) {
        services_.log.warning("screenshot: no capture has ended yet; nothing to export");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < latest_.size(); ++i)
        ok = services_.save_capture_png(folder + "/screenshot_" + std::to_string(i + 1) + ".png") && ok;
    return ok;
}

}  // namespace eng::shots
