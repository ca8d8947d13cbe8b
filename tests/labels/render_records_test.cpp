/*
 * Checks the JSON forms of the two records exchanged with the render page. RenderReply is read
 * through read_both, and the test expects both readers to agree. RenderJob is written and then
 * read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "labels/render_records.hpp"
#include "model/json/json.hpp"
#include "model/read_both.hpp"

namespace brovik::labels {
namespace {

using json::JsonValue;

const std::string kRecordsSession(64, 'c');

Secret session() { return Secret(std::string_view(kRecordsSession)); }

TEST(RenderReplyForm, ThePagesRepliesReadAlikeFromBothReaders) {
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::optional<std::string>> pdf;  // none: refused; else the pdf read
  };
  // A reply may be an object or a two-element array of session and pdf. A null or missing pdf
  // reads as an empty optional. A one-element array, a missing session or a numeric pdf is
  // refused.
  const Case cases[] = {
      {"the PDF", R"({"session":")" + kRecordsSession + R"(","pdf":"JVBERi0xLjcK"})", std::optional<std::string>("JVBERi0xLjcK")},
      {"the page's failure report", R"({"error":true,"stage":"fonts","session":")" + kRecordsSession + R"("})",
       std::optional<std::string>()},
      {"pdf null", R"({"session":")" + kRecordsSession + R"(","pdf":null})", std::optional<std::string>()},
      {"array of two", R"([")" + kRecordsSession + R"(",null])", std::optional<std::string>()},
      {"array of one", R"([")" + kRecordsSession + R"("])", std::nullopt},
      {"without session", R"({"error":true,"stage":"fonts"})", std::nullopt},
      {"pdf as a number", R"({"session":"s","pdf":1})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = testing::read_both<RenderReply>(c.text);
    ASSERT_EQ(got.has_value(), c.pdf.has_value());
    if (got) {
      // Every accepted case carries the 64-character session, compared as a Secret.
      EXPECT_EQ(got->session, session());
      EXPECT_EQ(got->pdf, *c.pdf);
    }
  }
}

TEST(RenderJobForm, HoldsTheLabelAndDataAsTheyCame) {
  // label and data are held as whatever JSON came, so a number for label and an array for data are
  // accepted.
  const RenderJob job{session(), json::from_json_text<JsonValue>(R"({"height":40,"imageWidth":164.4})").value(),
                      JsonValue(nullptr)};
  const std::string text = json::to_json(job).value();
  EXPECT_EQ(text, R"({"session":")" + kRecordsSession + R"(","label":{"height":40,"imageWidth":164.4},"data":null})");
  const auto back = json::from_json_text<RenderJob>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, job);
  // The unknown key "x" does not stop the read, but a missing "data" does.
  EXPECT_TRUE(json::from_json_text<RenderJob>(R"({"session":"s","label":1,"data":[],"x":{}})").has_value());
  EXPECT_FALSE(json::from_json_text<RenderJob>(R"({"session":"s","label":1})").has_value());
}

}  // namespace
}  // namespace brovik::labels
