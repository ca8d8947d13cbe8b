// The equipment settings' rules for each register family, as tables.
#include "app/register/connection_rules.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/register/texts.hpp"
#include "base/texts.hpp"
#include "model/texts.hpp"

namespace brovik::app {
namespace {

using fiscal::Config;
using fiscal::FiscalKind;

// A connection of the family that passes its own check.
Config connection(FiscalKind kind) {
  // These values pass every family's check, so each case edits one field and any refusal comes
  // from that edit alone.
  Config c;
  c.kind = kind;
  c.serial = "00106712345";
  c.cashier = "Иванова А. А.";
  c.cashier_inn = "500100732259";
  c.library = "/usr/lib/x86_64-linux-gnu/libfptr10.so";
  c.host = "192.168.1.50";
  c.com = 3;
  c.baud = 57600;
  c.service_port = 9000;
  return c;
}

// register_connection_refusal returns std::nullopt when the save may go ahead, otherwise the text
// of the first failed rule. The connection's own fields are checked first, then Evotor's address,
// then the session. That is why a cleared serial without a session gives register_config_invalid
// and not session_invalid.
TEST(RegisterSettingsRules, SavingAConnectionChecksTheConnectionThenTheSession) {
  const std::string invalid(text::register_config_invalid);
  const std::string session(text::session_invalid);
  const std::string not_local(text::evotor_address_not_local);
  const std::string no_answer(text::register_no_valid_answer);
  struct Case {
    std::string_view name;
    FiscalKind kind;
    std::function<void(Config&)> edit;
    bool session;
    std::optional<std::string> refusal;
  };
  // Leaves the connection as built, so only the kind and the session decide the case.
  const auto none = [](Config&) {};
  // Limits traced by the cases: a serial is digits only, at most 32; a cashier is at most 128
  // bytes with no line break; an empty INN passes and 11 digits fail; the ATOL library path is at
  // most 4096 bytes; the COM port runs from 1 to 256; 2400 baud passes and 14400 fails; the
  // service port runs from 1 to 65535. A public address is refused with evotor_address_not_local,
  // while text that is not an IPv4 address gives register_no_valid_answer.
  const Case cases[] = {
      {"ATOL saved", FiscalKind::Atol, none, true, std::nullopt},
      {"Evotor saved", FiscalKind::Evotor, none, true, std::nullopt},
      {"Shtrih-M saved", FiscalKind::Shtrih, none, true, std::nullopt},
      {"VikiDriver saved", FiscalKind::Dreamkas, none, true, std::nullopt},
      {"ATOL without a session", FiscalKind::Atol, none, false, session},
      {"Evotor without a session", FiscalKind::Evotor, none, false, session},
      {"Shtrih-M without a session", FiscalKind::Shtrih, none, false, session},
      {"VikiDriver without a session", FiscalKind::Dreamkas, none, false, session},
      {"the connection is checked before the session", FiscalKind::Atol, [](Config& c) { c.serial.clear(); }, false,
       invalid},
      // Every family: serial number, cashier and INN.
      {"no serial number", FiscalKind::Dreamkas, [](Config& c) { c.serial.clear(); }, true, invalid},
      {"a serial number of 32 digits", FiscalKind::Shtrih, [](Config& c) { c.serial.assign(32, '7'); }, true, std::nullopt},
      {"a serial number of 33 digits", FiscalKind::Evotor, [](Config& c) { c.serial.assign(33, '7'); }, true, invalid},
      {"a serial number with a letter", FiscalKind::Atol, [](Config& c) { c.serial = "0010671234A"; }, true, invalid},
      {"a cashier of 128 bytes", FiscalKind::Atol, [](Config& c) { c.cashier.assign(128, 'a'); }, true, std::nullopt},
      {"a cashier of 129 bytes", FiscalKind::Dreamkas, [](Config& c) { c.cashier.assign(129, 'a'); }, true, invalid},
      {"a cashier with a line break", FiscalKind::Shtrih, [](Config& c) { c.cashier = "Иванова\nА."; }, true, invalid},
      {"no INN", FiscalKind::Evotor, [](Config& c) { c.cashier_inn.clear(); }, true, std::nullopt},
      {"an INN of 11 digits", FiscalKind::Atol, [](Config& c) { c.cashier_inn = "50010073225"; }, true, invalid},
      // ATOL: the library's path.
      {"a library path of 4096 bytes", FiscalKind::Atol, [](Config& c) { c.library = "/" + std::string(4095, 'a'); },
       true, std::nullopt},
      {"a library path of 4097 bytes", FiscalKind::Atol, [](Config& c) { c.library = "/" + std::string(4096, 'a'); },
       true, invalid},
      // Evotor: a local IPv4 address, checked for Evotor only.
      {"Evotor on a public address", FiscalKind::Evotor, [](Config& c) { c.host = "8.8.8.8"; }, true, not_local},
      {"Evotor on loopback", FiscalKind::Evotor, [](Config& c) { c.host = "127.0.0.1"; }, true, std::nullopt},
      {"Evotor on a broken address", FiscalKind::Evotor, [](Config& c) { c.host = "192.168.1"; }, true, no_answer},
      {"Evotor on a host name", FiscalKind::Evotor, [](Config& c) { c.host = "power.local"; }, true, no_answer},
      {"a public address kept from Evotor does not stop ATOL", FiscalKind::Atol, [](Config& c) { c.host = "8.8.8.8"; },
       true, std::nullopt},
      // Shtrih-M: the COM port and the line speed.
      {"COM port 0", FiscalKind::Shtrih, [](Config& c) { c.com = 0; }, true, invalid},
      {"COM port 256", FiscalKind::Shtrih, [](Config& c) { c.com = 256; }, true, std::nullopt},
      {"COM port 257", FiscalKind::Shtrih, [](Config& c) { c.com = 257; }, true, invalid},
      {"speed 2400", FiscalKind::Shtrih, [](Config& c) { c.baud = 2400; }, true, std::nullopt},
      {"speed 14400, not offered", FiscalKind::Shtrih, [](Config& c) { c.baud = 14400; }, true, invalid},
      // VikiDriver: the local service's port.
      {"service port 0", FiscalKind::Dreamkas, [](Config& c) { c.service_port = 0; }, true, invalid},
      {"service port 65535", FiscalKind::Dreamkas, [](Config& c) { c.service_port = 65535; }, true, std::nullopt},
  };
  // Each case starts from a fresh connection of its own kind, so no edit carries over into the
  // next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config config = connection(c.kind);
    c.edit(config);
    EXPECT_EQ(register_connection_refusal(config, c.session), c.refusal);
  }
}

// register_form fills one designated field per family, and the compared forms expect every other
// flag to stay at its default.
TEST(RegisterSettingsRules, EachFamilyShowsItsOwnFieldsAndNamesTheLinuxDriver) {
  struct Case {
    FiscalKind kind;
    RegisterForm form;
  };
  const Case cases[] = {
      {FiscalKind::Atol, {.description = text::register_description_atol, .library = true}},
      {FiscalKind::Evotor, {.description = text::register_description_evotor, .host = true}},
      {FiscalKind::Shtrih,
       {.description = text::register_description_shtrih, .com_and_baud = true, .operator_password = true}},
      {FiscalKind::Dreamkas, {.description = text::register_description_dreamkas, .service_port = true}},
  };
  for (const auto& c : cases) {
    // FiscalKind is an enum, so it is cast to int for the trace to print.
    SCOPED_TRACE(static_cast<int>(c.kind));
    const RegisterForm form = register_form(c.kind);
    EXPECT_EQ(form, c.form);
    // None of the descriptions may name a Windows-only driver, file or port term, since the texts
    // point to the Linux driver.
    for (std::string_view windows : {"Windows", ".dll", "DrvFR", "x64", "COM-драйвер"})
      EXPECT_EQ(form.description.find(windows), std::string_view::npos) << windows;
  }
  EXPECT_NE(register_form(FiscalKind::Atol).description.find("абсолютный путь к libfptr10.so"), std::string_view::npos);
  // The note embeds the helper program's path exactly as it was passed in.
  EXPECT_EQ(shtrih_host_note("/usr/libexec/brovik-retail/shtrih-driver-host"),
            "Программа драйвера: /usr/libexec/brovik-retail/shtrih-driver-host. Настройте имя и ИНН оператора для его "
            "пароля в официальном драйвере.");
}

// choose_register_kind returns false and changes nothing when the family stays the same. On a
// change it puts the service port back to 8088 and keeps every other field. Switching back to
// VikiDriver therefore keeps 8088, not the earlier 9000.
TEST(RegisterSettingsRules, AnotherFamilyStartsTheServicePortAgainAndKeepsTheRest) {
  Config config = connection(FiscalKind::Dreamkas);  // service port 9000
  EXPECT_FALSE(choose_register_kind(config, FiscalKind::Dreamkas));
  EXPECT_EQ(config.service_port, 9000);  // the same family changes nothing

  EXPECT_TRUE(choose_register_kind(config, FiscalKind::Atol));
  Config expected = connection(FiscalKind::Atol);
  expected.service_port = 8088;
  EXPECT_EQ(config, expected);
  EXPECT_TRUE(choose_register_kind(config, FiscalKind::Dreamkas));
  EXPECT_EQ(config.service_port, 8088);
  EXPECT_EQ(config.serial, "00106712345");
  EXPECT_EQ(config.cashier, "Иванова А. А.");
}

// Typed values are clamped, not wrapped. The COM port runs from 1 to 256 and the service port from
// 1 to 65535, so -5 and 0 become 1 and 1'000'000'000'000 becomes each range's top.
TEST(RegisterSettingsRules, NumberFieldsKeepTheirRanges) {
  struct Case {
    std::int64_t typed;
    std::uint16_t com, service_port;
  };
  constexpr Case cases[] = {
      {-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {256, 256, 256}, {257, 256, 257}, {65535, 256, 65535}, {65536, 256, 65535},
      {1'000'000'000'000, 256, 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(clamp_com_port(c.typed), c.com);
    EXPECT_EQ(clamp_service_port(c.typed), c.service_port);
  }
}

// Settings holds the tax system, the VAT rate and whether the card prices are confirmed. A missing
// choice or an unconfirmed price gives sale_settings_incomplete, even without a session;
// session_invalid comes only once all three are set.
TEST(RegisterSettingsRules, SaleSettingsNeedTheTaxSystemTheVatAndTheCardPricesThenTheSession) {
  using checkout::Settings;
  using checkout::TaxSystem;
  using checkout::VatRate;
  const std::string incomplete(text::sale_settings_incomplete);
  const std::string session(text::session_invalid);
  struct Case {
    std::string_view name;
    Settings settings;
    bool session;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {"all chosen", {TaxSystem::SimplifiedIncome, VatRate::None, true}, true, std::nullopt},
      {"no VAT is a rate of its own", {TaxSystem::Patent, VatRate::None, true}, true, std::nullopt},
      {"nothing chosen", {}, true, incomplete},
      {"no tax system", {std::nullopt, VatRate::TwentyTwo, true}, true, incomplete},
      {"no VAT rate", {TaxSystem::General, std::nullopt, true}, true, incomplete},
      {"both chosen, the card prices not confirmed", {TaxSystem::General, VatRate::TwentyTwo, false}, true, incomplete},
      {"the choice is checked before the session", {TaxSystem::General, VatRate::Ten, false}, false, incomplete},
      {"without a session", {TaxSystem::Agricultural, VatRate::Seven, true}, false, session},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sale_settings_refusal(c.settings, c.session), c.refusal);
  }
}

TEST(RegisterSettingsRules, DropDownsListEveryChoiceInOrderByItsShownName) {
  // Maps each value of a list through its naming function, keeping the list's order, so the check
  // covers both the names and their order.
  const auto names = [](const auto& values, auto name) {
    std::vector<std::string_view> out;
    for (auto value : values) out.push_back(name(value));
    return out;
  };
  using V = std::vector<std::string_view>;
  EXPECT_EQ(names(kRegisterKinds, register_kind_name),
            (V{"АТОЛ · ДККТ 10", "Эвотор Power · внешний ФР", "Штрих-М · Драйвер ККТ",
               "Дримкас / Viki Print · VikiDriver"}));
  // The lambdas fix the argument's enum type, since these naming functions are also called below
  // with std::nullopt.
  EXPECT_EQ(names(kTaxSystems, [](checkout::TaxSystem t) { return tax_system_name(t); }),
            (V{"ОСНО", "УСН доходы", "УСН доходы минус расходы", "ЕСХН", "Патент"}));
  EXPECT_EQ(names(kVatRates, [](checkout::VatRate v) { return vat_rate_name(v); }),
            (V{"Без НДС", "НДС 0%", "НДС 10%", "НДС 22%", "НДС 5%", "НДС 7%"}));
  // With nothing chosen, each drop-down shows a prompt instead of a value.
  EXPECT_EQ(tax_system_name(std::nullopt), "Выберите СНО");
  EXPECT_EQ(vat_rate_name(std::nullopt), "Выберите НДС");
}

}  // namespace
}  // namespace brovik::app
