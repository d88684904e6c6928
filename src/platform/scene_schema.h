// The JSON Schema of scene files (assets/scene.schema.json), made from the
// loader's own member tables (scene_members.h) so the two agree.
#pragma once

#include <nlohmann/json.hpp>

#include "script.h"

namespace eng {

// The schema with the fields of every script type in `registry`; an empty
// registry leaves the scripts' fields open (only "type" is required).
nlohmann::ordered_json scene_schema(const ScriptRegistry& registry);

}  // namespace eng
