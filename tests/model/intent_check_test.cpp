/*
 * Checks validate_checkout_intent step by step. Each case starts from valid_intent, changes one
 * thing, and expects either success or the text of the first step that fails. The steps run in
 * this order: card tender, identities and amounts, each line, seller, marking, register
 * configuration, settings, cashier and customer. Cases with two defects pin which step reports
 * first. A second test pads the intent's encoded JSON to 262144 bytes, then one byte past that
 * limit.
 */
#include <gtest/gtest.h>

#include "model/intent.hpp"
#include "model/intent_fixture.hpp"
#include "model/texts.hpp"
#include "support/owned_attributes.hpp"

namespace brovik {
namespace {

using testing::sellable_product;
using testing::valid_intent;

// Lines 1..n of one unit at 1.00 each.
void unit_lines(Intent& in, std::uint64_t n) {
  in.draft.lines.clear();
  for (std::uint64_t id = 1; id <= n; ++id) in.draft.lines.push_back({sellable_product(id, "Товар", 100), 1});
  // Total and received both become n * 100, so the amount checks still pass and only the line
  // count is tested; for example, 500 lines give 50000.
  in.total_minor = in.received_minor = static_cast<std::int64_t>(n) * 100;
}

// Amount rules shown by the cases: the operation id is 32 lower-case characters, and zero and 2^63
// are refused as identifiers. There are 1 to 500 lines. The total is from 1 to 100000000000 and
// equals the sum of quantity times price, with no overflow. Received is at least the total and has
// the same upper bound.
TEST(CheckoutIntentCheck, StepsAndTheirTexts) {
  struct Case {
    std::string_view what;
    void (*change)(Intent&);
    std::string_view failure;  // empty: passes
  };
  // The identity, amount and seller steps share this text, and so does every line defect except an
  // invalid card.
  const std::string_view payment = text::payment_check_failed;
  // Each line's card must pass the product-card check, which also refuses a negative price. The
  // product must belong to the intent's organization, its quantity must be 1 to 9999, and no
  // product id may repeat. A name may not be blank or hold a tab or a C1 control. These are judged
  // on characters, so Cyrillic whose UTF-8 bytes fall in 0x80..0x9F passes. Each line is checked
  // fully before the next one. The seller INN is 10 or 12 digits, and a marked product or unknown
  // marking is refused.
  const Case cases[] = {
      {"valid", [](Intent&) {}, ""},
      // 1: card before anything else
      {"card, with everything else wrong too",
       [](Intent& in) { in = Intent{}; in.tender = Tender::Card; }, text::card_payment_unavailable},
      // 2: identities and amounts
      {"operation id with an upper-case digit", [](Intent& in) { in.operation_id[0] = 'A'; }, payment},
      {"operation id of 31 characters", [](Intent& in) { in.operation_id.pop_back(); }, payment},
      {"created_at 0", [](Intent& in) { in.created_at = 0; }, payment},
      {"organization 2^63", [](Intent& in) { in.organization_id = 9223372036854775808u; }, payment},
      {"warehouse 0", [](Intent& in) { in.warehouse_id = 0; }, payment},
      {"client 0", [](Intent& in) { in.client_id = 0; }, payment},
      {"user 2^63", [](Intent& in) { in.user_id = 9223372036854775808u; }, payment},
      {"no lines", [](Intent& in) { in.draft.lines.clear(); }, payment},
      {"500 lines", [](Intent& in) { unit_lines(in, 500); }, ""},
      {"501 lines", [](Intent& in) { unit_lines(in, 501); }, payment},
      {"total 0 with free goods",
       [](Intent& in) { for (auto& l : in.draft.lines) l.product.reference_price_minor = 0; in.total_minor = 0; }, payment},
      {"total above 100000000000",
       [](Intent& in) { in.draft.lines = {{sellable_product(1, "Шуба", 100000000001), 1}}; in.total_minor = in.received_minor = 100000000001; },
       payment},
      {"a line without price", [](Intent& in) { in.draft.lines[1].product.reference_price_minor.reset(); in.total_minor = 30000; }, payment},
      {"quantity times price overflows",
       [](Intent& in) { in.draft.lines[0].quantity = 4294967295; in.draft.lines[0].product.reference_price_minor = 100000000000; },
       payment},
      {"sum one kopeck off the total", [](Intent& in) { in.total_minor = 30501; }, payment},
      {"received equal to the total", [](Intent& in) { in.received_minor = 30500; }, ""},
      {"received one kopeck short", [](Intent& in) { in.received_minor = 30499; }, payment},
      {"received above 100000000000", [](Intent& in) { in.received_minor = 100000000001; }, payment},
      // 3: each line in order
      {"invalid card", [](Intent& in) { in.draft.lines[1].product.name = std::string(4097, 'n'); }, text::invalid_product_card},
      {"negative price adding up to the total: the card check refuses it",
       [](Intent& in) { in.draft.lines[1].product.reference_price_minor = -1; in.total_minor = 29999; }, text::invalid_product_card},
      {"first line's own defect comes before the next line's card",
       [](Intent& in) { in.draft.lines[0].product.details.organization_id = 5; in.draft.lines[1].product.name = std::string(4097, 'n'); },
       payment},
      {"first line's card comes before the next line's defect",
       [](Intent& in) { in.draft.lines[0].product.name = std::string(4097, 'n'); in.draft.lines[1].quantity = 0; in.total_minor = 30000; },
       text::invalid_product_card},
      {"product without organisation", [](Intent& in) { in.draft.lines[0].product.details.organization_id.reset(); }, payment},
      {"product of another organisation", [](Intent& in) { in.draft.lines[0].product.details.organization_id = 5; }, payment},
      {"quantity 0", [](Intent& in) { in.draft.lines[1].quantity = 0; in.total_minor = 30000; }, payment},
      {"quantity 9999", [](Intent& in) { in.draft.lines[1].quantity = 9999; in.total_minor = in.received_minor = 30000 + 9999 * 500; }, ""},
      {"quantity 10000", [](Intent& in) { in.draft.lines[1].quantity = 10000; in.total_minor = in.received_minor = 30000 + 10000 * 500; }, payment},
      {"same product on two lines", [](Intent& in) { in.draft.lines[1].product.id = 10; }, payment},
      {"name of spaces", [](Intent& in) { in.draft.lines[1].product.name = "  "; }, payment},
      {"name of U+3000", [](Intent& in) { in.draft.lines[1].product.name = "\u3000"; }, payment},
      {"name with U+0085", [](Intent& in) { in.draft.lines[1].product.name = "Носки\u0085"; }, payment},
      {"name with a tab", [](Intent& in) { in.draft.lines[1].product.name = "Носки\tбелые"; }, payment},
      {"Cyrillic whose bytes run 0x80..0x9F",
       [](Intent& in) { in.draft.lines[1].product.name = "Рубашка ПРОЁМ"; }, ""},
      // 4: seller
      {"seller INN of 12 digits", [](Intent& in) { in.seller_inn = "500100732259"; }, ""},
      {"seller INN of 11 digits", [](Intent& in) { in.seller_inn = "50010073225"; }, payment},
      {"seller INN with a letter", [](Intent& in) { in.seller_inn = "770708389X"; }, payment},
      // 5: marking
      {"marked product", [](Intent& in) { in.draft.lines[1].product.details.marked = true; }, text::marked_product_refused},
      {"marking unknown", [](Intent& in) { in.draft.lines[1].product.details.marked.reset(); }, text::marked_product_refused},
      {"marking before the register configuration",
       [](Intent& in) { in.draft.lines[1].product.details.marked.reset(); in.config.serial.clear(); }, text::marked_product_refused},
      // 6: register configuration
      {"register without serial", [](Intent& in) { in.config.serial.clear(); }, text::register_config_invalid},
      {"Evotor on a public address",
       [](Intent& in) { in.config.kind = fiscal::FiscalKind::Evotor; in.config.host = "8.8.8.8"; }, text::evotor_address_not_local},
      {"configuration before the settings",
       [](Intent& in) { in.config.com = 0; in.settings = {}; }, text::register_config_invalid},
      // 7: settings
      {"no tax system", [](Intent& in) { in.settings.system.reset(); }, text::sale_settings_incomplete},
      {"no VAT rate", [](Intent& in) { in.settings.vat.reset(); }, text::sale_settings_incomplete},
      {"card prices not confirmed", [](Intent& in) { in.settings.card_prices_rub = false; }, text::sale_settings_incomplete},
      {"settings before the cashier",
       [](Intent& in) { in.settings.vat.reset(); in.config.cashier.clear(); }, text::sale_settings_incomplete},
      // 8: cashier
      {"no cashier", [](Intent& in) { in.config.cashier.clear(); }, text::cashier_missing},
      {"cashier of no-break spaces", [](Intent& in) { in.config.cashier = "\u00A0\u00A0"; }, text::cashier_missing},
      {"cashier before the customer",
       [](Intent& in) { in.config.cashier = " "; in.draft.customer = Customer{1, "", "", ""}; }, text::cashier_missing},
      // 9: customer
      {"valid customer", [](Intent& in) { in.draft.customer = Customer{1, "Анна", "+7 900", "a@b"}; }, ""},
      {"customer without name", [](Intent& in) { in.draft.customer = Customer{1, "", "", ""}; }, text::invalid_customer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each case keeps one case's change from leaking into the next.
    Intent in = valid_intent();
    c.change(in);
    const auto r = validate_checkout_intent(in);
    EXPECT_EQ(r.has_value(), c.failure.empty());
    if (!r) {
      EXPECT_EQ(r.error(), c.failure);
    }
  }
}

// Pads the intent's JSON text to exactly `target` bytes with characteristics of its products,
// keeping every card within its own limits.
void pad_to(Intent& in, std::size_t target) {
  // Padding goes into attribute values of 4000 'a' bytes, 25 per card, so later chunks move on to
  // the next line's card.
  constexpr std::size_t kChunk = 4000;
  constexpr std::size_t kPerCard = 25;
  std::size_t added = 0;
  auto size = [&] { return encode_intent(in).value().size(); };
  auto next = [&]() -> AttributeList& { return in.draft.lines.at(added++ / kPerCard).product.details.attributes; };
  while (target - size() > kChunk + 64) next().append("", std::string(kChunk, 'a'));
  // An empty attribute is appended first to measure what one more attribute costs, and room is
  // what is then left. Each 'a' adds one byte to the JSON, so a value of room letters lands
  // exactly on target.
  auto& last = next();
  const AttributeList before = last;
  last.append("", "");
  const std::size_t room = target - size();
  last = before;
  last.append("", std::string(room, 'a'));
}

// Two cards of 25 chunks hold about 200000 bytes, so a third line is added. Its price goes into
// the total to keep the sum equal, and received 50000 still covers 30600.
TEST(CheckoutIntentCheck, JsonTextOfExactly262144BytesPasses) {
  Intent in = valid_intent();
  in.draft.lines.push_back({sellable_product(12, "Шарф", 100), 1});
  in.total_minor += 100;
  pad_to(in, 262'144);
  ASSERT_EQ(encode_intent(in).value().size(), 262'144u);
  for (const auto& line : in.draft.lines) ASSERT_TRUE(validate_product_card(line.product));
  EXPECT_TRUE(validate_checkout_intent(in));

  AttributeList& first = in.draft.lines[0].product.details.attributes;
  auto attributes = testing::owned_attributes(first);
  // Swapping the last letter of the first attribute for a quote keeps the value's length. The
  // writer escapes the quote as two bytes, so the text grows by exactly one byte, to 262145.
  attributes[0].value.pop_back();
  attributes[0].value += "\"";  // written as two bytes
  first = AttributeList(attributes);
  ASSERT_EQ(encode_intent(in).value().size(), 262'145u);
  const auto r = validate_checkout_intent(in);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::payment_check_failed);
}

}  // namespace
}  // namespace brovik
