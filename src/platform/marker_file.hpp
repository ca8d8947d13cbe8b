#pragma once
// A small file whose existence is a switch: looked at without following a link, written
// only where no link stands, removed with nothing there counted as done.
#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace brovik::platform {

// Whether anything (a link included) is at `path`; the system's error number when that
// cannot be told.
Result<bool, int> marker_present(const std::filesystem::path& path);

// Writes `content` to `path`, replacing a file there; a link at `path` is refused (ELOOP)
// and left alone. The folder must exist.
Result<void, int> write_marker(const std::filesystem::path& path, std::string_view content);

// Removes the file (or a link) at `path`; nothing there is success.
Result<void, int> remove_marker(const std::filesystem::path& path);

}  // namespace brovik::platform
