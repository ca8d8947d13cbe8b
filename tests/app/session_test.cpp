// The session's end: every field back to its signed-out value, the secrets' buffers zeroed,
// both generations raised and published to the workers; and the texts of the failures.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_fixture.hpp"
#include "store/drafts.hpp"

namespace brovik::app::testing {
namespace {

// One field of the state: how a session leaves it, and whether two states agree on it.
struct Field {
  // Printed by SCOPED_TRACE, so a failing check names the field it belongs to.
  const char* name;
  // Sets the field to a value that differs from a never-signed-in state; the first loop of the
  // reset test asserts that it does.
  std::function<void(RetailApp&)> touch;
  // For most fields this is plain equality, but for optionals, maps and the stock view only
  // presence or size is compared.
  std::function<bool(const RetailApp&, const RetailApp&)> same;
};

// Stringizes the member for the name, captures the value by copy so each touch can run any number
// of times, and compares with ==; fields that need other handling are written out by hand below.
#define FIELD(member, value) \
  Field { #member, [=](RetailApp& a) { a.member = value; }, [](const RetailApp& a, const RetailApp& b) { return a.member == b.member; } }

// Each value is chosen to differ from the signed-out default, and the test enforces this. The
// intent and product are built once and shared by several fields.
std::vector<Field> fields() {
  // The source of the cart lines, sale settings, register config and the prepared and active
  // checkouts below.
  const Intent intent = valid_intent();
  const Product product = sellable_product(10, "Футболка", 15000);
  return {
      FIELD(sale_scope, test_scope()),
      FIELD(section, Section::Shift),
      FIELD(settings_tab, 2),
      FIELD(selected_store, 3u),
      FIELD(status_text, "Импорт завершён"),
      FIELD(checkout_busy, true),
      FIELD(fiscal_busy, true),
      FIELD(print_busy, true),
      FIELD(password_input, Secret(std::string_view("пароль кассира"))),
      FIELD(code_input, Secret(std::string_view("123456"))),
      FIELD(show_password, true),
      FIELD(code_required, true),
      FIELD(yandex_challenge, Secret(std::string_view("challenge"))),
      FIELD(catalogue, std::vector<Product>{product}),
      FIELD(catalog_updated, "1700000000"),
      {"collapsed_groups", [](RetailApp& a) { a.collapsed_groups.insert({GroupKey::Kind::Family, 5}); },
       [](const RetailApp& a, const RetailApp& b) { return a.collapsed_groups == b.collapsed_groups; }},
      FIELD(picker_query, "футб"),
      FIELD(scan_input, "4600000000001"),
      FIELD(selected_product, product),
      FIELD(import_progress, api::ImportProgress{}),
      FIELD(import_started, std::chrono::steady_clock::time_point{}),
      FIELD(import_error, "Нет соединения"),
      FIELD(auto_refresh, true),
      {"stock_view", [](RetailApp& a) { a.stock_view = StockView{3, {}}; },
       [](const RetailApp& a, const RetailApp& b) { return a.stock_view.has_value() == b.stock_view.has_value(); }},
      FIELD(stock_status, "Остатки обновлены из Brovik"),
      FIELD(stock_loading, true),
      FIELD(cart_lines, intent.draft.lines),
      FIELD(selected_customer, (Customer{1, "Анна", "", ""})),
      FIELD(customers, std::vector<Customer>{(Customer{1, "Анна", "", ""})}),
      FIELD(customer_query, "Ан"),
      {"new_customer", [](RetailApp& a) { a.new_customer = {"Анна", "+7", "a@b"}; },
       [](const RetailApp& a, const RetailApp& b) {
         // Compares the three members one by one, so a customer counts as the same when its name,
         // phone and email all match.
         return a.new_customer.name == b.new_customer.name && a.new_customer.phone == b.new_customer.phone &&
                a.new_customer.email == b.new_customer.email;
       }},
      FIELD(new_customer_open, true),
      FIELD(clear_cart_confirm, true),
      FIELD(add_products_open, true),
      FIELD(received_input, "500"),
      FIELD(prepared_intent, intent),
      {"active_checkout", [intent](RetailApp& a) { a.active_checkout = ActiveCheckout{intent, CheckoutPhase::Paid}; },
       [](const RetailApp& a, const RetailApp& b) { return a.active_checkout.has_value() == b.active_checkout.has_value(); }},
      FIELD(preflight_passed, true),
      FIELD(checkout_status, "Касса проверена"),
      FIELD(cancel_dialog_open, true),
      FIELD(service_unreachable, true),
      FIELD(checkout_scope, (CheckoutScope{1, 2, 3})),
      FIELD(sale_settings, intent.settings),
      FIELD(outbox_count, 4u),
      FIELD(outbox_status, "Ожидают отправки в Brovik: 4"),
      FIELD(sales_window_open, true),
      FIELD(register_config, intent.config),
      FIELD(register_config_store, 3u),
      FIELD(register_status, "Состояние смены подтверждено кассой."),
      FIELD(register_state, (fiscal::State{"42", fiscal::ShiftState::Open, false})),
      FIELD(register_unconfirmed, true),
      FIELD(pending_shift_operation, fiscal::FiscalOperation::OpenShift),
      FIELD(operator_password, Secret(std::string_view("30"))),
      FIELD(photo_settings, (media::PhotoSettings{true, true, "/srv/photos", 2048})),
      {"photos", [](RetailApp& a) { a.photos[10] = photo_entry::Failed{"Нет"}; },
       [](const RetailApp& a, const RetailApp& b) { return a.photos.size() == b.photos.size(); }},
      FIELD(photo_product, product),
      FIELD(preload_running, true),
      FIELD(photo_status, "Предзагрузка: 0 из 3"),
      FIELD(print_settings, (printing::PrintSettings{"Этикетки", 7u})),
      FIELD(label_templates, std::vector<labels::LabelTemplate>(2)),
      FIELD(label_product, product),
      FIELD(printers, std::vector<std::string>{"Этикетки"}),
      FIELD(label_status, "Принтеры обновлены."),
      FIELD(rendered_pdf, "%PDF-1.7"),
      {"opened_pdf",
       [](RetailApp& a) {
         // ASSERT_TRUE inside a void lambda returns only from the lambda. If the write fails,
         // opened_pdf stays empty, and the check that the touch changed the field then fails.
         auto file = platform::TempFile::write_new("brovik-test-", ".pdf", "%PDF-1.7");
         ASSERT_TRUE(file);
         a.opened_pdf = std::move(file).value();
       },
       [](const RetailApp& a, const RetailApp& b) { return a.opened_pdf.has_value() == b.opened_pdf.has_value(); }},
      FIELD(selected_template, 1u),
      FIELD(label_copies, 3),
      FIELD(print_after_render, true),
  };
}

// What a session keeps across its reset.
std::vector<Field> kept_fields() {
  // These are touched before the reset. The test then expects the login to be unchanged afterwards
  // and both flags to be false.
  return {
      FIELD(login_input, "cashier@shop.ru"),
      FIELD(group_catalog, false),
      FIELD(main_busy, false),
  };
}

#undef FIELD

using SessionReset = AppTest;

// Touches every field, resets, and compares each field with a second state that was built but
// never signed in.
TEST_F(SessionReset, EveryFieldReturnsToItsSignedOutValue) {
  // A second state, never signed in, holds every initial value.
  auto [links, peers] = test_links();
  // Built from its own links and the fixture's clock, so nothing done to app() can reach it.
  const RetailApp fresh(std::move(links), clock());
  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    field.touch(app());
    // Without this guard, a touch that left the field at its initial value would make the later
    // comparison pass for nothing.
    ASSERT_FALSE(field.same(app(), fresh)) << "the touch must change the field";
  }
  // Runs after the first loop, so these touches cannot hide a field from fields() that failed to
  // change.
  for (const Field& field : kept_fields()) field.touch(app());
  // Copied before the reset so the value can be compared after it.
  const std::string login = app().login_input;

  reset_session_state(app());

  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    EXPECT_TRUE(field.same(app(), fresh));
  }
  EXPECT_EQ(app().login_input, login);
  EXPECT_FALSE(app().group_catalog);
  EXPECT_FALSE(app().main_busy);
  // The reset also drops the open account store.
  EXPECT_FALSE(app().local_store.has_value());
}

// The typed secrets must come out both empty and overwritten; emptiness alone would not show that
// the old bytes are gone.
TEST_F(SessionReset, WipesTheTypedSecretsInTheirBuffers) {
  app().password_input = Secret(std::string_view("очень длинный пароль кассира"));
  app().code_input = Secret(std::string_view("123456"));
  app().operator_password = Secret(std::string_view("30"));
  reset_session_state(app());
  EXPECT_TRUE(app().password_input.empty());
  EXPECT_TRUE(app().password_input.zeroed());
  EXPECT_TRUE(app().code_input.zeroed());
  EXPECT_TRUE(app().operator_password.zeroed());
  // The challenge is never set here, yet after the reset it must be absent.
  EXPECT_FALSE(app().yandex_challenge.has_value());
}

// Two resets on a fresh fixture are expected to leave each generation at 2, one step per reset.
// The print generation and the media worker's shared copy must carry the same number.
TEST_F(SessionReset, RaisesBothGenerationsAndPublishesThem) {
  // The cache is filled first, so clearing it during the reset can be seen.
  app().workers.media.shared->cache = media::PhotoCache{"/srv/photos", 1};
  reset_session_state(app());
  reset_session_state(app());
  EXPECT_EQ(app().session_generation, 2u);
  EXPECT_EQ(app().photo_generation, 2u);
  EXPECT_EQ(app().workers.print_generation->load(), 2u);
  // The shared media state is read under its own mutex, as a worker would read it.
  std::lock_guard lock(app().workers.media.shared->mutex);
  EXPECT_EQ(app().workers.media.shared->generation, 2u);
  EXPECT_FALSE(app().workers.media.shared->cache.has_value());
}

TEST_F(SessionReset, LeavesTheStoredDraftsAlone) {
  // Opens the account store that save_draft writes to through app().local_store.
  start_session();
  const auto lines = valid_intent().draft.lines;
  ASSERT_TRUE(save_draft(*app().local_store, 3, lines, std::nullopt));
  reset_session_state(app());
  // The reset dropped the app's store, so the account's store is opened afresh to read back what
  // was saved.
  LocalStore store = account_store();
  auto draft = load_draft(store, 3);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->lines, lines);
}

// A failure that carries a message shows that message as it is; each of the other kinds maps to a
// fixed text.
TEST(SessionTexts, EachFailureHasItsText) {
  struct Case {
    const char* name;
    SignInError error;
    std::string_view text;
  };
  const Case cases[] = {
      {"message", SignInError::message("Нет соединения с Brovik."), "Нет соединения с Brovik."},
      {"session invalid", SignInError::session_invalid(), "Сессия недействительна. Войдите в Brovik снова."},
      {"code required", SignInError::code_required(), "Введите код двухфакторной авторизации."},
      {"Brovik code required", SignInError::challenge_required(Secret(std::string_view("секрет-вызов"))),
       "Введите код двухфакторной авторизации Brovik."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(session_error_text(c.error), c.text);
  }
}

}  // namespace
}  // namespace brovik::app::testing
