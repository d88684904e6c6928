// A per-object record used by puzzles and game lists: a few integers whose
// meaning each user sets, the object's transform and sorting order as they
// were on its first frame, a text and an object reference.
#pragma once

#include <string>

#include "platform/script.h"

// The largest `pro` a scene may give, either way (a block's number, a marker).
inline constexpr int kMaxPropertyNumber = 1'000'000;

class Property : public eng::Script {
public:
    int val = 0, pro = 0, pos = 0, row = 0, col = 0, have_box = 0;
    eng::Vec3 scale{}, position{}, rotation{};
    int sort_order = 0;
    std::string id;
    eng::Object* clip_mc = nullptr;

    void on_start() override;
    static void describe(eng::TypeBuilder<Property>& t);
};
