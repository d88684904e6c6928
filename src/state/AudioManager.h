// The sound manager: every sound of the game is a named clip listed here.
// Scripts never play clips themselves; they ask Global::Play_Sound, which
// applies the effects switch and forwards here.
#pragma once

#include <string>
#include <vector>

#include "platform/script.h"
#include "platform/services.h"

// One named clip of the manager, set in the scene.
struct Sound {
    std::string name;  // compared exactly, case included
    std::string clip;  // sound resource of the scene
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    eng::AudioPlayer* source = nullptr;  // made at start, one per sound
};

namespace eng {
// A sound entry in the scene file: {"name": "Clk_snd", "clip": "Clk_snd",
// "volume": 1, "pitch": 1, "loop": false}; name and clip are required.
template <>
struct FieldTraits<Sound> {
    static const char* kind() { return "sound {name, clip, volume, pitch, loop}"; }
    static bool parse(const json& j, Sound& v, LoadContext& ctx);
    static json dump(const Sound& v);
    static void remap(Sound& v, const CopyContext&) { v.source = nullptr; }
};
}  // namespace eng

class AudioManager : public eng::Script {
public:
    std::vector<Sound> sounds;

    void on_create() override;
    // Plays the first entry named `name` from its start; an unknown name is logged.
    void Play_Sound(const std::string& name);
    void Stop_Sound(const std::string& name);
    // The entry named exactly `name`, or nullptr.
    Sound* find(const std::string& name);

    static void describe(eng::TypeBuilder<AudioManager>& t);

private:
    void make_players();
    // The named sound when it can play now; logs a name that is not found.
    Sound* playable(const std::string& name, eng::Audio*& audio);
    bool players_made_ = false;
};
