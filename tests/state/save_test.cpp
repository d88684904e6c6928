// The save file as the game writes and reads it: the first start, the bytes
// after collecting, restarts, new games, damaged and short files, and saves
// that cannot be written.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "game_fixture.h"
#include "save_file/save_fixtures.h"
#include "state/save_file.h"

namespace {

// Collects item n the way the collecting script does: the flag, the list, a save.
void collect(Global& g, int n) {
    set_flag(g.obj_arr, n);
    g.inv_arr.push_back(n);
    g.SaveGame();
}

TEST(SaveGame, FirstStartWritesAFreshFileAtOnce) {
    DataFolder dir;
    Game game(dir.path);
    ASSERT_TRUE(game.loaded);
    game.frames(1);
    EXPECT_TRUE(game.logged("save file not exist"));
    EXPECT_EQ(file_bytes(dir.save()), fixtures::fresh_save());
    EXPECT_EQ(game.g().saves_written, 1);
}

// A write cut off before the first save was whole leaves only its temporary
// file; the next start, which finds no save, removes it.
TEST(SaveGame, AStartWithoutASaveRemovesTheTemporaryFileOfADeadRun) {
    DataFolder dir;
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process that is gone
    put_file(dir.save() + "." + std::to_string(child) + ".0.tmp", {1, 2, 3});
    Game game(dir.path);
    game.frames(1);
    EXPECT_TRUE(game.logged("save file not exist"));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tavorlin_template_v29.txt"});
}

TEST(SaveGame, ItemsSevenThenThreeGiveTheListOfTheFormat) {
    DataFolder dir;
    {
        Game game(dir.path);
        game.frames(1);
        Global& g = game.g();
        g.resume = true;  // as room 1 sets it when play starts
        collect(g, 7);
        collect(g, 3);
        EXPECT_EQ(game.read_state("inv_arr"), "0,0,0,0,7,3");
        EXPECT_EQ(file_bytes(dir.save()), fixtures::collected_save());
    }
    // A restart reads the same progress back and offers to resume it.
    Game again(dir.path);
    again.frames(2);
    Global& g = again.g();
    EXPECT_TRUE(again.logged("load game"));
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0, 7, 3}));
    EXPECT_EQ(again.read_state("obj_arr.set"), "3,7");
    EXPECT_TRUE(g.resume);
    EXPECT_TRUE(again.active("Canvas/Title/Play_Page/Resume"));
    // The list goes on growing from the stored capacity and change count.
    g.inv_arr.push_back(9);
    g.SaveGame();
    save::SaveData back;
    std::string message;
    ASSERT_EQ(save::load(*again.services.storage, dir.save(), back, message), save::LoadResult::Loaded);
    EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3, 9}));
    EXPECT_EQ(back.inv_capacity, 8);
    EXPECT_EQ(back.inv_version, 3);
}

TEST(SaveGame, RoundTripKeepsEveryArrayAndTheList) {
    DataFolder dir;
    Flags hits, seen, codes, doors, effects, objects;
    {
        Game game(dir.path);
        game.frames(1);
        Global& g = game.g();
        for (int i : {0, 1, 52, 104}) set_flag(g.hit_arr, i);
        for (int i : {2, 3}) set_flag(g.seen_arr, i);
        set_flag(g.code_arr, 5);
        set_flag(g.door_arr, 104);
        set_flag(g.obj_eff_arr1, 9);
        collect(g, 11);
        g.inv_arr.remove_first(0);
        g.SaveGame();
        hits = g.hit_arr, seen = g.seen_arr, codes = g.code_arr, doors = g.door_arr;
        effects = g.obj_eff_arr1, objects = g.obj_arr;
    }
    Game again(dir.path);
    again.frames(1);
    Global& g = again.g();
    EXPECT_EQ(g.hit_arr, hits);
    EXPECT_EQ(g.seen_arr, seen);
    EXPECT_EQ(g.code_arr, codes);
    EXPECT_EQ(g.door_arr, doors);
    EXPECT_EQ(g.obj_eff_arr1, effects);
    EXPECT_EQ(g.obj_arr, objects);
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 11}));
}

TEST(SaveGame, SettingsAndPlaceAreNotSaved) {
    DataFolder dir;
    {
        Game game(dir.path);
        game.frames(1);
        Global& g = game.g();
        g.vfx_sound = false;
        g.current_bg = 3;
        g.SaveGame();
    }
    Game again(dir.path);
    again.frames(1);
    EXPECT_TRUE(again.g().vfx_sound);
    EXPECT_EQ(again.g().current_bg, 1);
}

TEST(ResetData, DeletesTheFileAndEmptiesProgressButKeepsThePlaceAndInnerLists) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    collect(g, 7);
    set_flag(g.door_arr, 2);
    g.resume = true;
    g.current_bg = 2;
    g.inner_arr[1] = {"7", "12"};
    g.ResetData();
    EXPECT_FALSE(g.save_exists());
    EXPECT_TRUE(game.logged("Data reset complete!"));
    EXPECT_EQ(g.obj_arr, fresh_flags());
    EXPECT_EQ(g.door_arr, fresh_flags());
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(g.resume);
    EXPECT_EQ(g.current_bg, 2);
    EXPECT_EQ(g.inner_arr[1], (std::vector<std::string>{"7", "12"}));
    // Without a file nothing changes.
    set_flag(g.obj_arr, 4);
    g.ResetData();
    EXPECT_TRUE(flag(g.obj_arr, 4));
    EXPECT_EQ(game.log_count("Data reset complete!"), 1);
}

// ---- damaged and short files -------------------------------------------------------------

struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<Damage> damaged_files() {
    std::vector<uint8_t> good = fixtures::collected_save();
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    flipped[fixtures::kListAt] ^= 0x40;  // the list record's type
    std::vector<uint8_t> no_end(good.begin(), good.end() - 1);
    std::string text = "{\"hit_arr\": [true, false]}\n";
    return {{"truncated", truncated},
            {"bit-flipped", flipped},
            {"without its end record", no_end},
            {"empty", {}},
            {"another format", std::vector<uint8_t>(text.begin(), text.end())}};
}

TEST(LoadGame, ADamagedFileIsMovedAsideWithAWarningAndTheGameStartsFresh) {
    for (const Damage& d : damaged_files()) {
        SCOPED_TRACE(d.name);
        DataFolder dir;
        put_file(dir.save(), d.bytes);
        Game game(dir.path);
        ASSERT_TRUE(game.loaded);
        game.frames(2);
        Global& g = game.g();
        // Kept for inspection under a new name, and named in a warning.
        EXPECT_EQ(file_bytes(dir.save() + ".damaged"), d.bytes);
        bool warned = false;
        for (const auto& l : game.services.log.lines())
            warned |= l.level == eng::LogLevel::Warning && l.text.find(dir.save()) != std::string::npos &&
                      l.text.find(".damaged") != std::string::npos;
        EXPECT_TRUE(warned);
        // The log tells of a new game, not of a loaded one.
        EXPECT_EQ(game.log_count("load game"), 0);
        EXPECT_EQ(game.log_count("save file not exist"), 0);
        // A fresh game, whose file is written at once.
        EXPECT_EQ(g.obj_arr, fresh_flags());
        EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0}));
        EXPECT_FALSE(g.resume);
        EXPECT_FALSE(game.active("Canvas/Title/Play_Page/Resume"));
        EXPECT_EQ(file_bytes(dir.save()), fixtures::fresh_save());
    }
}

TEST(LoadGame, AnEarlierDamagedFileIsKeptToo) {
    DataFolder dir;
    put_file(dir.save() + ".damaged", {1, 2, 3});
    put_file(dir.save(), {4, 5, 6});
    Game game(dir.path);
    game.frames(1);
    EXPECT_EQ(file_bytes(dir.save() + ".damaged"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(file_bytes(dir.save() + ".damaged.1"), (std::vector<uint8_t>{4, 5, 6}));
}

TEST(LoadGame, ShortArraysAreExtendedAndLongOnesKept) {
    DataFolder dir;
    save::SaveData data = fixtures::fresh_record();
    data.obj_arr.assign(20, false);
    data.obj_arr[10] = true;
    data.door_arr.assign(0, false);
    data.seen_arr.assign(130, false);
    data.seen_arr[120] = true;
    data.resume = true;
    put_file(dir.save(), encode_save(data));
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    EXPECT_EQ(g.obj_arr.size(), 105u);
    EXPECT_TRUE(flag(g.obj_arr, 10));
    EXPECT_FALSE(flag(g.obj_arr, 104));
    EXPECT_EQ(g.door_arr, fresh_flags());
    EXPECT_EQ(g.seen_arr.size(), 130u);
    EXPECT_TRUE(flag(g.seen_arr, 120));
    EXPECT_TRUE(g.resume);
    EXPECT_TRUE(game.logged("obj_arr (20)"));
    EXPECT_TRUE(game.logged("door_arr (0)"));
}

// A list that repeats items or holds ones no scene has keeps the four empty
// slots of a new game and each item from 1 to 104 once, in order, with one
// warning; 200 000 copies of one item or of the empty slot (a 1.2 MB file)
// load as one or four.
TEST(LoadGame, TheInventoryKeepsItsEmptySlotsAndEachPossibleItemOnce) {
    struct Case {
        std::vector<int32_t> file, kept;
        const char* warning;  // "" for none
    };
    std::vector<int32_t> copies(200000, 7);
    copies.insert(copies.begin(), {0, 0, 0, 0});
    const std::vector<int32_t> empties(200000, 0);
    const Case cases[] = {
        {{0, 0, 0, 0, 7, 3}, {0, 0, 0, 0, 7, 3}, ""},
        {{0, 7, 0, 3, 7, 0, 3, 0}, {0, 7, 0, 3, 0, 0}, "inventory items dropped: 2 repeated;"},
        {{0, 0, 0, 0, 999, 5, -1, 2147483647, 105, 104},
         {0, 0, 0, 0, 5, 104},
         "inventory items dropped: 4 impossible (999, -1, 2147483647, ...);"},
        {copies, {0, 0, 0, 0, 7}, "inventory items dropped: 199999 repeated;"},
        {empties, {0, 0, 0, 0}, "inventory items dropped: 199996 empty slots past the first 4;"},
        {{0, 0, 3, 0, 0, 0, 3, 200},
         {0, 0, 3, 0, 0},
         "inventory items dropped: 1 empty slots past the first 4 and 1 repeated and 1 impossible (200);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        DataFolder dir;
        save::SaveData data = fixtures::fresh_record();
        data.inv_items = c.file;
        data.resume = true;
        put_file(dir.save(), encode_save(data));
        Game game(dir.path);
        game.frames(1);
        EXPECT_EQ(game.g().inv_arr.items(), c.kept);
        int warnings = 0;
        for (const auto& l : game.services.log.lines())
            warnings += l.level == eng::LogLevel::Warning &&
                        l.text.find("inventory items dropped") != std::string::npos;
        EXPECT_EQ(warnings, *c.warning ? 1 : 0);
        EXPECT_TRUE(!*c.warning || game.logged(c.warning)) << c.warning;
        EXPECT_TRUE(game.logged("load game"));
    }
}

// ---- where the file lives ----------------------------------------------------------------

TEST(SaveGame, ASaveFileThatIsASymbolicLinkStaysOneThroughLoadsSavesAndNewGames) {
    DataFolder dir;
    TempFolder elsewhere;
    const std::string file = elsewhere / "progress.bin";
    put_file(file, fixtures::collected_save());
    ASSERT_EQ(::symlink(file.c_str(), dir.save().c_str()), 0);
    const auto still_linked = [&] {
        struct stat st {};
        return ::lstat(dir.save().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };

    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    EXPECT_TRUE(game.logged("load game"));
    EXPECT_EQ(g.inv_arr.items(), (std::vector<int32_t>{0, 0, 0, 0, 7, 3}));
    collect(g, 9);
    EXPECT_TRUE(still_linked());
    save::SaveData back;
    std::string message;
    ASSERT_EQ(save::load(files, file, back, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3, 9}));

    // A new game deletes the linked file, and its first save makes it again.
    g.ResetData();
    EXPECT_TRUE(still_linked());
    EXPECT_FALSE(g.save_exists());
    g.SaveGame();
    EXPECT_TRUE(still_linked());
    EXPECT_EQ(file_bytes(file), fixtures::fresh_save());
    EXPECT_EQ(g.save_failures, 0);
}

// Error lines that name the save file.
int save_errors(Game& game, const std::string& path) {
    int n = 0;
    for (const auto& l : game.services.log.lines())
        n += l.level == eng::LogLevel::Error && l.text.find("cannot save " + path) != std::string::npos;
    return n;
}

// A folder that takes no new file fails saves as a full disk does: one
// error line, the old file whole, and saves again once it takes files.
TEST(SaveGame, WhereTheFolderTakesNoNewFileSavesFailAndTheOldFileStays) {
    DataFolder dir;
    put_file(dir.save(), fixtures::fresh_save());
    Game game(dir.path);
    // What a folder the game may not create files in looks like to the storage.
    auto storage = std::make_unique<eng::PosixStorage>();
    eng::PosixStorage& folder = *storage;
    folder.temp_file_error = EACCES;
    game.services.storage = std::move(storage);
    game.frames(1);
    Global& g = game.g();
    g.resume = true;
    collect(g, 7);
    collect(g, 3);
    EXPECT_GE(g.save_failures, 2);
    EXPECT_EQ(save_errors(game, g.save_path()), 1);
    EXPECT_TRUE(game.logged("takes no new files, so the last save is kept"));
    EXPECT_EQ(file_bytes(dir.save()), fixtures::fresh_save());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tavorlin_template_v29.txt"});

    folder.temp_file_error = 0;
    collect(g, 9);
    EXPECT_TRUE(game.logged("saved again to " + g.save_path()));
    save::SaveData back;
    std::string message;
    ASSERT_EQ(save::load(files, dir.save(), back, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3, 9}));
}

// ---- saves that cannot be written --------------------------------------------------------

TEST(SaveGame, AFailedWriteIsLoggedWithFileAndReasonAndTheNextSaveTriesAgain) {
    DataFolder dir;
    // The data folder's place is taken by a plain file: nothing can be written under it.
    std::string blocked = dir / "blocked";
    put_file(blocked, {0});
    std::string data_dir = blocked + "/data";
    Game game(data_dir);
    game.frames(2);
    Global& g = game.g();
    EXPECT_EQ(g.save_failures, 1);
    bool logged = false;
    for (const auto& l : game.services.log.lines())
        logged |= l.level == eng::LogLevel::Error && l.text.find(g.save_path()) != std::string::npos &&
                  l.text.find("Not a directory") != std::string::npos;
    EXPECT_TRUE(logged);
    // The game goes on, and once the folder can be made the next save succeeds.
    EXPECT_TRUE(game.active("Canvas/Title"));
    std::filesystem::remove(blocked);
    std::filesystem::create_directories(data_dir);
    collect(g, 5);
    EXPECT_EQ(g.save_failures, 1);
    EXPECT_TRUE(g.save_exists());
}

// A disk that fills up (the file-size limit, with SIGXFSZ at its default
// action, which would end the game), then has room again: every save fails
// while it is full, one error line says why, the last good file stays whole,
// and the first save once there is room writes the state of then.
TEST(SaveGame, AFullDiskFailsSavesWithOneLogLineKeepsTheLastFileAndSavesAgainLater) {
    DataFolder dir;
    Game game(dir.path);
    game.frames(1);
    Global& g = game.g();
    collect(g, 7);
    const std::vector<uint8_t> good = file_bytes(dir.save());

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit full = old;
    full.rlim_cur = 64;
    auto* old_handler = ::signal(SIGXFSZ, SIG_DFL);
    ::setrlimit(RLIMIT_FSIZE, &full);
    collect(g, 3);
    collect(g, 5);
    game.frames(30);
    collect(g, 9);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(g.save_failures, 3);
    EXPECT_EQ(save_errors(game, g.save_path()), 1);
    EXPECT_TRUE(game.logged(std::strerror(EFBIG)));
    EXPECT_EQ(file_bytes(dir.save()), good);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tavorlin_template_v29.txt"});

    collect(g, 11);
    EXPECT_TRUE(game.logged("after 3 failed saves"));
    save::SaveData back;
    std::string message;
    ASSERT_EQ(save::load(files, dir.save(), back, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3, 5, 9, 11}));
}

// The data folder on a small file system of its own that fills up and then
// turns read-only in the middle of a run (root only: it mounts a tmpfs).
TEST(SaveGame, AFolderThatFillsUpOrTurnsReadOnlyMidRunKeepsTheLastFileAndSavesAgainLater) {
    DataFolder dir;
    const std::string mount_point = dir / "small";
    std::filesystem::create_directories(mount_point);
    if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mount_point};
    const std::string data_dir = mount_point + "/data";
    Game game(data_dir);
    game.frames(1);
    Global& g = game.g();
    collect(g, 7);
    const std::string save = g.save_path();
    const std::vector<uint8_t> good = file_bytes(save);

    // Full: a filler file takes the rest of the space.
    const std::string filler = mount_point + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && out; ++i) out << block;
    }
    collect(g, 3);
    collect(g, 5);
    EXPECT_EQ(g.save_failures, 2);
    EXPECT_EQ(save_errors(game, save), 1);
    EXPECT_EQ(file_bytes(save), good);
    std::filesystem::remove(filler);
    collect(g, 9);
    EXPECT_EQ(g.save_failures, 2);

    // Read-only: no temporary file and no write in place.
    const std::vector<uint8_t> before = file_bytes(save);
    ASSERT_EQ(::mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0)
        << std::strerror(errno);
    collect(g, 11);
    collect(g, 12);
    game.frames(10);
    EXPECT_EQ(g.save_failures, 4);
    EXPECT_EQ(save_errors(game, save), 2);
    EXPECT_TRUE(game.logged(std::strerror(EROFS)));
    EXPECT_EQ(file_bytes(save), before);
    EXPECT_TRUE(game.active("Canvas/Title"));
    ASSERT_EQ(::mount("tmpfs", mount_point.c_str(), "tmpfs", MS_REMOUNT, "size=64k"), 0)
        << std::strerror(errno);
    collect(g, 13);
    save::SaveData back;
    std::string message;
    ASSERT_EQ(save::load(files, save, back, message), save::LoadResult::Loaded) << message;
    EXPECT_EQ(back.inv_items, (std::vector<int32_t>{0, 0, 0, 0, 7, 3, 5, 9, 11, 12, 13}));
}

}  // namespace
