#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/base64.hpp"

namespace brovik {
namespace {

TEST(Base64, EncodesTheStandardAlphabetWithPadding) {
  struct Case {
    std::string_view bytes, text;
  };
  const Case cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"%PDF-", "JVBERi0="}, {"\xfb\xff\xbf", "+/+/"},
      {std::string_view("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), std::optional<std::string>(std::string(c.bytes)));
  }
}

TEST(Base64, RefusesEveryTextThatIsNotCanonical) {
  const std::string_view refused[] = {
      "JVBERi0",    // padding left out
      "Zg=",        // padding cut short
      "Zh==",       // unused bits set
      "Zm9=",       // unused bits set
      "Zg==Zg==",   // padding before the end
      "Z===",       // three padding characters
      "====",       // padding only
      "Zm9v\n",     // a line break
      "Zm-v",       // the URL alphabet
      "Zm_v",
      "Zm 9v",
  };
  for (const auto text : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64_decode(text), std::nullopt);
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  std::string bytes;
  for (int i = 0; i < 256 * 3 + 1; ++i) bytes += static_cast<char>(i * 7);
  EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
}

}  // namespace
}  // namespace brovik
