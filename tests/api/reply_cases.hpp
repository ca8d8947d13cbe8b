#pragma once
// A table of web-service answers, each read as one record: either it reads into the record
// the case expects, or it is refused with the format text and nothing else.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "api/reply.hpp"
#include "base/texts.hpp"

namespace brovik::testing {

template <class T>
struct ReplyCase {
  std::string_view name;
  std::string_view body;
  std::optional<T> expected;  // none: the answer is refused
};

template <class T>
void check_replies(const std::vector<ReplyCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = api::read_reply<T>(c.body);
    if (c.expected) {
      ASSERT_TRUE(got.has_value()) << c.body;
      EXPECT_TRUE(*got == *c.expected) << c.body;
    } else {
      ASSERT_FALSE(got.has_value()) << c.body;
      EXPECT_EQ(got.error(), SignInError::message(text::unsupported_format));
    }
  }
}

inline Secret secret(std::string_view text) { return Secret(text); }

}  // namespace brovik::testing
