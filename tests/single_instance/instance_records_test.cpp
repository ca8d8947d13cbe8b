/*
 * Tests the JSON forms of the activation message and the published address. Each record reads from
 * an object with keys in either order or from a positional array. Any extra or repeated key is
 * refused, and the record writes back as an object in field order.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/json/json.hpp"
#include "single_instance/instance_records.hpp"

namespace brovik::single_instance {
namespace {

const std::string kToken = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

TEST(ActivationForm, AcceptsOnlyTheTwoKeysAndTheOneAction) {
  struct Case {
    std::string name;
    std::string text;
    bool reads;
  };
  // The action reads as the text "activate" or as a one-key object holding null. Any other
  // capitalisation, value or shape is refused, and so is a missing session.
  const Case cases[] = {
      {"as sent", R"({"session":")" + kToken + R"(","action":"activate"})", true},
      {"action first", R"({"action":"activate","session":")" + kToken + R"("})", true},
      {"action as a one-key object", R"({"session":")" + kToken + R"(","action":{"activate":null}})", true},
      {"array form", R"([")" + kToken + R"(","activate"])", true},
      {"an extra key", R"({"session":")" + kToken + R"(","action":"activate","x":1})", false},
      {"action with a capital", R"({"session":")" + kToken + R"(","action":"Activate"})", false},
      {"action object with true", R"({"session":")" + kToken + R"(","action":{"activate":true}})", false},
      {"action object with two keys", R"({"session":"s","action":{"activate":null,"x":null}})", false},
      {"action null", R"({"session":"s","action":null})", false},
      {"action as a number", R"({"session":"s","action":1})", false},
      {"session missing", R"({"action":"activate"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = json::from_json_bytes<Activation>(c.text);
    ASSERT_EQ(got.has_value(), c.reads);
    if (got) {
      EXPECT_EQ(got->session.view(), kToken);
    }
  }
  const Activation sent{Secret(std::string_view(kToken)), ActivationAction::Activate};
  // Writing gives the object form with session before action.
  EXPECT_EQ(json::to_json(sent).value(), R"({"session":")" + kToken + R"(","action":"activate"})");
}

TEST(AddressForm, AcceptsOnlyThePortAndTheSession) {
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::uint16_t> port;
  };
  // The port must fit in 16 bits unsigned: 65535 reads, while 65536 and -1 do not. A repeated key
  // is refused even when both values agree.
  const Case cases[] = {
      {"as written", R"({"port":49152,"session":")" + kToken + R"("})", 49152},
      {"largest port", R"({"port":65535,"session":")" + kToken + R"("})", 65535},
      {"array form", R"([1024,")" + kToken + R"("])", 1024},
      {"port beyond 16 bits", R"({"port":65536,"session":")" + kToken + R"("})", std::nullopt},
      {"negative port", R"({"port":-1,"session":")" + kToken + R"("})", std::nullopt},
      {"an extra key", R"({"port":49152,"session":")" + kToken + R"(","pid":4242})", std::nullopt},
      {"port twice", R"({"port":1,"port":1,"session":"s"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = json::from_json_bytes<Address>(c.text);
    ASSERT_EQ(got.has_value(), c.port.has_value());
    if (got) {
      EXPECT_EQ(got->port, *c.port);
      EXPECT_EQ(got->session.view(), kToken);
    }
  }
  const Address written{49152, Secret(std::string_view(kToken))};
  // Writing gives the object form with port before session.
  EXPECT_EQ(json::to_json(written).value(), R"({"port":49152,"session":")" + kToken + R"("})");
}

}  // namespace
}  // namespace brovik::single_instance
