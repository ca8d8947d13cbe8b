#pragma once
// The catalogue screens' lines with a value in place of the text's "{}", put together in the
// window thread's one kept line (text_line.hpp): valid until the next line is started.
#include <concepts>
#include <string_view>

#include "app/look/text_line.hpp"

namespace brovik::app {

template <class Value>
std::string_view filled_line(std::string_view pattern, const Value& value) {
  const std::size_t at = pattern.find("{}");
  TextLine& line = TextLine::start();
  if (at == std::string_view::npos) return (line << pattern).view();
  return (line << pattern.substr(0, at) << value << pattern.substr(at + 2)).view();
}

}  // namespace brovik::app
