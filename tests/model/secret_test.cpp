/*
 * Tests how Secret handles its bytes: wipe must zero every byte up to the string's capacity, a
 * move must leave its source without the text, and JSON null must not read as a Secret.
 */
#include <gtest/gtest.h>

#include "model/json/json.hpp"
#include "model/secret.hpp"

namespace brovik {
namespace {

TEST(Secret, WipeZerosTheWholeBufferAndSpareCapacity) {
  std::string s(40, 'p');
  s.reserve(100);
  s.resize(10);
  const std::size_t cap = s.capacity();
  const char* data = s.data();
  Secret::wipe(s);
  EXPECT_TRUE(s.empty());
  // The loop runs to cap inclusive, so the terminator slot just past the capacity is checked too;
  // the reads go through the pointer saved before the wipe.
  for (std::size_t i = 0; i <= cap; ++i) ASSERT_EQ(data[i], '\0') << i;
}

TEST(Secret, MovingLeavesNothingBehindInTheSource) {
  std::string short_text = "pw";  // kept inside the string object itself
  Secret a(std::move(short_text));
  EXPECT_EQ(a.view(), "pw");
  EXPECT_EQ(short_text.find('p'), std::string::npos);
  Secret b(std::move(a));
  EXPECT_EQ(b.view(), "pw");
  EXPECT_TRUE(a.empty());
}

TEST(Secret, ReadsAndWritesAsText) {
  const auto s = json::from_json_bytes<Secret>(R"("p\u0061ss")");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->view(), "pass");
  EXPECT_EQ(json::to_json(*s).value(), R"("pass")");
  EXPECT_FALSE(json::from_json_bytes<Secret>("null").has_value());
}

}  // namespace
}  // namespace brovik
