// Save files on disk: loading with its recovery rules, failed writes, removal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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
    ASSERT_TRUE(save::write_atomic(path, fixtures::collected_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::collected_save());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});  // no temporary file left

    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(path, data, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(data.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3}));
    EXPECT_EQ(data.obj_arr, fixtures::collected_record().obj_arr);
    EXPECT_TRUE(data.resume);

    // Saving again replaces the content whole.
    ASSERT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::fresh_save());
}

TEST(SaveLoad, MissingFileLeavesTheDataAlone) {
    TempFolder dir;
    save::SaveData data = fixtures::collected_record();
    std::string message = "stale";
    EXPECT_EQ(save::load(dir / "none.txt", data, message), save::LoadResult::Missing);
    EXPECT_EQ(message, "");
    EXPECT_EQ(data.inv_items, fixtures::collected_record().inv_items);
    EXPECT_EQ(save::load(dir / "no_folder/none.txt", data, message), save::LoadResult::Missing);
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
    ASSERT_EQ(save::load(path, data, message), save::LoadResult::Damaged);
    EXPECT_EQ(message, "the save file " + path +
                           " is damaged: byte 401: truncated: Boolean array 4 needs 105 bytes, " +
                           "99 left; moved aside to " + path + ".damaged");
    EXPECT_EQ(data.inv_items, fixtures::collected_record().inv_items);  // untouched
    EXPECT_EQ(file_bytes(path + ".damaged"), truncated);

    // A second damaged file does not replace the first one.
    put_file(path, other_format);
    ASSERT_EQ(save::load(path, data, message), save::LoadResult::Damaged);
    EXPECT_NE(message.find("not a save stream"), std::string::npos) << message;
    EXPECT_NE(message.find("moved aside to " + path + ".damaged.1"), std::string::npos) << message;
    EXPECT_EQ(file_bytes(path + ".damaged"), truncated);
    EXPECT_EQ(file_bytes(path + ".damaged.1"), other_format);

    // The game starts fresh and its next save writes a good file.
    std::string error;
    EXPECT_EQ(save::load(path, data, message), save::LoadResult::Missing);
    ASSERT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(save::load(path, data, message), save::LoadResult::Loaded);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"game.txt", "game.txt.damaged", "game.txt.damaged.1"}));
}

TEST(SaveLoad, UnreadableSaveIsMovedAsideToo) {
    TempFolder dir;
    const std::string path = dir / "game.txt";
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);  // a folder where the file should be
    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(path, data, message), save::LoadResult::Damaged);
    EXPECT_NE(message.find("cannot read " + path + ": " + std::strerror(EISDIR)), std::string::npos)
        << message;
    EXPECT_NE(message.find("moved aside to " + path + ".damaged"), std::string::npos) << message;
    std::string error;
    EXPECT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error)) << error;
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
    ASSERT_TRUE(save::write_atomic(path, stored, error)) << error;

    save::SaveData data;
    std::string message;
    ASSERT_EQ(save::load(path, data, message), save::LoadResult::Loaded);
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
    ASSERT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error)) << error;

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
    EXPECT_EQ(save::load(path, data, message), save::LoadResult::Loaded) << message;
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
    ASSERT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error));
    EXPECT_EQ(save::remove(path, error), save::RemoveResult::Removed);
    EXPECT_EQ(save::remove(path, error), save::RemoveResult::Missing);
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(save::remove(path, error), save::RemoveResult::Failed);
    EXPECT_EQ(error, "cannot delete " + path + ": " + std::strerror(EISDIR));
}

// ---- failed writes ------------------------------------------------------------------------

// Runs `save` with the process's file-size limit at `limit` bytes (what a full
// disk looks like to the writer) and restores it.
bool with_file_size_limit(rlim_t limit, const std::function<bool()>& save) {
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = limit;
    auto* old_handler = ::signal(SIGXFSZ, SIG_IGN);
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
    ASSERT_TRUE(save::write_atomic(path, fixtures::collected_record(), error)) << error;

    // No space: the old file stays whole and no temporary file is left.
    const bool ok =
        with_file_size_limit(100, [&] { return save::write_atomic(path, fixtures::fresh_record(), error); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.rfind("cannot save " + path + ": cannot write " + path + ".", 0), 0u) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(file_bytes(path), fixtures::collected_save());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"game.txt"});

    // The next save tries again and succeeds once there is room.
    ASSERT_TRUE(save::write_atomic(path, fixtures::fresh_record(), error)) << error;
    EXPECT_EQ(file_bytes(path), fixtures::fresh_save());

    // No folder, or a file where the folder should be.
    struct Case {
        std::string path;
        int reason;
    } cases[] = {{dir / "gone/game.txt", ENOENT}, {dir / "game.txt/game.txt", ENOTDIR}};
    for (const Case& c : cases) {
        EXPECT_FALSE(save::write_atomic(c.path, fixtures::fresh_record(), error)) << c.path;
        EXPECT_EQ(error.rfind("cannot save " + c.path + ": cannot create " + c.path + ".", 0), 0u) << error;
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
    }

    // A folder where the file should be: the rename fails, the temporary goes.
    const std::string blocked = dir / "blocked.txt";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((blocked + "/x").c_str(), 0700), 0);
    EXPECT_FALSE(save::write_atomic(blocked, fixtures::fresh_record(), error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"blocked.txt", "game.txt"}));
}

TEST(SaveWrite, ReadOnlyFolderIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempFolder dir;
    const std::string path = dir / "game.txt";
    std::string error;
    ASSERT_TRUE(save::write_atomic(path, fixtures::collected_record(), error)) << error;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0500), 0);
    EXPECT_FALSE(save::write_atomic(path, fixtures::fresh_record(), error));
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    ::chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(file_bytes(path), fixtures::collected_save());
}

}  // namespace
