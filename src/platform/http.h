// HTTP GET as a platform service. A request is started at once and never
// blocks: the service is polled once a frame (Runner::frame) and a timed
// routine waits for the request to end:
//
//   auto req = http.get(url, options);
//   co_await eng::wait_until([req] { return req->done; });
//   if (req->ok) ... req->body ...
//
// On desktop and headless runs libcurl's multi interface does the work
// (platform/net/); the web build puts the browser's fetch behind the same
// interface. Certificates and host names are always verified.
//
// Addresses may carry secrets (an API key in a query): every text the service
// logs or reports goes through hide(), which replaces each registered secret.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Log;

struct HttpOptions {
    std::string ca_file;          // certificate authorities to trust; empty: the system's
    double connect_timeout = 5;   // seconds to reach the server
    double request_timeout = 15;  // seconds for the whole request
    size_t max_bytes = 1u << 22;  // a longer body fails the request
    bool image = false;           // the body is an image to decode
    int max_image_side = 2048;    // pixels, either side
};

struct HttpRequest {
    std::string url;  // as asked for (may hold a secret: log hidden_url)
    std::string hidden_url;
    HttpOptions options;
    bool done = false;
    bool ok = false;    // a 2xx answer within the limits (and, for an image, one that decodes)
    long status = 0;    // HTTP status, 0 when no answer came
    std::string body;   // the document, or the image file's bytes
    std::string error;  // why it failed, with the address hidden
    // Images: the decoded size and the file the bytes were kept in for this run.
    int width = 0, height = 0;
    std::string image_path;
};

// Checks and measures image bytes; false with `why` for a damaged or
// over-size image. The default decodes PNG; a backend with its own image
// library may put that one here.
using ImageDecoder = bool (*)(const std::string& bytes, int max_side, int& width, int& height,
                              std::string& why);

class Http {
public:
    virtual ~Http() = default;
    // Starts a GET of `url`. A refused address (not https, or outside the
    // loopback address when loopback_only) ends the request at once, failed.
    virtual std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options) = 0;
    // Moves every request on without waiting; ended ones get done = true.
    virtual void poll() = 0;
    // Waits up to `seconds` of real time for network activity, then polls.
    // For the automation driver only: a frame never waits.
    virtual void wait(double seconds) = 0;
    // Requests started and not yet done.
    virtual size_t in_flight() const = 0;
    // Their addresses, hidden.
    virtual std::vector<std::string> pending() const = 0;

    // Texts never shown: registered by the scripts that put them in addresses.
    // hide() also hides the value of every "key=" query parameter.
    void add_secret(const std::string& secret);
    std::string hide(const std::string& text) const;

    // Test runs reach only 127.0.0.1 and localhost.
    bool loopback_only = false;
    ImageDecoder decode_image = nullptr;
    // Every address asked for, hidden (tests check where requests went).
    std::vector<std::string> requested;

protected:
    // For the implementations' get(): the record of a new GET, its hidden
    // address noted in `requested`. `refusal` says why the address may not be
    // asked for (not https; not the loopback address in a loopback-only
    // run), "" when it may.
    std::shared_ptr<HttpRequest> new_request(const std::string& url, const HttpOptions& options,
                                             std::string& refusal);
    // Ends `r` failed with `why` (secrets hidden) and logs it once.
    void end_failed(HttpRequest& r, const std::string& why, Log& log) const;

private:
    std::vector<std::string> secrets_;
};

// Http::hide for code that has no service at hand: every "key=" query value,
// the credentials of every address (hide_credentials), and each secret of six
// characters or more wherever it appears.
std::string hide_secrets(const std::string& text, const std::vector<std::string>& secrets);

// The host of an https address ("127.0.0.1" of "https://127.0.0.1:8443/a"), or "".
std::string url_host(const std::string& url);
bool is_loopback_host(const std::string& host);

}  // namespace eng
