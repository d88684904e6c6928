// The browser backend (built with Emscripten only).
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/http.h"

namespace eng {

std::unique_ptr<Backend> make_web_backend();
// HTTP GET through the browser's fetch, with the same limits as on desktop.
std::unique_ptr<Http> make_web_http(Log& log);

}  // namespace eng
