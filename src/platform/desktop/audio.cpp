// Sound through SDL_mixer: one channel per player.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "desktop.h"

namespace eng::desktop {

namespace {

constexpr int kMinChannels = 16;
constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

// Whether any sound output may be there: a sound server's socket or a sound
// card. Without one, asking ALSA would only fill the terminal with its errors.
bool sound_output_likely() {
    // An explicit choice of driver or server counts as output, even when no socket or card can be
    // seen.
    if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
    std::error_code ec;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        std::string dir = run;
        if (std::filesystem::exists(dir + "/pulse/native", ec) ||
            std::filesystem::exists(dir + "/pipewire-0", ec))
            return true;
    }
    // With the error_code, a missing /dev/snd gives an empty listing instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
        if (entry.path().filename().string().rfind("pcm", 0) == 0) return true;
    return false;
}

// Starts the audio subsystem, then the mixer, and reports the format really obtained, which may
// differ from the one requested. Each failure undoes the steps before it, so the constructor can
// call this again with another driver.
bool open_device(int& frequency, Uint16& format, int& channels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

MixerAudio::MixerAudio(Log& log) : log_(log) {
    // The game's sounds are Ogg files, Vorbis or Opus: SDL_mixer reads them
    // through libvorbisfile and libopusfile, loaded here.
    const int wanted = MIX_INIT_OGG | MIX_INIT_OPUS;
    if (const int got = Mix_Init(wanted); (got & wanted) != wanted) {
        std::string missing = (got & MIX_INIT_OGG) ? "" : "Vorbis";
        if (!(got & MIX_INIT_OPUS)) missing += missing.empty() ? "Opus" : " and Opus";
        log_.warning("audio: SDL_mixer cannot read Ogg " + missing + " files (" +
                     std::string(Mix_GetError()) + "): such sounds do not load");
    }
    bool likely = sound_output_likely();
    // When no output is likely the real device is not even tried, and the silent driver below
    // takes over.
    open_ = likely && open_device(frequency_, format_, channels_);
    if (!open_) {
        // No sound card (a server, a container): SDL's silent driver keeps
        // the same timing, so sounds still start, end and loop as they would.
        std::string why = likely ? SDL_GetError() : "no sound card or sound server";
        // SDL reads this hint while the audio subsystem starts, so it must be set before
        // open_device() runs again.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        open_ = open_device(frequency_, format_, channels_);
        if (open_)
            log_.warning("audio: no sound device (" + why + "): playing silently");
        else
            log_.error("audio: cannot open any sound output: " + std::string(SDL_GetError()));
    }
    if (open_) {
        Mix_AllocateChannels(kMinChannels);
        const char* driver = SDL_GetCurrentAudioDriver();
        log_.info("audio: " + std::string(driver ? driver : "?") + ", " + std::to_string(frequency_) +
                  " Hz, " + std::to_string(channels_) + " channels");
    }
}

MixerAudio::~MixerAudio() {
    // Channels may still be reading the chunks freed below, so they are all halted first.
    if (open_) Mix_HaltChannel(-1);
    for (auto& s : sounds_) {
        // Frees only the chunk's header: the samples belong to the Resampled vector, which goes
        // with the sound.
        for (auto& p : s.pitched) Mix_FreeChunk(p.second.chunk);
        if (s.chunk) Mix_FreeChunk(s.chunk);
    }
    if (open_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    Mix_Quit();
}

int MixerAudio::load(const std::string& name, const std::string& path) {
    if (const std::string kind = not_a_regular_file(path); !kind.empty()) {
        log_.error("audio: cannot open sound \"" + name + "\": " + path + ": " + kind);
        return -1;
    }
    // Checked apart from decoding, so an unreadable file is also reported when there is no device
    // and nothing gets decoded.
    if (!std::ifstream(path, std::ios::binary)) {
        log_.error("audio: cannot open sound \"" + name + "\": " + path);
        return -1;
    }
    Sound s;
    s.name = name;
    if (open_) {
        s.chunk = Mix_LoadWAV(path.c_str());
        if (!s.chunk) {
            log_.error("audio: cannot read sound \"" + name + "\" (" + path + "): " + Mix_GetError());
            return -1;
        }
    }
    // Without a device the sound is stored with a null chunk, so ids are handed out as usual. A
    // failed load takes no id.
    sounds_.push_back(std::move(s));
    return int(sounds_.size()) - 1;
}

int MixerAudio::add_player(int sound, const std::string& name) {
    if (sound < 0 || sound >= int(sounds_.size())) return -1;
    players_.push_back({size_t(sound), name});
    int id = int(players_.size()) - 1;
    // Passing -1 only asks for the current count. The 17th player exceeds the initial 16 channels
    // and raises them to 34, so every player's id stays a usable channel.
    if (open_ && int(players_.size()) > Mix_AllocateChannels(-1))
        Mix_AllocateChannels(std::max(kMinChannels, int(players_.size()) * 2));
    return id;
}

Mix_Chunk* MixerAudio::chunk_for(Sound& s, float pitch) {
    if (!s.chunk) return nullptr;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    // Pitches are told apart in hundredths, from 25 to 400 after the clamp. A pitch of 1.004
    // rounds to 100 and plays the original chunk.
    int key = int(std::lround(pitch * 100));
    if (key == 100) return s.chunk;
    auto it = s.pitched.find(key);
    if (it != s.pitched.end()) return it->second.chunk;

    // Played `key`/100 times faster is the same samples taken as recorded at
    // that multiple of the output rate, converted back to the output rate.
    Resampled& r = s.pitched[key];
    SDL_AudioCVT cvt;
    // At 44100 Hz and key 150 the samples are declared as 66150 Hz; converting them to 44100
    // leaves two thirds as many, which play faster and higher.
    int from_rate = int(std::lround(double(frequency_) * key / 100.0));
    if (SDL_BuildAudioCVT(&cvt, format_, Uint8(channels_), from_rate, format_, Uint8(channels_), frequency_) <
        0) {
        log_.warning("audio: cannot change the pitch of \"" + s.name + "\": " + SDL_GetError());
        return s.chunk;
    }
    cvt.len = int(s.chunk->alen);
    // SDL converts in place and may need len_mult times the input size on the way, so the buffer
    // is made that large first.
    r.samples.assign(size_t(cvt.len) * size_t(std::max(cvt.len_mult, 1)), 0);
    std::memcpy(r.samples.data(), s.chunk->abuf, s.chunk->alen);
    cvt.buf = r.samples.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        log_.warning("audio: cannot change the pitch of \"" + s.name + "\": " + SDL_GetError());
        r.samples.clear();
        return s.chunk;
    }
    r.samples.resize(size_t(cvt.needed ? cvt.len_cvt : cvt.len));
    // Shrinking may move the samples, so it has to come before the chunk takes their address. The
    // chunk does not copy them: the vector must stay unchanged as long as the chunk lives.
    r.samples.shrink_to_fit();
    r.chunk = Mix_QuickLoad_RAW(r.samples.data(), Uint32(r.samples.size()));
    return r.chunk ? r.chunk : s.chunk;
}

void MixerAudio::play(int id, float volume, float pitch, bool loop) {
    if (!valid(id)) return;
    const Player& p = players_[size_t(id)];
    // Noted before the chunk is looked up, so a play request is listed even when there is no
    // device to sound it.
    played.push_back(p.name);
    Sound& s = sounds_[p.sound];
    Mix_Chunk* chunk = chunk_for(s, pitch);
    if (!chunk) return;
    // The player's own channel: a repeat restarts it, other players go on.
    Mix_HaltChannel(id);
    // Maps 0 to 1 onto the mixer's 0 to 128: a volume of 0.5 gives 64, and anything above 1 plays
    // at 128.
    Mix_Volume(id, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(id, chunk, loop ? -1 : 0) < 0) {
        log_.warning("audio: cannot play \"" + p.name + "\": " + Mix_GetError());
        return;
    }
    // A sound started during a pause is held at its beginning until resume_all().
    if (paused_) Mix_Pause(id);
}

void MixerAudio::stop(int id) {
    // The validity check matters: add_player() returns -1 for a bad sound, and SDL_mixer takes
    // channel -1 to mean all of them.
    if (valid(id) && open_) Mix_HaltChannel(id);
}

// A paused channel still counts as playing for SDL_mixer, so pause_all() does not make this false.
bool MixerAudio::is_playing(int id) const { return valid(id) && open_ && Mix_Playing(id) != 0; }

void MixerAudio::pause_all() {
    // Remembered even without a device, since paused() and play() go by this flag.
    paused_ = true;
    if (open_) Mix_Pause(-1);
}

void MixerAudio::resume_all() {
    paused_ = false;
    if (open_) Mix_Resume(-1);
}

}  // namespace eng::desktop
