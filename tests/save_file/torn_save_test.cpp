// A save cut off at any moment leaves the old or the new file whole; where
// no temporary file can be made the save fails and the old file stays.
//
// Two ways of cutting it off: a child process that saves is stopped at every
// system call of one save in turn and killed there (every point at which the
// file system can differ), and a child that saves over and over is killed at
// many moments of the clock. The first harness is shown to catch a writer
// that overwrites the file in place, so a pass means something.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "save_file/save_fixtures.h"
#include "save_file/temp_folder.h"
#include "state/save_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Atomic: the save as the game makes it. NoNewFile: the same where no
// temporary file can be made. InPlace: a careless writer, for contrast.
enum class Writer { Atomic, NoNewFile, InPlace };

// What a game that truncates and rewrites its save file would do.
void save_in_place(const std::string& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return;
    const size_t half = bytes.size() / 2;
    [[maybe_unused]] ssize_t k = ::write(fd, bytes.data(), half);
    k = ::write(fd, bytes.data() + half, bytes.size() - half);
    ::close(fd);
}

// Torn: neither file, and refused by the reader. Mixed: neither file, yet
// read as a save (the one outcome that would pass bad progress off as good).
enum class State { Old, New, Torn, Mixed };

State state_of(const std::string& path, const Bytes& old_bytes, const Bytes& new_bytes) {
    const Bytes now = file_bytes(path);
    if (now == old_bytes) return State::Old;
    if (now == new_bytes) return State::New;
    SaveRecord read;
    std::string error;
    return decode_save(now.data(), now.size(), read, error) ? State::Mixed : State::Torn;
}

constexpr int kNoTrace = 77;

// Starts a child that saves `data` once and lets it run `stops` system-call
// stops (each call stops on entry and on exit), then kills it. Returns false
// when the child finished its save before that many stops.
bool kill_after_stops(const std::string& path, Writer writer, int stops, int& exit_code) {
    const Bytes bytes = fixtures::collected_save();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kNoTrace);
        ::raise(SIGSTOP);
        std::string error;
        eng::PosixStorage no_new_files;
        no_new_files.temp_file_error = EACCES;
        if (writer == Writer::Atomic)
            save::write(files, path, fixtures::collected_record(), error);
        else if (writer == Writer::NoNewFile)
            save::write(no_new_files, path, fixtures::collected_record(), error);
        else
            save_in_place(path, bytes);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        exit_code = WEXITSTATUS(status);
        return false;
    }
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_EXITKILL | PTRACE_O_TRACESYSGOOD));
    int pass_signal = 0;
    for (int i = 0; i < stops; ++i) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(intptr_t(pass_signal)));
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return false;
        }
        pass_signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return true;
}

// The states the file goes through when a save is killed after 0, 1, 2, ...
// system-call stops, until the save runs to its end.
std::vector<State> states_at_every_stop(const TempFolder& dir, Writer writer, bool& traced) {
    const std::string path = dir / "game.txt";
    const Bytes old_bytes = fixtures::fresh_save();
    const Bytes new_bytes = fixtures::collected_save();
    std::vector<State> states;
    traced = true;
    for (int stops = 0; stops < 2000; ++stops) {
        std::string error;
        if (!save::write(files, path, fixtures::fresh_record(), error)) {
            ADD_FAILURE() << error;
            break;
        }
        int exit_code = 0;
        const bool killed = kill_after_stops(path, writer, stops, exit_code);
        if (!killed && exit_code == kNoTrace) {
            traced = false;
            break;
        }
        states.push_back(state_of(path, old_bytes, new_bytes));
        if (!killed) break;
    }
    return states;
}

std::string describe(const std::vector<State>& states) {
    std::string s;
    for (State st : states) s += "onXM"[int(st)];
    return s;
}

TEST(TornSave, KilledAtEverySystemCallTheFileIsOldOrNew) {
    TempFolder dir;
    bool traced = false;
    const std::vector<State> states = states_at_every_stop(dir, Writer::Atomic, traced);
    if (!traced) GTEST_SKIP() << "this system does not let a test trace its child";

    // o = old file whole, n = new file whole, X = torn, M = mixed.
    const std::string seen = describe(states);
    ASSERT_GE(states.size(), 8u) << seen;
    EXPECT_EQ(seen.find_first_of("XM"), std::string::npos) << seen;
    // Old until the rename, new from then on, and new once the save is done.
    const size_t first_new = seen.find('n');
    ASSERT_NE(first_new, std::string::npos) << seen;
    EXPECT_GT(first_new, 0u) << seen;
    EXPECT_EQ(seen.find('o', first_new), std::string::npos) << seen;

    // The cut-off saves left temporary files; the next start removes them.
    save::SaveData data;
    std::string message;
    EXPECT_EQ(save::load(files, dir / "game.txt", data, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});
}

TEST(TornSave, KilledAtEverySystemCallWhereTheFolderTakesNoNewFileTheFileStaysOld) {
    TempFolder dir;
    bool traced = false;
    const std::vector<State> states = states_at_every_stop(dir, Writer::NoNewFile, traced);
    if (!traced) GTEST_SKIP() << "this system does not let a test trace its child";
    const std::string seen = describe(states);
    ASSERT_GE(states.size(), 2u) << seen;
    EXPECT_EQ(seen.find_first_not_of('o'), std::string::npos) << seen;
    RecordProperty("states", seen);
}

TEST(TornSave, TheHarnessCatchesAnInPlaceWriter) {
    TempFolder dir;
    bool traced = false;
    const std::vector<State> states = states_at_every_stop(dir, Writer::InPlace, traced);
    if (!traced) GTEST_SKIP() << "this system does not let a test trace its child";
    EXPECT_NE(describe(states).find('X'), std::string::npos) << describe(states);
}

TEST(TornSave, ChildKilledWhileSavingOverAndOver) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    const Bytes a = fixtures::fresh_save();
    const Bytes b = fixtures::collected_save();
    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;

    int olds = 0, news = 0;
    for (int round = 0; round < 80; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const char go = 1;
            [[maybe_unused]] ssize_t k = ::write(ready[1], &go, 1);
            for (;;) {
                save::write(files, path, fixtures::collected_record(), error);
                save::write(files, path, fixtures::fresh_record(), error);
            }
        }
        ::close(ready[1]);
        char go = 0;
        [[maybe_unused]] ssize_t k = ::read(ready[0], &go, 1);
        ::close(ready[0]);
        // 0 to about 3 ms in uneven steps, so the kill lands at varied points.
        const timespec delay{0, long((round * 7919) % 3000) * 1000};
        ::nanosleep(&delay, nullptr);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        const State st = state_of(path, a, b);
        ASSERT_TRUE(st == State::Old || st == State::New)
            << "round " << round << ": the file is neither save but "
            << (st == State::Torn ? "torn" : "mixed") << ", " << file_bytes(path).size() << " bytes";
        (st == State::Old ? olds : news)++;
    }
    // How often each content was found (in the test report); here mostly both.
    RecordProperty("old", olds);
    RecordProperty("new", news);

    save::SaveData data;
    std::string message;
    EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});
}

}  // namespace
