// The loopback HTTPS fixture server (fixture_server.py) as a test sees it:
// started on free ports with a throw-away certificate authority, serving the
// files a test writes under root(), and stopped when the object goes (the
// server also ends by itself after a while).
#pragma once

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

class FixtureServer {
public:
    explicit FixtureServer(const std::string& dir) : dir_(dir) {
        namespace fs = std::filesystem;
        fs::create_directories(root());
        fs::create_directories(work());
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string script = std::string(ESCAPE_SOURCE_DIR) + "/tests/promo/fixture_server.py";
        std::vector<std::string> args = {"python3", script, "--root",     root(),
                                         "--work",  work(), "--lifetime", "240"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        // The first line names the ports; certificates take a few seconds.
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        char c;
        while (pid_ > 0 && std::chrono::steady_clock::now() < until) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            if (read(out[0], &c, 1) != 1) break;
            if (c == '\n') break;
            line += c;
        }
        close(out[0]);
        std::istringstream words(line);
        std::string tag;
        words >> tag >> port >> wronghost_port >> untrusted_port;
        if (tag != "ports" || port <= 0) {
            port = 0;
            start_error = "the fixture server did not start: \"" + line + "\"";
        }
    }
    ~FixtureServer() {
        if (stdin_ >= 0) close(stdin_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    bool up() const { return port > 0; }
    std::string root() const { return dir_ + "/root"; }
    std::string work() const { return dir_ + "/work"; }
    std::string ca_file() const { return work() + "/ca.pem"; }
    std::string host(int p = 0) const { return "127.0.0.1:" + std::to_string(p ? p : port); }
    std::string url(const std::string& path, int p = 0) const { return "https://" + host(p) + path; }
    // Writes a file the server will serve at "/" + relative.
    void put(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(root()) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Paths the server was asked for, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        std::ifstream in(work() + "/requests.log");
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    int port = 0, wronghost_port = 0, untrusted_port = 0;
    std::string start_error;  // why up() is false

private:
    std::string dir_;
    pid_t pid_ = -1;
    int stdin_ = -1;
};

// A valid PNG of w x h grey pixels.
inline std::string make_png(int w, int h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(size_t(w) * size_t(h) * 4, 0x80);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr);
    out.resize(size);
    return out;
}
