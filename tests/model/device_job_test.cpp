/*
 * Checks DeviceJob's JSON form. The action tag is written first, followed by the fields of the
 * chosen kind, and reading finds the tag wherever it stands in the object. write_json_to over a
 * PipeSink must give the same bytes as to_json. The reading cases also pin the nesting limit,
 * which keys beside the tag count against.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

#include "model/device_job.hpp"
#include "model/json/json.hpp"
#include "platform/stream_sinks.hpp"

namespace brovik::printing {
namespace {

DeviceJob print_job() { return device_job::Print{"Office \"A\"", 2, Secret(std::string_view("JVBERi0="))}; }

TEST(DeviceJobJson, TagFirstThenTheKindsFields) {
  EXPECT_EQ(json::to_json(DeviceJob{device_job::List{}}).value(), R"({"action":"List"})");
  EXPECT_EQ(json::to_json(print_job()).value(),
            R"({"action":"Print","printer":"Office \"A\"","copies":2,"pdf":"JVBERi0="})");
}

// The whole record is written before anything is read, so it must fit in the pipe's buffer.
// Closing the write end then lets read return 0 once the data runs out.
TEST(DeviceJobJson, PipeCarriesTheSameBytes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  platform::PipeSink sink{fds[1]};
  ASSERT_TRUE(json::write_json_to(sink, print_job()).has_value());
  close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  EXPECT_EQ(got, json::to_json(print_job()).value());
}

// The tag must be exactly List or Print and appear only once. List skips any other key that is
// well formed. Print takes exactly printer, copies and pdf, with copies within 16 bits. Escapes in
// fields read before the tag decode to the same job.
TEST(DeviceJobJson, ReadingRules) {
  struct Case {
    std::string_view name, input;
    std::optional<DeviceJob> expected;
  };
  const Case cases[] = {
      {"list", R"({"action":"List"})", DeviceJob{device_job::List{}}},
      {"list ignores other keys", R"({"printer":"x","action":"List","n":[1]})", DeviceJob{device_job::List{}}},
      {"tag after the fields", R"({"printer":"Office \"A\"","copies":2,"pdf":"JVBERi0=","action":"Print"})",
       print_job()},
      {"no tag", R"({"printer":"P","copies":1,"pdf":""})", std::nullopt},
      {"tag in other letters", R"({"action":"list"})", std::nullopt},
      {"tag twice", R"({"action":"List","action":"List"})", std::nullopt},
      {"tag not a text", R"({"action":1})", std::nullopt},
      {"unknown kind", R"({"action":"Scan"})", std::nullopt},
      {"print refuses another key", R"({"action":"Print","printer":"P","copies":1,"pdf":"","tray":1})",
       std::nullopt},
      {"print needs the pdf", R"({"action":"Print","printer":"P","copies":1})", std::nullopt},
      {"copies beyond 16 bits", R"({"action":"Print","printer":"P","copies":65536,"pdf":""})", std::nullopt},
      {"not an object", R"(["List"])", std::nullopt},
      {"escaped fields before the tag", R"({"pdf":"JVBER\u0069\u0030\u003d","printer":"Office \"A\"","copies":2,"action":"Print"})",
       print_job()},
      {"pdf not a text", R"({"action":"Print","printer":"P","copies":1,"pdf":5})", std::nullopt},
      {"malformed other key", R"({"action":"List","n":[1,]})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = json::from_json_bytes<DeviceJob>(c.input);
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*read, *c.expected);
    }
  }
}

TEST(DeviceJobJson, KeysBesideTheTagShareTheNestingBudget) {
  // The job's object takes one level of the 128; an array nested 126 deep beside the tag fits.
  const auto nested = [](int depth) {
    // Builds {"n":[[...]],"action":"List"}, so the nested array is read before the tag is known.
    return R"({"n":)" + std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']') +
           R"(,"action":"List"})";
  };
  EXPECT_TRUE(json::from_json_bytes<DeviceJob>(nested(126)).has_value());
  const auto deeper = json::from_json_bytes<DeviceJob>(nested(127));
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace brovik::printing
