// What every grid puzzle class registers: the frame's delayed calls and its
// one scene setting, Skip.
#pragma once

#include "platform/script.h"
#include "puzzles/grid/grid_frame.h"

template <class T>
void describe_frame(eng::TypeBuilder<T>& t) {
    t.template field<bool>("Skip", &T::Skip);
    t.method("skip_fun", &T::skip_fun);
    t.method("skip_visible", &T::skip_visible);
    t.method("open_fun", &T::open_fun);
    t.method("move_enab_fun", &T::move_enab_fun);
}
