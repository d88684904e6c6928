// The driver's commands for the simulated ads SDK: `sdk ...` and `expect ad ...`.
#pragma once

#include <string>
#include <vector>

namespace eng {

class World;

// `sdk init`, `sdk load KIND ok|fail`, `sdk close KIND`, `sdk reward KIND`,
// `sdk app background|foreground`. false with `error` set when the line is
// wrong or there is nothing to act on.
bool sdk_command(World& world, const std::vector<std::string>& words, std::string& error);
// `expect ad KIND showing|loaded|loading|none`.
bool expect_ad(World& world, const std::vector<std::string>& words, std::string& error);

}  // namespace eng
