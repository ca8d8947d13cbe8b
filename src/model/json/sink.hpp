#pragma once
// The three places a record can be written to. Each takes one piece at a time and says
// whether the piece went out whole.
#include <cstdio>
#include <string>
#include <string_view>

namespace brovik::json {

// Growable output of `to_json`; starts with room for 128 bytes.
class JsonBuffer {
 public:
  JsonBuffer() { bytes_.reserve(128); }
  void append(std::string_view s) { bytes_.append(s); }
  const std::string& bytes() const { return bytes_; }
  std::string take() && { return std::move(bytes_); }

 private:
  std::string bytes_;
};

struct BufferSink {
  JsonBuffer& buffer;
  bool put(std::string_view s) {
    buffer.append(s);
    return true;
  }
  int os_error() const { return 0; }
};

// The process's buffered standard output; the standard-output lock is held for each piece.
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

}  // namespace brovik::json
