// The HTTP service against the loopback fixture server: answers, every fault
// mode, certificate checks, limits, hidden secrets and refused addresses.
#include <chrono>
#include <filesystem>
#include <memory>

#include "fixture.h"
#include "platform/net/curl_http.h"
#include "save_file/temp_folder.h"

namespace {

class HttpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_folder = new TempFolder;
        server = new FixtureServer(server_folder->path);
        server->put("list.json", R"([{"Name":"One"}])");
        server->put("icons/ok.png", make_png(24, 12));
        std::string damaged = make_png(24, 12);
        damaged.resize(damaged.size() - 30);
        damaged += std::string(30, 'x');
        server->put("icons/damaged.png", damaged);
        server->put("icons/giant.png", make_png(3000, 2));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete server_folder;
        server_folder = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server && server->up()) << (server ? server->start_error : "");
        log.sink = nullptr;
        http = eng::make_curl_http(log);
        options.ca_file = server->ca_file();
    }
    // Polls as the frame loop would, until nothing is in flight. The bound
    // only keeps a broken service from hanging the suite: every request ends
    // by its own timeout well before it.
    void settle() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (http->in_flight() > 0 && std::chrono::steady_clock::now() < until) http->wait(0.05);
        EXPECT_EQ(http->in_flight(), 0u) << "requests still in flight after 120 s";
    }
    std::shared_ptr<eng::HttpRequest> fetch(const std::string& url) {
        auto r = http->get(url, options);
        settle();
        return r;
    }
    std::string all_log() const {
        std::string s;
        for (auto& l : log.lines()) s += l.text + "\n";
        return s;
    }

    static TempFolder* server_folder;
    static FixtureServer* server;
    eng::Log log;
    // Declared after the log it was created with, so it is destroyed before that log.
    std::unique_ptr<eng::Http> http;
    eng::HttpOptions options;
};
TempFolder* HttpTest::server_folder = nullptr;
FixtureServer* HttpTest::server = nullptr;

TEST_F(HttpTest, DocumentArrivesOverVerifiedHttps) {
    auto r = fetch(server->url("/list.json"));
    EXPECT_TRUE(r->done);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, R"([{"Name":"One"}])");
}

TEST_F(HttpTest, FaultModesFailWithTheirReason) {
    // The faults that answer get time to spare on a loaded machine, so each
    // fails with its own reason; the two that never finish (the server holds
    // them for 30 s) end by a short timeout.
    options.connect_timeout = 10;
    options.request_timeout = 20;
    options.max_bytes = 64 * 1024;
    eng::HttpOptions short_timeout = options;
    short_timeout.request_timeout = 2;
    struct Case {
        std::string url, reason;
        bool times_out = false;
    };
    // All at once: they run side by side, as a frame loop would run them.
    std::vector<Case> cases = {
        {server->url("/status500/list.json"), "HTTP status 500"},
        {server->url("/missing.json"), "HTTP status 404"},
        {server->url("/hang/list.json"), "timed out", true},
        {server->url("/drip/list.json"), "timed out", true},
        {server->url("/huge/list.json"), "longer than 65536 bytes"},
        {server->url("/reset/list.json"), "reset"},
        {server->url("/list.json", server->wronghost_port), "host name"},
        {server->url("/list.json", server->untrusted_port), "certificate"},
        {"https://127.0.0.1:1/list.json", "connect"},
    };
    std::vector<std::shared_ptr<eng::HttpRequest>> reqs;
    for (auto& c : cases) reqs.push_back(http->get(c.url, c.times_out ? short_timeout : options));
    settle();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_TRUE(reqs[i]->done);
        EXPECT_FALSE(reqs[i]->ok);
        EXPECT_TRUE(reqs[i]->body.empty());
        EXPECT_NE(reqs[i]->error, "");
        EXPECT_NE(reqs[i]->error.find(cases[i].reason), std::string::npos) << reqs[i]->error;
        // The log names the address and the reason.
        EXPECT_NE(all_log().find(cases[i].url + " failed: " + reqs[i]->error), std::string::npos)
            << all_log();
    }
}

TEST_F(HttpTest, GarbageIsAnAnswerTheReaderMustRefuse) {
    auto r = fetch(server->url("/garbage/list.json"));
    // ok speaks of the transfer alone. Whether the text is usable is for its reader to decide, as
    // JsonHelper::GetArray does by reporting a problem.
    EXPECT_TRUE(r->ok);
    EXPECT_NE(r->body.find("not json"), std::string::npos);
}

TEST_F(HttpTest, ImagesAreDecodedAndDamagedOrHugeOnesRefused) {
    options.image = true;
    options.max_image_side = 2048;
    auto ok = fetch(server->url("/icons/ok.png"));
    ASSERT_TRUE(ok->ok) << ok->error;
    EXPECT_EQ(ok->width, 24);
    EXPECT_EQ(ok->height, 12);
    EXPECT_TRUE(std::filesystem::exists(ok->image_path));
    auto damaged = fetch(server->url("/icons/damaged.png"));
    EXPECT_FALSE(damaged->ok);
    EXPECT_NE(damaged->error.find("PNG"), std::string::npos) << damaged->error;
    auto giant = fetch(server->url("/icons/giant.png"));
    EXPECT_FALSE(giant->ok);
    EXPECT_NE(giant->error.find("3000x2"), std::string::npos) << giant->error;
    // This file was served without fault as a document; with the image option set it must fail,
    // because it is not a PNG.
    auto not_image = fetch(server->url("/list.json"));
    EXPECT_FALSE(not_image->ok);
    // The run's image folder goes with the service.
    std::string kept = ok->image_path;
    // Destroying the service deletes its pictures, so code that still uses an image_path has to
    // keep the service alive.
    http.reset();
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST_F(HttpTest, SecretsNeverReachTheLogOrTheErrors) {
    const std::string key = "AIzaSyTEST-secret-key-0123456789abcdef";
    // The key is registered before the request that carries it, so the address is already masked
    // when it is recorded. The status500 path forces an error and a log line to inspect.
    http->add_secret(key);
    auto r = fetch(server->url("/status500/x?key=" + key));
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(all_log().find(key), std::string::npos) << all_log();
    EXPECT_EQ(r->error.find(key), std::string::npos);
    EXPECT_EQ(r->hidden_url.find(key), std::string::npos);
    EXPECT_NE(r->hidden_url.find("key=(key)"), std::string::npos) << r->hidden_url;
    for (auto& u : http->requested) EXPECT_EQ(u.find(key), std::string::npos);
    // The server did get the key.
    bool sent = false;
    // Without this check the ones above would also pass if the key had been dropped from the real
    // request.
    for (auto& p : server->requests()) sent = sent || p.find(key) != std::string::npos;
    EXPECT_TRUE(sent);
}

TEST_F(HttpTest, RefusedAddressesFailWithoutARequest) {
    http->loopback_only = true;
    for (std::string url : {"http://127.0.0.1/list.json", "ftp://127.0.0.1/x", "https://example.invalid/x",
                            "https://user@127.0.0.1/x", "", "https://"}) {
        SCOPED_TRACE(url);
        // There is no settle() here: get() must return a request that is already done and failed.
        // The .invalid address is well-formed HTTPS and is refused for not being loopback; the
        // others fail on their scheme, the user part or a missing host.
        auto r = http->get(url, options);
        EXPECT_TRUE(r->done);
        EXPECT_FALSE(r->ok);
        EXPECT_NE(r->error, "");
    }
    EXPECT_EQ(http->in_flight(), 0u);
}

}  // namespace
