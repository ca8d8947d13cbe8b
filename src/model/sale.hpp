#pragma once
// A completed cash sale as stored and as sent to the web service, with the register's
// requisites of its receipt.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "model/cart.hpp"
#include "model/customer.hpp"
#include "model/json/json.hpp"

namespace brovik {

// The register's requisites of one printed receipt. Serials and the fiscal sign are digit
// texts whose leading zeros belong to the value.
struct FiscalEvidence {
  std::string register_serial;
  std::string storage_serial;
  std::uint64_t document_number = 0;
  std::string fiscal_sign;
  std::uint64_t shift_number = 0;
  friend bool operator==(const FiscalEvidence&, const FiscalEvidence&) = default;
};

struct SaleLine {
  std::uint64_t product_id = 0;
  std::uint32_t quantity = 0;
  std::int64_t unit_price_minor = 0;  // the product's reference price at the time of the sale
  friend bool operator==(const SaleLine&, const SaleLine&) = default;
};

struct Sale {
  std::string operation_id;  // the checkout operation that produced the sale; one sale per operation
  std::string number;        // sale_number(fiscal); the sale's key in the store
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t warehouse_id = 0;
  std::uint64_t organization_id = 0;
  std::uint64_t occurred_at = 0;  // Unix seconds, when the register made the receipt
  std::vector<SaleLine> lines;    // in the order of the cart lines
  std::optional<Customer> customer;
  std::int64_t total_minor = 0;
  FiscalEvidence fiscal;
  friend bool operator==(const Sale&, const Sale&) = default;
};

// The JSON text of a sale or an intent is kept and sent only up to this size.
inline constexpr std::size_t kMaxRecordJsonBytes = 262'144;
// The first second of the year 2100: no register makes a receipt later than that.
inline constexpr std::uint64_t kMaxOccurredAt = 4'102'444'800;
// A moment (Unix seconds) a stored time can be: after the epoch's first second, before 2100.
constexpr bool plausible_moment(std::uint64_t seconds) { return seconds >= 1 && seconds <= kMaxOccurredAt; }

// Exactly 32 characters of 0-9 and a-f, as new_operation_id writes them.
bool valid_operation_id(std::string_view id);

// 16 bytes of the system's random source as 32 lower-case hexadecimal digits.
Result<std::string, std::string> new_operation_id();
// The same from another source of random bytes, so that the layout and a failing source can
// be shown.
using RandomSource = bool (*)(std::span<std::uint8_t>);
Result<std::string, std::string> new_operation_id(RandomSource random_source);

// "РН-ФН", the fiscal storage serial, "-ФД", the document number.
std::string sale_number(const FiscalEvidence& fiscal);

Result<void, std::string> validate_fiscal_evidence(const FiscalEvidence& fiscal);
// The rules of the evidence's fiscal sign and shift number alone: what a cashier types from a
// printed receipt is held to them before it goes anywhere.
Result<void, std::string> validate_fiscal_sign_and_shift(std::string_view fiscal_sign, std::uint64_t shift_number);

// The full check of a sale before it is stored, read back or sent.
Result<void, std::string> verify_saved_sale(const Sale& sale);

// The sale holds the same products, quantities and prices as the cart, in any order.
bool sale_lines_match_cart(const Sale& sale, std::span<const CartLine> cart);

// Matches the receipt a register reports on continuation against the one kept in the journal.
bool fiscal_evidence_eq(const FiscalEvidence& a, const FiscalEvidence& b);

// The bytes the store keeps as the sale's payload.
inline json::JsonResult<std::string> sale_to_json(const Sale& sale) { return json::to_json(sale); }

}  // namespace brovik

namespace brovik::json {

template <>
struct RecordSpec<FiscalEvidence> {
  static constexpr std::string_view name = "FiscalEvidence";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("register_serial", &FiscalEvidence::register_serial),
      required("storage_serial", &FiscalEvidence::storage_serial),
      required("document_number", &FiscalEvidence::document_number),
      required("fiscal_sign", &FiscalEvidence::fiscal_sign),
      required("shift_number", &FiscalEvidence::shift_number),
  };
};

template <>
struct RecordSpec<SaleLine> {
  static constexpr std::string_view name = "SaleLine";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("product_id", &SaleLine::product_id),
      required("quantity", &SaleLine::quantity),
      required("unit_price_minor", &SaleLine::unit_price_minor),
  };
};

template <>
struct RecordSpec<Sale> {
  static constexpr std::string_view name = "Sale";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("operation_id", &Sale::operation_id),
      required("number", &Sale::number),
      required("client_id", &Sale::client_id),
      required("user_id", &Sale::user_id),
      required("warehouse_id", &Sale::warehouse_id),
      required("organization_id", &Sale::organization_id),
      required("occurred_at", &Sale::occurred_at),
      required("lines", &Sale::lines),
      optional("customer", &Sale::customer),  // the array form still needs its element
      required("total_minor", &Sale::total_minor),
      required("fiscal", &Sale::fiscal),
  };
};

BROVIK_JSON_EXTERN_RECORD(FiscalEvidence);
BROVIK_JSON_EXTERN_RECORD(SaleLine);
BROVIK_JSON_EXTERN_RECORD(Sale);

}  // namespace brovik::json
