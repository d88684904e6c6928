// The engine log and the platform names.
#include "services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace eng {

void log_to_stderr(const LogLine& line) {
    const char* label = line.level == LogLevel::Error     ? "error"
                        : line.level == LogLevel::Warning ? "warning"
                                                          : "info";
    std::fprintf(stderr, "[%s] %.*s\n", label, static_cast<int>(line.text.size()), line.text.data());
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    if (sink) sink(line);
    if (keep == 0) return;
    lines_.push_back(std::move(line));
    if (lines_.size() > keep) {
        // Drop a quarter at a time so a full log does not shift every line on every write.
        size_t drop = std::min(lines_.size(), std::max(lines_.size() - keep, keep / 4));
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
    }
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
        if (url.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    size_t host = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (host == 0) return false;
    if (url[host] == '/' || url[host] == '?' || url[host] == '#') return false;
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    return true;
}

std::string printable_text(std::string_view text) {
    std::string out(text.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) c = '?';
    if (text.size() > 200) out += "...";
    return out;
}

}  // namespace eng
