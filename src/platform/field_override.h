// One run's changes to the scene's script settings: "PATH:Script.field=VALUE"
// (the program's --set), applied after the scene loads and before its first
// frame, through the script type tables, so every field a scene can set can
// be changed without editing the scene.
#pragma once

#include <string>
#include <vector>

namespace eng {

class World;

// Applies one change. VALUE is taken as written for a text field and read as
// JSON for any other (true, 3, 0.5, [1, 2], "#ff0000", "Canvas/Title").
// false with `error` naming the path and field when the object, the script,
// the field or the value is wrong; nothing is changed then.
bool apply_field_override(World& world, const std::string& change, std::string& error);
// Applies every change in order; stops at the first wrong one.
bool apply_field_overrides(World& world, const std::vector<std::string>& specs, std::string& error);

}  // namespace eng
