/*
 * Pins the JSON form of PrintSettings and PhotoSettings: their exact written text and which object
 * and array inputs the text reader accepts. PrintSettings needs printer and holds template_id as a
 * nullable unsigned 64-bit value, while every PhotoSettings field has a default.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/json/json.hpp"
#include "model/photo_settings.hpp"
#include "model/print_settings.hpp"

namespace brovik {
namespace {

TEST(PrintSettingsJson, WrittenFormAndReadingRules) {
  // Quotes in the printer name are escaped. A default-built record writes an empty printer and a
  // null template_id.
  EXPECT_EQ(json::to_json(printing::PrintSettings{"Zebra \"ZD\"", 7}).value(), R"({"printer":"Zebra \"ZD\"","template_id":7})");
  EXPECT_EQ(json::to_json(printing::PrintSettings{}).value(), R"({"printer":"","template_id":null})");

  struct Case {
    std::string_view name, input;
    std::optional<printing::PrintSettings> expected;
  };
  // Unknown keys are skipped, and template_id takes the full uint64 range. The array form must
  // hold exactly two elements, even when template_id is null. printer may not be null, repeated or
  // missing.
  const Case cases[] = {
      {"printer only", R"({"printer":"P"})", printing::PrintSettings{"P", std::nullopt}},
      {"unknown key skipped", R"({"x":[true],"template_id":18446744073709551615,"printer":"P"})",
       printing::PrintSettings{"P", UINT64_MAX}},
      {"array of two", R"(["P",null])", printing::PrintSettings{"P", std::nullopt}},
      {"empty object: printer missing", "{}", std::nullopt},
      {"array with the printer alone", R"(["P"])", std::nullopt},
      {"array of three", R"(["P",1,2])", std::nullopt},
      {"printer twice", R"({"printer":"P","printer":"P"})", std::nullopt},
      {"printer null", R"({"printer":null})", std::nullopt},
      {"negative template", R"({"printer":"P","template_id":-1})", std::nullopt},
      {"text after the value", R"({"printer":"P"} x)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = json::from_json_text<printing::PrintSettings>(c.input);
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*read, *c.expected);
    }
  }
  // The short-array error names the expected count of two elements.
  const auto short_array = json::from_json_text<printing::PrintSettings>(R"(["P"])");
  EXPECT_NE(short_array.error().message.find("struct PrintSettings with 2 elements"), std::string::npos);
}

TEST(PhotoSettingsJson, WrittenFormAndReadingRules) {
  EXPECT_EQ(json::to_json(media::PhotoSettings{}).value(), R"({"enabled":false,"preload":false,"directory":"","max_mb":1024})");

  struct Case {
    std::string_view name, input;
    std::optional<media::PhotoSettings> expected;
  };
  // Every field is defaulted, so {} and [] give the defaults and a shorter array takes the rest
  // from them. Five elements, null values, a repeated key and a max_mb above UINT32_MAX all fail.
  const Case cases[] = {
      {"empty object: the defaults", "{}", media::PhotoSettings{}},
      {"unknown key ignored", R"({"theme":"dark","max_mb":4096})", media::PhotoSettings{false, false, "", 4096}},
      {"array of two", "[true,true]", media::PhotoSettings{true, true, "", 1024}},
      {"empty array", "[]", media::PhotoSettings{}},
      {"array of four", R"([true,false,"/srv/photos",128])", media::PhotoSettings{true, false, "/srv/photos", 128}},
      {"any value of the types", R"({"max_mb":4294967295,"directory":"relative"})",
       media::PhotoSettings{false, false, "relative", UINT32_MAX}},
      {"array of five", R"([true,false,"",128,1])", std::nullopt},
      {"enabled null", R"({"enabled":null})", std::nullopt},
      {"max_mb too large", R"({"max_mb":4294967296})", std::nullopt},
      {"enabled twice", R"({"enabled":true,"enabled":true})", std::nullopt},
      {"not a record", "true", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = json::from_json_text<media::PhotoSettings>(c.input);
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*read, *c.expected);
    }
  }
}

}  // namespace
}  // namespace brovik
