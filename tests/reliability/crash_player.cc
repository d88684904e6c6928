// The game played by the random player with a journal of its saves, for
// runs killed with SIGKILL at random moments (tools/crash-runs.sh).
//
//   crash_player play SEED SECONDS DATA_DIR JOURNAL
//       Starts the game on the bundled scene in DATA_DIR (loading what an
//       earlier, killed run left there: exit 3 if it is not a save the game
//       wrote whole) and plays `monkey SECONDS`. JOURNAL starts with the
//       file found at the start, and before each save the bytes go to its
//       end, so a run killed at any moment has journaled every state its
//       save file can hold.
//   crash_player play SEED SECONDS DATA_DIR JOURNAL no-new-files
//       The same in a data folder that takes no new file (as one the game
//       may not create files in, or with no inode left): every save fails
//       and must leave the file as it was. The storage is told so (making
//       a file fails with EACCES), which works for any user.
//   crash_player play SEED SECONDS DATA_DIR JOURNAL no-inodes
//       The same where DATA_DIR really is such a folder (a file system with
//       no inode left): the storage is the game's own, unchanged.
//   crash_player check SAVE_FILE JOURNAL
//       Exit 0 when SAVE_FILE reads back as one of the journaled states (or
//       is missing where the journal allows it), else 1 saying why.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "platform/driver.h"
#include "platform/engine.h"
#include "state/save_file.h"

namespace {

std::vector<uint8_t> write_record(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> record{'W'};
    for (int i = 0; i < 4; ++i) record.push_back(uint8_t(bytes.size() >> (8 * i)));
    record.insert(record.end(), bytes.begin(), bytes.end());
    return record;
}

// Records: one byte 'W' (a write follows: 4 bytes of length, little end
// first, then the bytes) or 'R' (the file is deleted).
class JournalStorage : public eng::PosixStorage {
public:
    // Appends to JOURNAL (start_journal made it).
    JournalStorage(const std::string& journal, bool refuse_new_files)
        : fd_(::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) {
        if (refuse_new_files) temp_file_error = EACCES;
    }
    ~JournalStorage() override {
        if (fd_ >= 0) ::close(fd_);
    }
    bool write(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) override {
        append(write_record(bytes));
        return PosixStorage::write(path, bytes, error);
    }
    eng::RemoveResult remove(const std::string& path, std::string& error) override {
        append({'R'});
        return PosixStorage::remove(path, error);
    }

private:
    void append(const std::vector<uint8_t>& record) {
        if (fd_ < 0 || ::write(fd_, record.data(), record.size()) != ssize_t(record.size())) {
            std::fprintf(stderr, "crash_player: cannot write the journal\n");
            std::_Exit(4);
        }
    }
    int fd_;
};

std::vector<uint8_t> file_bytes(const std::string& path, bool& present) {
    std::ifstream in(path, std::ios::binary);
    present = bool(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int play(uint32_t seed, const std::string& seconds, const std::string& data_dir, const std::string& journal,
         const std::string& mode) {
    const bool no_new_files = !mode.empty();
    eng::Engine engine;
    engine.services.log.sink = nullptr;
    // The journal starts with the state the last run left (checked after
    // that run was killed), as this run may be killed before it saves. It
    // is made under another name and renamed, so a kill meanwhile leaves the
    // last run's journal, which holds that state too.
    {
        bool present = false;
        const std::vector<uint8_t> left = file_bytes(data_dir + "/tavorlin_template_v29.txt", present);
        // Where no save can make the file again, its absence is a state too.
        const std::vector<uint8_t> record = present        ? write_record(left)
                                            : no_new_files ? std::vector<uint8_t>{'R'}
                                                           : std::vector<uint8_t>{};
        const std::string fresh = journal + ".new";
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        out.close();
        if (!out || std::rename(fresh.c_str(), journal.c_str()) != 0) {
            std::fprintf(stderr, "crash_player: cannot start the journal %s\n", journal.c_str());
            return 4;
        }
    }
    engine.services.storage = std::make_unique<JournalStorage>(journal, mode == "no-new-files");
    eng::EngineSetup setup = game::setup(std::string(ESCAPE_ASSET_DIR) + "/scene.json");
    setup.seed = seed;
    setup.data_dir = data_dir;
    setup.backend.scripted = true;
    if (!engine.start(setup, eng::make_headless_backend())) {
        std::fprintf(stderr, "crash_player: %s\n", engine.error.c_str());
        return 2;
    }
    engine.begin();
    eng::GameHooks hooks = game::hooks(ESCAPE_ASSET_DIR);
    eng::Driver driver(*engine.world, hooks, [&engine] { return engine.frame(); });
    // The first frame runs the start, which loads what the last run left.
    eng::DriverResult r = driver.run_text("frames 1\n");
    for (const eng::LogLine& l : engine.services.log.lines())
        if (l.text.find("is damaged") != std::string::npos ||
            l.text.find("moved aside") != std::string::npos) {
            std::fprintf(stderr, "crash_player: seed %u: the save left behind did not load: %s\n", seed,
                         l.text.c_str());
            return 3;
        }
    if (r.ok) r = driver.run_text("monkey " + seconds + "\n");
    // Where the folder takes no new file the failed saves (and, after a new
    // game, the file that cannot be made again) are logged as errors, which
    // end a random player's run: it plays on from there.
    const std::string save_file = data_dir + "/tavorlin_template_v29.txt";
    for (int again = 0; no_new_files && !r.ok && again < 100; ++again) {
        if (r.message.find("error log line \"cannot save " + save_file + ": ") == std::string::npos &&
            r.message.find("error log line \"cannot delete " + save_file + ": ") == std::string::npos)
            break;
        r = driver.run_text("monkey " + seconds + "\n");
    }
    if (!r.ok) {
        std::fprintf(stderr, "crash_player: seed %u: %s\n", seed, r.message.c_str());
        return 1;
    }
    return 0;
}

int check(const std::string& save_file, const std::string& journal) {
    bool present = false;
    const std::vector<uint8_t> j = file_bytes(journal, present);
    std::vector<std::vector<uint8_t>> states;
    bool removed = false;
    for (size_t at = 0; at < j.size();) {
        if (j[at] == 'R') {
            removed = true;
            ++at;
            continue;
        }
        if (j[at] != 'W' || at + 5 > j.size()) break;
        size_t n = 0;
        for (int i = 0; i < 4; ++i) n |= size_t(j[at + 1 + size_t(i)]) << (8 * i);
        if (at + 5 + n > j.size()) break;  // the run was killed while journaling this one
        states.emplace_back(j.begin() + std::ptrdiff_t(at + 5), j.begin() + std::ptrdiff_t(at + 5 + n));
        at += 5 + n;
    }
    const std::vector<uint8_t> bytes = file_bytes(save_file, present);
    if (!present) {
        if (removed || states.size() <= 1) return 0;
        std::fprintf(stderr, "crash_player: %s is missing after %zu saves\n", save_file.c_str(),
                     states.size());
        return 1;
    }
    SaveRecord record;
    std::string error;
    if (!decode_save(bytes.data(), bytes.size(), record, error)) {
        std::fprintf(stderr, "crash_player: %s does not read back: %s\n", save_file.c_str(), error.c_str());
        return 1;
    }
    for (auto it = states.rbegin(); it != states.rend(); ++it)
        if (*it == bytes) return 0;
    std::fprintf(stderr, "crash_player: %s (%zu bytes) is none of the %zu states saved\n", save_file.c_str(),
                 bytes.size(), states.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if ((a.size() == 5 || (a.size() == 6 && (a[5] == "no-new-files" || a[5] == "no-inodes"))) &&
        a[0] == "play")
        return play(uint32_t(std::stoul(a[1])), a[2], a[3], a[4], a.size() == 6 ? a[5] : "");
    if (a.size() == 3 && a[0] == "check") return check(a[1], a[2]);
    std::fprintf(stderr,
                 "usage: crash_player play SEED SECONDS DATA_DIR JOURNAL [no-new-files | no-inodes] | "
                 "crash_player check SAVE_FILE JOURNAL\n");
    return 2;
}
