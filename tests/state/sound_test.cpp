// Sound: the named clips of the scene, the effects switch, exact names.
#include <fstream>

#include "game_fixture.h"
#include "platform/driver.h"
#include "state/AudioManager.h"

namespace {

// Sounds are asked for by name through Global, which leads to the AudioManager entry of that name;
// the entry's source holds the clip and the player it sounds on. The audio service records the
// name of every play, so the tests can compare both what was asked for and what is still sounding.
// Most tests share the SoundTest fixture, while the last two set up their own scene because they
// need different entries. The list holds both Clk_snd and clk_snd, which are separate entries.
const char* const kNames[] = {"Bg_snd",       "Bgmove_snd",      "Clk_snd",      "clk_snd",
                              "move_btn_snd", "wrong_clk_snd",   "Dooropen_snd", "objtake_snd",
                              "Objhit_snd",   "iobj_remove_snd", "Gameover_snd"};

// Only one frame is played and no room is entered, so nothing has sounded yet and the tests can
// compare play counts with 0 and 1 directly.
struct SoundTest : ::testing::Test {
    DataFolder dir;
    Game game{dir.path};
    void SetUp() override { game.frames(1); }
    Global& g() { return game.g(); }
    // The audio player of the manager's entry `name`.
    int player(const char* name) {
        // The result of find is used unchecked, so the name must be one the scene has.
        return game.world->find_script<AudioManager>()->find(name)->source->player;
    }
};

TEST_F(SoundTest, EveryNameTheGameAsksForPlaysItsOwnClip) {
    AudioManager* manager = game.world->find_script<AudioManager>();
    ASSERT_NE(manager, nullptr);
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        Sound* s = manager->find(name);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->source, nullptr);
        EXPECT_GE(s->source->sound_id, 0);
        EXPECT_GE(s->source->player, 0);
        g().Play_Sound(name);
        // Counting by exact name keeps Clk_snd and clk_snd apart: a lookup that ignored case would
        // play one of them twice and the other not at all.
        EXPECT_EQ(game.plays(name), 1);
        EXPECT_TRUE(game.services.audio->is_playing(s->source->player));
    }
    EXPECT_FALSE(game.logged("not found!"));
    // Only the music loops.
    for (const char* name : kNames)
        EXPECT_EQ(manager->find(name)->loop, std::string(name) == "Bg_snd") << name;
}

TEST_F(SoundTest, EffectsOffSilencesEffectsButNotTheMusic) {
    // Set directly instead of through the settings menu, so that no click sound enters the counts.
    g().vfx_sound = false;
    g().Play_Sound("Clk_snd");
    g().Play_Sound("objtake_snd");
    g().Play_Sound("Bg_snd");
    EXPECT_EQ(game.plays("Clk_snd"), 0);
    EXPECT_EQ(game.plays("objtake_snd"), 0);
    EXPECT_EQ(game.plays("Bg_snd"), 1);
    // Stopping works whatever the switch says.
    g().Stop_Sound("Bg_snd");
    EXPECT_FALSE(game.services.audio->is_playing(player("Bg_snd")));
}

TEST_F(SoundTest, NamesMatchExactlyCaseIncluded) {
    struct Case {
        const char* asked;
        const char* played;  // nullptr: nothing plays
    };
    // Both spellings that exist play their own entry. Other capitals find nothing, and neither
    // does a trailing space, since names are not trimmed.
    for (Case c : {Case{"Clk_snd", "Clk_snd"}, Case{"clk_snd", "clk_snd"}, Case{"CLK_SND", nullptr},
                   Case{"Bg_Snd", nullptr}, Case{"Clk_snd ", nullptr}}) {
        SCOPED_TRACE(c.asked);
        size_t before = game.services.audio->played.size();
        g().Play_Sound(c.asked);
        const auto& played = game.services.audio->played;
        if (c.played) {
            ASSERT_EQ(played.size(), before + 1);
            EXPECT_EQ(played.back(), c.played);
        } else {
            EXPECT_EQ(played.size(), before);
            // The name is joined in without spaces, so CLK_SND gives "Sound:CLK_SNDnot found!".
            EXPECT_EQ(game.services.log.lines().back().text, std::string("Sound:") + c.asked + "not found!");
            EXPECT_EQ(game.services.log.lines().back().level, eng::LogLevel::Warning);
        }
    }
    // Stopping an unknown name gives the same message as playing one.
    g().Stop_Sound("DOOROPEN_snd");
    EXPECT_EQ(game.services.log.lines().back().text, "Sound:DOOROPEN_sndnot found!");
}

TEST_F(SoundTest, ARepeatedSoundRestartsAndDifferentSoundsOverlap) {
    eng::Audio& audio = *game.services.audio;
    int door = player("Dooropen_snd"), take = player("objtake_snd");
    g().Play_Sound("Dooropen_snd");
    game.wait(0.3);
    g().Play_Sound("objtake_snd");
    EXPECT_TRUE(audio.is_playing(door));
    EXPECT_TRUE(audio.is_playing(take));
    // The creak lasts about a second; restarted at 0.8 s it still plays at 1.5 s.
    game.wait(0.5);
    g().Play_Sound("Dooropen_snd");
    // This reaches 1.5 s. The first play would have ended at about 1.0 s, while the restarted one
    // runs until about 1.8 s.
    game.wait(0.7);
    EXPECT_TRUE(audio.is_playing(door));
    // A restart uses the same player but is recorded as a play of its own.
    EXPECT_EQ(game.plays("Dooropen_snd"), 2);
}

// Two entries of the manager that play the same clip: each has its own
// player, and what is recorded (and what the driver sees) is the entry's name.
TEST(SoundEntries, EntriesSharingAClipPlayAndStopApart) {
    DataFolder dir;
    PlayOptions options;
    // The twin gets only a name and a clip here. Its source has to come from start-up, so it must
    // be in the list before the world begins.
    options.before_begin = [](eng::World& w) {
        Sound twin;
        twin.name = "Door_twin";
        twin.clip = "Dooropen_snd";
        w.find_script<AudioManager>()->sounds.push_back(twin);
    };
    Game game(dir.path, options);
    game.frames(1);
    AudioManager* manager = game.world->find_script<AudioManager>();
    Sound* door = manager->find("Dooropen_snd");
    Sound* twin = manager->find("Door_twin");
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->source, nullptr);
    // The same clip number with different players: the sound data is shared, the playing is not,
    // and so one entry can be stopped while the other goes on.
    EXPECT_EQ(twin->source->sound_id, door->source->sound_id);
    EXPECT_NE(twin->source->player, door->source->player);

    eng::Audio& audio = *game.services.audio;
    size_t before = audio.played.size();
    game.g().Play_Sound("Dooropen_snd");
    game.g().Play_Sound("Door_twin");
    EXPECT_TRUE(audio.is_playing(door->source->player));
    EXPECT_TRUE(audio.is_playing(twin->source->player));
    game.g().Stop_Sound("Door_twin");
    EXPECT_FALSE(audio.is_playing(twin->source->player));
    EXPECT_TRUE(audio.is_playing(door->source->player)) << "stopping one entry stopped the other";
    game.g().Stop_Sound("Dooropen_snd");
    EXPECT_FALSE(audio.is_playing(door->source->player));
    // Only what was added after `before` is compared, so earlier plays do not matter.
    EXPECT_EQ(std::vector<std::string>(audio.played.begin() + long(before), audio.played.end()),
              (std::vector<std::string>{"Dooropen_snd", "Door_twin"}));

    // The driver's expectations go by the entry's name.
    eng::GameHooks hooks;
    eng::Driver driver(*game.world, hooks, [&] { return game.engine.frame(); });
    eng::DriverResult r = driver.run_text("expect sound Dooropen_snd\nexpect sound Door_twin\n");
    EXPECT_TRUE(r.ok) << r.message;
    // The second run must look only at plays since the first one; otherwise no-sound would still
    // find the earlier Dooropen_snd.
    game.g().Play_Sound("Door_twin");
    r = driver.run_text("expect sound Door_twin\nexpect no-sound Dooropen_snd\n");
    EXPECT_TRUE(r.ok) << r.message;
}

TEST(SoundScene, AnEntryNamingAnUndeclaredClipIsRefusedAtLoad) {
    DataFolder dir;
    std::string scene = dir / "scene.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded. The scene declares no sounds at all, so both entries name a missing
    // clip, and the second also has a key that entries do not know.
    std::ofstream(scene) << R"({"format": 1, "sounds": {},
        "objects": [{"name": "Canvas", "scripts": [{"type": "AudioManager",
            "sounds": [{"name": "Clk_snd", "clip": "missing"}, {"name": "x", "clip": "missing", "speed": 2}]}]}]})";
    eng::Services services;
    services.log.sink = nullptr;
    eng::ScriptRegistry registry;
    // The loader needs the script types first, or AudioManager itself would be unknown.
    game::register_scripts(registry);
    eng::World world(services, registry);
    eng::SceneLoadResult r = eng::load_scene_file(world, scene);
    EXPECT_FALSE(r.ok);
    // All errors are joined because one load must report both the missing clip and the unknown
    // key, not stop at the first.
    std::string all;
    for (auto& e : r.errors) all += e.text() + "\n";
    EXPECT_NE(all.find("\"missing\""), std::string::npos) << all;
    EXPECT_NE(all.find("'speed'"), std::string::npos) << all;
}

}  // namespace
