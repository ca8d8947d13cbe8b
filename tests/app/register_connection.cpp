// Saves one store's register connection and its sale settings (simplified tax on income, goods
// without VAT, the cards' prices in roubles) into an account's local store in the data folder
// ($XDG_DATA_HOME), as the equipment settings do once the cashier saves them. The demo and the
// window's end-to-end test connect the ATOL stand-in this way before the workstation starts.
//
//   register_connection CLIENT_ID USER_ID STORE_ID LIBRARY SERIAL CASHIER
#include <cstdio>
#include <cstdlib>
#include <string>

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
  config.kind = brovik::fiscal::FiscalKind::Atol;
  config.library = argv[4];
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
