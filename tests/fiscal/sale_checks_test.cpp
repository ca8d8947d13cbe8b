// The checks a print passes before its first document command, and the wide texts of the
// ATOL library's boundary.
#include <gtest/gtest.h>

#include "fiscal/atol/wide_text.hpp"
#include "fiscal/sale.hpp"
#include "model/intent_fixture.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

TEST(CheckBeforeDocument, RefusesWhatWouldMakeTheReceiptUnusable) {
  struct Case {
    std::string name;
    void (*change)(Intent&, DocumentStart&, std::uint64_t&);
    bool passes;
  };
  const Case cases[] = {
      {"everything in order", [](Intent&, DocumentStart&, std::uint64_t&) {}, true},
      {"no tax system", [](Intent& in, DocumentStart&, std::uint64_t&) { in.settings.system.reset(); }, false},
      {"no VAT rate", [](Intent& in, DocumentStart&, std::uint64_t&) { in.settings.vat.reset(); }, false},
      {"a line unpriced",
       [](Intent& in, DocumentStart&, std::uint64_t&) { in.draft.lines[0].product.reference_price_minor.reset(); },
       false},
      {"last document 4294967294", [](Intent&, DocumentStart& s, std::uint64_t&) { s.last_document = 4294967294; }, true},
      {"last document 4294967295", [](Intent&, DocumentStart& s, std::uint64_t&) { s.last_document = 4294967295; }, false},
      {"storage serial of 32 digits",
       [](Intent&, DocumentStart& s, std::uint64_t&) { s.storage_serial = std::string(32, '7'); }, true},
      {"storage serial of 33 digits",
       [](Intent&, DocumentStart& s, std::uint64_t&) { s.storage_serial = std::string(33, '7'); }, false},
      {"storage serial empty", [](Intent&, DocumentStart& s, std::uint64_t&) { s.storage_serial.clear(); }, false},
      {"storage serial with a letter", [](Intent&, DocumentStart& s, std::uint64_t&) { s.storage_serial = "99a"; }, false},
      {"clock before 1970", [](Intent&, DocumentStart&, std::uint64_t& now) { now = UINT64_MAX; }, false},
      {"clock at 0", [](Intent&, DocumentStart&, std::uint64_t& now) { now = 0; }, false},
      {"clock at the first second of 2100", [](Intent&, DocumentStart&, std::uint64_t& now) { now = 4102444800; }, true},
      {"clock a second later", [](Intent&, DocumentStart&, std::uint64_t& now) { now = 4102444801; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Intent in = testing::valid_intent();
    DocumentStart start{"9999078900000001", 41};
    std::uint64_t now = 1'767'000'000;
    c.change(in, start, now);
    auto checked = check_before_document(in, start, now);
    EXPECT_EQ(checked.has_value(), c.passes);
    if (!c.passes) {
      EXPECT_EQ(checked.error(), text::register_no_valid_answer);
    }
  }
}

TEST(WideText, CrossesOnlyWhenWellFormed) {
  EXPECT_EQ(widen("Иванова ё €𝄞"), std::optional<std::wstring>(L"Иванова ё €𝄞"));
  EXPECT_EQ(narrow(L"Иванова ё €𝄞"), std::optional<std::string>("Иванова ё €𝄞"));
  for (const std::string_view bad : {std::string_view("\xC0\xAF"), std::string_view("\xED\xA0\x80"),
                                     std::string_view("a\0b", 3), std::string_view("\xF4\x90\x80\x80"),
                                     std::string_view("\xD0")}) {
    EXPECT_FALSE(widen(bad));
  }
  EXPECT_FALSE(narrow(std::wstring(1, static_cast<wchar_t>(0xD800))));
  EXPECT_FALSE(narrow(std::wstring(1, static_cast<wchar_t>(0x110000))));
}

}  // namespace
}  // namespace brovik::fiscal
