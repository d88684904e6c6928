// What the player may see next, for the backends that prepare images ahead.
#pragma once

#include <vector>

#include "platform/world.h"

namespace game {

// The subtrees the player may see next, most wanted first (World::set_upcoming).
void upcoming_views(const eng::World& world, std::vector<const eng::Object*>& out);

}  // namespace game
