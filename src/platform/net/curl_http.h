// The HTTP service of desktop and headless runs: libcurl's multi interface,
// polled once a frame on the frame thread, with no thread of its own.
#pragma once

#include <memory>

#include "platform/http.h"
#include "platform/services.h"

namespace eng {

// Log lines (failures, with the address hidden) go to `log`.
std::unique_ptr<Http> make_curl_http(Log& log);

// Decodes PNG bytes fully (every chunk checked, every row inflated); refuses
// damaged data and images wider or taller than max_side.
bool decode_png(const std::string& bytes, int max_side, int& width, int& height, std::string& why);

}  // namespace eng
