/*
 * Checks how DeviceReply is read from and written as JSON. A table of reply texts, in object or
 * array form, each either parses to an expected printer list and success flag or is refused. One
 * serialisation then fixes the key order of the output.
 */
#include <gtest/gtest.h>

#include "model/json/json.hpp"
#include "printing/device_reply.hpp"

namespace brovik::printing {
namespace {

TEST(DeviceReplyForm, ReadsTheChildsAnswer) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::optional<DeviceReply> expected;
  };
  // Unknown keys are ignored, and the array form gives the printers first, then success; a field
  // that is null, missing or of the wrong type, or a name that is not valid UTF-8, refuses the
  // whole reply.
  const Case cases[] = {
      {"printer list", R"({"printers":["Godex G500","Этикетки 58мм"],"success":true})",
       DeviceReply{{"Godex G500", "Этикетки 58мм"}, true}},
      {"after printing, with an unknown key", R"({"success":true,"printers":[],"queued":2})", DeviceReply{{}, true}},
      {"array form", R"([["Godex G500"],false])", DeviceReply{{"Godex G500"}, false}},
      {"success null", R"({"printers":[],"success":null})", std::nullopt},
      {"printers null", R"({"printers":null,"success":true})", std::nullopt},
      {"success missing", R"({"printers":[]})", std::nullopt},
      {"a name that is no text", R"({"printers":[1],"success":true})", std::nullopt},
      {"invalid UTF-8 in a name", "{\"printers\":[\"\xC3\x28\"],\"success\":true}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = json::from_json_bytes<DeviceReply>(c.text);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
  EXPECT_EQ(json::to_json(DeviceReply{{"Godex G500"}, true}).value(), R"({"printers":["Godex G500"],"success":true})");
}

}  // namespace
}  // namespace brovik::printing
