#pragma once
// Shows a file in the program the user's desktop opens it with (xdg-open), without waiting
// for that program: it runs on its own, detached from us, and is never our child to reap.
#include <filesystem>

#include "base/result.hpp"

namespace brovik::platform {

// Fails with the system's error number when xdg-open cannot be found or started.
Result<void, int> open_in_desktop_viewer(const std::filesystem::path& file);

}  // namespace brovik::platform
