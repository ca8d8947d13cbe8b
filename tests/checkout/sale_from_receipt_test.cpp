/*
 * Tests sale_from_receipt, which turns an intent and the receipt the register printed into a Sale.
 * Failures come back as SignInError messages whose text names the check that failed, and the first
 * test's cases show the checks run in a fixed order. The second test traces where each Sale field
 * comes from: identities and lines from the intent, number, time and fiscal values from the
 * receipt.
 */
#include <gtest/gtest.h>

#include "checkout/sale_from_receipt.hpp"
#include "checkout/texts.hpp"
#include "model/intent_fixture.hpp"
#include "model/texts.hpp"

namespace brovik::checkout {
namespace {

Receipt printed_receipt() {
  return Receipt{{"00106707128553", "9960440300123456", 42, "0352612345", 4}, 1'767'000'123, true};
}

TEST(SaleFromReceipt, ChecksInOrderThenBuildsTheSale) {
  struct Case {
    std::string name;
    // Mutates a fresh valid intent and receipt for one case; an empty failure text means a sale is
    // expected.
    void (*change)(Intent&, Receipt&);
    std::string_view failure;  // empty: a sale
  };
  // The second case breaks both the intent and the printed flag yet expects the intent's error, so
  // the intent is checked first. The two occurred_at cases one second apart mark the latest
  // accepted read-back time, and 0 is refused.
  const Case cases[] = {
      {"as printed", [](Intent&, Receipt&) {}, ""},
      {"an intent that fails its own check first", [](Intent& in, Receipt& r) { in.operation_id[0] = 'A'; r.printed = false; },
       text::payment_check_failed},
      {"evidence with a letter in the fiscal sign", [](Intent&, Receipt& r) { r.fiscal.fiscal_sign = "03a"; },
       text::sale_check_failed},
      {"document number 0", [](Intent&, Receipt& r) { r.fiscal.document_number = 0; }, text::sale_check_failed},
      {"another register", [](Intent&, Receipt& r) { r.fiscal.register_serial = "00106707128554"; },
       text::register_serial_mismatch},
      {"read back at the first second of 2100", [](Intent&, Receipt& r) { r.occurred_at = 4'102'444'800; }, ""},
      {"a second later", [](Intent&, Receipt& r) { r.occurred_at = 4'102'444'801; }, text::register_no_valid_answer},
      {"at 0", [](Intent&, Receipt& r) { r.occurred_at = 0; }, text::register_no_valid_answer},
      {"not printed", [](Intent&, Receipt& r) { r.printed = false; }, text::receipt_not_printed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intent in = testing::valid_intent();
    Receipt receipt = printed_receipt();
    c.change(in, receipt);
    auto sale = sale_from_receipt(in, receipt);
    if (c.failure.empty()) {
      EXPECT_TRUE(sale) << sale.error().display();
    } else {
      ASSERT_FALSE(sale);
      // The error must equal the whole message built from that text.
      EXPECT_EQ(sale.error(), SignInError::message(c.failure));
    }
  }
}

TEST(SaleFromReceipt, TakesTheIntentsLinesAndTheRegistersRequisites) {
  Intent in = testing::valid_intent();
  // A customer set on the draft is copied into the sale unchanged.
  in.draft.customer = Customer{5, "Анна", "+79990000000", "anna@example.com"};
  const Receipt receipt = printed_receipt();
  const Sale sale = sale_from_receipt(in, receipt).value();
  // The number joins the storage serial and the document number from the receipt: serial
  // 9960440300123456 and document 42 give this string.
  EXPECT_EQ(sale.number, "РН-ФН9960440300123456-ФД42");
  EXPECT_EQ(sale.operation_id, in.operation_id);
  EXPECT_EQ(sale.client_id, 1u);
  EXPECT_EQ(sale.user_id, 2u);
  EXPECT_EQ(sale.warehouse_id, 3u);
  EXPECT_EQ(sale.organization_id, 4u);
  EXPECT_EQ(sale.occurred_at, receipt.occurred_at);
  EXPECT_EQ(sale.lines, (std::vector<SaleLine>{{10, 2, 15000}, {11, 1, 500}}));
  EXPECT_EQ(sale.customer, in.draft.customer);
  // 30500 = 2 × 15000 + 1 × 500, summed from the intent's lines shown above.
  EXPECT_EQ(sale.total_minor, 30500);
  EXPECT_EQ(sale.fiscal, receipt.fiscal);

  Receipt first = receipt;
  // A one-digit storage serial goes in as it is, without padding.
  first.fiscal.storage_serial = "1";
  EXPECT_EQ(sale_from_receipt(in, first).value().number, "РН-ФН1-ФД42");
}

}  // namespace
}  // namespace brovik::checkout
