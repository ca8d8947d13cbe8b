// The session's end: every field back to its signed-out value, the secrets' buffers zeroed,
// both generations raised and published to the workers; and the texts of the failures.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_fixture.hpp"
#include "printing/pdf_viewer.hpp"
#include "store/drafts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::app::testing {
namespace {

// One field of the state: how a session leaves it, and whether two states agree on it.
struct Field {
  const char* name;
  std::function<void(RetailApp&)> touch;
  std::function<bool(const RetailApp&, const RetailApp&)> same;
};

// A label shown by a stand-in viewer that takes it at once.
printing::PdfInViewer opened_label() {
  static const brovik::testing::TempFolder bin;
  // The folder is static, so every call shares it; the check skips the second create_symlink,
  // which would fail because the link already exists.
  if (!std::filesystem::exists(bin.path() / "xdg-open")) std::filesystem::create_symlink("/bin/true", bin.path() / "xdg-open");
  // With PATH holding only that folder, a viewer command named xdg-open that is looked up through
  // PATH resolves to /bin/true, which exits at once with success.
  brovik::testing::ScopedEnv path("PATH", bin.path().string());
  auto opened = printing::open_pdf_in_viewer("%PDF-1.7");
  // EXPECT rather than ASSERT because the function returns a value; on failure the error's display
  // text goes into the message.
  EXPECT_TRUE(opened) << opened.error().display();
  return std::move(opened).value();
}

// Builds a Field from a member path: the name is the path as written, touch assigns the value and
// same compares that member with ==. An argument that holds a comma, such as (Customer{1, "Анна",
// "", ""}), needs its own parentheses, or the preprocessor splits it into extra macro arguments.
#define FIELD(member, value) \
  Field { #member, [=](RetailApp& a) { a.member = value; }, [](const RetailApp& a, const RetailApp& b) { return a.member == b.member; } }

// Each touch sets a value that a signed-out window does not hold, and the first test checks this.
// Members written out by hand compare only presence, size or a few subfields, where a full == is
// not what this test checks.
std::vector<Field> fields() {
  // Built once and captured by copy in the lambdas, so every touch and the later checks see the
  // same intent and product.
  const Intent intent = valid_intent();
  const Product product = sellable_product(10, "Футболка", 15000);
  return {
      FIELD(sale_scope, test_scope()),
      FIELD(section, Section::Shift),
      FIELD(session->settings.tab, 2),
      FIELD(selected_store, 3u),
      FIELD(status_text, "Импорт завершён"),
      FIELD(session->payment.checkout_busy, true),
      FIELD(session->cash_register.fiscal_busy, true),
      FIELD(session->labels.print_busy, true),
      FIELD(kept->sign_in.password, Secret(std::string_view("пароль кассира"))),
      FIELD(kept->sign_in.code, Secret(std::string_view("123456"))),
      FIELD(kept->sign_in.show_password, true),
      FIELD(kept->sign_in.code_required, true),
      FIELD(kept->sign_in.yandex_challenge, Secret(std::string_view("challenge"))),
      FIELD(session->catalogue.catalog, Catalog::build({product})),
      {"catalogue build", [=](RetailApp& a) { catalogue_of(a).build.emplace(std::vector<Product>{product}); },
       [](const RetailApp& a, const RetailApp& b) { return catalogue_of(a).build.has_value() == catalogue_of(b).build.has_value(); }},
      FIELD(session->catalogue.updated, "1700000000"),
      {"collapsed_groups", [](RetailApp& a) { catalogue_of(a).collapsed_groups.insert({GroupKey::Kind::Family, 5}); },
       [](const RetailApp& a, const RetailApp& b) { return catalogue_of(a).collapsed_groups == catalogue_of(b).collapsed_groups; }},
      FIELD(session->catalogue.picker_query, "футб"),
      FIELD(session->cart.scan_input, "4600000000001"),
      FIELD(session->card.product, product),
      FIELD(session->catalogue.import_progress, api::ImportProgress{}),
      FIELD(session->catalogue.import_started, std::chrono::steady_clock::time_point{}),
      FIELD(session->catalogue.import_error, "Нет соединения"),
      FIELD(session->settings.auto_refresh, true),
      {"stock_view", [](RetailApp& a) { card_of(a).stock = StockView{3, {}}; },
       [](const RetailApp& a, const RetailApp& b) { return card_of(a).stock.has_value() == card_of(b).stock.has_value(); }},
      FIELD(session->card.stock_status, "Остатки обновлены из Brovik"),
      FIELD(session->card.stock_loading, true),
      FIELD(session->card.scrolled_for, 10u),
      FIELD(session->cart.lines, intent.draft.lines),
      FIELD(session->cart.customer, (Customer{1, "Анна", "", ""})),
      FIELD(session->cart.customers, std::vector<Customer>{(Customer{1, "Анна", "", ""})}),
      FIELD(session->cart.customer_query, "Ан"),
      {"new_customer", [](RetailApp& a) { cart_of(a).new_customer = {"Анна", "+7", "a@b"}; },
       [](const RetailApp& a, const RetailApp& b) {
         // Compares only name, phone and email, the three values the touch sets.
         return cart_of(a).new_customer.name == cart_of(b).new_customer.name && cart_of(a).new_customer.phone == cart_of(b).new_customer.phone &&
                cart_of(a).new_customer.email == cart_of(b).new_customer.email;
       }},
      FIELD(session->cart.new_customer_open, true),
      FIELD(session->cart.clear_cart_confirm, true),
      FIELD(session->cart.add_products_open, true),
      {"customer_choices", [](RetailApp& a) { cart_of(a).choices = {"Ан", {0}, false}; },
       [](const RetailApp& a, const RetailApp& b) {
         // Compares query, matches and stale, the three values the touch sets.
         return cart_of(a).choices.query == cart_of(b).choices.query &&
                cart_of(a).choices.matches == cart_of(b).choices.matches &&
                cart_of(a).choices.stale == cart_of(b).choices.stale;
       }},
      FIELD(session->cart.scan_failure, "Товар с таким штрихкодом не найден."),
      FIELD(session->payment.received_input, "500"),
      FIELD(session->payment.prepared_intent, intent),
      {"active_checkout", [intent](RetailApp& a) { payment_of(a).active_checkout = ActiveCheckout{intent, CheckoutPhase::Paid}; },
       [](const RetailApp& a, const RetailApp& b) { return payment_of(a).active_checkout.has_value() == payment_of(b).active_checkout.has_value(); }},
      FIELD(session->payment.preflight_passed, true),
      FIELD(session->payment.status, "Касса проверена"),
      FIELD(session->payment.settling_until, 1'767'000'120u),
      FIELD(session->payment.settings_status, "Настройки продажи сохранены для магазина."),
      FIELD(session->payment.cancel_dialog_open, true),
      FIELD(session->payment.service_unreachable, true),
      FIELD(session->payment.checkout_scope, (CheckoutScope{1, 2, 3})),
      FIELD(session->payment.sale_settings, intent.settings),
      FIELD(session->payment.sale_settings_form, (SaleSettingsForm{CheckoutScope{1, 2, 3}, intent.settings})),
      FIELD(session->payment.requisites, (RequisitesForm{42, "3522418899", "7", "3522418899", "7", true})),
      FIELD(session->sales.count, 4u),
      FIELD(session->sales.status, "Ожидают отправки в Brovik: 4"),
      FIELD(session->sales.sales_window_open, true),
      FIELD(session->cash_register.config, intent.config),
      FIELD(session->cash_register.config_store, 3u),
      FIELD(session->cash_register.status, "Состояние смены подтверждено кассой."),
      FIELD(session->cash_register.state, (fiscal::State{"42", fiscal::ShiftState::Open, false})),
      FIELD(session->cash_register.unconfirmed, true),
      FIELD(session->cash_register.pending_shift_operation, fiscal::FiscalOperation::OpenShift),
      FIELD(session->cash_register.operator_password, Secret(std::string_view("30"))),
      FIELD(session->photos.settings, (media::PhotoSettings{true, true, "/srv/photos", 2048})),
      FIELD(session->photos.form, (media::PhotoSettings{true, false, "/srv/edited", 4096})),
      FIELD(session->photos.drawn_now, (std::vector<std::uint64_t>{10})),
      FIELD(session->photos.drawn_before, (std::vector<std::uint64_t>{11})),
      {"photos", [](RetailApp& a) { photos_of(a).entries[10] = photo_entry::Failed{"Нет"}; },
       [](const RetailApp& a, const RetailApp& b) { return photos_of(a).entries.size() == photos_of(b).entries.size(); }},
      FIELD(session->photos.product, product),
      FIELD(session->photos.preload_running, true),
      FIELD(session->photos.status, "Предзагрузка: 0 из 3"),
      FIELD(session->labels.print_settings, (printing::PrintSettings{"Этикетки", 7u})),
      FIELD(session->labels.templates, std::vector<labels::LabelTemplate>(2)),
      FIELD(session->labels.product, product),
      FIELD(session->labels.printers, std::vector<std::string>{"Этикетки"}),
      FIELD(session->labels.status, "Принтеры обновлены."),
      FIELD(session->labels.card_status, "Настройки печати сохранены."),
      FIELD(session->labels.answer_to, LabelScreen::PrinterCard),
      FIELD(session->labels.rendered_pdf, "%PDF-1.7"),
      {"opened_pdf", [](RetailApp& a) { labels_of(a).opened_pdf = opened_label(); },
       [](const RetailApp& a, const RetailApp& b) { return labels_of(a).opened_pdf.has_value() == labels_of(b).opened_pdf.has_value(); }},
      FIELD(session->labels.opening_since, std::chrono::steady_clock::time_point{}),
      FIELD(session->labels.chosen, (TemplateChoice{7u})),
      FIELD(session->labels.copies, 3),
      FIELD(session->labels.print_after_render, true),
  };
}

// What a session keeps across its reset.
std::vector<Field> kept_fields() {
  // Touched before the reset and expected to survive it. With main_commands_out set to 0,
  // main_busy stays false afterwards. A fresh window starts busy, so this shows the counter is
  // kept rather than restored.
  return {
      FIELD(kept->sign_in.login, "cashier@shop.ru"),
      FIELD(kept->catalogue.group_catalog, false),
      FIELD(main_commands_out, 0u),
  };
}

#undef FIELD

using SessionReset = AppTest;

// A field missing from the reset shows up here as a touched value that still differs from the
// fresh window's.
TEST_F(SessionReset, EveryFieldReturnsToItsSignedOutValue) {
  // A second state, never signed in, holds every initial value.
  auto [links, peers] = test_links();
  // A separate RetailApp that never signs in. Its links come from their own test_links call, so
  // nothing it holds is shared with app().
  const RetailApp fresh(std::move(links), clock());
  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    // Touches accumulate on the one app, so after the loop every listed field holds its touched
    // value at once.
    field.touch(app());
    // Without this check, a touch that set the initial value would let the later equality pass
    // without proving that the reset did anything.
    ASSERT_FALSE(field.same(app(), fresh)) << "the touch must change the field";
  }
  // Applied after the check above and never compared with fresh, because these values are meant to
  // differ from a fresh window after the reset.
  for (const Field& field : kept_fields()) field.touch(app());
  const std::string login = sign_in_of(app()).login;

  reset_session_state(app());

  for (const Field& field : fields()) {
    SCOPED_TRACE(field.name);
    // Passes only if the reset gave the field back the value the fresh window was built with.
    EXPECT_TRUE(field.same(app(), fresh));
  }
  EXPECT_EQ(sign_in_of(app()).login, login);
  // A fresh window groups the catalogue (see the next test). Still false here means the reset left
  // the touched value alone.
  EXPECT_FALSE(catalogue_kept_of(app()).group_catalog);
  EXPECT_FALSE(main_busy(app()));
  // The reset drops the connection to the account's local store, although start_session is not
  // called in this test.
  EXPECT_FALSE(app().local_store.has_value());
}

// The signed-out window, field by field: the values a fresh window starts with and that the
// reset gives back (it replaces the session's slices by a fresh value).
TEST_F(SessionReset, TheSignedOutValues) {
  // A named predicate over one slice of the state, so each slice's failure is reported under its
  // own trace.
  struct Case {
    const char* name;
    std::function<bool(const RetailApp&)> holds;
  };
  // The register connection a fresh window starts with. It is captured by reference in the
  // register case and compared as a whole.
  const fiscal::Config atol_default{fiscal::FiscalKind::Atol, "", "", 1, 115200, "192.168.1.100", 8088, "", ""};
  const Case cases[] = {
      {"session generation 0", [](const RetailApp& a) { return a.session_generation == 0; }},
      {"photo generation 0", [](const RetailApp& a) { return a.photo_generation == 0; }},
      {"no scope, no store connection",
       [](const RetailApp& a) { return !a.sale_scope && !a.local_store; }},
      {"the sign-in page, no store, first settings tab, no automatic refresh",
       [](const RetailApp& a) {
         // A signed-out window opens on the Account section.
         return a.section == Section::Account && !a.selected_store && settings_of(a).tab == 0 &&
                !settings_of(a).auto_refresh;
       }},
      {"the main worker busy restoring, the others idle",
       [](const RetailApp& a) { return main_busy(a) && !payment_of(a).checkout_busy && !register_of(a).fiscal_busy && !labels_of(a).print_busy; }},
      {"empty status line", [](const RetailApp& a) { return a.status_text.empty(); }},
      {"empty sign-in form",
       [](const RetailApp& a) {
         const SignInForm& f = sign_in_of(a);
         // The secret fields are checked through empty(); whether their buffers were overwritten
         // is a separate test below.
         return f.login.empty() && f.password.empty() && f.code.empty() && !f.show_password && !f.code_required &&
                !f.yandex_challenge;
       }},
      {"grouped catalogue", [](const RetailApp& a) { return catalogue_kept_of(a).group_catalog; }},
      {"catalogue: no products, never imported, nothing typed or collapsed, no import, no refresh",
       [](const RetailApp& a) {
         const CatalogueState& c = catalogue_of(a);
         // updated, import_progress, import_started and import_error must all be empty. The first
         // test gives each of them a value, and this case checks they lose it.
         return c.catalog == Catalog::empty() && !c.build && !c.updated && c.collapsed_groups.empty() && c.picker_query.empty() &&
                !c.import_progress && !c.import_started && !c.import_error;
       }},
      {"product card: none, no stock",
       [](const RetailApp& a) {
         const ProductCardState& c = card_of(a);
         // scrolled_for is empty, so a fresh card has not scrolled for any product.
         return !c.product && !c.stock && c.stock_status.empty() && !c.stock_loading && !c.scrolled_for;
       }},
      {"cart: empty, no customer, forms empty and closed",
       [](const RetailApp& a) {
         const CartState& c = cart_of(a);
         // Every cart field the first test touches is covered here, including the scan input and
         // its failure text.
         return c.lines.empty() && !c.customer && c.customers.empty() && c.customer_query.empty() &&
                c.new_customer.name.empty() && c.new_customer.phone.empty() && c.new_customer.email.empty() &&
                !c.new_customer_open && !c.clear_cart_confirm && !c.add_products_open && c.scan_input.empty() &&
                c.scan_failure.empty();
       }},
      {"payment: nothing prepared or recorded, default settings",
       [](const RetailApp& a) {
         const PaymentState& p = payment_of(a);
         // The sale settings must equal a default-built checkout::Settings, and system and vat are
         // each also checked to be unset.
         return p.received_input.empty() && !p.prepared_intent && !p.active_checkout && !p.preflight_passed &&
                p.status.empty() && p.settings_status.empty() && !p.cancel_dialog_open && !p.service_unreachable && !p.checkout_scope &&
                p.sale_settings == checkout::Settings{} && !p.sale_settings.system && !p.sale_settings.vat;
       }},
      {"outbox: 0, no text, closed",
       [](const RetailApp& a) {
         const SalesState& o = sales_of(a);
         return o.count == 0 && o.status.empty() && !o.sales_window_open;
       }},
      {"register: the default connection, nothing known",
       [&](const RetailApp& a) {
         const RegisterState& r = register_of(a);
         // The operator password is checked through empty(); its buffer is covered by the secrets
         // test.
         return r.config == atol_default && !r.config_store && r.status.empty() && !r.state && !r.unconfirmed &&
                !r.pending_shift_operation && r.operator_password.empty();
       }},
      {"photos: off, 1024 MB, none asked",
       [](const RetailApp& a) {
         const PhotosState& p = photos_of(a);
         // The form starts equal to the saved settings, so a fresh photo tab shows no unsaved
         // edits.
         return p.settings == media::PhotoSettings{false, false, "", 1024} && p.form == p.settings &&
                p.entries.empty() && p.drawn_now.empty() && p.drawn_before.empty() && !p.product &&
                !p.preload_running && p.status.empty();
       }},
      {"labels: no printer or template, one copy",
       [](const RetailApp& a) {
         const LabelsState& l = labels_of(a);
         // answer_to starts at LabelScreen::Dialog and copies at 1. Every other label field starts
         // empty or false.
         return l.print_settings == printing::PrintSettings{} && l.templates.empty() && !l.product &&
                l.printers.empty() && l.status.empty() && l.card_status.empty() &&
                l.answer_to == LabelScreen::Dialog && !l.rendered_pdf && !l.opened_pdf && !l.opening_since &&
                !l.chosen && l.copies == 1 && !l.print_after_render;
       }},
  };
  // First pass: the fixture's own app, before any session, must already hold every value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.holds(app()));
  }
  // The reset gives every slice back as a fresh session holds it.
  start_session();
  // Makes main_busy true before the reset. The reset keeps this counter, so the busy case holds
  // again afterwards.
  app().main_commands_out = 1;
  reset_session_state(app());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("after a session: ") + c.name);
    // Skipped because the reset raises both generations. Their values after one reset are checked
    // below.
    if (std::string_view(c.name).find("generation") != std::string_view::npos) continue;
    EXPECT_TRUE(c.holds(app()));
  }
  // Raised by one from 0. This shows start_session left the session generation at 0 and only the
  // reset raised it.
  EXPECT_EQ(app().session_generation, 1u);
  EXPECT_EQ(app().photo_generation, 1u);
}

TEST_F(SessionReset, WipesTheTypedSecretsInTheirBuffers) {
  // The first check below, empty(), would also pass for a value that was only cleared; zeroed()
  // checks that its buffer was overwritten as well.
  sign_in_of(app()).password = Secret(std::string_view("очень длинный пароль кассира"));
  sign_in_of(app()).code = Secret(std::string_view("123456"));
  register_of(app()).operator_password = Secret(std::string_view("30"));
  reset_session_state(app());
  EXPECT_TRUE(sign_in_of(app()).password.empty());
  EXPECT_TRUE(sign_in_of(app()).password.zeroed());
  EXPECT_TRUE(sign_in_of(app()).code.zeroed());
  EXPECT_TRUE(register_of(app()).operator_password.zeroed());
  // The challenge is an optional, and the reset leaves it without a value.
  EXPECT_FALSE(sign_in_of(app()).yandex_challenge.has_value());
}

TEST_F(SessionReset, RaisesBothGenerationsAndPublishesThem) {
  // Gives the media worker's shared state a cache, so that clearing it is visible after the
  // resets.
  app().workers->media.shared->cache = media::PhotoCache{"/srv/photos", 1};
  reset_session_state(app());
  // Two resets in a row show that each one adds one, instead of setting a fixed value: 0 → 1 → 2.
  reset_session_state(app());
  EXPECT_EQ(app().session_generation, 2u);
  EXPECT_EQ(app().photo_generation, 2u);
  // The print workers read the generation from an atomic, so it is read here with load().
  EXPECT_EQ(app().workers->print_generation->load(), 2u);
  // The media generation and cache sit behind the shared mutex, so both are read while it is held.
  std::lock_guard lock(app().workers->media.shared->mutex);
  EXPECT_EQ(app().workers->media.shared->generation, 2u);
  // The reset drops the cache along with raising the generation.
  EXPECT_FALSE(app().workers->media.shared->cache.has_value());
}

TEST_F(SessionReset, LeavesTheStoredDraftsAlone) {
  start_session();
  const auto lines = valid_intent().draft.lines;
  // Saved for store 3 through the local store that start_session opened. The reset then empties
  // app().local_store.
  ASSERT_TRUE(save_draft(*app().local_store, 3, lines, std::nullopt));
  reset_session_state(app());
  // Opened anew because app().local_store no longer holds a connection. The draft can only come
  // from what was stored before the reset.
  LocalStore store = account_store();
  auto draft = load_draft(store, 3);
  ASSERT_TRUE(draft);
  // The saved lines come back unchanged, so the reset neither deleted nor rewrote the stored
  // draft.
  EXPECT_EQ(draft->lines, lines);
}

}  // namespace
}  // namespace brovik::app::testing
