// The one way the screens write an amount of kopecks as rubles.
#include "app/look/money.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace brovik::app {
namespace {

TEST(RublesText, WholeRublesAPointAndTwoKopeckDigitsTheSignApart) {
  struct Case {
    std::int64_t minor;
    std::string_view shown;
  };
  const Case cases[] = {
      {0, "0.00"},
      {5, "0.05"},
      {100, "1.00"},
      {12305, "123.05"},
      // Truncating each part towards zero would lose the sign under a rouble.
      {-5, "-0.05"},
      {-12305, "-123.05"},
      {std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    RublesText out;
    EXPECT_EQ(rubles_text(out, c.minor), c.shown);
  }
}

TEST(PriceText, RublesPointAndTwoKopeckDigitsOrADashWithoutAPrice) {
  struct Case {
    std::optional<std::int64_t> minor;
    std::string_view want;
  };
  const Case cases[] = {
      {12345, "123.45"}, {5, "0.05"}, {100, "1.00"}, {0, "0.00"}, {std::nullopt, "—"},
      // The sign apart: truncating each part towards zero would lose it under a rouble.
      {-5, "-0.05"}, {-150, "-1.50"},
      {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
      {std::numeric_limits<std::int64_t>::max(), "92233720368547758.07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(price_text(c.minor), c.want);
  }
}

}  // namespace
}  // namespace brovik::app
