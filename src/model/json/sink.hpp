#pragma once
// The in-memory place a record is written to. A sink takes one piece at a time and says
// whether the piece went out whole; the platform's sinks (standard output, a pipe) have the
// same shape.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace brovik::json {

// Growable output of `to_json`; starts with room for 128 bytes. A record is written in many
// small pieces (a quotation mark, a key, a number), and std::string's append is a call into
// the library for each: the pieces are copied here inline into room the text already has.
class JsonBuffer {
 public:
  JsonBuffer() { bytes_.resize(128); }
  void append(std::string_view s) {
    if (s.size() > bytes_.size() - used_) [[unlikely]]
      grow(s.size());
    std::memcpy(bytes_.data() + used_, s.data(), s.size());
    used_ += s.size();
  }
  void clear() { used_ = 0; }
  std::string_view bytes() const { return {bytes_.data(), used_}; }
  std::string take() && {
    bytes_.resize(used_);
    return std::move(bytes_);
  }

 private:
  void grow(std::size_t adding) { bytes_.resize(std::max(2 * bytes_.size(), used_ + adding)); }

  std::string bytes_;  // its size is the room; the text is its first used_ bytes
  std::size_t used_ = 0;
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
