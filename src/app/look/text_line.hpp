#pragma once
// A line of text put together from pieces for one item of a frame: the counters, labels and
// amounts that the screens draw every frame. The buffer keeps its room from frame to frame, so a
// frame that changes nothing allocates nothing for them. Window thread only; the line lives
// until the next one is put together.
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace brovik::app {

class TextLine {
 public:
  TextLine& operator<<(std::string_view piece) {
    line_.append(piece);
    return *this;
  }
  template <std::integral Number>
  TextLine& operator<<(Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    line_.append(digits, end);
    return *this;
  }
  std::string_view view() const { return line_; }
  const char* c_str() const { return line_.c_str(); }

  // The one line of the window thread, emptied.
  static TextLine& start() {
    static TextLine line;
    line.line_.clear();
    return line;
  }

 private:
  TextLine() = default;
  std::string line_;
};

}  // namespace brovik::app
