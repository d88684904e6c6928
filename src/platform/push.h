// The push-notification SDK layer: log and alert levels and the start with an
// application id. RecordingPush is the SDK of the headless and desktop
// backends: it checks the id, logs the start and keeps what it was given.
#pragma once

#include <string>

namespace eng {

class Log;

namespace push {

enum class LogLevel { None, Fatal, Error, Warn, Info, Debug, Verbose };
const char* level_name(LogLevel l);

class PushSdk {
public:
    virtual ~PushSdk() = default;
    virtual void set_log_level(LogLevel level) = 0;
    // The level from which the SDK shows its own messages on screen.
    virtual void set_alert_level(LogLevel level) = 0;
    virtual void initialize(const std::string& app_id) = 0;
};

// An application id: 36 characters, hexadecimal digits in the 8-4-4-4-12 form.
bool is_app_id(const std::string& id);

class RecordingPush : public PushSdk {
public:
    explicit RecordingPush(Log& log) : log_(log) {}
    void set_log_level(LogLevel level) override { log_level = level; }
    void set_alert_level(LogLevel level) override { alert_level = level; }
    // Refuses, with a log line naming it, an id that is not in the id form.
    void initialize(const std::string& app_id) override;

    LogLevel log_level = LogLevel::Warn, alert_level = LogLevel::Warn;
    std::string app_id;  // of the last successful start
    bool started = false;

private:
    Log& log_;
};

}  // namespace push
}  // namespace eng
