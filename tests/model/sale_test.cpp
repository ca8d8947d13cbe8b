/*
 * Pins down the Sale model: operation ids, sale numbers built from fiscal evidence, checks on
 * evidence and on whole sales, the JSON object and array forms, writing evidence to standard
 * output, matching a sale to a cart, and comparing evidence. valid_sale passes verify_saved_sale,
 * and each table row breaks one thing in it; the expected error text shows which step refused. The
 * stdout test points descriptor 1 at a temporary file and restores it before any assertion that
 * could return early.
 */
#include "model/sale.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "model/json/json.hpp"
#include "model/read_both.hpp"
#include "model/texts.hpp"
#include "platform/stream_sinks.hpp"

namespace brovik {
namespace {

using testing::read_both;

// Fields are in order: register serial, storage serial, document number, fiscal sign, shift
// number. All strings are digits and both numbers are nonzero, so it passes
// validate_fiscal_evidence.
FiscalEvidence evidence() { return {"0012345678901234", "9999078900001234", 57, "0123456789", 12}; }

// Consistent on every checked point: number is sale_number of the evidence (storage serial and
// document 57), total 30500 is 2×15000 plus 1×500, the product ids differ, and every id is
// nonzero.
Sale valid_sale() {
  Sale s;
  s.operation_id = "0123456789abcdef0123456789abcdef";
  s.number = "РН-ФН9999078900001234-ФД57";
  s.client_id = 1;
  s.user_id = 2;
  s.warehouse_id = 3;
  s.organization_id = 4;
  s.occurred_at = 1'700'000'000;
  s.lines = {{10, 2, 15000}, {11, 1, 500}};
  s.total_minor = 30500;
  s.fiscal = evidence();
  return s;
}

// Byte i becomes i*17, which for 16 bytes runs from 0x00 to 0xff. The expected string shows each
// byte as two lower-case hex digits, in the order the source wrote them.
TEST(OperationId, ThirtyTwoLowerCaseHexDigitsInByteOrder) {
  const auto counting = [](std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 17);
    return true;
  };
  EXPECT_EQ(new_operation_id(counting).value(), "00112233445566778899aabbccddeeff");
  // Two ids from the default source must each be valid and must differ.
  const auto a = new_operation_id(), b = new_operation_id();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(valid_operation_id(*a));
  EXPECT_NE(*a, *b);
}

// A source that returns false must turn into the sale_check_failed error rather than an id.
TEST(OperationId, FailingSourceGivesTheSaleText) {
  const auto broken = [](std::span<std::uint8_t>) { return false; };
  const auto r = new_operation_id(broken);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::sale_check_failed);
}

// The storage serial is used as given, with leading zeros kept, and the document number is written
// in decimal up to 4294967295.
TEST(SaleNumber, BuiltFromTheStorageSerialAndDocumentNumber) {
  FiscalEvidence f = evidence();
  f.storage_serial = "1234";
  f.document_number = 57;
  EXPECT_EQ(sale_number(f), "РН-ФН1234-ФД57");
  f.storage_serial = "0001";
  f.document_number = 4294967295;
  EXPECT_EQ(sale_number(f), "РН-ФН0001-ФД4294967295");
}

// Document and shift numbers must be 1 to 4294967295. The fields hold wider values, so the limit
// is enforced by the check itself. The serials and the sign must be 1 to 32 ASCII digits with no
// sign or space, and leading zeros are allowed. Every refusal gives sale_check_failed.
TEST(FiscalEvidenceCheck, Rules) {
  struct Case {
    std::string_view what;
    void (*change)(FiscalEvidence&);
    bool ok;
  };
  const Case cases[] = {
      {"valid", [](FiscalEvidence&) {}, true},
      {"document 4294967295", [](FiscalEvidence& f) { f.document_number = 4294967295; }, true},
      {"document 0", [](FiscalEvidence& f) { f.document_number = 0; }, false},
      {"document 4294967296", [](FiscalEvidence& f) { f.document_number = 4294967296; }, false},
      {"shift 4294967295", [](FiscalEvidence& f) { f.shift_number = 4294967295; }, true},
      {"shift 0", [](FiscalEvidence& f) { f.shift_number = 0; }, false},
      {"shift 4294967296", [](FiscalEvidence& f) { f.shift_number = 4294967296; }, false},
      {"serials and sign of 32 digits", [](FiscalEvidence& f) { f.register_serial = f.storage_serial = f.fiscal_sign = std::string(32, '9'); }, true},
      {"register serial of 33 digits", [](FiscalEvidence& f) { f.register_serial = std::string(33, '9'); }, false},
      {"storage serial of 33 digits", [](FiscalEvidence& f) { f.storage_serial = std::string(33, '9'); }, false},
      {"fiscal sign of 33 digits", [](FiscalEvidence& f) { f.fiscal_sign = std::string(33, '9'); }, false},
      {"empty register serial", [](FiscalEvidence& f) { f.register_serial.clear(); }, false},
      {"storage serial with a space", [](FiscalEvidence& f) { f.storage_serial = "9999 0789"; }, false},
      {"fiscal sign with a letter", [](FiscalEvidence& f) { f.fiscal_sign = "12a4"; }, false},
      {"fiscal sign with a sign", [](FiscalEvidence& f) { f.fiscal_sign = "+1234"; }, false},
      {"leading zeros", [](FiscalEvidence& f) { f.register_serial = f.storage_serial = f.fiscal_sign = "0000001"; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FiscalEvidence f = evidence();
    c.change(f);
    const auto r = validate_fiscal_evidence(f);
    EXPECT_EQ(r.has_value(), c.ok);
    if (!r) {
      EXPECT_EQ(r.error(), text::sale_check_failed);
    }
  }
}

// Limits on both sides: operation id of exactly 32 lower-case hex digits, number equal to
// sale_number of the evidence, ids 1 to 2^63-1, occurred_at 1 to 4102444800, 1 to 500 lines,
// quantity 1 to 9999, unit price at least 0, total equal to the line sum and at most 100000000000.
TEST(SaleCheck, Steps) {
  struct Case {
    std::string_view what;
    void (*change)(Sale&);
    std::string_view failure;  // empty: passes
  };
  const std::string_view sale_text = text::sale_check_failed;
  // A repeated product is refused even when the total stays right (2×15000 + 500). The customer is
  // checked last with its own text, and the evidence itself is checked even when the number
  // matches it.
  const Case cases[] = {
      {"valid", [](Sale&) {}, ""},
      {"operation id with an upper-case letter", [](Sale& s) { s.operation_id[31] = 'F'; }, sale_text},
      {"operation id of 31 characters", [](Sale& s) { s.operation_id.pop_back(); }, sale_text},
      {"operation id of 33 characters", [](Sale& s) { s.operation_id += "a"; }, sale_text},
      {"number from the register serial", [](Sale& s) { s.number = "РН-ФН0012345678901234-ФД57"; }, sale_text},
      {"number with a leading zero", [](Sale& s) { s.number = "РН-ФН9999078900001234-ФД057"; }, sale_text},
      {"organization 0", [](Sale& s) { s.organization_id = 0; }, sale_text},
      {"warehouse 2^63", [](Sale& s) { s.warehouse_id = 9223372036854775808u; }, sale_text},
      {"client 0", [](Sale& s) { s.client_id = 0; }, sale_text},
      {"user 2^63", [](Sale& s) { s.user_id = 9223372036854775808u; }, sale_text},
      {"every identifier 2^63 - 1",
       [](Sale& s) { s.organization_id = s.warehouse_id = s.client_id = s.user_id = 9223372036854775807u; }, ""},
      {"occurred at 4102444800", [](Sale& s) { s.occurred_at = 4102444800; }, ""},
      {"occurred at 4102444801", [](Sale& s) { s.occurred_at = 4102444801; }, sale_text},
      {"occurred at 0", [](Sale& s) { s.occurred_at = 0; }, sale_text},
      {"no lines", [](Sale& s) { s.lines.clear(); s.total_minor = 0; }, sale_text},
      {"500 lines",
       [](Sale& s) {
         // 500 distinct ids at 100 each, with the total set to match, so only the line count is at
         // stake.
         s.lines.clear();
         for (std::uint64_t id = 1; id <= 500; ++id) s.lines.push_back({id, 1, 100});
         s.total_minor = 50000;
       },
       ""},
      {"501 lines",
       [](Sale& s) {
         // One line past the limit, again with a matching total, so the refusal comes from the
         // count alone.
         s.lines.clear();
         for (std::uint64_t id = 1; id <= 501; ++id) s.lines.push_back({id, 1, 100});
         s.total_minor = 50100;
       },
       sale_text},
      {"same product twice, other price", [](Sale& s) { s.lines[1] = {10, 1, 500}; }, sale_text},
      {"product id 0", [](Sale& s) { s.lines[1].product_id = 0; }, sale_text},
      {"quantity 9999", [](Sale& s) { s.lines[1].quantity = 9999; s.total_minor = 30000 + 9999 * 500; }, ""},
      {"quantity 0", [](Sale& s) { s.lines[1].quantity = 0; s.total_minor = 30000; }, sale_text},
      {"quantity 10000", [](Sale& s) { s.lines[1].quantity = 10000; s.total_minor = 30000 + 10000 * 500; }, sale_text},
      {"unit price 0", [](Sale& s) { s.lines[1].unit_price_minor = 0; s.total_minor = 30000; }, ""},
      {"unit price -1", [](Sale& s) { s.lines[1].unit_price_minor = -1; s.total_minor = 29999; }, sale_text},
      {"unit price 100000000001",
       [](Sale& s) { s.lines = {{10, 1, 100000000001}}; s.total_minor = 100000000001; }, sale_text},
      {"total of exactly 100000000000", [](Sale& s) { s.lines = {{10, 1, 100000000000}}; s.total_minor = 100000000000; }, ""},
      {"total above 100000000000",
       [](Sale& s) { s.lines = {{10, 1, 100000000000}, {11, 1, 1}}; s.total_minor = 100000000001; }, sale_text},
      {"total one kopeck off", [](Sale& s) { s.total_minor = 30501; }, sale_text},
      {"valid customer", [](Sale& s) { s.customer = Customer{1, "Анна", "", ""}; }, ""},
      {"only the customer is wrong", [](Sale& s) { s.customer = Customer{1, " ", "", ""}; }, text::invalid_customer},
      {"the sale's own steps come before the customer",
       [](Sale& s) { s.customer = Customer{1, " ", "", ""}; s.total_minor = 1; }, sale_text},
      {"evidence with document 0 and a matching number",
       [](Sale& s) { s.fiscal.document_number = 0; s.number = sale_number(s.fiscal); }, sale_text},
  };
  // Fresh sale per row; the exact failure text shows which step refused first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sale sale = valid_sale();
    c.change(sale);
    const auto r = verify_saved_sale(sale);
    EXPECT_EQ(r.has_value(), c.failure.empty());
    if (!r) {
      EXPECT_EQ(r.error(), c.failure);
    }
  }
}

// All keys are written in struct order, and customer sits between lines and total_minor as null
// when absent. Sales with and without a customer both read back equal.
TEST(SaleJson, WritesKeysInOrderWithCustomerNull) {
  EXPECT_EQ(sale_to_json(valid_sale()).value(),
            R"({"operation_id":"0123456789abcdef0123456789abcdef","number":"РН-ФН9999078900001234-ФД57",)"
            R"("client_id":1,"user_id":2,"warehouse_id":3,"organization_id":4,"occurred_at":1700000000,)"
            R"("lines":[{"product_id":10,"quantity":2,"unit_price_minor":15000},)"
            R"({"product_id":11,"quantity":1,"unit_price_minor":500}],"customer":null,"total_minor":30500,)"
            R"("fiscal":{"register_serial":"0012345678901234","storage_serial":"9999078900001234",)"
            R"("document_number":57,"fiscal_sign":"0123456789","shift_number":12}})");
  Sale with_customer = valid_sale();
  with_customer.customer = Customer{9, "Анна", "+7", "a@b"};
  for (const Sale& s : {valid_sale(), with_customer}) EXPECT_EQ(read_both<Sale>(sale_to_json(s).value()), s);
}

// head holds the keys before customer and tail those after it, so rows can drop, repeat or add
// keys around them. ids_head is the first seven array items, and array_head adds the lines in
// three-item array form. A Sale array has 11 items, with customer ninth, and lines and evidence
// may each be objects or arrays. Reading accepts a quantity up to 4294967295 even though
// verify_saved_sale refuses anything above 9999, and it refuses a total with a fraction.
TEST(SaleJson, ReadingRules) {
  const std::string head = R"("operation_id":"0123456789abcdef0123456789abcdef","number":"РН-ФН9999078900001234-ФД57",)"
                           R"("client_id":1,"user_id":2,"warehouse_id":3,"organization_id":4,"occurred_at":1700000000,)"
                           R"("lines":[{"product_id":10,"quantity":2,"unit_price_minor":15000},)"
                           R"({"product_id":11,"quantity":1,"unit_price_minor":500}],)";
  const std::string fiscal = R"({"register_serial":"0012345678901234","storage_serial":"9999078900001234",)"
                             R"("document_number":57,"fiscal_sign":"0123456789","shift_number":12})";
  const std::string tail = R"("total_minor":30500,"fiscal":)" + fiscal;
  const std::string ids_head = R"(["0123456789abcdef0123456789abcdef","РН-ФН9999078900001234-ФД57",1,2,3,4,)"
                               R"(1700000000,)";
  const std::string array_head = ids_head + "[[10,2,15000],[11,1,500]],";
  struct Case {
    std::string name, input;
    bool ok;
  };
  const Case cases[] = {
      {"without the customer key", "{" + head + tail + "}", true},
      {"customer null", "{" + head + R"("customer":null,)" + tail + "}", true},
      {"an extra key", "{" + head + tail + R"(,"note":null})", false},
      {"fiscal twice", "{" + head + tail + R"(,"fiscal":)" + fiscal + "}", false},
      {"total missing", "{" + head + R"("fiscal":)" + fiscal + "}", false},
      {"array of 11 with null in the ninth", array_head + "null,30500," + fiscal + "]", true},
      {"array of 10", array_head + "30500," + fiscal + "]", false},
      {"array of 12", array_head + "null,30500," + fiscal + ",null]", false},
      {"evidence as array of five", array_head + R"(null,30500,["1","2",3,"4",5]])", true},
      {"evidence as array of four", array_head + R"(null,30500,["1","2",3,"4"]])", false},
      {"evidence with an unknown key",
       array_head + R"(null,30500,{"register_serial":"1","storage_serial":"2","document_number":3,"fiscal_sign":"4","shift_number":5,"x":0}])",
       false},
      {"evidence number as text", array_head + R"(null,30500,["1","2","3","4",5]])", false},
      {"evidence serial as number", array_head + R"(null,30500,[1,"2",3,"4",5]])", false},
      {"line as object", ids_head + R"([{"product_id":10,"quantity":2,"unit_price_minor":1}],null,1,)" + fiscal + "]", true},
      {"line with an unknown key",
       ids_head + R"([{"product_id":10,"quantity":2,"unit_price_minor":1,"x":1}],null,1,)" + fiscal + "]", false},
      {"line as array of two", ids_head + "[[10,2]],null,1," + fiscal + "]", false},
      {"quantity of 32 bits", ids_head + "[[10,4294967295,1]],null,1," + fiscal + "]", true},
      {"quantity above 32 bits", ids_head + "[[10,4294967296,1]],null,1," + fiscal + "]", false},
      {"total with a fraction", array_head + "null,30500.0," + fiscal + "]", false},
      {"a string is no sale", R"("sale")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Sale>(c.input).has_value(), c.ok);
  }
  // A wrong-length array is refused with a message naming the struct and its element count. A
  // scalar still names the struct.
  EXPECT_NE(testing::read_error<Sale>("[]").find("struct Sale with 11 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<SaleLine>("[1]").find("struct SaleLine with 3 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<FiscalEvidence>("[]").find("struct FiscalEvidence with 5 elements"), std::string::npos);
  EXPECT_NE(testing::read_error<FiscalEvidence>("0").find("struct FiscalEvidence"), std::string::npos);
}

TEST(FiscalEvidenceJson, StandardOutputWritesTheSameTextAsTheBuffer) {
  // Flushing first keeps earlier buffered output out of the capture. dup keeps the real stdout so
  // it can be put back.
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  const int saved = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_GE(::dup2(::fileno(capture), STDOUT_FILENO), 0);
  platform::StdoutSink sink;
  const auto written = json::write_json_to(sink, evidence());
  // Flushed before restoring, so whatever the sink left in stdio's buffer lands in the file.
  // stdout is restored before ASSERT_TRUE(written), so a failed write cannot leave it redirected.
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ASSERT_TRUE(written);
  std::rewind(capture);
  // Reads at most 1024 bytes, then shrinks to the count fread returned.
  std::string out(1024, '\0');
  out.resize(std::fread(out.data(), 1, out.size(), capture));
  std::fclose(capture);
  EXPECT_EQ(out, json::to_json(evidence()).value());
}

// Each sale line must meet a cart line with the same product, quantity and reference price, in any
// order. An extra or missing line, a cart product without a price, or one value off refuses the
// match. Two empty lists match.
TEST(SaleMatchesCart, SameProductsQuantitiesAndPricesInAnyOrder) {
  // Sets only the fields compared. The price is optional so that a product with no reference price
  // can be tested.
  const auto line = [](std::uint64_t id, std::uint32_t quantity, std::optional<std::int64_t> price) {
    CartLine l;
    l.product.id = id;
    l.product.reference_price_minor = price;
    l.quantity = quantity;
    return l;
  };
  const Sale sale = valid_sale();  // 10 x2 at 15000, 11 x1 at 500
  struct Case {
    std::string_view what;
    std::vector<CartLine> cart;
    bool match;
  };
  const Case cases[] = {
      {"same lines", {line(10, 2, 15000), line(11, 1, 500)}, true},
      {"other order", {line(11, 1, 500), line(10, 2, 15000)}, true},
      {"one cart line more", {line(10, 2, 15000), line(11, 1, 500), line(12, 1, 1)}, false},
      {"one cart line less", {line(10, 2, 15000)}, false},
      {"cart product without price", {line(10, 2, 15000), line(11, 1, std::nullopt)}, false},
      {"price one kopeck off", {line(10, 2, 15000), line(11, 1, 501)}, false},
      {"other quantity", {line(10, 1, 15000), line(11, 1, 500)}, false},
      {"other product", {line(10, 2, 15000), line(12, 1, 500)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sale_lines_match_cart(sale, c.cart), c.match);
  }
  Sale empty = sale;
  empty.lines.clear();
  EXPECT_TRUE(sale_lines_match_cart(empty, {}));
}

// Each change alters exactly one of the five fields, so a comparison that skipped any field would
// let one of these rows pass.
TEST(FiscalEvidenceEq, EveryFieldCounts) {
  const FiscalEvidence a = evidence();
  EXPECT_TRUE(fiscal_evidence_eq(a, evidence()));
  void (*const changes[])(FiscalEvidence&) = {
      [](FiscalEvidence& f) { f.register_serial += "0"; }, [](FiscalEvidence& f) { f.storage_serial = "0" + f.storage_serial; },
      [](FiscalEvidence& f) { ++f.document_number; },      [](FiscalEvidence& f) { f.fiscal_sign[0] = '1'; },
      [](FiscalEvidence& f) { ++f.shift_number; },
  };
  for (const auto change : changes) {
    FiscalEvidence b = evidence();
    change(b);
    EXPECT_FALSE(fiscal_evidence_eq(a, b));
  }
}

}  // namespace
}  // namespace brovik
