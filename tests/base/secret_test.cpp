#include <gtest/gtest.h>

#include "base/secret.hpp"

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
  for (std::size_t i = 0; i <= cap; ++i) ASSERT_EQ(data[i], '\0') << i;
}

TEST(Secret, EraseZerosTheBufferAndKeepsItToShow) {
  for (const std::size_t length : {3u, 40u}) {  // inside the string object, and on the heap
    SCOPED_TRACE(length);
    Secret s(std::string(length, 'p'));
    EXPECT_FALSE(s.zeroed());
    s.erase();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.zeroed());
  }
  EXPECT_TRUE(Secret().zeroed());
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

}  // namespace
}  // namespace brovik
