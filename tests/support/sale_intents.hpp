#pragma once
// Checkout intents that the stand-in registers accept as they start: their serial numbers,
// their registration's INN, their library or port.
#include <cstdint>
#include <string>

#include "model/intent_fixture.hpp"
#include "support/register_stand_ins.hpp"

namespace brovik::testing {

inline constexpr std::string_view kStandInInn = "7700000000";

// 2 x 150.00 + 1 x 5.00 in cash on the ATOL stand-in.
inline Intent atol_intent() {
  Intent in = valid_intent();
  in.seller_inn = std::string(kStandInInn);
  in.config.kind = fiscal::FiscalKind::Atol;
  in.config.serial = AtolStandIn::serial();
  in.config.library = AtolStandIn::library();
  return in;
}

// The same on the VikiDriver stand-in listening on `port`.
inline Intent viki_intent(std::uint16_t port) {
  Intent in = valid_intent();
  in.seller_inn = std::string(kStandInInn);
  in.config.kind = fiscal::FiscalKind::Dreamkas;
  in.config.serial = VikiStandIn::serial();
  in.config.library.clear();
  in.config.service_port = port;
  return in;
}

}  // namespace brovik::testing
