#pragma once
// Runs one input through the byte reader and the text reader of a record: the two must agree
// on every input that is valid UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "model/json/json.hpp"

namespace brovik::testing {

template <class T>
std::optional<T> read_both(std::string_view input) {
  auto bytes = json::from_json_bytes<T>(input);
  auto text = json::from_json_text<T>(input);
  EXPECT_EQ(bytes.has_value(), text.has_value()) << input;
  if (!bytes || !text) return std::nullopt;
  EXPECT_TRUE(*bytes == *text) << input;
  return std::move(*text);
}

// The reading error's message, to check which expectation a refusal names.
template <class T>
std::string read_error(std::string_view input) {
  auto r = json::from_json_text<T>(input);
  return r ? std::string() : r.error().message;
}

}  // namespace brovik::testing
