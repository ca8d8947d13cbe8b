#pragma once
// Outputs that a record's JSON writer can write into, piece by piece: the process's
// standard output and a child's standard-input pipe. Each says whether a piece went out whole
// and keeps the system's error of the first one that did not.
#include <cstdio>
#include <string_view>

namespace brovik::platform {

// The process's buffered standard output; the standard-output lock is held for each piece.
// Not flushed: a child's one reply goes out as the child ends.
struct StdoutSink {
  std::FILE* stream = stdout;
  int error = 0;
  bool put(std::string_view s);
  int os_error() const { return error; }
};

// A child's standard-input pipe, unbuffered: every piece is a write of its own.
struct PipeSink {
  int fd = -1;
  int error = 0;
  bool put(std::string_view s);
  int os_error() const { return error; }
};

}  // namespace brovik::platform
