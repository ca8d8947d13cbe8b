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

TEST(Secret, ATextFieldEditsItInPlace) {
  Secret s(std::string_view("пароль"));  // 12 bytes
  std::span<char> field = s.edit_buffer(32);
  ASSERT_EQ(field.size(), 32u);
  const char* buffer = field.data();
  EXPECT_STREQ(field.data(), "пароль");
  for (std::size_t i = 12; i < field.size(); ++i) ASSERT_EQ(field[i], '\0') << i;
  s.edited();
  EXPECT_EQ(s.view(), "пароль");

  // The cashier deletes all but the first letter: the field leaves the old bytes behind its
  // terminator, and they are zeroed.
  field = s.edit_buffer(32);
  EXPECT_EQ(field.data(), buffer);
  field[2] = '\0';
  s.edited();
  EXPECT_EQ(s.view(), "п");
  for (std::size_t i = 2; i < 32; ++i) ASSERT_EQ(buffer[i], '\0') << i;
  EXPECT_EQ(s.edit_buffer(32).data(), buffer);

  // A text longer than the field is cut to what the field holds.
  Secret long_text(std::string(40, 'p'));
  EXPECT_EQ(std::string_view(long_text.edit_buffer(9).data()), "pppppppp");
  long_text.edited();
  EXPECT_EQ(long_text.view(), "pppppppp");
  long_text.erase();
  EXPECT_TRUE(long_text.zeroed());
}

}  // namespace
}  // namespace brovik
