#pragma once
// The sale settings of one store, copied into every checkout intent. The order of each
// enumeration's values is fixed: the register drivers translate them into register codes by
// position, and the screens show their names by it.
#include <optional>

#include "model/json/record.hpp"

namespace brovik::checkout {

enum class TaxSystem { General, SimplifiedIncome, SimplifiedProfit, Agricultural, Patent };

enum class VatRate { None, Zero, Ten, TwentyTwo, Five, Seven };

struct Settings {
  // Null means nothing has been chosen yet; it is never the same as a value (VatRate::None
  // is goods without VAT).
  std::optional<TaxSystem> system;
  std::optional<VatRate> vat;
  // The cashier confirmed that sales are made at the cards' prices, in roubles.
  bool card_prices_rub = false;
  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace brovik::checkout

namespace brovik::json {

template <>
struct EnumSpec<checkout::TaxSystem> {
  static constexpr std::string_view name = "TaxSystem";
  static constexpr std::array names{
      std::pair{checkout::TaxSystem::General, std::string_view("General")},
      std::pair{checkout::TaxSystem::SimplifiedIncome, std::string_view("SimplifiedIncome")},
      std::pair{checkout::TaxSystem::SimplifiedProfit, std::string_view("SimplifiedProfit")},
      std::pair{checkout::TaxSystem::Agricultural, std::string_view("Agricultural")},
      std::pair{checkout::TaxSystem::Patent, std::string_view("Patent")},
  };
};

template <>
struct EnumSpec<checkout::VatRate> {
  static constexpr std::string_view name = "VatRate";
  static constexpr std::array names{
      std::pair{checkout::VatRate::None, std::string_view("None")},   std::pair{checkout::VatRate::Zero, std::string_view("Zero")},
      std::pair{checkout::VatRate::Ten, std::string_view("Ten")},     std::pair{checkout::VatRate::TwentyTwo, std::string_view("TwentyTwo")},
      std::pair{checkout::VatRate::Five, std::string_view("Five")},   std::pair{checkout::VatRate::Seven, std::string_view("Seven")},
  };
};

template <>
struct RecordSpec<checkout::Settings> {
  static constexpr std::string_view name = "Settings";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      defaulted("system", &checkout::Settings::system),
      defaulted("vat", &checkout::Settings::vat),
      defaulted("card_prices_rub", &checkout::Settings::card_prices_rub),
  };
};

BROVIK_JSON_EXTERN_RECORD(checkout::Settings);

}  // namespace brovik::json
