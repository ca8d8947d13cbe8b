#pragma once
// A small file that another process reads while its writer lives: it appears under its name
// only whole, readable by the user alone, and is read back through a cap.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "base/secret.hpp"

namespace brovik::platform {

// What stands at a path; a link is told as a link, not followed.
enum class PathKind { Missing, File, Folder, Link, Other };
Result<PathKind, int> path_kind(const std::filesystem::path& path);

// Writes `bytes` into a new file beside `path` (mode 0600), flushes it to disk and renames it
// over `path`, replacing what was there. On any failure the new file is removed and the
// system's error number returned.
Result<void, int> publish_file(const std::filesystem::path& path, std::string_view bytes);

// At most `cap` bytes from the start of the regular file at `path` (a link there is refused),
// held as a secret from the first byte.
Result<Secret, int> read_file_head(const std::filesystem::path& path, std::size_t cap);

}  // namespace brovik::platform
