// `escape-room --check [SCENE] [--plan FILE]`: the static checks of a scene,
// the proof from its progress model that it can be finished from every state
// a player reaches, and the shortest plan written as an automation script.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "checker/model.h"
#include "platform/script.h"
#include "platform/world.h"

namespace checker {

struct Report {
    std::vector<Finding> findings;
    Model model;
    Exploration exploration;
    // The way to the end the summary counts and the plan writes: the
    // exploration's, the fewest steps unless `exploration.reduced`; then it
    // is the way found with every step left out that it can do without.
    std::vector<int> way;
    bool errors() const;
};

// States the search in full may take to confirm the ways of a search that
// took actions alone (Model::safe); past it the ways are reported as ways.
constexpr size_t kConfirmBound = 200'000;

// Everything the checker finds in a loaded World (the scene as loaded,
// before any script has run).
Report check_world(const eng::World& world, size_t bound = 2'000'000);

// The shortest plan, from the title screen to the game-complete page, as
// automation-driver lines; false with `error` when there is none or a step
// cannot be written.
bool plan_script(const eng::World& world, const Report& r, std::vector<std::string>& lines,
                 std::string& error);

// The program mode: loads `scene`, prints the findings and a summary on
// `out`, writes the plan to `plan_file` when it is not empty. Returns the
// exit status: 0 nothing stands in a player's way, 1 a finding breaks the
// scene or blocks progress, 2 the scene cannot be read.
int run_check(const std::string& scene, const std::string& plan_file,
              const std::function<void(eng::ScriptRegistry&)>& register_scripts, std::ostream& out);

}  // namespace checker
