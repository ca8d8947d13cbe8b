/*
 * Pins down the JSON form of checkout Settings: the tax system and VAT rate are optional enum
 * choices, and card_prices_rub is a plain bool. Every read goes through read_both, so the byte and
 * text readers must also agree.
 */
#include "model/sale_settings.hpp"

#include <gtest/gtest.h>

#include "model/json/json.hpp"
#include "model/read_both.hpp"

namespace brovik::checkout {
namespace {

using testing::read_both;

// Every key may be left out when reading, but writing emits all three, with null for an unset
// choice and false for the flag.
TEST(SettingsJson, EmptyObjectIsNothingChosenAndWritesAllThreeKeys) {
  const auto s = read_both<Settings>("{}");
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, Settings{});
  EXPECT_EQ(json::to_json(*s).value(), R"({"system":null,"vat":null,"card_prices_rub":false})");
}

// VatRate::None is a real choice written as its name, and it must stay distinct from an unset vat
// written as null.
TEST(SettingsJson, VatNoneIsAChoiceAndNullIsNot) {
  const auto none = read_both<Settings>(R"({"vat":"None"})");
  const auto null = read_both<Settings>(R"({"vat":null})");
  ASSERT_TRUE(none && null);
  EXPECT_EQ(none->vat, VatRate::None);
  EXPECT_EQ(null->vat, std::nullopt);
  EXPECT_NE(json::to_json(*none).value(), json::to_json(*null).value());
}

// The bool is strict and refuses null or 1, unlike the optional enums, which take null. The array
// form takes up to three items in field order.
TEST(SettingsJson, ReadingRules) {
  struct Case {
    std::string_view name, input;
    std::optional<Settings> value;
  };
  const Case cases[] = {
      {"all three", R"({"system":"SimplifiedProfit","vat":"TwentyTwo","card_prices_rub":true})",
       Settings{TaxSystem::SimplifiedProfit, VatRate::TwentyTwo, true}},
      {"keys in any order", R"({"card_prices_rub":true,"vat":"Seven","system":"Patent"})",
       Settings{TaxSystem::Patent, VatRate::Seven, true}},
      {"one-key object form of a name", R"({"system":{"General":null}})", Settings{TaxSystem::General, {}, false}},
      {"one-key object with a value other than null", R"({"system":{"General":1}})", std::nullopt},
      {"one-key object with a second name", R"({"system":{"General":null,"Patent":null}})", std::nullopt},
      {"empty object as a name", R"({"system":{}})", std::nullopt},
      {"name in another letter case", R"({"system":"general"})", std::nullopt},
      {"unknown name", R"({"vat":"Twenty"})", std::nullopt},
      {"extra key, even null", R"({"x":null})", std::nullopt},
      {"key twice", R"({"vat":null,"vat":null})", std::nullopt},
      {"card_prices_rub null", R"({"card_prices_rub":null})", std::nullopt},
      {"card_prices_rub as 1", R"({"card_prices_rub":1})", std::nullopt},
      {"empty array", "[]", Settings{}},
      {"two elements", R"(["Agricultural","Zero"])", Settings{TaxSystem::Agricultural, VatRate::Zero, false}},
      {"three elements", R"([null,"Five",true])", Settings{{}, VatRate::Five, true}},
      {"four elements", R"([null,null,true,1])", std::nullopt},
      {"a string is no settings", R"("General")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Settings>(c.input), c.value);
  }
}

// The casts cover values 0 to 4 of TaxSystem and 0 to 5 of VatRate. t % 2 alternates the flag, so
// both bool values are round-tripped.
TEST(SettingsJson, RoundTripsEveryChoice) {
  for (int t = 0; t < 5; ++t)
    for (int v = 0; v < 6; ++v) {
      const Settings s{static_cast<TaxSystem>(t), static_cast<VatRate>(v), t % 2 == 0};
      EXPECT_EQ(read_both<Settings>(json::to_json(s).value()), s);
    }
}

}  // namespace
}  // namespace brovik::checkout
