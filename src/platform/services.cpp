// The engine log and the platform names.
#include "services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>

namespace eng {

// Writes, keeps and trims log lines, builds dialog requests, and converts dates, times, platform
// names and addresses between text and values. Log lines go to the sink first and then into the
// log's own list, the only state kept here between calls. The dialog builders all end in one
// helper that ties each label to its action by position. The parsers fill their output only when
// the whole text is accepted, so a caller's value survives a failed parse.
void log_to_stderr(const LogLine& line) {
    const char* label = line.level == LogLevel::Error     ? "error"
                        : line.level == LogLevel::Warning ? "warning"
                                                          : "info";
    std::fprintf(stderr, "[%s] %.*s\n", label, static_cast<int>(line.text.size()), line.text.data());
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    // The sink runs before the line is stored, so it gets every line even when keep is 0, and
    // lines() does not yet hold the one it is handed.
    if (sink) sink(line);
    if (keep == 0) return;
    lines_.push_back(std::move(line));
    if (lines_.size() > keep) {
        // Drop a quarter at a time so a full log does not shift every line on every write.
        size_t drop = std::min(lines_.size(), std::max(lines_.size() - keep, keep / 4));
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
}

namespace {

DialogRequest button_dialog(std::string title, std::string message, std::vector<std::string> labels,
                            std::vector<std::function<void()>> actions) {
    DialogRequest r;
    r.title = std::move(title);
    r.message = std::move(message);
    r.buttons = std::move(labels);
    // The callback owns the actions, so the request can outlive the call that built it.
    r.on_button = [actions = std::move(actions)](int index) {
        // An index outside the list, such as -1, or an empty action does nothing.
        if (index >= 0 && size_t(index) < actions.size() && actions[size_t(index)]) actions[size_t(index)]();
    };
    return r;
}

// Reads exactly n digits, with no sign or space allowed. It changes out even on failure, so the
// parsers pass it fields of a scratch value.
bool digits(std::string_view s, size_t from, size_t n, int& out) {
    out = 0;
    if (from + n > s.size()) return false;
    for (size_t i = from; i < from + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

DialogRequest one_button_dialog(std::string title, std::string message, std::string label,
                                std::function<void()> action) {
    return button_dialog(std::move(title), std::move(message), {std::move(label)}, {std::move(action)});
}

DialogRequest two_button_dialog(std::string title, std::string message, std::string yes, std::string no,
                                std::function<void()> yes_action, std::function<void()> no_action) {
    return button_dialog(std::move(title), std::move(message), {std::move(yes), std::move(no)},
                         {std::move(yes_action), std::move(no_action)});
}

DialogRequest three_button_dialog(std::string title, std::string message, std::string accept,
                                  std::string neutral, std::string decline,
                                  std::function<void()> accept_action, std::function<void()> neutral_action,
                                  std::function<void()> decline_action) {
    return button_dialog(std::move(title), std::move(message),
                         {std::move(accept), std::move(neutral), std::move(decline)},
                         {std::move(accept_action), std::move(neutral_action), std::move(decline_action)});
}

std::string PickedValue::text(bool date) const {
    char buf[32];
    if (date)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
    return buf;
}

bool parse_date(std::string_view s, PickedValue& out) {
    PickedValue v;
    // The length test comes first because the fixed positions after it are read unchecked.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, v.year) ||
        !digits(s, 5, 2, v.month) || !digits(s, 8, 2, v.day))
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be in range before it indexes the table.
    if (v.year < 1 || v.month < 1 || v.month > 12 || v.day < 1) return false;
    bool leap = (v.year % 4 == 0 && v.year % 100 != 0) || v.year % 400 == 0;
    // 2024-02-29 passes, as 28 + 1 = 29; 1900-02-29 fails, since 1900 divides by 100 but not by
    // 400.
    int last = days[v.month - 1] + (v.month == 2 && leap ? 1 : 0);
    if (v.day > last) return false;
    // The whole value is replaced, so the hour and minute become 0.
    out = v;
    return true;
}

bool parse_time(std::string_view s, PickedValue& out) {
    PickedValue v;
    if (s.size() != 5 || s[2] != ':' || !digits(s, 0, 2, v.hour) || !digits(s, 3, 2, v.minute) ||
        v.hour > 23 || v.minute > 59)
        return false;
    out = v;
    return true;
}

const char* platform_name(PlatformKind p) {
    switch (p) {
        case PlatformKind::Desktop:
            return "desktop";
        case PlatformKind::Android:
            return "android";
        case PlatformKind::Web:
            return "web";
    }
    return "desktop";
}

bool parse_platform(std::string_view s, PlatformKind& out) {
    for (PlatformKind p : {PlatformKind::Desktop, PlatformKind::Android, PlatformKind::Web})
        if (s == platform_name(p)) {
            out = p;
            return true;
        }
    return false;
}

bool is_web_address(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        // A bare scheme is refused too, which guarantees a character at url[host] below.
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    // These are the scheme lengths, and so the index where the host starts; 0 means neither
    // matched.
    size_t host = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (host == 0) return false;
    if (url[host] == '/' || url[host] == '?' || url[host] == '#') return false;
    // As unsigned values, bytes from 0x80 up do not count as below a space.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    return true;
}

std::string hide_credentials(std::string_view text) {
    std::string out(text);
    for (size_t at = out.find("://"); at != std::string::npos; at = out.find("://", at + 3)) {
        const size_t start = at + 3;
        size_t end = out.find_first_of("/?#\\ \t\r\n\"'<>`", start);
        if (end == std::string::npos) end = out.size();
        const size_t user_end = out.rfind('@', end);
        if (user_end == std::string::npos || user_end < start) continue;
        out.replace(start, user_end - start, "(credentials)");
    }
    return out;
}

std::string printable_text(std::string_view text) {
    // The limit counts bytes, so a longer text comes back as 203 with the dots.
    std::string out(text.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace eng
