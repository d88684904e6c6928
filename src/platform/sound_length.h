// How long a sound file plays, read from its Ogg headers (the headless
// backend plays nothing but keeps each sound playing for its length).
#pragma once

#include <string>
#include <vector>

namespace eng {

// Seconds of an Ogg Vorbis or Ogg Opus stream in `bytes`; 0 when the bytes
// are no such stream or the length cannot be told.
float ogg_seconds(const std::vector<unsigned char>& bytes);

// The same for a file; `readable` tells whether the file could be read at all.
float sound_file_seconds(const std::string& path, bool& readable);

}  // namespace eng
