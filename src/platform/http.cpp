// The parts of the HTTP service every implementation shares: hiding secrets,
// reading the host of an address, and making and failing request records.
#include "http.h"

#include "services.h"

#include <algorithm>
#include <cctype>

namespace eng {

void Http::add_secret(const std::string& secret) {
    if (secret.empty()) return;
    if (std::find(secrets_.begin(), secrets_.end(), secret) == secrets_.end()) secrets_.push_back(secret);
}

std::string Http::hide(const std::string& text) const { return hide_secrets(text, secrets_); }

std::shared_ptr<HttpRequest> Http::new_request(const std::string& url, const HttpOptions& options,
                                               std::string& refusal) {
    auto req = std::make_shared<HttpRequest>();
    req->url = url;
    req->hidden_url = hide(url);
    req->options = options;
    requested.push_back(req->hidden_url);
    refusal.clear();
    std::string host = url_host(url);
    if (host.empty())
        refusal = "not an https address";
    else if (loopback_only && !is_loopback_host(host))
        refusal = "this run reaches only the loopback address, not " + host;
    return req;
}

void Http::end_failed(HttpRequest& r, const std::string& why, Log& log) const {
    r.done = true;
    r.ok = false;
    r.error = hide(why);
    r.body.clear();
    log.warning("http: " + r.hidden_url + " failed: " + r.error);
}

std::string hide_secrets(const std::string& text, const std::vector<std::string>& secrets) {
    std::string out = hide_credentials(text);
    // Any query value named "key" is hidden, whatever its length.
    for (size_t at = out.find("key="); at != std::string::npos; at = out.find("key=", at + 4)) {
        if (at > 0 && out[at - 1] != '?' && out[at - 1] != '&') continue;
        size_t start = at + 4;
        size_t end = out.find_first_of("&# \t\n'\"", start);
        if (end == std::string::npos) end = out.size();
        if (out.compare(start, end - start, "(key)") != 0) out.replace(start, end - start, "(key)");
    }
    // Registered secrets wherever they appear; very short ones only in the
    // query above, as hiding them everywhere would garble every line.
    for (const auto& s : secrets) {
        if (s.size() < 6) continue;
        for (size_t at = out.find(s); at != std::string::npos; at = out.find(s, at + 5))
            out.replace(at, s.size(), "(key)");
    }
    return out;
}

std::string url_host(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return "";
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return "";
    size_t start = scheme.size();
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A user part ("user@host") is not an address the game makes; refuse it.
    if (authority.find('@') != std::string::npos) return "";
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? "" : authority.substr(0, close + 1);
    }
    std::string host = authority.substr(0, authority.find(':'));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

bool is_loopback_host(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace eng
