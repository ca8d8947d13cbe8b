/*
 * Checks that a Result built from a plain value, or from fail(), yields that side. Checks that
 * reading the other side ends the process. Both an int-valued and a void Result are covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/result.hpp"

namespace brovik {
namespace {

Result<int, std::string> parsed(bool ok) {
  if (!ok) return fail(std::string("refused"));
  return 7;
}

Result<void, std::string> done(bool ok) {
  if (!ok) return fail(std::string("refused"));
  return {};
}

TEST(Result, HoldsTheValueOrTheFailure) {
  EXPECT_EQ(parsed(true).value(), 7);
  EXPECT_EQ(parsed(false).error(), "refused");
  EXPECT_TRUE(done(true).has_value());
  EXPECT_EQ(done(false).error(), "refused");
}

TEST(ResultDeathTest, AskingTheWrongSideStopsTheProgram) {
  // An empty pattern lets any death message match, so only the process ending is checked.
  EXPECT_DEATH((void)parsed(false).value(), "");
  EXPECT_DEATH((void)*parsed(false), "");
  EXPECT_DEATH((void)parsed(true).error(), "");
  EXPECT_DEATH((void)done(true).error(), "");
}

}  // namespace
}  // namespace brovik
