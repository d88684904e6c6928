// The browser's fetch behind the Http service (web build). A request starts
// at once and never blocks the frame; poll() hands over those that ended.
// The same limits as on desktop: https only, a time to the answer's headers
// and for the whole request, a size cap on the body (read as it streams),
// a 2xx status, and images that decode (the browser decodes them). The
// browser verifies certificates and host names itself.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "platform/http.h"
#include "platform/services.h"
#include "platform/web/web.h"

// clang-format off
EM_JS(int, er_http_start, (const char* url, double connect_s, double total_s, double max_bytes, int image, int max_side), {
    return Module.er.httpStart(UTF8ToString(url), connect_s, total_s, max_bytes, image, max_side);
});
// 0 while the request runs; 1 once it ended. Then status, body size and the
// image's size are written to out[0..3].
EM_JS(int, er_http_poll, (int id, int* out), { return Module.er.httpPoll(id, out); });
// Copies the body into buf and the reason of a failure (UTF-8) into why; forgets the request.
EM_JS(void, er_http_take, (int id, char* buf, char* why, int why_cap), { Module.er.httpTake(id, buf, why, why_cap); });
// clang-format on

namespace eng {

namespace {

class WebHttp : public Http {
public:
    explicit WebHttp(Log& log) : log_(log) {}

    std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options) override {
        std::string refusal;
        std::shared_ptr<HttpRequest> req = new_request(url, options, refusal);
        if (!refusal.empty()) {
            end_failed(*req, refusal, log_);
            return req;
        }
        int id = er_http_start(url.c_str(), options.connect_timeout, options.request_timeout,
                               double(options.max_bytes), options.image ? 1 : 0, options.max_image_side);
        running_.emplace(id, req);
        return req;
    }

    void poll() override {
        for (auto it = running_.begin(); it != running_.end();) {
            int out[4] = {0, 0, 0, 0};
            if (!er_http_poll(it->first, out)) {
                ++it;
                continue;
            }
            HttpRequest& r = *it->second;
            std::string body(size_t(out[1]), '\0');
            char why[512] = {0};
            er_http_take(it->first, body.data(), why, int(sizeof why));
            r.status = out[0];
            r.done = true;
            r.body = std::move(body);
            if (why[0])
                end_failed(r, why, log_);
            else if (!r.options.image || keep_image(r, out[2], out[3]))
                r.ok = true;
            it = running_.erase(it);
        }
    }

    // The browser answers between frames only: a script's wait cannot hurry it.
    void wait(double) override { poll(); }
    size_t in_flight() const override { return running_.size(); }
    std::vector<std::string> pending() const override {
        std::vector<std::string> out;
        for (auto& [id, r] : running_) out.push_back(r->hidden_url);
        return out;
    }

private:
    // Keeps a decoded image's bytes in a file of this run, as the desktop does.
    bool keep_image(HttpRequest& r, int width, int height) {
        std::error_code ec;
        std::filesystem::create_directories("/tmp/downloads", ec);
        std::string path = "/tmp/downloads/" + std::to_string(++images_) + ".png";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(r.body.data(), std::streamsize(r.body.size()));
        out.close();
        if (!out) {
            end_failed(r, "cannot keep the image in " + path, log_);
            return false;
        }
        r.width = width;
        r.height = height;
        r.image_path = path;
        return true;
    }

    Log& log_;
    std::map<int, std::shared_ptr<HttpRequest>> running_;
    int images_ = 0;
};

}  // namespace

std::unique_ptr<Http> make_web_http(Log& log) { return std::make_unique<WebHttp>(log); }

}  // namespace eng

#endif  // __EMSCRIPTEN__
