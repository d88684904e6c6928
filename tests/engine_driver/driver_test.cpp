// The program and its automation driver, run in-process on the fixture
// scenes: command lines, exit codes, the driver's commands and its failure
// messages, and the headless services they rely on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/driver_scripts.h"
#include "platform/driver.h"
#include "platform/engine.h"
#include "platform/program.h"
#include "platform/scene_loader.h"

namespace fs = std::filesystem;

namespace {

// Tests the program at two levels. ProgramTest calls run_program with an argument list and judges
// the exit code, the captured output and the files left in the test's own folder; ServiceTest adds
// a small scene to that. DriverTest starts an Engine on the headless backend and hands scripts to
// a Driver that steps it, so a test can read the world, the scripts' counters and the log between
// commands. The ParseOptions tests call the option parser alone. Pixel positions assume the 1280 x
// 720 default, where 100 pixels make one world unit.
const std::string kFixtures = std::string(ESCAPE_SOURCE_DIR) + "/tests/fixtures/";
const std::string kScene = kFixtures + "driver_scene.json";

// A file that cannot be opened gives an empty text and no error, so a missing file shows up in the
// caller's own check, such as the size test on the PNG.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is closed on return, so the text is on disk before the program under test opens the
// file.
void write_text(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder per test (tests run in parallel, each in its own process).
class ProgramTest : public ::testing::Test {
protected:
    // Tests that change the environment put it back, for runs of the whole
    // program in one process.
    void save_env(const char* name) {
        // A null here means the variable is unset. It is kept as an empty optional, so that
        // TearDown unsets it again and does not leave it set to nothing. The value is copied,
        // because a later setenv may invalidate the pointer. Save a variable once and before
        // changing it: entries are put back in the order saved, so a second, later one would win.
        const char* v = std::getenv(name);
        saved_env.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together make the folder unique. Names of parameterised
        // tests contain slashes, which would turn the one folder name into a nested path.
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("escape-driver-" + std::to_string(getpid()) + "-" + name);
        // A process id can come round again, so leftovers of an earlier run under the same name
        // are cleared first.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_env)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        // With an error code remove_all does not throw on a failed deletion, which would otherwise
        // turn a finished test into a failure.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;

    struct Run {
        int code = -1;
        std::string err;  // stderr
        std::string out;  // stdout
    };
    // Runs the program with the fixture scripts and these arguments.
    Run run(std::vector<std::string> args, const eng::GameHooks& hooks = fixture::hooks()) {
        // args is taken by value because its strings are the storage behind argv. The program name
        // goes in before any pointer is taken; inserting afterwards would move the strings and
        // leave the pointers dangling.
        args.insert(args.begin(), "escape-room");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // The closing null follows the convention of main's argv. It is not counted: argc comes
        // from args.size().
        argv.push_back(nullptr);
        Run r;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        r.code = eng::run_program(int(args.size()), argv.data(), hooks);
        // Both captures are ended on each run, since googletest allows only one capture per stream
        // at a time and the next run starts new ones.
        r.out = ::testing::internal::GetCapturedStdout();
        r.err = ::testing::internal::GetCapturedStderr();
        return r;
    }
    // A headless run of `script` (text) on `scene`, with a data folder of its own.
    Run play(const std::string& script, const std::string& scene = kScene,
             std::vector<std::string> extra = {}) {
        // Every call in one test writes the same script file and uses the same data folder, so a
        // second play starts on whatever data the first one left.
        fs::path file = dir / "script.txt";
        write_text(file, script);
        std::vector<std::string> args = {"--headless", "--quiet", "--data-dir", (dir / "data").string(),
                                         "--scene",    scene,     "--script",   file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }
    fs::path dir;
};

// --- whole runs ---------------------------------------------------------------------

TEST_F(ProgramTest, FixtureScriptPasses) {
    Run r = run({"--headless", "--data-dir", (dir / "data").string(), "--scene", kScene, "--script",
                 kFixtures + "driver_script.txt"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("passed"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "data"));  // the data folder is made when missing
}

TEST_F(ProgramTest, BrokenSceneExitsNonZeroWithTheLoadersMessage) {
    Run r = run({"--headless", "--data-dir", (dir / "data").string(), "--scene",
                 kFixtures + "driver_broken_scene.json", "--script", kFixtures + "driver_script.txt"});
    // Only "not zero" is asked of the code; the text has to name both the scene file and the
    // script type it asks for, and must not claim a pass as well.
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("driver_broken_scene.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No_Such_Script"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("passed"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, MissingSceneOrScriptIsReported) {
    Run scene = play("frames 1\n", (dir / "nowhere.json").string());
    EXPECT_NE(scene.code, 0);
    EXPECT_NE(scene.err.find("nowhere.json"), std::string::npos) << scene.err;

    // A script path that is missing, a folder or unreadable is a bad option
    // (exit 2) naming the path, never a passing run.
    fs::create_directories(dir / "folder");
    for (const std::string& path : {(dir / "none.txt").string(), (dir / "folder").string()}) {
        Run script = run({"--headless", "--quiet", "--data-dir", (dir / "data").string(), "--scene", kScene,
                          "--script", path});
        EXPECT_EQ(script.code, 2) << path;
        EXPECT_NE(script.err.find("cannot read the script " + path + ": "), std::string::npos) << script.err;
        EXPECT_EQ(script.err.find("passed"), std::string::npos) << script.err;
    }
}

// A failing line ends the run with exit code 1, naming the script, the line
// and what was expected against what was found.
TEST_F(ProgramTest, FailingLinesReportTheirLineAndExitOne) {
    struct Case {
        std::string script;
        int line;
        const char* message;
    };
    // Each script fails on its last line; the lines before it build the state. One click plays one
    // sound and writes one "switch pressed" line, so a second expect for either finds nothing new.
    // One click also leaves one element in history, which puts index 3 out of range. The positions
    // 1281 and 721 lie just past the edges of the 1280 x 720 screen.
    const Case cases[] = {
        {"expect active Room/Lamp\nclick Room/Switch\nexpect active Room/Lamp\n", 3,
         "expected Room/Lamp to be active, found it inactive (it is switched off itself)"},
        {"expect active Room/Shelf/Book\n", 1,
         "found it inactive (its ancestor \"Room/Shelf\" is switched off)"},
        {"expect inactive Room/Lamp\n", 1, "expected Room/Lamp to be inactive, found it active"},
        {"\n# only a comment\n  frobnicate now\n", 3, "unknown command \"frobnicate\""},
        {"click Room/Nowhere\n", 1, "unknown object \"Room/Nowhere\""},
        {"expect active Nowhere\n", 1, "unknown object \"Nowhere\""},
        {"click Room/Shelf/Book\n", 1, "the object is inactive"},
        {"expect state Room/Switch:Toggle_Button.presses 1\n", 1,
         "expected Room/Switch:Toggle_Button.presses to be \"1\", found \"0\""},
        {"expect state Room/Switch:Toggle_Button.nope 1\n", 1,
         "has no script \"Toggle_Button\" with a field \"nope\""},
        {"expect state obj_arr[7] true\n", 1, "unknown state field \"obj_arr[7]\""},
        {"click Room/Switch\nexpect state Room/Switch:history[3] 1\n", 2,
         "index 3 is out of range (1 elements)"},
        {"expect sound click\n", 1,
         "expected sound \"click\" since the previous expect sound; found no sound played"},
        {"click Room/Switch\nexpect sound click\nexpect sound click\n", 3, "expected sound \"click\""},
        {"click Room/Switch\nexpect log switch pressed\nexpect log switch pressed\n", 3,
         "expected a log line containing \"switch pressed\" since the previous expect log"},
        {"click Room/Switch\nexpect no-log switch pressed\n", 2,
         "expected no log line containing \"switch pressed\", found \"switch pressed\""},
        {"wait soon\n", 1, "usage: wait SECONDS"},
        // Only decimal numbers: strtod alone reads these as sixteen and infinity.
        {"wait 0x10\n", 1, "usage: wait SECONDS"},
        {"wait inf\n", 1, "usage: wait SECONDS"},
        {"tap 1e300 -1e300\n", 1, "tap 1e300 -1e300: the position lies outside the 1280 x 720 screen"},
        {"tap nan 10\n", 1, "usage: tap X Y"},
        {"drag" +
             [] {
                 // Builds a drag line of 5000 words, far above the limit of 64 in the message. The
                 // answer has to give the count, not an attempt to split the words into two paths.
                 std::string words;
                 for (int i = 0; i < 5000; ++i) words += " w";
                 return words;
             }() +
             "\n",
         1, "drag: 5000 words are more than two object paths take (at most 64)"},
        {"frames -2\n", 1, "usage: frames N"},
        {"tap 10\n", 1, "usage: tap X Y"},
        {"key f1\n", 1, "usage: key escape | key back | key space | key tab | key shift+tab"},
        {"key tab twice\n", 1, "usage: key escape | key back | key space | key tab"},
        {"pad x\n", 1, "usage: pad a | pad b | pad y | pad start"},
        {"expect focus\n", 1, "usage: expect focus PATH"},
        {"click\n", 1, "usage: click PATH"},
        {"drag Room/Switch\n", 1, "usage: drag FROM TO"},
        {"press 1281 10\n", 1, "press 1281 10: the position lies outside the 1280 x 720 screen"},
        {"tap -1 10\n", 1, "the position lies outside the 1280 x 720 screen"},
        {"drag Room/Switch 640 721\n", 1, "drag 640 721: the position lies outside"},
        {"drag 340 360\n", 1, "drag: cannot split \"340 360\" into two pointer positions"},
        {"drag 340 360 Room/Nowhere\n", 1, "unknown object \"Room/Nowhere\""},
        {"answer \"Yes\n", 1, "unterminated quote"},
        {"expect colour Room/Lamp red\n", 1, "unknown check \"colour\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Run r = play(c.script);
        EXPECT_EQ(r.code, 1);
        std::string want = "script.txt: line " + std::to_string(c.line) + ": ";
        EXPECT_NE(r.err.find(want), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// --- pointer commands, on the World directly -------------------------------------------

// A World on the fixture scene behind the headless backend, driven as the program does.
class DriverTest : public ::testing::Test {
protected:
    // The order matters: the driver is given *world and a callback into the engine, so it is made
    // only after start has succeeded and begin has run. When the ASSERT fails, googletest skips
    // the test body, and no test works on a world that is not there.
    void SetUp() override {
        services.log.sink = nullptr;
        eng::EngineSetup setup;
        setup.scene = kScene;
        setup.register_scripts = fixture::register_scripts;
        ASSERT_TRUE(engine.start(setup, eng::make_headless_backend())) << engine.error;
        engine.begin();
        // The driver must see this very hooks object: the monkey test assigns check_invariants
        // after SetUp and expects the next command to use it.
        driver = std::make_unique<eng::Driver>(*world, hooks, [this] { return engine.frame(); });
    }
    // The driver works on the world and calls back into this fixture, so it goes while both still
    // exist.
    void TearDown() override { driver.reset(); }
    // All calls in a test go to one driver, so the pointer and the log and sound marks carry over
    // from one script to the next. A failure is recorded with the driver's message, but the test
    // goes on.
    void ok(const std::string& script) {
        eng::DriverResult r = driver->run_text(script);
        EXPECT_TRUE(r.ok) << r.message;
    }
    // path must name an object of the loaded scene that carries a Toggle_Button, as both lookups
    // are dereferenced. The reference reads live counters, so a test that needs the old value
    // copies it first.
    fixture::Toggle_Button& button(const char* path) {
        eng::Object* o = world->find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->get<fixture::Toggle_Button>();
    }

    // engine comes first because the next two members are references into it. world refers to the
    // engine's pointer and not to a World, so it stays right when the engine sets that pointer
    // after the fixture is built.
    eng::Engine engine;
    eng::Services& services = engine.services;
    std::unique_ptr<eng::World>& world = engine.world;
    eng::GameHooks hooks = fixture::hooks();
    std::unique_ptr<eng::Driver> driver;
};

// The random player presses what a player could (the switch gets pressed)
// and stops at the first broken invariant or error line with the seed and
// frame to replay.
TEST_F(DriverTest, MonkeyPlaysBySeedAndStopsAtTheFirstBrokenInvariant) {
    ok("monkey 20\n");
    // The presses are random but follow from the seed, so this does not vary from run to run.
    const int presses = button("Room/Switch").presses;
    EXPECT_GT(presses, 0);

    int frames = 0;
    // The hook counts its own calls, and an empty string means nothing is broken. Its 50th call
    // must be reported as frame 50 "of this run", which shows that the count starts again for each
    // monkey command: another one has already been played above.
    hooks.check_invariants = [&frames](eng::World&) {
        return ++frames == 50 ? std::string("the lamp burnt out") : std::string();
    };
    eng::DriverResult r = driver->run_text("monkey 20\n");
    EXPECT_FALSE(r.ok);
    const std::string seed = std::to_string(services.seed);
    EXPECT_NE(r.message.find("monkey: seed " + seed + ", frame 50 of this run"), std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find("the lamp burnt out (replay with --seed " + seed + ")"), std::string::npos)
        << r.message;

    // An error line written during a frame fails the frame after it.
    frames = 0;
    // Here the hook finds nothing wrong itself, it only writes an error line in its 30th call. The
    // failure must therefore come from the driver's own watch on the log, which reports it at
    // frame 31.
    hooks.check_invariants = [&frames](eng::World& w) {
        if (++frames == 30) w.log().error("the fuse blew");
        return std::string();
    };
    r = driver->run_text("monkey 20\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("frame 31 of this run"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("error log line \"the fuse blew\""), std::string::npos) << r.message;
}

// Pointer commands take a screen position wherever they take a path: the
// switch's centre is at (340, 360), the lamp's at (940, 360), the cover's and
// the hidden switch's at (640, 160).
TEST_F(DriverTest, ClickDoesNotHitACoveredObject) {
    // Both forms of the command are tried, the object's path and its pixel. A path only stands for
    // a position: naming the hidden switch does not let the click pass through the cover.
    for (const char* click : {"click Room/Hidden\n", "click 640 160\n"}) {
        SCOPED_TRACE(click);
        // Needed for the second round, as the first one ends with the cover switched off.
        world->find("Room/Cover")->set_active(true);
        int before = button("Room/Hidden").presses;
        ok(click);
        EXPECT_EQ(button("Room/Hidden").presses, before);

        // With the cover gone the same click reaches it.
        world->find("Room/Cover")->set_active(false);
        ok(click);
        EXPECT_EQ(button("Room/Hidden").presses, before + 1);
    }
    // The lamp starts out active and each round reaches the hidden switch once, so two toggles
    // bring it back to active.
    EXPECT_TRUE(world->find("Room/Lamp")->active_self());  // toggled twice
}

TEST_F(DriverTest, ClickPressesOnOneFrameAndReleasesOnTheNext) {
    uint64_t start = world->frame();
    ok("click Room/Switch\n");
    // One frame for the press and one for the release. The release is seen at x = -3, which is the
    // switch's centre: (340 - 640) / 100.
    EXPECT_EQ(world->frame() - start, 2u);
    EXPECT_EQ(button("Room/Switch").presses, 1);
    EXPECT_FLOAT_EQ(button("Room/Switch").release_at.x, -3);
    ASSERT_EQ(services.audio->played.size(), 1u);
    EXPECT_EQ(services.audio->played[0], "click");
}

TEST_F(DriverTest, WhereNamesThePixelATapThereWouldPress) {
    uint64_t start = world->frame();
    ok("where Room/Switch\n");
    // where only writes to the log: no frame passes, so asking does not change the game.
    EXPECT_EQ(world->frame(), start);
    std::string line = services.log.lines().back().text;
    ASSERT_EQ(line.rfind("where Room/Switch ", 0), 0u) << line;
    // What follows the path in the log line is passed to tap unchanged, so the output of where has
    // to be valid input for the pointer commands.
    ok("tap " + line.substr(std::string("where Room/Switch ").size()) + "\n");
    EXPECT_EQ(button("Room/Switch").presses, 1);
}

TEST_F(DriverTest, PressMoveReleaseDragsWithTheButtonHeld) {
    auto& sw = button("Room/Switch");
    // The same drag by path and by pixel. release takes no position and happens where the last
    // move left the pointer.
    for (const char* script : {"press Room/Switch\nmove Room/Cover\nmove Room/Hidden\nrelease\n",
                               "press 340 360\nmove 640 160\nrelease\n"}) {
        SCOPED_TRACE(script);
        int before = sw.presses;
        ok(script);
        EXPECT_EQ(sw.presses, before + 1);
        // The drag and the release went to the pressed switch, wherever the pointer was.
        EXPECT_FLOAT_EQ(sw.drag_at.x, 0);
        // Pixel (640, 160) is the world position (0, 2): x is (640 - 640) / 100 and y is (360 -
        // 160) / 100, since y points down on the screen and up in the world.
        EXPECT_FLOAT_EQ(sw.drag_at.y, 2);
        EXPECT_FLOAT_EQ(sw.release_at.y, 2);
        EXPECT_EQ(button("Room/Hidden").presses, 0);
    }
}

TEST_F(DriverTest, MoveWithoutPressDoesNotPress) {
    // The last move has half a pixel in it, and the pointer must keep it as 940.5 without
    // rounding.
    ok("move Room/Switch\nmove Room/Lamp\nmove 940.5 360\n");
    EXPECT_EQ(button("Room/Switch").presses, 0);
    EXPECT_FALSE(world->pointer().held);
    EXPECT_FLOAT_EQ(world->pointer().screen.x, 940.5f);
}

TEST_F(DriverTest, DragEndsOnTheTarget) {
    struct Case {
        const char* script;
        float release_x, release_y;  // where the switch saw the release, in world units
    };
    // The rows mix paths and pixels at either end. In the last one the drag ends on pixel (640,
    // 260), which is the world position (0, 1) because (360 - 260) / 100 = 1, and starts at a
    // fractional pixel.
    const Case drags[] = {
        {"drag Room/Switch Room/Lamp\n", 3, 0}, {"drag 340 360 940 360\n", 3, 0},
        {"drag 340 360 Room/Lamp\n", 3, 0},     {"drag Room/Switch 640 160\n", 0, 2},
        {"drag 340.5 360 640 260\n", 0, 1},
    };
    auto& sw = button("Room/Switch");
    for (const Case& c : drags) {
        SCOPED_TRACE(c.script);
        int before = sw.presses;
        uint64_t start = world->frame();
        ok(c.script);
        EXPECT_EQ(world->frame() - start, 12u);  // press, ten moves, release
        EXPECT_EQ(sw.presses, before + 1);
        // The last move already reaches the target, so the switch sees the same x for the drag as
        // for the release that follows.
        EXPECT_FLOAT_EQ(sw.drag_at.x, c.release_x);
        EXPECT_FLOAT_EQ(sw.release_at.x, c.release_x);
        EXPECT_FLOAT_EQ(sw.release_at.y, c.release_y);
    }
}

TEST_F(DriverTest, WaitAndFramesRunFixedFrames) {
    int before = button("Room/Switch").updates;
    ok("frames 5\nwait 0.5\nwait 0\n");
    // 5 frames, then 0.5 seconds at 60 frames a second, which is 30, then none for a wait of 0: 35
    // updates in all.
    EXPECT_EQ(button("Room/Switch").updates - before, 35);
    EXPECT_FLOAT_EQ(engine.backend->frame_time(), 1.0f / 60);
}

TEST_F(DriverTest, KeyEscapeIsDownForOneFrame) {
    // The three frames in between would raise the count of escapes if the key stayed down. Escape
    // and back are counted apart, so neither may set off the other.
    ok("key escape\nframes 3\nkey back\n");
    EXPECT_EQ(button("Room/Switch").escapes, 1);
    EXPECT_EQ(button("Room/Switch").backs, 1);
}

TEST_F(DriverTest, LogAndSoundMarksMovePastEachMatch) {
    // A click and a tap on the switch give two log lines and two sounds. The four checks below use
    // them up one at a time, so a third look at the log must fail.
    ok("click Room/Switch\ntap 340 360\n");
    ok("expect log switch pressed\nexpect log switch pressed\nexpect sound click\nexpect sound click\n");
    eng::DriverResult r = driver->run_text("expect log switch pressed\n");
    EXPECT_FALSE(r.ok);
    // Lines are counted anew for each text given to run_text, so this is 1 however many scripts
    // ran before.
    EXPECT_EQ(r.line, 1);
}

// --- headless services, through scripts ---------------------------------------------------

const char* kServiceScene = R"({
  "format": 1,
  "objects": [
    { "name": "Asker", "position": [-4, 0, 0], "collider": { "size": [1, 1] },
      "scripts": [ { "type": "Service_Button", "action": "dialog" } ] },
    { "name": "Quitter", "position": [4, 0, 0], "collider": { "size": [1, 1] },
      "scripts": [ { "type": "Service_Button", "action": "quit" } ] },
    { "name": "Linker", "position": [0, 2, 0], "collider": { "size": [1, 1] },
      "scripts": [ { "type": "Service_Button", "action": "open", "url": "https://example.org/help" } ] },
    { "name": "BadLinker", "position": [0, -2, 0], "collider": { "size": [1, 1] },
      "scripts": [ { "type": "Service_Button", "action": "open", "url": "file:///etc/passwd" } ] }
  ]
})";

class ServiceTest : public ProgramTest {
protected:
    // Writes the scene into the test's own folder and returns the path in the form play takes for
    // its scene.
    std::string scene() {
        fs::path p = dir / "services.json";
        write_text(p, kServiceScene);
        return p.string();
    }
};

TEST_F(ServiceTest, AnswerPressesTheNamedButtonOfTheNextDialog) {
    // The first answer waits in a queue until a dialog opens, and that dialog uses it up. The last
    // one comes while a dialog is already open and presses its button. "expect no-log answered"
    // looks only past the last matched line; otherwise the earlier "answered [No]" would fail it.
    Run r = play(
        "answer No\n"
        "click Asker\n"
        "expect log answered [No]\n"
        "click Asker\n"  // no answer queued: the dialog stays open
        "expect log no scripted answer\n"
        "expect no-log answered\n"
        "answer \"\"\n"  // the empty middle button
        "frames 1\n"
        "expect log answered []\n",
        scene());
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ServiceTest, OpenUrlRecordsWebAddressesAndRefusesOthers) {
    // The check for the refused address is quoted as a whole, with backslashes before the inner
    // quotes, because the text it looks for contains quotes itself.
    Run r = play(
        "click Linker\n"
        "expect log open url: https://example.org/help\n"
        "click BadLinker\n"
        "expect log \"refused \\\"file:///etc/passwd\\\"\"\n"
        "expect no-log open url: file\n",
        scene());
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(ServiceTest, QuitEndsTheFramesButChecksStillRun) {
    Run r = play(
        "click Quitter\n"
        "expect active Asker\n"
        "frames 1\n",
        scene());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 3: frames: the game has already quit (during line 1)"), std::string::npos)
        << r.err;
}

TEST_F(ProgramTest, ScreenshotIsABlankPngOfTheScreenSize) {
    Run r = play("screenshot " + (dir / "shot.png").string() + "\n", kScene,
                 {"--width", "320", "--height", "200"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string png = read_text(dir / "shot.png");
    // The fields read below end at byte 24: an 8-byte signature, the 4-byte length and 4-byte type
    // of the first chunk, then width and height. Stopping here keeps the reads inside the string.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // PNG stores numbers with the highest byte first. Each char goes through uint8_t because char
    // may be signed, and a byte above 127 would then fill the upper bits with ones. The width 320
    // is stored as 0, 0, 1, 64, and 1 * 256 + 64 = 320.
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 200u);

    // The folders on this path do not exist and are not made for the screenshot, so the command
    // fails on its line.
    Run bad = play("screenshot " + (dir / "no/such/folder/shot.png").string() + "\n");
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("line 1: cannot save a screenshot"), std::string::npos) << bad.err;
}

TEST_F(ProgramTest, ScreenSizeOptionsMoveScreenPixels) {
    // At 640 x 360 the switch's centre (-3, 0) is at pixel (170, 180).
    Run r = play("tap 170 180\nexpect state Room/Switch:presses 1\n", kScene,
                 {"--width", "640", "--height", "360"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The same pixel at the default size is the world position (-4.7, 1.8), from (170 - 640) / 100
    // and (360 - 180) / 100. That misses the switch, the count stays 0 and the script fails.
    Run wide = play("tap 170 180\nexpect state Room/Switch:presses 1\n");
    EXPECT_EQ(wide.code, 1);
}

TEST_F(ProgramTest, DumpWritesEveryScriptFieldWithoutGameState) {
    Run r = play("click Room/Switch\ndump " + (dir / "state.json").string() + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(read_text(dir / "state.json"));
    // The dump is keyed by object path, then script type, then field. A reference to another
    // object is written as that object's path.
    EXPECT_EQ(j["Room/Switch"]["Toggle_Button"]["presses"], 1);
    EXPECT_EQ(j["Room/Switch"]["Toggle_Button"]["target"], "Room/Lamp");
    EXPECT_EQ(j["Room/Hidden"]["Toggle_Button"]["presses"], 0);
}

TEST_F(ProgramTest, DumpAndStateUseTheGamesHooks) {
    eng::GameHooks hooks = fixture::hooks();
    // Returning false hands the field back to the driver, which is how "Room/Switch:presses" in
    // the script below still reads the script's own field.
    hooks.read_state = [](eng::World&, const std::string& field, std::string& value) {
        if (field != "inv_arr") return false;
        value = "0,0,7";
        return true;
    };
    hooks.dump_state = [](eng::World&) { return std::string(R"({"inv_arr":[0,0,7]})"); };
    // The last line is meant to fail, so that the message shows the value the hook supplied. The
    // lines before it must pass, or the run would stop sooner and report another number.
    write_text(dir / "s.txt", "expect state inv_arr 0,0,7\ndump " + (dir / "d.json").string() +
                                  "\nexpect state Room/Switch:presses 0\nexpect state inv_arr 0,7\n");
    Run r = run({"--headless", "--quiet", "--data-dir", (dir / "data").string(), "--scene", kScene,
                 "--script", (dir / "s.txt").string()},
                hooks);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 4: expected inv_arr to be \"0,7\", found \"0,0,7\""), std::string::npos)
        << r.err;
    // The hook's text replaces the driver's own dump and goes to the file as it is, with one
    // newline added.
    EXPECT_EQ(read_text(dir / "d.json"), "{\"inv_arr\":[0,0,7]}\n");
}

// The same script with the same options plays the same game; --seed changes the dice.
TEST_F(ProgramTest, HeadlessRunsRepeat) {
    // All the rolls in this test share one data folder and overwrite one dump, so equal results
    // also show that data left by an earlier run does not change the dice.
    auto roll = [&](std::vector<std::string> extra) {
        Run r = play("frames 2\ndump " + (dir / "roll.json").string() + "\n", kScene, extra);
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(read_text(dir / "roll.json"))["Room/Switch"]["Toggle_Button"]["roll"]
            .get<int>();
    };
    int first = roll({});
    EXPECT_EQ(roll({}), first);
    // A run without --seed has to roll the same as one with seed 1.
    EXPECT_EQ(roll({"--seed", "1"}), first);
    int seven = roll({"--seed", "7"});
    EXPECT_EQ(roll({"--seed", "7"}), seven);
    EXPECT_NE(seven, first);
}

// --- options and the data folder ----------------------------------------------------------

TEST(ParseOptions, GoodCommandLines) {
    // check is a plain function pointer, so the lambdas in the table cannot capture anything and
    // see only the options they are given.
    struct Case {
        std::vector<std::string> args;
        void (*check)(const eng::ProgramOptions&);
    };
    // Values are given both as a separate word and after an equals sign, and the two forms are
    // mixed within one command line. 4294967295 is the largest 32-bit seed.
    const Case cases[] = {
        {{},
         [](const eng::ProgramOptions& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_FALSE(o.has_platform);
             EXPECT_FALSE(o.has_seed);
             EXPECT_EQ(o.width, 1280);
             EXPECT_EQ(o.height, 720);
             EXPECT_TRUE(o.scene.empty());
         }},
        {{"--headless", "--script", "a.txt", "--scene=b.json", "--data-dir", "/tmp/x", "--quiet"},
         [](const eng::ProgramOptions& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_TRUE(o.quiet);
             EXPECT_EQ(o.script, "a.txt");
             EXPECT_EQ(o.scene, "b.json");
             EXPECT_EQ(o.data_dir, "/tmp/x");
         }},
        {{"--platform", "android"},
         [](const eng::ProgramOptions& o) {
             EXPECT_TRUE(o.has_platform);
             EXPECT_EQ(o.platform, eng::PlatformKind::Android);
         }},
        {{"--platform=web"},
         [](const eng::ProgramOptions& o) { EXPECT_EQ(o.platform, eng::PlatformKind::Web); }},
        {{"--seed", "0"},
         [](const eng::ProgramOptions& o) {
             // has_seed is what tells a given seed of 0 from no seed at all.
             EXPECT_TRUE(o.has_seed);
             EXPECT_EQ(o.seed, 0u);
         }},
        {{"--seed", "4294967295"}, [](const eng::ProgramOptions& o) { EXPECT_EQ(o.seed, 4294967295u); }},
        {{"--width", "800", "--height=600"},
         [](const eng::ProgramOptions& o) {
             EXPECT_EQ(o.width, 800);
             EXPECT_EQ(o.height, 600);
         }},
        {{"--size", "1920x1080"},
         [](const eng::ProgramOptions& o) {
             EXPECT_EQ(o.width, 1920);
             EXPECT_EQ(o.height, 1080);
         }},
        {{"--help"}, [](const eng::ProgramOptions& o) { EXPECT_TRUE(o.help); }},
    };
    for (const Case& c : cases) {
        // The parser takes char pointers, and the table is const, so the words are copied. The
        // copies have to outlive the parse and the check.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "escape-room");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // New options for each row, so that a value set by one command line cannot satisfy the
        // check of the next.
        eng::ProgramOptions o;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(c.args));
        ASSERT_TRUE(eng::parse_options(int(argv.size()), argv.data(), o, error)) << error;
        c.check(o);
    }
}

TEST(ParseOptions, BadCommandLines) {
    // Several rows sit at an edge: 4294967296 is one more than the largest 32-bit seed, "12abc"
    // starts like a number but does not end like one, and a width of 0 or a height of 99999 is
    // outside the accepted range. A bare file name is refused as an unknown option.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--scene"}, "--scene needs a value"},
        {{"--platform", "ios"}, "--platform must be android, web or desktop"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--seed", "12abc"}, "--seed needs a whole number"},
        {{"--width", "0"}, "--width needs a whole number of pixels"},
        {{"--height", "99999"}, "--height needs a whole number of pixels"},
        {{"--size", "1280"}, "--size needs WIDTHxHEIGHT"},
        {{"scene.json"}, "unknown option \"scene.json\""},
    };
    for (const auto& [args_in, message] : cases) {
        std::vector<std::string> args = args_in;
        args.insert(args.begin(), "escape-room");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        eng::ProgramOptions o;
        std::string error;
        SCOPED_TRACE(::testing::PrintToString(args_in));
        EXPECT_FALSE(eng::parse_options(int(argv.size()), argv.data(), o, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST_F(ProgramTest, BadOptionAndHelp) {
    Run bad = run({"--frobnicate"});
    // A bad command line has its own exit code, 2, apart from the 1 of a failed run, and explains
    // itself on stderr. Help is a success and goes to stdout.
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("unknown option \"--frobnicate\""), std::string::npos) << bad.err;

    Run help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--scene", "--data-dir", "--headless", "--script", "--platform", "--seed",
                               "--width", "--height", "--quiet", "--help"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST_F(ProgramTest, DataFolderDefaultsToTheXdgDataHome) {
    write_text(dir / "s.txt", "frames 1\n");
    auto run_without_data_dir = [&] {
        return run({"--headless", "--quiet", "--scene", kScene, "--script", (dir / "s.txt").string()});
    };
    save_env("XDG_DATA_HOME");
    save_env("HOME");
    // HOME is pointed into the test's folder as well, so that the fallback in the second half does
    // not write to the real home folder.
    setenv("XDG_DATA_HOME", (dir / "xdg").string().c_str(), 1);
    setenv("HOME", (dir / "home").string().c_str(), 1);
    Run r = run_without_data_dir();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "xdg" / "escape-room"));

    // A relative XDG_DATA_HOME is not trusted: the home folder's default is used.
    setenv("XDG_DATA_HOME", "relative/place", 1);
    r = run_without_data_dir();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "escape-room"));
    // A relative path would be resolved against the working directory, so that is where a wrongly
    // used value would leave a folder.
    EXPECT_FALSE(fs::exists("relative/place"));
}

TEST_F(ProgramTest, NoDisplaySaysSoAndExitsNonZero) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) save_env(name);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    eng::GameHooks hooks = fixture::hooks();
    bool asked = false;
    // The hook notes that it was called. As asked must stay false, the program has to notice the
    // missing display before it tries to make a window.
    hooks.make_window_backend = [&asked]() -> std::unique_ptr<eng::Backend> {
        asked = true;
        return nullptr;
    };
    Run r = run({"--data-dir", (dir / "data").string(), "--scene", kScene}, hooks);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_FALSE(asked);

    // With a display but a build without a window backend: the same clear message.
    setenv("DISPLAY", ":99", 1);
    r = run({"--data-dir", (dir / "data").string(), "--scene", kScene}, fixture::hooks());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

// The simulated ads SDK's commands say what they found when they cannot act.
TEST_F(DriverTest, AdsCommandsNameWhatIsMissing) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The fixture scene has asked for no advertisement, so well-formed commands fail on the
    // missing state, while a wrong word such as "maybe" or "asleep" gets the usage text. The lines
    // have no newline at the end, which run_text accepts.
    const Case cases[] = {
        {"sdk init", "nothing waits for the SDK's initialisation (the SDK serves only the Android build"},
        {"sdk load interstitial ok", "no load of that kind is pending"},
        {"sdk load poster ok", "unknown advertisement kind \"poster\""},
        {"sdk load banner maybe", "usage: sdk init"},
        {"sdk close banner", "a banner is not closed by the player"},
        {"sdk reward interstitial", "only rewarded and rewarded-interstitial"},
        {"sdk close app-open", "no app-open advertisement is on screen"},
        {"sdk app asleep", "usage: sdk init"},
        {"expect ad rewarded showing", "expected the rewarded advertisement to be showing, found none"},
        {"expect ad rewarded gone", "usage: expect ad KIND"},
    };
    for (const Case& c : cases) {
        eng::DriverResult r = driver->run_text(c.line);
        EXPECT_FALSE(r.ok) << c.line;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.line << ": " << r.message;
    }
    // With no advertisement requested, "none" is the state that passes. The failed commands above
    // must not have changed it.
    ok("expect ad banner none\nexpect ad app-open none");
}

}  // namespace
