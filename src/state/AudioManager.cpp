// The sound manager: one audio player per named sound, made at creation.
#include "AudioManager.h"

#include <memory>

#include "platform/world.h"

namespace eng {

// Turns the sound entries of a scene into players that can be started and stopped by name. Loading
// reads each JSON entry into a Sound and reports what is wrong with it. On creation, or at an
// earlier play or stop request, each entry gets a player that the object owns and the entry points
// to. A request then passes through one lookup that finds the entry and hands back the audio
// service, so playing and stopping happen only with a registered player.
bool FieldTraits<Sound>::parse(const json& j, Sound& v, LoadContext& ctx) {
    if (!j.is_object()) return false;
    // Members left out of the entry keep the defaults (volume 1, pitch 1, no loop), whatever v
    // held before.
    v = Sound{};
    bool ok = true;
    auto bad = [&](const std::string& what) {
        ctx.error(what);
        ok = false;
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "name" || key == "clip") {
            if (!value.is_string()) {
                bad("the sound's '" + key + "' must be a text");
                continue;
            }
            (key == "name" ? v.name : v.clip) = value.get<std::string>();
        } else if (key == "volume" || key == "pitch") {
            if (!value.is_number()) {
                bad("the sound's '" + key + "' must be a number");
                continue;
            }
            (key == "volume" ? v.volume : v.pitch) = value.get<float>();
        } else if (key == "loop") {
            if (!value.is_boolean()) {
                bad("the sound's 'loop' must be true or false");
                continue;
            }
            v.loop = value.get<bool>();
        } else {
            bad("unknown member '" + key + "' of a sound (name, clip, volume, pitch, loop)");
        }
    }
    // Checked after the loop because members may come in any order. A name of the wrong type was
    // skipped above, so it is still empty and is reported here as well.
    if (v.name.empty()) bad("the sound has no 'name'");
    if (v.clip.empty())
        bad("the sound \"" + v.name + "\" has no 'clip'");
    else if (!ctx.has_sound(v.clip))
        bad("the sound \"" + v.name + "\" plays the clip \"" + v.clip +
            "\", which the scene's 'sounds' do not declare");
    // Problems are reported in detail above; answering true keeps the loader
    // from adding a second, vaguer message about the same entry.
    (void)ok;
    return true;
}

// Leaves out source, a runtime pointer that make_players fills in again.
json FieldTraits<Sound>::dump(const Sound& v) {
    return json{
        {"name", v.name}, {"clip", v.clip}, {"volume", v.volume}, {"pitch", v.pitch}, {"loop", v.loop}};
}

}  // namespace eng

void AudioManager::on_create() { make_players(); }

void AudioManager::make_players() {
    // Both on_create and playable call this; without the flag a second call would add a second set
    // of players.
    if (players_made_) return;
    players_made_ = true;
    for (auto& s : sounds) {
        auto player = std::make_unique<eng::AudioPlayer>();
        player->clip = s.clip;
        if (const auto* res = world().sound(s.clip)) player->sound_id = res->id;
        if (auto* audio = world().services().audio; audio && player->sound_id >= 0)
            player->player = audio->add_player(player->sound_id, s.name);
        player->volume = s.volume;
        player->pitch = s.pitch;
        player->loop = s.loop;
        // Taken before the move below, which empties the unique_ptr but leaves the player at the
        // same address.
        s.source = player.get();
        object()->audio.push_back(std::move(player));
    }
}

// Where names repeat, the first entry wins. The pointer leads into the vector, so it does not
// survive a change of the vector's size.
Sound* AudioManager::find(const std::string& name) {
    for (auto& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

Sound* AudioManager::playable(const std::string& name, eng::Audio*& audio) {
    make_players();  // a manager that is not yet created still answers
    Sound* s = find(name);
    if (!s) {
        world().log().warning("Sound:" + name + "not found!");
        return nullptr;
    }
    audio = world().services().audio;
    if (!audio || !s->source || s->source->sound_id < 0) return nullptr;
    // Each entry has a player of its own, even where entries share a clip,
    // so stopping one never stops another; it records the entry's name.
    if (s->source->player < 0) s->source->player = audio->add_player(s->source->sound_id, s->name);
    // The player number can still be negative if the service gave none; the request is then
    // dropped without a log entry.
    return s->source->player >= 0 ? s : nullptr;
}

void AudioManager::Play_Sound(const std::string& name) {
    eng::Audio* audio = nullptr;
    if (Sound* s = playable(name, audio))
        audio->play(s->source->player, s->source->volume, s->source->pitch, s->source->loop);
}

void AudioManager::Stop_Sound(const std::string& name) {
    eng::Audio* audio = nullptr;
    if (Sound* s = playable(name, audio)) audio->stop(s->source->player);
}

void AudioManager::describe(eng::TypeBuilder<AudioManager>& t) { t.field("sounds", &AudioManager::sounds); }
