#pragma once
// The screens' lines with values in place of the text's "{}"s, put together in the window
// thread's one kept line (text_line.hpp): valid until the next line is started, and a frame
// that draws the same line again allocates nothing for it.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "app/look/text_line.hpp"

namespace brovik::app {

// Texts one after the other with a separator between them, as one value of a line
// ("Штрихкоды: {}" with a product's barcodes).
struct Joined {
  std::span<const std::string> items;
  std::string_view separator;
};

inline TextLine& operator<<(TextLine& line, const Joined& joined) {
  for (std::size_t i = 0; i < joined.items.size(); ++i) {
    if (i > 0) line << joined.separator;
    line << joined.items[i];
  }
  return line;
}

// `pattern` with its "{}"s filled by `values` in order: a text, a whole number or `Joined`.
// A value with no "{}" left for it is left out.
template <class... Values>
std::string_view filled_line(std::string_view pattern, const Values&... values) {
  TextLine& line = TextLine::start();
  const auto fill = [&](const auto& value) {
    const std::size_t at = pattern.find("{}");
    if (at == std::string_view::npos) return;
    line << pattern.substr(0, at) << value;
    pattern.remove_prefix(at + 2);
  };
  (fill(values), ...);
  return (line << pattern).view();
}

}  // namespace brovik::app
