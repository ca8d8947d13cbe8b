// Saves one store's register connection and its sale settings (simplified tax on income, goods
// without VAT, the cards' prices in roubles) into an account's local store in the data folder
// ($XDG_DATA_HOME), as the equipment settings do once the cashier saves them. The demo and the
// window's end-to-end test connect the ATOL stand-in this way before the workstation starts, or
// the VikiDriver service's stand-in when LIBRARY is "vikidriver:PORT" (its port on 127.0.0.1).
//
//   register_connection CLIENT_ID USER_ID STORE_ID LIBRARY SERIAL CASHIER
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/register_records.hpp"
#include "store/local_store.hpp"
#include "store/settings.hpp"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fputs("usage: register_connection CLIENT_ID USER_ID STORE_ID LIBRARY SERIAL CASHIER\n", stderr);
    return 2;
  }
  const auto id = [](const char* text) { return std::strtoull(text, nullptr, 10); };
  auto store = brovik::open_store(id(argv[1]), id(argv[2]));
  if (!store) {
    std::fprintf(stderr, "%s\n", std::string(store.error().display()).c_str());
    return 1;
  }
  brovik::fiscal::Config config;
  const std::string connection = argv[4];
  constexpr std::string_view kViki = "vikidriver:";
  if (connection.rfind(kViki, 0) == 0) {
    config.kind = brovik::fiscal::FiscalKind::Dreamkas;
    const unsigned long long port = std::strtoull(connection.c_str() + kViki.size(), nullptr, 10);
    config.service_port = port <= 65535 ? static_cast<std::uint16_t>(port) : 0;  // 0 is refused below
  } else {
    config.kind = brovik::fiscal::FiscalKind::Atol;
    config.library = connection;
  }
  config.serial = argv[5];
  config.cashier = argv[6];
  if (auto valid = brovik::fiscal::validate_fiscal_config(config); !valid) {
    std::fprintf(stderr, "%s\n", valid.error().c_str());
    return 1;
  }
  auto saved = brovik::save_fiscal_config(*store, brovik::fiscal_config_key(id(argv[3])), config);
  if (saved) {
    const brovik::checkout::Settings sale{brovik::checkout::TaxSystem::SimplifiedIncome,
                                          brovik::checkout::VatRate::None, true};
    saved = brovik::save_checkout_settings(*store, brovik::checkout_settings_key(id(argv[3])), sale);
  }
  if (!saved) {
    std::fprintf(stderr, "%s\n", std::string(saved.error().display()).c_str());
    return 1;
  }
  return 0;
}
