#pragma once
// The in-memory place a record is written to. A sink takes one piece at a time and says
// whether the piece went out whole; the platform's sinks (standard output, a pipe) have the
// same shape.
#include <string>
#include <string_view>

namespace brovik::json {

// Growable output of `to_json`; starts with room for 128 bytes.
class JsonBuffer {
 public:
  JsonBuffer() { bytes_.reserve(128); }
  void append(std::string_view s) { bytes_.append(s); }
  void clear() { bytes_.clear(); }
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

}  // namespace brovik::json
