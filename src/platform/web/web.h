// The browser backend (built with Emscripten only).
#pragma once

#include <memory>

#include "platform/backend.h"

namespace eng {

std::unique_ptr<Backend> make_web_backend();

}  // namespace eng
