#pragma once
// A receipt as a register reported it: what the register drivers return, what the register
// journal keeps until the sale is stored, what the receipt job hands to the checkout.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "model/json/record.hpp"
#include "model/register_records.hpp"
#include "model/sale.hpp"

namespace brovik::checkout {

struct Receipt {
  FiscalEvidence fiscal;
  std::uint64_t occurred_at = 0;  // Unix seconds at which the driver read the receipt back
  bool printed = false;           // the register reports the paper printed completely
  friend bool operator==(const Receipt&, const Receipt&) = default;
};

// The two requisites of a receipt that a register made but could not describe, as the cashier
// reads them off the printed receipt: the fiscal sign (ФП) and the shift's number. The rest of
// the receipt's evidence is what the register journal and the connection already know.
struct PrintedRequisites {
  std::string fiscal_sign;
  std::uint64_t shift_number = 0;
  friend bool operator==(const PrintedRequisites&, const PrintedRequisites&) = default;
};

// The check of a receipt read back from a register, by whoever holds one (the drivers, the
// receipt job on both sides of its pipe): well-formed requisites, this register's serial
// number, a plausible time. Whether the paper came out is not its business.
Result<void, std::string> check_receipt_evidence(const Receipt& receipt, const fiscal::Config& config);

}  // namespace brovik::checkout

namespace brovik::json {

template <>
struct RecordSpec<checkout::Receipt> {
  static constexpr std::string_view name = "Receipt";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("fiscal", &checkout::Receipt::fiscal),
      required("occurred_at", &checkout::Receipt::occurred_at),
      required("printed", &checkout::Receipt::printed),
  };
};

template <>
struct RecordSpec<checkout::PrintedRequisites> {
  static constexpr std::string_view name = "PrintedRequisites";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("fiscal_sign", &checkout::PrintedRequisites::fiscal_sign),
      required("shift_number", &checkout::PrintedRequisites::shift_number),
  };
};

}  // namespace brovik::json
