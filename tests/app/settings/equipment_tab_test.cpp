// The equipment tab as the cashier uses it: the connection typed and checked through the
// register worker, refused saves that store nothing, the form closed while the register works,
// the sale settings taking effect only once saved, and the label printer chosen and kept.
#include <gtest/gtest.h>

#include "app/headless_ui.hpp"
#include "app/labels/texts.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/texts.hpp"
#include "app/register/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/settings/settings.hpp"
#include "app/settings/texts.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/retail_window.hpp"
#include "app/window/screens.hpp"
#include "app/window/texts.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

// The path of the settings tab's scrolling child window, used both to find items and to scroll
// that window.
constexpr std::string_view kTab = "central/settings-scroll";

// Sign-in happens in the constructor, and every test here starts on the equipment tab of the
// selected store's settings.
class EquipmentTab : public ::testing::Test, public SignedInWindow {
 protected:
  EquipmentTab() {
    sign_in();
    app().section = Section::SettingsPage;
    // Tab 1 is the equipment tab; the account tests below switch to tab 0.
    settings_of(app()).tab = 1;
    // Worker events are polled at the start of each frame, so an answer queued through peers()
    // takes effect on the next ui_.frame().
    ui_.draw_with(app(), [this] {
      poll_worker_events(app());
      draw_frame(app(), false);
    });
    ui_.frame();
  }

  // The item scrolled into the tab's view first, as the cashier would scroll to it.
  ImRect in_view(std::string_view label) {
    // An item that was not drawn has zero area; this returns it as it is, and so does an item
    // already visible or a missing window.
    ImRect rect = ui_.item(kTab, label);
    ImGuiWindow* tab = ui_.window(kTab);
    if (tab == nullptr || rect.GetArea() == 0.0f || rect.Max.y <= tab->InnerRect.Max.y) return rect;
    // Scrolls the item's bottom edge to 40 px above the window's inner bottom. For example, with
    // the item ending at 900, the inner rect at 800 and the scroll at 0, the new scroll is 140.
    // One frame is then drawn so the item can be measured again.
    ImGui::SetScrollY(tab, tab->Scroll.y + rect.Max.y - tab->InnerRect.Max.y + 40.0f);
    ui_.frame();
    return ui_.item(kTab, label);
  }
  void click(std::string_view label) { ui_.click(in_view(label)); }
  void type_into(std::string_view field, const char* typed) {
    click(field);
    ui_.type(typed);
  }
  // Opens the drop-down and clicks the entry (the `index`-th of a list that numbers its
  // entries); false when the list did not open.
  bool choose(std::string_view combo, std::string_view entry, std::optional<int> index = std::nullopt) {
    click(combo);
    // The combo's popup window exists only when the list opened; a disabled combo never opens it.
    if (ui_.window("##Combo_") == nullptr) return false;
    ui_.click(index ? ui_.item("##Combo_", *index, entry) : ui_.item("##Combo_", entry));
    return true;
  }
  fiscal::Config stored_connection(std::uint64_t store) {
    auto config = load_fiscal_config(*app().local_store, fiscal_config_key(store));
    // A failed load is reported, and a default config is returned so the comparisons after it
    // still run.
    EXPECT_TRUE(config);
    return config ? config.value() : fiscal::Config{};
  }
  checkout::Settings stored_sale_settings() {
    auto settings = load_checkout_settings(*app().local_store, checkout_settings_key(kStore));
    // Same pattern as stored_connection: a failed load is reported and the default settings are
    // returned.
    EXPECT_TRUE(settings);
    return settings ? settings.value() : checkout::Settings{};
  }
  // The ATOL connection of the register at the counter, typed into the form.
  void type_atol_connection() {
    // Each field is clicked into before typing, so focus moves with every field.
    type_into("##fiscal-serial", "00106700000001");
    type_into("##fiscal-library", "/opt/atol/libfptr10.so");
    type_into("##fiscal-cashier", "Демо Кассир");
  }

  HeadlessUi ui_;
};

// One click both stores the typed connection for the selected store and sends a single Status
// command that carries it.
TEST_F(EquipmentTab, TheCheckSendsTheTypedConnectionAfterSavingIt) {
  type_atol_connection();
  click(text::check_register_connection);
  auto sent = sent_to_register();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].operation, fiscal::FiscalOperation::Status);
  EXPECT_EQ(sent[0].warehouse_id, kStore);
  EXPECT_EQ(sent[0].config.serial, "00106700000001");
  EXPECT_EQ(sent[0].config.library, "/opt/atol/libfptr10.so");
  EXPECT_EQ(sent[0].config.cashier, "Демо Кассир");
  // The stored config and the sent config must be identical, so the check always tests what was
  // saved.
  EXPECT_EQ(stored_connection(kStore), sent[0].config);
  EXPECT_TRUE(register_of(app()).fiscal_busy);
  EXPECT_EQ(register_of(app()).status, text::register_checking);
}

TEST_F(EquipmentTab, TheRegistersAnswerIsShownUnderTheForm) {
  type_atol_connection();
  click(text::check_register_connection);
  auto sent = sent_to_register();
  ASSERT_EQ(sent.size(), 1u);
  // Carries the generation of the command that was sent, so the answer matches the outstanding
  // check.
  fiscal::FiscalEvent answer{.generation = sent[0].generation,
                             .warehouse_id = kStore,
                             .operation = fiscal::FiscalOperation::Status,
                             .result = fiscal::State{.serial = "00106700000001", .shift = fiscal::ShiftState::Closed}};
  ASSERT_TRUE(peers().fiscal.answer(std::move(answer)));
  // One frame is enough: the poll at the start of the frame applies the answer.
  ui_.frame();
  EXPECT_FALSE(register_of(app()).fiscal_busy);
  EXPECT_EQ(register_of(app()).status, text::register_checked);
  EXPECT_GT(ui_.item(kTab, text::check_register_connection).GetArea(), 0.0f);
  // Shown as the state row's text: the check button is enabled again and a second check goes.
  click(text::check_register_connection);
  // After the answer a second check goes out, exactly one command.
  EXPECT_EQ(sent_to_register().size(), 1u);
}

// While a check is outstanding, clicks on check and save and typing into the serial change nothing
// and send nothing.
TEST_F(EquipmentTab, WhileACheckIsOutTheFormTakesNoClickNorKey) {
  type_atol_connection();
  click(text::check_register_connection);
  ASSERT_EQ(sent_to_register().size(), 1u);
  ASSERT_TRUE(register_of(app()).fiscal_busy);
  // The in-memory config is captured here to prove the typed "9" never reached it.
  const fiscal::Config before = register_of(app()).config;
  click(text::check_register_connection);
  click(text::save_register_connection);
  type_into("##fiscal-serial", "9");
  EXPECT_TRUE(sent_to_register().empty());
  EXPECT_EQ(register_of(app()).config, before);
  EXPECT_EQ(register_of(app()).status, text::register_checking);
  // The spinner shows that the form is in its busy state rather than simply idle.
  EXPECT_TRUE(spinner_drawn());
}

TEST_F(EquipmentTab, ARefusedSaveStoresNothingAndKeepsWhatWasTyped) {
  struct Case {
    std::string_view name;
    const char* serial;
    const char* inn;
    std::string_view shown;
  };
  const Case cases[] = {
      {"letters in the serial number", "00106A", "", "Проверьте заводской номер кассы, порт и реквизиты кассира."},
      {"an INN of eleven digits", "00106700000001", "77000000001",
       "Проверьте заводской номер кассы, порт и реквизиты кассира."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is shared between cases, so the config and state are reset before each one.
    register_of(app()).config = fiscal::Config{};
    // A confirmed state is set so that clearing it on the refused save can be seen.
    register_of(app()).state = fiscal::State{.serial = "1", .shift = fiscal::ShiftState::Open};
    ui_.frame();
    type_into("##fiscal-serial", c.serial);
    // The first case types an empty INN, so only its lettered serial is at fault.
    type_into("##fiscal-cashier-inn", c.inn);
    type_into("##fiscal-library", "/opt/atol/libfptr10.so");
    click(text::save_register_connection);
    EXPECT_EQ(register_of(app()).status, c.shown);
    EXPECT_FALSE(register_of(app()).state);
    // What was typed stays in the form even though the save was refused.
    EXPECT_EQ(register_of(app()).config.serial, c.serial);
    EXPECT_EQ(stored_connection(kStore), fiscal::Config{});
    // A check after a refused save is refused too and sends nothing.
    click(text::check_register_connection);
    EXPECT_TRUE(sent_to_register().empty());
  }
}

// Saving writes the connection under the selected store's key only, and it does not contact the
// register.
TEST_F(EquipmentTab, ASavedConnectionBelongsToItsStoreAlone) {
  type_atol_connection();
  click(text::save_register_connection);
  EXPECT_EQ(register_of(app()).status, "Настройки кассы сохранены для этого магазина.");
  EXPECT_EQ(stored_connection(kStore), register_of(app()).config);
  EXPECT_EQ(stored_connection(kOtherStore), fiscal::Config{});
  EXPECT_TRUE(sent_to_register().empty());
}

TEST_F(EquipmentTab, AnotherFamilyShowsItsFieldsAndStartsItsPortAgain) {
  // Starts from a Dreamkas config with a port and a confirmed state, then switches the family
  // through the combo.
  register_of(app()).config.kind = fiscal::FiscalKind::Dreamkas;
  register_of(app()).config.service_port = 9000;
  register_of(app()).config.serial = "123";
  register_of(app()).state = fiscal::State{.serial = "123", .shift = fiscal::ShiftState::Open};
  ui_.frame();
  EXPECT_GT(ui_.item(kTab, "##fiscal-service-port").GetArea(), 0.0f);
  EXPECT_EQ(ui_.item(kTab, "##fiscal-library").GetArea(), 0.0f);
  ASSERT_TRUE(choose("##fiscal-kind", "АТОЛ · ДККТ 10"));
  EXPECT_EQ(register_of(app()).config.kind, fiscal::FiscalKind::Atol);
  // Switching to ATOL sets the port to 8088 and clears the confirmed state, but the serial is
  // kept.
  EXPECT_EQ(register_of(app()).config.service_port, 8088);
  EXPECT_EQ(register_of(app()).config.serial, "123");
  EXPECT_FALSE(register_of(app()).state);
  EXPECT_GT(ui_.item(kTab, "##fiscal-library").GetArea(), 0.0f);
  EXPECT_EQ(ui_.item(kTab, "##fiscal-service-port").GetArea(), 0.0f);
  // Each family shows its own fields. Shtrih-M shows the COM port, the baud rate and the operator
  // password.
  ASSERT_TRUE(choose("##fiscal-kind", "Штрих-М · Драйвер ККТ"));
  EXPECT_GT(ui_.item(kTab, "##fiscal-com").GetArea(), 0.0f);
  ASSERT_TRUE(choose("##fiscal-baud", "9600"));
  EXPECT_EQ(register_of(app()).config.baud, 9600u);
  EXPECT_GT(ui_.item(kTab, "##operator-password").GetArea(), 0.0f);
}

// A save is refused until card prices in rubles are confirmed. Until a save succeeds, nothing is
// stored and the applied sale settings stay at their defaults.
TEST_F(EquipmentTab, SaleSettingsTakeEffectOnlyOnceSaved) {
  ASSERT_TRUE(choose("##checkout-sno", "УСН доходы"));
  ASSERT_TRUE(choose("##checkout-vat", "Без НДС"));
  click(text::save_sale_settings);
  EXPECT_EQ(payment_of(app()).settings_status,
            "В настройках магазина выберите СНО и НДС и подтвердите использование цены карточки в рублях.");
  EXPECT_EQ(payment_of(app()).status, "") << "the sale's own line, shown in the cart and the cash window";
  EXPECT_EQ(stored_sale_settings(), checkout::Settings{});
  EXPECT_EQ(payment_of(app()).sale_settings, checkout::Settings{});

  click(text::card_prices_rub);
  const checkout::Settings chosen{.system = checkout::TaxSystem::SimplifiedIncome,
                                  .vat = checkout::VatRate::None,
                                  .card_prices_rub = true};
  // Ticking the box changes only the form, not the applied settings.
  EXPECT_EQ(payment_of(app()).sale_settings, checkout::Settings{});
  click(text::save_sale_settings);
  EXPECT_EQ(payment_of(app()).settings_status, "Настройки продажи сохранены для магазина.");
  EXPECT_EQ(payment_of(app()).status, "");
  EXPECT_EQ(stored_sale_settings(), chosen);
  EXPECT_EQ(payment_of(app()).sale_settings, chosen);
  // The saved settings belong to kStore alone; the other store still loads the defaults.
  auto other = load_checkout_settings(*app().local_store, checkout_settings_key(kOtherStore));
  ASSERT_TRUE(other);
  EXPECT_EQ(other.value(), checkout::Settings{});
}

// Switching stores reloads both forms from the newly selected store's stored values, so unsaved
// edits are dropped.
TEST_F(EquipmentTab, TheFormsFollowTheSelectedStore) {
  type_atol_connection();
  click(text::save_register_connection);
  ASSERT_TRUE(choose("##checkout-sno", "Патент"));
  choose_store(app(), kOtherStore);
  ui_.frame();
  EXPECT_EQ(register_of(app()).config, fiscal::Config{});
  // The chosen tax system was never saved, so switching away discarded it.
  EXPECT_EQ(payment_of(app()).sale_settings_form.edited, checkout::Settings{});
  // Typed for the other store and left unsaved: nothing of it reaches the first.
  type_into("##fiscal-serial", "77");
  ASSERT_TRUE(choose("##checkout-vat", "НДС 10%"));
  choose_store(app(), kStore);
  ui_.frame();
  // Coming back brings back the connection that was saved for kStore.
  EXPECT_EQ(register_of(app()).config.serial, "00106700000001");
  EXPECT_EQ(payment_of(app()).sale_settings_form.edited, checkout::Settings{});
  EXPECT_EQ(stored_connection(kOtherStore), fiscal::Config{});
}

TEST_F(EquipmentTab, SaleSettingsAreClosedWhileAPaymentIsUnderWay) {
  struct Case {
    std::string_view name;
    void (*start)(RetailApp&);
  };
  // Each of these three conditions on its own closes the sale settings.
  const Case cases[] = {
      {"a checkout command out", [](RetailApp& a) { payment_of(a).checkout_busy = true; }},
      {"the payment window open", [](RetailApp& a) { payment_of(a).prepared_intent.emplace(); }},
      {"a recorded checkout", [](RetailApp& a) { payment_of(a).active_checkout.emplace(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All three conditions and the status are cleared first, so only the case's own condition is
    // in force.
    payment_of(app()).checkout_busy = false;
    payment_of(app()).prepared_intent.reset();
    payment_of(app()).active_checkout.reset();
    payment_of(app()).settings_status.clear();
    c.start(app());
    ui_.frame();
    // The combo does not open, and the clicks that follow change neither the form nor the status.
    EXPECT_FALSE(choose("##checkout-sno", "ОСНО"));
    click(text::card_prices_rub);
    click(text::save_sale_settings);
    EXPECT_EQ(payment_of(app()).sale_settings_form.edited, checkout::Settings{});
    EXPECT_TRUE(payment_of(app()).settings_status.empty());
  }
}

TEST_F(EquipmentTab, TheChosenPrinterIsKeptOnceSavedAsTheDefault) {
  click(text::label_refresh_printers);
  // The received pair holds the command's generation first and the command second; the answer
  // below reuses that generation.
  auto listed = peers().print.commands().try_receive().value;
  ASSERT_TRUE(listed);
  EXPECT_TRUE(std::holds_alternative<printing::print_command::ListPrinters>(listed->second));
  EXPECT_TRUE(labels_of(app()).print_busy);
  ASSERT_TRUE(peers().print.answer(printing::PrintEvent{
      .generation = listed->first,
      .kind = printing::PrintKind::ListPrinters,
      .result = printing::PrintOutcome{printing::PrintersListed{{"Godex G500", "Zebra ZD421"}}}}));
  ui_.frame();
  // Index 1 picks the second listed printer.
  ASSERT_TRUE(choose("##label-printer", "Zebra ZD421", 1));
  EXPECT_EQ(labels_of(app()).print_settings.printer, "Zebra ZD421");
  auto stored = load_print_settings(*app().local_store, kPrintSettingsKey);
  ASSERT_TRUE(stored);
  // Choosing a printer changes only the in-memory settings; storage still holds the empty printer
  // until it is saved.
  EXPECT_EQ(stored.value().printer, "");
  click(text::save_default_printer);
  EXPECT_EQ(labels_of(app()).card_status, "Настройки печати сохранены.");
  // The save message appears on the tab's own line; the label dialog's status stays empty.
  EXPECT_EQ(labels_of(app()).status, "") << "the label dialog's own line";
  stored = load_print_settings(*app().local_store, kPrintSettingsKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored.value().printer, "Zebra ZD421");
}

TEST_F(EquipmentTab, TheSaleAndTheLabelDialogKeepTheirTextsToThemselves) {
  // A window knows the size of what it holds from its frame before.
  ui_.frame();
  // The baseline height of the tab's content before any long status text is set.
  const float height = ui_.window(kTab)->ContentSize.y;
  ASSERT_GT(height, 0.0f);
  // Long lines of the sale and of the label dialog take no room in the tab: it does not show them.
  payment_of(app()).status = std::string(text::receipt_after_confirm) + " " + std::string(text::receipt_after_confirm);
  labels_of(app()).status = std::string(text::label_queued) + " " + std::string(text::label_queued);
  // Two frames are needed because the content size shows what was drawn in the frame before.
  ui_.frame();
  ui_.frame();
  EXPECT_EQ(ui_.window(kTab)->ContentSize.y, height);
  // Its own do.
  payment_of(app()).settings_status = payment_of(app()).status;
  labels_of(app()).card_status = labels_of(app()).status;
  ui_.frame();
  ui_.frame();
  // The same long texts, moved into the tab's own status lines, make the content taller.
  EXPECT_GT(ui_.window(kTab)->ContentSize.y, height);
}

TEST_F(EquipmentTab, TheAccountTabSwitchesTheAutomaticCatalogueRefresh) {
  settings_of(app()).tab = 0;
  ui_.frame();
  // Each click flips the switch.
  click(text::auto_refresh_catalogue);
  EXPECT_TRUE(settings_of(app()).auto_refresh);
  click(text::auto_refresh_catalogue);
  EXPECT_FALSE(settings_of(app()).auto_refresh);
}

// The refresh belongs to a session: signed out, the account tab's switch takes no click.
TEST_F(EquipmentTab, TheAutomaticRefreshSwitchIsOffLimitsWhileSignedOut) {
  // The settings section drawn by itself, as it draws whatever the session (the router shows
  // it only in a session).
  ui_.draw_with(app(), [this] {
    // Without the router, the settings section is drawn even when signed out, so the switch can be
    // reached with no session.
    ImGui::Begin("central");
    show_settings_section(app());
    ImGui::End();
  });
  for (const bool signed_in : {false, true}) {
    SCOPED_TRACE(signed_in ? "signed in" : "signed out");
    // Signed out first and signed in second, so each case starts from the state the other left
    // behind.
    if (signed_in)
      sign_in();
    else
      end_session(app(), {});
    settings_of(app()).tab = 0;
    ui_.frame();
    click(text::auto_refresh_catalogue);
    // The click turns the refresh on only in a session.
    EXPECT_EQ(settings_of(app()).auto_refresh, signed_in);
  }
}

TEST_F(EquipmentTab, PrintersAreNotAskedForWhileThePrintWorkerIsBusy) {
  // With the print worker busy, the refresh button sends no ListPrinters command.
  labels_of(app()).print_busy = true;
  ui_.frame();
  click(text::label_refresh_printers);
  EXPECT_FALSE(peers().print.commands().try_receive().value);
}

}  // namespace
}  // namespace brovik::app
