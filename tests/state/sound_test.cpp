// Sound: the named clips of the scene, the effects switch, exact names.
#include <fstream>
#include "game_fixture.h"

#include "state/AudioManager.h"

namespace {

const char* const kNames[] = {"Bg_snd",       "Bgmove_snd",      "Clk_snd",      "clk_snd",
                              "move_btn_snd", "wrong_clk_snd",   "Dooropen_snd", "objtake_snd",
                              "Objhit_snd",   "iobj_remove_snd", "Gameover_snd"};

struct SoundTest : ::testing::Test {
    DataFolder dir;
    Game game{dir.path};
    void SetUp() override { game.frames(1); }
    Global& g() { return game.g(); }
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
        g().Play_Sound(name);
        EXPECT_EQ(game.plays(name), 1);
        EXPECT_TRUE(game.services.audio->is_playing(s->source->sound_id));
    }
    EXPECT_FALSE(game.logged("not found!"));
    // Only the music loops.
    for (const char* name : kNames)
        EXPECT_EQ(manager->find(name)->loop, std::string(name) == "Bg_snd") << name;
}

TEST_F(SoundTest, EffectsOffSilencesEffectsButNotTheMusic) {
    g().vfx_sound = false;
    g().Play_Sound("Clk_snd");
    g().Play_Sound("objtake_snd");
    g().Play_Sound("Bg_snd");
    EXPECT_EQ(game.plays("Clk_snd"), 0);
    EXPECT_EQ(game.plays("objtake_snd"), 0);
    EXPECT_EQ(game.plays("Bg_snd"), 1);
    // Stopping works whatever the switch says.
    g().Stop_Sound("Bg_snd");
    EXPECT_FALSE(game.services.audio->is_playing(game.world->sound("Bg_snd")->id));
}

TEST_F(SoundTest, NamesMatchExactlyCaseIncluded) {
    struct Case {
        const char* asked;
        const char* played;  // nullptr: nothing plays
    };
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
            EXPECT_EQ(game.services.log.lines().back().text, std::string("Sound:") + c.asked + "not found!");
            EXPECT_EQ(game.services.log.lines().back().level, eng::LogLevel::Warning);
        }
    }
    g().Stop_Sound("DOOROPEN_snd");
    EXPECT_EQ(game.services.log.lines().back().text, "Sound:DOOROPEN_sndnot found!");
}

TEST_F(SoundTest, ARepeatedSoundRestartsAndDifferentSoundsOverlap) {
    eng::Audio& audio = *game.services.audio;
    int door = game.world->sound("Dooropen_snd")->id, take = game.world->sound("objtake_snd")->id;
    g().Play_Sound("Dooropen_snd");
    game.wait(0.3);
    g().Play_Sound("objtake_snd");
    EXPECT_TRUE(audio.is_playing(door));
    EXPECT_TRUE(audio.is_playing(take));
    // The creak lasts about a second; restarted at 0.8 s it still plays at 1.5 s.
    game.wait(0.5);
    g().Play_Sound("Dooropen_snd");
    game.wait(0.7);
    EXPECT_TRUE(audio.is_playing(door));
    EXPECT_EQ(game.plays("Dooropen_snd"), 2);
}

TEST(SoundScene, AnEntryNamingAnUndeclaredClipIsRefusedAtLoad) {
    DataFolder dir;
    std::string scene = dir / "scene.json";
    std::ofstream(scene) << R"({"format": 1, "sounds": {},
        "objects": [{"name": "Canvas", "scripts": [{"type": "AudioManager",
            "sounds": [{"name": "Clk_snd", "clip": "missing"}, {"name": "x", "clip": "missing", "speed": 2}]}]}]})";
    eng::Services services;
    services.log.sink = nullptr;
    eng::ScriptRegistry registry;
    game::register_scripts(registry);
    eng::World world(services, registry);
    eng::SceneLoadResult r = eng::load_scene_file(world, scene);
    EXPECT_FALSE(r.ok);
    std::string all;
    for (auto& e : r.errors) all += e.text() + "\n";
    EXPECT_NE(all.find("\"missing\""), std::string::npos) << all;
    EXPECT_NE(all.find("'speed'"), std::string::npos) << all;
}

}  // namespace
