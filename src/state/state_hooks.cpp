// Placeholder until the shared-state read-out is written.
#include "game.h"

namespace game {

bool read_global_state(eng::World&, const std::string&, std::string&) { return false; }
std::string dump_global_state(eng::World&) { return "{}"; }

}  // namespace game
