// Loads a scene file (JSON, see docs/scene-format.md) into a World.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image_size.h"
#include "scene_schema.h"
#include "world.h"

namespace eng {

struct SceneError {
    std::string file;
    std::string location;  // "objects[0].children[2].scripts[0].door_val", "line L, column C", or "" for the
                           // whole file
    std::string message;
    std::string text() const;  // "FILE: LOCATION: MESSAGE"
};

struct SceneLoadResult {
    bool ok = false;
    std::vector<SceneError> errors;
    std::string design_name;
};

// Reads the file, checks it whole (every problem is reported, not only the
// first) and, when it is sound, builds its objects and templates in `world`.
// A broken file leaves the world empty. Image sizes are read from the files'
// headers (PNG and SVG); sounds are registered with the audio service.
//
// A scene is far smaller than kMaxSceneBytes (the bundled one is 74 KB); a
// larger text (or a FIFO or device in the file's place) is refused before
// it is read. A load takes at most about a hundred bytes of memory for each
// byte of text (a file of one long array of single digits), so the cap
// bounds it to some 450 MB.
inline constexpr size_t kMaxSceneBytes = size_t{4} << 20;
SceneLoadResult load_scene_file(World& world, const std::string& path);
SceneLoadResult load_scene_text(World& world, const std::string& text, const std::string& file_name,
                                const std::string& asset_root);

// Reads a colour written "#rrggbb" or "#rrggbbaa" (field_traits.cpp).
bool parse_colour(std::string_view text, Color& out);

}  // namespace eng
