/*
 * Checks the steps of a label render that run without a child process. label_data turns a Product
 * into the JSON tree that templates read, and price_text formats minor units. label_json writes a
 * template with its page size in points, and build_render_job joins the session, label and data
 * into one capped text. render_label is checked only for refusals that come before any child
 * starts, and pdf_from_render_output for which replies give a PDF. compact gives the single-line
 * JSON that the expectations are compared against.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/base64.hpp"
#include "base/texts.hpp"
#include "labels/render_data.hpp"
#include "labels/render_job.hpp"
#include "labels/template_checks.hpp"
#include "labels/texts.hpp"
#include "model/json/json.hpp"
#include "support/owned_attributes.hpp"

namespace brovik::labels {
namespace {

using json::JsonValue;

std::string compact(const JsonValue& v) { return json::to_json(v).value(); }

// The brand key appears once in lower case and once capitalised, and "Описание" appears twice, so
// the expectations show that the lookup is case-sensitive and takes the first exact match.
Product tee() {
  Product p;
  p.id = 101;
  p.name = "Футболка «Север»";
  p.article = "FT-2041";
  p.barcodes = {"4607001234562", "2000000000015", "2000000000022"};
  p.reference_price_minor = 199000;
  p.details.family_id = 3;
  p.details.variant_group_id = 7;
  p.details.category_id = 12;
  p.details.size = "48";
  p.details.color = "тёмно-синий";
  p.details.attributes = {{"бренд", "не тот"}, {"Бренд", "Бровик"}, {"Описание", "первое"}, {"Описание", "второе"},
                          {"Состав", "хлопок 100%"}};
  return p;
}

TEST(LabelData, IsTheProductUnderTheNamesTemplatesUse) {
  // The first barcode becomes product.barcode, variant_group_id becomes view.id and family_id
  // becomes model.id. The 199000 minor units print as "1990.00" in both price fields, and keys
  // come in byte order.
  EXPECT_EQ(compact(label_data(tee())),
            R"({"product":{"article":"FT-2041","barcode":"4607001234562","id":101,"name":"Футболка «Север»",)"
            R"("price":"1990.00","size":"48","view":{"color":"тёмно-синий","id":7,"model":{"article":"FT-2041",)"
            R"("brand":{"name":"Бровик"},"category":{"id":12,"name":""},"description":"первое","id":3,)"
            R"("materials":"хлопок 100%","name":"Футболка «Север»","price":"1990.00","title":"Футболка «Север»"}}}})");

  // With only an id set, every text field is empty, the unset group, family and category ids are
  // null, and the missing price reads "не указана".
  Product bare;
  bare.id = 1;
  EXPECT_EQ(compact(label_data(bare)),
            R"({"product":{"article":"","barcode":"","id":1,"name":"","price":"не указана","size":"",)"
            R"("view":{"color":"","id":null,"model":{"article":"","brand":{"name":""},"category":{"id":null,"name":""},)"
            R"("description":"","id":null,"materials":"","name":"","price":"не указана","title":""}}}})");
}

TEST(LabelData, PriceText) {
  struct Case {
    std::optional<std::int64_t> minor;
    std::string_view text;
  };
  // Minor units are hundredths: 12345 splits into 123 and 45, 5 is padded to "0.05", and
  // 100'000'000'000 prints with no digit grouping.
  const Case cases[] = {{12345, "123.45"}, {5, "0.05"}, {7, "0.07"},  {0, "0.00"},
                        {100, "1.00"},     {110, "1.10"}, {std::nullopt, "не указана"},
                        {100'000'000'000, "1000000000.00"}};
  for (const auto& c : cases) EXPECT_EQ(price_text(c.minor), c.text);
}

TEST(LabelJson, KeysInByteOrderWithThePageSizeInPoints) {
  LabelTemplate t = default_label_template();
  t.id = 31;
  // "imageWidth" clashes with a computed key and the expected text shows the computed value, while
  // "archived" is kept and sorts first.
  t.extra = {{"imageWidth", JsonValue("kept key overwritten")}, {"archived", JsonValue(false)}};
  t.elements.resize(1);
  const JsonValue v = label_json(t);
  const std::string text = compact(v);
  EXPECT_TRUE(text.starts_with(R"({"archived":false,"categories":[],"elements":[{"align":"LEFT",)")) << text;
  // Millimetres become points: 58 × 72 / 25.4 = 164.409… and 40 × 72 / 25.4 = 113.385….
  EXPECT_TRUE(text.ends_with(R"("height":40.0,"id":31,"imageHeight":113.38582677165356,)"
                             R"("imageWidth":164.40944881889766,"name":"Розница · товар, цена и штрихкод",)"
                             R"("type":"PRODUCT","version":2,"width":58.0})"))
      << text;

  // A width that is not finite has no point value, so imageWidth is written as null.
  t.width = std::numeric_limits<double>::infinity();
  EXPECT_EQ(label_json(t).object()->at("imageWidth"), JsonValue(nullptr));
}

TEST(RenderJobText, IsCappedAt262144Bytes) {
  const Secret session(std::string(64, 'a'));
  // The job's length without the description grows one byte per byte of it.
  Product p = tee();
  // The size of the job built from the unchanged product, which the padding is measured against.
  const std::size_t base = build_render_job(default_label_template(), p, session).value().size();
  const std::size_t room = 262'144 - base;
  auto attributes = testing::owned_attributes(p.details.attributes);
  attributes.back().value += std::string(room, 'x');  // "Состав" appears once in the data
  p.details.attributes = AttributeList(attributes);
  // base plus room lands exactly on the cap and is still accepted; the single extra byte below is
  // refused with the unsupported-template message.
  EXPECT_EQ(build_render_job(default_label_template(), p, session).value().size(), 262'144u);
  attributes.back().value += "x";
  p.details.attributes = AttributeList(attributes);
  EXPECT_EQ(build_render_job(default_label_template(), p, session).error(),
            SignInError::message(text::label_template_unsupported));
  const std::string job = std::string(build_render_job(default_label_template(), tee(), session).value().view());
  // The job opens with the session, then the label object, which starts with its categories; the
  // product data follows under "data".
  EXPECT_TRUE(job.starts_with(R"({"session":")" + std::string(64, 'a') + R"(","label":{"categories":[])")) << job;
  EXPECT_NE(job.find(R"(,"data":{"product":{"article":"FT-2041")"), std::string::npos);
}

TEST(RenderJobChecks, RefusedBeforeAnyChildStarts) {
  // Each fails before the executable is even looked for: none of these starts a child.
  LabelTemplate no_elements = default_label_template();
  no_elements.elements.clear();
  LabelTemplate other_category = default_label_template();
  // Category 5 is not the product's category 12, so this template is refused as the wrong
  // category.
  other_category.categories = {JsonValue(JsonValue::Object{{"categoryId", JsonValue(json::JsonNumber{json::JsonNumber::Class::Unsigned, 5, 0, 0})}})};
  Product bad_card = tee();
  // An id of 0 makes the product card invalid.
  bad_card.id = 0;
  EXPECT_EQ(render_label(no_elements, tee()).error(), SignInError::message(text::label_template_unsupported));
  EXPECT_EQ(render_label(default_label_template(), bad_card).error(), SignInError::message("Некорректная карточка товара Brovik."));
  EXPECT_EQ(render_label(other_category, tee()).error(), SignInError::message(text::label_template_wrong_category));
}

// pdf_field must start with its own comma, because it is appended straight after the closing quote
// of the session value.
std::string reply(std::string_view session, std::string_view pdf_field) {
  return R"({"session":")" + std::string(session) + "\"" + std::string(pdf_field) + "}";
}

TEST(RenderOutput, ThePdfIsTakenOnlyFromAPlausibleReplyToThisJob) {
  const std::string s(64, 'b');
  const Secret session(s);
  const std::string upper(64, 'B');
  // Exactly 6'291'456 bytes including the "%PDF-" prefix, the largest decoded PDF that is
  // accepted.
  const std::string pdf_max = "%PDF-" + std::string(6'291'456 - 5, 'x');
  const SignInError unsupported = SignInError::message(text::label_template_unsupported);
  struct Case {
    std::string name, output;
    std::optional<SignInError> failure;
  };
  // A reply is accepted only when its session matches byte for byte, so upper case counts as
  // another session. Its pdf must also be padded base64 whose decoded bytes start with "%PDF-" and
  // stay within the cap. An error report gives the template message, while text that is not JSON
  // or not UTF-8 gives unsupported_format.
  const Case cases[] = {
      {"the smallest PDF", reply(s, R"(,"pdf":"JVBERi0=")"), std::nullopt},
      {"the largest PDF", reply(s, R"(,"pdf":")" + base64_encode(pdf_max) + "\""), std::nullopt},
      {"one byte over", reply(s, R"(,"pdf":")" + base64_encode(pdf_max + "x") + "\""), unsupported},
      {"four bytes", reply(s, R"(,"pdf":")" + base64_encode("%PDF") + "\""), unsupported},
      {"not a PDF", reply(s, R"(,"pdf":")" + base64_encode("%PDX-1.3") + "\""), unsupported},
      {"padding left out", reply(s, R"(,"pdf":"JVBERi0")"), unsupported},
      {"the page's failure report", R"({"error":true,"stage":"draw","session":")" + s + "\"}", unsupported},
      {"the session in upper case", reply(upper, R"(,"pdf":"JVBERi0=")"), unsupported},
      {"another session", reply(std::string(64, 'c'), R"(,"pdf":"JVBERi0=")"), unsupported},
      {"not JSON", "%PDF-1.7", SignInError::unsupported_format()},
      {"not UTF-8", reply(s, ",\"x\":\"\xff\",\"pdf\":\"JVBERi0=\""), SignInError::unsupported_format()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = pdf_from_render_output(c.output, session);
    if (c.failure) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), *c.failure);
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_TRUE(got->starts_with("%PDF-"));
    }
  }
}

}  // namespace
}  // namespace brovik::labels
