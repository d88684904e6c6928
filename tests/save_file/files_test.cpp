// Save files on disk: loading with its recovery rules, failed writes, removal,
// and what a save keeps of the file it replaces (links, mode, owner), also in
// a folder where no new file can be made.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstring>
#include <functional>
#include <string>

#include "save_file/save_fixtures.h"
#include "save_file/temp_folder.h"
#include "state/save_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SaveLoad, WrittenFileLoadsBack) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::collected_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::collected_save());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});  // no temporary file left

    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(data.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3}));
    EXPECT_EQ(data.obj_arr, fixtures::collected_record().obj_arr);
    EXPECT_TRUE(data.resume);

    // Saving again replaces the content whole.
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::fresh_save());
}

TEST(SaveLoad, MissingFileLeavesTheDataAlone) {
    TempFolder dir;
    save::SaveData data = fixtures::collected_record();
    std::string message = "stale";
    EXPECT_EQ(save::load(files, dir / "none.txt", data, message), save::LoadResult::Missing);
    EXPECT_EQ(message, "");
    EXPECT_EQ(data.inv_items, fixtures::collected_record().inv_items);
    EXPECT_EQ(save::load(files, dir / "no_folder/none.txt", data, message), save::LoadResult::Missing);
    EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

TEST(SaveLoad, DamagedFileIsMovedAsideAndKept) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    Bytes truncated = fixtures::collected_save();
    truncated.resize(500);  // inside obj_eff_arr1, whose 105 flags start at byte 401
    const Bytes other_format = {'{', '"', 'r', 'e', 's', 'u', 'm', 'e', '"', ':', '1', '}'};

    put_file(path, truncated);
    save::SaveData data = fixtures::collected_record();
    std::string message;
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
    EXPECT_EQ(message, "the save file " + path +
                           " is damaged: byte 401: truncated: Boolean array 4 needs 105 bytes, " +
                           "99 left; moved aside to " + path + ".damaged");
    EXPECT_EQ(data.inv_items, fixtures::collected_record().inv_items);  // untouched
    EXPECT_EQ(file_bytes(path + ".damaged"), truncated);

    // A second damaged file does not replace the first one.
    put_file(path, other_format);
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
    EXPECT_NE(message.find("not a save stream"), std::string::npos) << message;
    EXPECT_NE(message.find("moved aside to " + path + ".damaged.1"), std::string::npos) << message;
    EXPECT_EQ(file_bytes(path + ".damaged"), truncated);
    EXPECT_EQ(file_bytes(path + ".damaged.1"), other_format);

    // The game starts fresh and its next save writes a good file.
    std::string error;
    EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Missing);
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"game.txt", "game.txt.damaged", "game.txt.damaged.1"}));
}

// A folder or a FIFO where the file should be is refused at once (a FIFO
// would keep the start waiting for a writer) and moved aside like a damaged
// file; the next save writes a good one.
TEST(SaveLoad, SaveThatIsNoRegularFileIsMovedAside) {
    struct Case {
        const char* what;
        int (*make)(const char*);
        const char* reason;
    };
    const Case cases[] = {
        {"folder", [](const char* p) { return ::mkdir(p, 0700); }, "it is a folder, not a file"},
        {"fifo", [](const char* p) { return ::mkfifo(p, 0600); }, "it is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir / "game.txt";
        ASSERT_EQ(c.make(path.c_str()), 0);
        save::SaveData data;
        std::string message;
        ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
        EXPECT_NE(message.find("cannot read " + path + ": " + c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("moved aside to " + path + ".damaged"), std::string::npos) << message;
        std::string error;
        EXPECT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
        EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded);
    }
}

TEST(SaveLoad, ShortArraysAreExtendedLongOnesKept) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    save::SaveData stored = fixtures::collected_record();
    stored.hit_arr.assign(10, false);
    stored.hit_arr[9] = true;
    stored.seen_arr.clear();
    stored.door_arr.assign(150, true);
    std::string error;
    ASSERT_TRUE(save::write(files, path, stored, error)) << error;

    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded);
    EXPECT_EQ(message,
              path + ": arrays shorter than 105 flags extended with false: hit_arr (10), seen_arr (0)");
    ASSERT_EQ(data.hit_arr.size(), 105u);
    EXPECT_TRUE(data.hit_arr[9]);
    for (size_t i = 10; i < 105; ++i) EXPECT_FALSE(data.hit_arr[i]) << i;
    EXPECT_EQ(data.seen_arr, std::vector<bool>(105, false));
    EXPECT_EQ(data.door_arr, std::vector<bool>(150, true));
    EXPECT_EQ(data.obj_arr, stored.obj_arr);
}

TEST(SaveLoad, LeftoverTemporaryFilesAreRemoved) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;

    // A process that still runs (it may be saving right now) keeps its file.
    const pid_t alive = ::fork();
    if (alive == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string alive_temp = "game.txt." + std::to_string(alive) + ".0.tmp";
    // 999999999 is above any pid the kernel hands out (at most 2^22), so that process is gone.
    for (const std::string& name :
         {std::string("game.txt.999999999.0.tmp"), std::string("game.txt.999999999.7.tmp"), alive_temp,
          std::string("game.txt.notes.tmp"), std::string("other.txt.999999999.0.tmp"),
          std::string("game.txt.999999999.0")})
        put_file(dir / name, {1, 2, 3});

    save::SaveData data;
    std::string message;
    EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded) << message;
    ::kill(alive, SIGKILL);
    ::waitpid(alive, nullptr, 0);
    std::vector<std::string> want = {alive_temp, "game.txt", "game.txt.999999999.0", "game.txt.notes.tmp",
                                     "other.txt.999999999.0.tmp"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dir.names(), want);
}

TEST(SaveRemove, RemovesOrReportsMissing) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error));
    EXPECT_EQ(files.remove(path, error), eng::RemoveResult::Removed);
    EXPECT_EQ(files.remove(path, error), eng::RemoveResult::Missing);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(files.remove(path, error), eng::RemoveResult::Failed);
    EXPECT_EQ(error, "cannot delete " + path + ": " + std::strerror(EISDIR));
}

// ---- failed writes ------------------------------------------------------------------------

// Runs `save` with the process's file-size limit at `limit` bytes (what a full
// disk looks like to the writer) and restores it. SIGXFSZ keeps its default
// action, which ends the process: the writer must ignore it itself and see a
// failed write.
bool with_file_size_limit(rlim_t limit, const std::function<bool()>& save) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = limit;
    auto* old_handler = ::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
    return ok;
}

TEST(SaveWrite, FailuresNameTheFileAndReasonAndKeepTheOldSave) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::collected_record(), error)) << error;

    // No space: the old file stays whole and no temporary file is left.
    const bool ok =
        with_file_size_limit(100, [&] { return save::write(files, path, fixtures::fresh_record(), error); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind("cannot save " + path + ": cannot write " + path + ".", 0), 0u) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(file_bytes(path), fixtures::collected_save());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});

    // The next save tries again and succeeds once there is room.
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::fresh_save());

    // No folder, or a file where the folder should be.
    struct Case {
        std::string path;
        int reason;
    } cases[] = {{dir / "gone/game.txt", ENOENT}, {dir / "game.txt/game.txt", ENOTDIR}};
    for (const Case& c : cases) {
        EXPECT_FALSE(save::write(files, c.path, fixtures::fresh_record(), error)) << c.path;
        EXPECT_EQ(error.rfind("cannot save " + c.path + ": cannot create " + c.path + ".", 0), 0u) << error;
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
    }

    // A folder where the file should be: the rename fails, the temporary goes.
    const std::string blocked = dir / "blocked.txt";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((blocked + "/x").c_str(), 0700), 0);
    EXPECT_FALSE(save::write(files, blocked, fixtures::fresh_record(), error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"blocked.txt", "game.txt"}));
}

// ---- what a save keeps of the file it replaces -----------------------------------------

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool is_link(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(SaveWrite, ThroughASymbolicLinkTheLinkedFileIsWrittenAndTheLinkStays) {
    TempFolder dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    const std::string file = dir / "real/game.txt";
    const std::string path = dir / "game.txt";
    put_file(file, fixtures::fresh_save());
    // A chain of two relative links: game.txt -> link.txt -> real/game.txt.
    ASSERT_EQ(::symlink("real/game.txt", (dir / "link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("link.txt", path.c_str()), 0);
    const auto links_stay = [&] {
        EXPECT_TRUE(is_link(path));
        EXPECT_TRUE(is_link(dir / "link.txt"));
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"game.txt", "link.txt", "real"}));
    };

    std::string error;
    ASSERT_TRUE(save::write(files, path, fixtures::collected_record(), error)) << error;
    links_stay();
    EXPECT_EQ(file_bytes(file), fixtures::collected_save());
    EXPECT_EQ(TempFolder::names_in(dir / "real"), std::vector<std::string>{"game.txt"});
    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(data.inv_items, fixtures::collected_record().inv_items);

    // A new game deletes the linked file; a link that leads nowhere yet is no
    // save, and the next save makes the file at the link's end.
    EXPECT_EQ(files.remove(path, error), eng::RemoveResult::Removed) << error;
    links_stay();
    EXPECT_FALSE(files.exists(path));
    EXPECT_EQ(save::load(files, path, data, message), save::LoadResult::Missing);
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
    links_stay();
    EXPECT_EQ(file_bytes(file), fixtures::fresh_save());

    // A linked file that is no save is left where it is; the link is moved aside.
    put_file(file, {1, 2, 3});
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
    EXPECT_NE(message.find("moved aside to " + path + ".damaged"), std::string::npos) << message;
    EXPECT_TRUE(is_link(path + ".damaged"));
    EXPECT_EQ(file_bytes(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(TempFolder::names_in(dir / "real"), std::vector<std::string>{"game.txt"});
    ASSERT_EQ(::rename((path + ".damaged").c_str(), path.c_str()), 0);

    // A loop of links is refused with its reason.
    ASSERT_EQ(::symlink("loop.txt", (dir / "loop.txt").c_str()), 0);
    EXPECT_FALSE(save::write(files, dir / "loop.txt", fixtures::fresh_record(), error));
    EXPECT_EQ(error, "cannot save " + dir / "loop.txt" +
                         ": cannot follow its symbolic links: " + std::strerror(ELOOP));
}

// A save file that is a link to something that is no regular file: the
// start moves the link itself aside and leaves its target as it was; saves,
// a new game and leftovers never act on the target.
TEST(SaveWrite, ALinkToWhatIsNoRegularFileIsMovedAsideItselfAndNothingIsWrittenThroughIt) {
    // The targets are made here, a device too where the tests may make one
    // (a copy of the null device's node), so no fault can harm the system's.
    TempFolder outside;
    ASSERT_EQ(::mkfifo((outside / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((outside / "folder").c_str(), 0700), 0);
    const bool device = ::mknod((outside / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    const std::vector<std::string> made = device ? std::vector<std::string>{"device", "fifo", "folder"}
                                                 : std::vector<std::string>{"fifo", "folder"};
    struct Case {
        std::string target, why;
    };
    std::vector<Case> cases = {
        {outside / "fifo", "it is a FIFO, not a regular file"},
        {outside / "folder", "it is a folder, not a file"},
        {outside / "nothing", "it leads to no file"},
    };
    if (device) cases.push_back({outside / "device", "it is a device, not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TempFolder dir;
        const std::string path = dir / "game.txt";
        ASSERT_EQ(::symlink(c.target.c_str(), path.c_str()), 0);
        const auto target_untouched = [&] {
            EXPECT_EQ(TempFolder::names_in(outside.path), made);
            EXPECT_TRUE(TempFolder::names_in(outside / "folder").empty());
            struct stat st {};
            EXPECT_TRUE(::lstat((outside / "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
            EXPECT_TRUE(!device || (::lstat((outside / "device").c_str(), &st) == 0 && S_ISCHR(st.st_mode)));
        };

        // A save through the link is refused; so is a new game's removal of the target.
        std::string error;
        EXPECT_FALSE(save::write(files, path, fixtures::fresh_record(), error));
        EXPECT_NE(error.find("it is a symbolic link to " + c.target), std::string::npos) << error;
        files.remove_leftovers(path);
        target_untouched();
        EXPECT_TRUE(files.exists(path));

        save::SaveData data;
        std::string message;
        ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
        EXPECT_EQ(message, "cannot read " + path + " (a symbolic link to " + c.target + "): " + c.why +
                               "; moved aside to " + path + ".damaged");
        EXPECT_TRUE(is_link(path + ".damaged"));
        target_untouched();

        // The next save makes a file of its own in the folder.
        ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
        EXPECT_FALSE(is_link(path));
        EXPECT_EQ(file_bytes(path), fixtures::fresh_save());
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"game.txt", "game.txt.damaged"}));
        target_untouched();
    }
    // A new game through a link to a FIFO removes the link, not the FIFO.
    TempFolder dir;
    ASSERT_EQ(::symlink((outside / "fifo").c_str(), (dir / "game.txt").c_str()), 0);
    std::string error;
    EXPECT_EQ(files.remove(dir / "game.txt", error), eng::RemoveResult::Removed) << error;
    EXPECT_TRUE(dir.names().empty());
    EXPECT_EQ(TempFolder::names_in(outside.path), made);
}

// A link to a regular file that is no save (damaged, or some other file of
// the machine) is moved aside itself: the file it leads to keeps its name and
// bytes, and the next save makes a file of its own in the folder.
TEST(SaveWrite, ALinkToAFileThatIsNoSaveIsMovedAsideItselfAndTheFileIsLeftAlone) {
    TempFolder outside, dir;
    const std::vector<uint8_t> other = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e', '\n'};
    put_file(outside / "notes.txt", other);
    const std::string path = dir / "game.txt";
    ASSERT_EQ(::symlink((outside / "notes.txt").c_str(), path.c_str()), 0);
    save::SaveData data;
    std::string message, error;
    ASSERT_EQ(save::load(files, path, data, message), save::LoadResult::Damaged);
    EXPECT_NE(message.find("moved aside to " + path + ".damaged"), std::string::npos) << message;
    EXPECT_TRUE(is_link(path + ".damaged"));
    ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
    EXPECT_FALSE(is_link(path));
    EXPECT_EQ(file_bytes(path), fixtures::fresh_save());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"game.txt", "game.txt.damaged"}));
    EXPECT_EQ(TempFolder::names_in(outside.path), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(file_bytes(outside / "notes.txt"), other);
}

constexpr uid_t kNobody = 65534;  // the unprivileged user of Debian and most systems

TEST(SaveWrite, TheFileKeepsItsModeAndOwner) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    for (mode_t mode : {0600, 0640, 0604, 0444, 0660}) {
        put_file(path, fixtures::fresh_save());
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(save::write(files, path, fixtures::collected_record(), error)) << error;
        EXPECT_EQ(mode_of(path), mode) << std::oct << mode;
        EXPECT_EQ(file_bytes(path), fixtures::collected_save());
    }
    // The superuser saving a player's file gives the new file back to the player.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
        ASSERT_TRUE(save::write(files, path, fixtures::fresh_record(), error)) << error;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kNobody);
    }
}

// ---- a folder where no new file can be made ------------------------------------------------

constexpr int kCannotDrop = 77;

// Runs `save` in a child process that holds no superuser rights (as "nobody"
// when the tests run as root, where folder permissions would not bind) and
// returns its exit code: 0 when `save` returned true, 1 when it returned
// false (its error on stderr), kCannotDrop when this system gives no way to
// see `folder` read-only.
int unprivileged(const std::string& folder, const std::function<bool(std::string&)>& save) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kCannotDrop);
        if (::access(folder.c_str(), X_OK) != 0 || ::access(folder.c_str(), W_OK) == 0) ::_exit(kCannotDrop);
        std::string error;
        const bool ok = save(error);
        if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that takes no new file, whether the game may not create files in
// it or it has no inode left: the save fails with the reason, the old file
// stays whole (also through a link), and no file is rewritten in place.
TEST(SaveWrite, WhereTheFolderTakesNoNewFileTheSaveFailsAndTheOldFileStays) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    const std::string temp = "." + std::to_string(::getpid()) + ".0.tmp: ";

    // No permission to create files in the folder, the file itself writable.
    put_file(path, fixtures::fresh_save());
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.path.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(dir.path.c_str(), 0500), 0);
    const int saved = unprivileged(dir.path, [&](std::string& error) {
        const bool failed = !save::write(files, path, fixtures::collected_record(), error);
        return failed && error == "cannot save " + path + ": the folder " + dir.path +
                                      " takes no new files, so the last save is kept; cannot create " + path +
                                      "." + std::to_string(::getpid()) + ".0.tmp: " + std::strerror(EACCES);
    });
    if (saved != kCannotDrop) {
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(file_bytes(path), fixtures::fresh_save());
        EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});
    }
    ASSERT_EQ(::chmod(dir.path.c_str(), 0700), 0);

    // No inode left, as the storage sees it; no file yet, then one through a link.
    eng::PosixStorage no_new_files;
    no_new_files.temp_file_error = ENOSPC;
    std::string error;
    const std::string other = dir / "other.txt";
    EXPECT_FALSE(save::write(no_new_files, other, fixtures::fresh_record(), error));
    EXPECT_EQ(error, "cannot save " + other + ": cannot create " + other + temp + std::strerror(ENOSPC));
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    put_file(dir / "real/game.txt", fixtures::fresh_save());
    ASSERT_EQ(::symlink("real/game.txt", other.c_str()), 0);
    EXPECT_FALSE(save::write(no_new_files, other, fixtures::collected_record(), error));
    EXPECT_EQ(error, "cannot save " + other + ": the folder " + dir / "real" +
                         " takes no new files, so the last save is kept; cannot create " +
                         dir / "real/game.txt" + temp + std::strerror(ENOSPC));
    EXPECT_EQ(file_bytes(other), fixtures::fresh_save());
    EXPECT_EQ(TempFolder::names_in(dir / "real"), std::vector<std::string>{"game.txt"});
}

}  // namespace
