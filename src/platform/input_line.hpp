#pragma once
// One line of this process's standard input, read a byte at a time so that nothing after
// the line is taken from the pipe (the rest belongs to whoever reads next).
#include <cstddef>

#include "base/result.hpp"
#include "base/secret.hpp"

namespace brovik::platform {

// The line with its line feed, at most `cap` bytes (a longer line is cut there); the
// system's error number when the read fails.
Result<Secret, int> read_input_line(std::size_t cap);

}  // namespace brovik::platform
