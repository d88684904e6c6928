/*
 * Records a push start only once the application id passes the form check; a refused id leaves the
 * earlier state untouched.
 */
#include "push.h"

#include <cctype>

#include "services.h"

namespace eng::push {

const char* level_name(LogLevel l) {
    // Indexed by the enum's value, so the order must match LogLevel: Warn is 3, "warn".
    static const char* const names[] = {"none", "fatal", "error", "warn", "info", "debug", "verbose"};
    return names[int(l)];
}

bool is_app_id(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        // Groups of 8, 4, 4 and 4 digits end at these dashes, leaving 24 to 35 for the last 12.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? id[i] != '-' : !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
    }
    return true;
}

void RecordingPush::initialize(const std::string& id) {
    if (!is_app_id(id)) {
        std::string shown = id.substr(0, 60);
        // Control characters, such as a newline, would split the log line.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
        log_.error("push: \"" + shown +
                   "\" is not an application id (36 characters, hexadecimal in the 8-4-4-4-12 form); "
                   "push notifications stay off");
        return;
    }
    app_id = id;
    started = true;
    log_.info("push: started for application " + id + " (log level " + level_name(log_level) +
              ", alert level " + level_name(alert_level) + ")");
}

}  // namespace eng::push
