#pragma once
// A checkout request: everything the register and the later sale need, fixed when the cashier
// confirms payment. Its JSON bytes are the stored checkout's payload, and the receipt job
// keeps their digest to recognise the same checkout on a later run: the writer must stay
// byte-stable (fixed key order, no white space, every key always written).
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "model/cart.hpp"
#include "model/json/json.hpp"
#include "model/register_records.hpp"
#include "model/sale_settings.hpp"

namespace brovik {

// Card payment is refused until a bank terminal kit is integrated.
enum class Tender { Cash, Card };

// Complete and Canceled are final; a checkout in any other phase is the active one.
enum class CheckoutPhase { Prepared, Paid, FiscalPending, Complete, Canceled };

struct Intent {
  std::string operation_id;  // new_operation_id(); also the key of the checkout and of its sale
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t warehouse_id = 0;
  std::uint64_t organization_id = 0;
  std::string seller_inn;
  std::uint64_t created_at = 0;  // Unix seconds
  Draft draft;
  std::int64_t total_minor = 0;
  Tender tender = Tender::Cash;
  std::int64_t received_minor = 0;  // handed over by the buyer
  fiscal::Config config;
  checkout::Settings settings;
  friend bool operator==(const Intent&, const Intent&) = default;
};

// The intent's JSON bytes; the same intent gives the same bytes on every run and machine.
inline json::JsonResult<std::string> encode_intent(const Intent& intent) { return json::to_json(intent); }

// The check before any register step: success or the first failure's text for the cashier.
Result<void, std::string> validate_checkout_intent(const Intent& intent);

}  // namespace brovik

namespace brovik::json {

template <>
struct EnumSpec<Tender> {
  static constexpr std::string_view name = "Tender";
  static constexpr std::array names{
      std::pair{Tender::Cash, std::string_view("Cash")},
      std::pair{Tender::Card, std::string_view("Card")},
  };
};

template <>
struct EnumSpec<CheckoutPhase> {
  static constexpr std::string_view name = "CheckoutPhase";
  static constexpr std::array names{
      std::pair{CheckoutPhase::Prepared, std::string_view("Prepared")},
      std::pair{CheckoutPhase::Paid, std::string_view("Paid")},
      std::pair{CheckoutPhase::FiscalPending, std::string_view("FiscalPending")},
      std::pair{CheckoutPhase::Complete, std::string_view("Complete")},
      std::pair{CheckoutPhase::Canceled, std::string_view("Canceled")},
  };
};

template <>
struct RecordSpec<Intent> {
  static constexpr std::string_view name = "Intent";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("operation_id", &Intent::operation_id),
      required("client_id", &Intent::client_id),
      required("user_id", &Intent::user_id),
      required("warehouse_id", &Intent::warehouse_id),
      required("organization_id", &Intent::organization_id),
      required("seller_inn", &Intent::seller_inn),
      required("created_at", &Intent::created_at),
      required("draft", &Intent::draft),
      required("total_minor", &Intent::total_minor),
      required("tender", &Intent::tender),
      required("received_minor", &Intent::received_minor),
      required("config", &Intent::config),
      required("settings", &Intent::settings),
  };
};

BROVIK_JSON_EXTERN_RECORD(Intent);

}  // namespace brovik::json
