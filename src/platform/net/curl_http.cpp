// libcurl's multi interface behind the Http service. Each request is an easy
// handle added to one multi handle; poll() moves them all on without waiting
// and hands over those that ended. Peer and host verification stay on, only
// https is spoken, redirects are not followed, and a body longer than the
// request's limit ends it.
#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "curl_http.h"

namespace eng {

namespace {

// Carries each download from get() to an ended HttpRequest that the caller shares. get() builds a
// Transfer, hands its address to libcurl and files it in transfers_ under its easy handle; nothing
// moves on until poll() or wait() is called. While poll() drives libcurl, on_body fills the
// request's body, and finish() then marks the request ok or passes a reason to fail(), after
// keep_image() has checked and stored a wanted image. The destructor removes the image folder, so
// an image_path is good only while the service lives.
struct Transfer {
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};
};

// Returning n accepts the chunk. The limit is inclusive: with max_bytes 10 and 8 bytes held, 2
// more pass and 3 end the transfer, with too_large telling finish() why.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string& body = t->request->body;
    if (body.size() + n > t->request->options.max_bytes) {
        t->too_large = true;
        return 0;  // ends the transfer with a write error
    }
    body.append(data, n);
    return n;
}

std::atomic<int> g_run_folders{0};

class CurlHttp : public Http {
public:
    explicit CurlHttp(Log& log) : log_(log) {
        // The static runs the process-wide start once, however many services are made, and later
        // ones reuse its result.
        static const bool global_ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        multi_ = global_ok ? curl_multi_init() : nullptr;
        if (!multi_) log_.error("http: cannot start libcurl; no request will be made");
        decode_image = decode_png;
    }
    // Easy handles leave the multi handle before either is closed. When multi_ is null, transfers_
    // is empty too, because get() refuses every request.
    ~CurlHttp() override {
        for (auto& [easy, t] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        if (multi_) curl_multi_cleanup(multi_);
        if (!folder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder_, ec);
        }
    }

    std::shared_ptr<HttpRequest> get(const std::string& url, const HttpOptions& options) override {
        std::string refusal;
        std::shared_ptr<HttpRequest> req = new_request(url, options, refusal);
        // A refusal comes back as an ended request rather than a null pointer, so callers read the
        // outcome in one place.
        if (!refusal.empty()) return fail(req, refusal);
        if (!multi_) return fail(req, "libcurl did not start");

        auto t = std::make_unique<Transfer>();
        t->request = req;
        CURL* e = curl_easy_init();
        if (!e) return fail(req, "libcurl cannot make a request");
        t->easy = e;
        curl_easy_setopt(e, CURLOPT_URL, url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, options.ca_file.c_str());
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Seconds become whole milliseconds, so 2.5 gives 2500.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(options.connect_timeout * 1000));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(options.request_timeout * 1000));
        // Refuses a body by its announced length before reading it; on_body still counts what
        // arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.max_bytes));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
        curl_easy_setopt(e, CURLOPT_USERAGENT, "escape-room");
        // Until the handle is queued no other code will close it, so this path must.
        if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            return fail(req, "libcurl cannot queue the request");
        }
        // Only the pointer moves into the map. The Transfer stays at its heap address, which
        // libcurl already holds for write data and errors.
        transfers_.emplace(e, std::move(t));
        return req;
    }

    void poll() override {
        if (!multi_ || transfers_.empty()) return;
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            // The handle and result are copied out first because removing the handle from multi_
            // invalidates the message m points to.
            CURL* e = m->easy_handle;
            CURLcode code = m->data.result;
            auto it = transfers_.find(e);
            curl_multi_remove_handle(multi_, e);
            if (it != transfers_.end()) {
                // Must come before the erase and the cleanup: finish() reads the error text from
                // the Transfer and the status from the easy handle.
                finish(*it->second, code);
                transfers_.erase(it);
            }
            curl_easy_cleanup(e);
        }
    }

    // Sleeps until a transfer has activity or the time is up, then polls once. With nothing in
    // flight it returns at once without sleeping.
    void wait(double seconds) override {
        if (!multi_ || transfers_.empty()) return;
        int fds = 0;
        curl_multi_poll(multi_, nullptr, 0, int(seconds * 1000), &fds);
        poll();
    }

    size_t in_flight() const override { return transfers_.size(); }

    std::vector<std::string> pending() const override {
        std::vector<std::string> out;
        for (auto& [e, t] : transfers_) out.push_back(t->request->hidden_url);
        return out;
    }

private:
    std::shared_ptr<HttpRequest> fail(std::shared_ptr<HttpRequest> req, const std::string& why) {
        end_failed(*req, why, log_);
        return req;
    }

    void finish(Transfer& t, CURLcode code) {
        HttpRequest& r = *t.request;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        r.done = true;
        std::string why;
        // Tested first because a stop from on_body reaches here as a plain write error, whose
        // libcurl text would not mention the size.
        if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            why = "the answer is longer than " + std::to_string(r.options.max_bytes) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            why = std::string("timed out (") + (t.error[0] ? t.error : curl_easy_strerror(code)) + ")";
        } else if (code != CURLE_OK) {
            why = t.error[0] ? t.error : curl_easy_strerror(code);
        } else if (status < 200 || status > 299) {
            // Redirects land here as well: a 302 is not followed, so it fails by its status.
            why = "HTTP status " + std::to_string(status);
        } else if (r.options.image) {
            why = keep_image(r);
        }
        if (!why.empty()) {
            r.body.clear();
            fail(t.request, why);
            // Set again after fail(), so the request ends with the server's status beside the
            // failure.
            r.status = status;
            return;
        }
        r.ok = true;
    }

    // Decodes the image and keeps its bytes in this run's folder; "" when it worked.
    std::string keep_image(HttpRequest& r) {
        std::string why;
        if (!decode_image) return "no image decoder in this build";
        if (!decode_image(r.body, r.options.max_image_side, r.width, r.height, why)) return why;
        std::error_code ec;
        if (folder_.empty()) {
            std::filesystem::path p =
                std::filesystem::temp_directory_path(ec) /
                ("escape-room-images-" + std::to_string(::getpid()) + "-" + std::to_string(g_run_folders++));
            // ec still holds the temp path's result until the create call overwrites it. A folder
            // that already exists counts as failure, so the destructor deletes only a folder this
            // service made.
            if (ec || !std::filesystem::create_directories(p, ec) || ec)
                return "cannot make a folder for downloaded images";
            folder_ = p.string();
        }
        // The number rises before the write, so a failed write never leads to a name being reused.
        std::string path = folder_ + "/" + std::to_string(++images_) + ".png";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(r.body.data(), std::streamsize(r.body.size()));
        // Closing flushes the buffered bytes, so a full disk shows in the stream test below.
        out.close();
        if (!out) return "cannot keep the image in " + path;
        r.image_path = path;
        return "";
    }

    Log& log_;
    CURLM* multi_ = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
    std::string folder_;
    int images_ = 0;
};

}  // namespace

// Never null: if libcurl did not start, the service still exists and its requests come back
// failed.
std::unique_ptr<Http> make_curl_http(Log& log) { return std::make_unique<CurlHttp>(log); }

}  // namespace eng
