// The cash sale's preparation after a fresh account check: the cart checked against the
// account and the local catalogue, each refusal one text, and the prepared intent stored as the
// draft before the register check is sent.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/drafts.hpp"

namespace brovik::app::testing {
namespace {

class SaleIntent : public AppTest {
 protected:
  // Builds a cart the checks can sell. The session and main commands start first and the worker's
  // follow-ups are taken up. Only then are the register, the sale settings, the catalogue and the
  // cart filled from one valid_intent, so every test begins from a single intent whose products
  // the catalogue holds line for line.
  SaleIntent() {
    start_session();
    main_commands();
    poll_worker_events(app());  // the follow-ups take up the store before the cashier configures it
    const Intent intent = valid_intent();
    register_of(app()).config = intent.config;
    payment_of(app()).sale_settings = intent.settings;
    // The catalogue is built from the cart's own products, so every cart line finds its product
    // until a test changes products_ and calls set_catalogue again.
    for (const CartLine& line : intent.draft.lines) products_.push_back(line.product);
    set_catalogue(products_);
    cart_of(app()).lines = intent.draft.lines;
  }

  // What the catalogue holds; a test changes it and sets it again.
  std::vector<Product> products_;

  // The main worker's answer to the cash button: the account as the service describes it now.
  void account_checked(api::SaleScope scope = test_scope()) {
    // The account arrives as the main worker's event, not set on the app, so the preparation runs
    // the way a real refresh reaches it. A send that is not taken stops the test, since nothing
    // would be prepared.
    ASSERT_EQ(peers().main_events.try_send(worker::event::AccountRefreshed{api::AccountCheck{std::move(scope), false}}),
              TrySend::Sent);
    // Only this poll lets the app handle the event; every check after account_checked reads the
    // state it leaves.
    poll_worker_events(app());
  }

  // Every later write of a draft fails inside SQLite, as a full disk or a damaged file would;
  // `false` lets them through again.
  void refuse_draft_writes(bool refuse) {
    // A connection of its own to the app's database file; triggers live in the file, so they reach
    // the app's own writes.
    brovik::testing::RawDb raw(db_path(1, 2));
    // INSERT and UPDATE are both refused, so a new draft and an overwritten one fail alike. The
    // DROP form uses IF EXISTS, so turning refusal off when it was never on does nothing, which
    // the refusal loop relies on after every case.
    raw.exec(refuse ? "CREATE TRIGGER refuse_draft_insert BEFORE INSERT ON drafts BEGIN SELECT RAISE(ABORT, 'full'); END;"
                      "CREATE TRIGGER refuse_draft_update BEFORE UPDATE ON drafts BEGIN SELECT RAISE(ABORT, 'full'); END;"
                    : "DROP TRIGGER IF EXISTS refuse_draft_insert; DROP TRIGGER IF EXISTS refuse_draft_update;");
  }
};

TEST_F(SaleIntent, APreparedSaleIsStoredAndCheckedOnTheRegister) {
  // A later import moved the T-shirt to another brand; the cart keeps its price.
  products_[0].details.brand_id = 77;
  // The catalogue's price now differs from the cart's, yet the total below stays 30500: the intent
  // keeps the cart's prices while taking the catalogue's other details.
  products_[0].reference_price_minor = 99999;
  set_catalogue(products_);
  payment_of(app()).received_input = "500";
  // With the cart, register, settings and catalogue in place, this one account check is what
  // prepares the sale.
  account_checked();
  ASSERT_TRUE(payment_of(app()).prepared_intent.has_value()) << payment_of(app()).status;
  const Intent& intent = *payment_of(app()).prepared_intent;
  EXPECT_EQ(intent.total_minor, 30500);
  EXPECT_EQ(intent.received_minor, 30500);
  EXPECT_EQ(intent.organization_id, 4u);
  EXPECT_EQ(intent.seller_inn, "7707083893");
  EXPECT_EQ(intent.created_at, kNow);
  // The catalogue's new brand reaches the intent's lines, and the next check shows the cart itself
  // now holds those same lines.
  EXPECT_EQ(intent.draft.lines[0].product.details.brand_id, 77u);
  EXPECT_EQ(cart_of(app()).lines, intent.draft.lines);
  // A prepared sale clears the amount typed.
  EXPECT_EQ(payment_of(app()).received_input, "");
  // The draft is stored under store 3, holding exactly the intent's lines.
  auto draft = load_draft(*app().local_store, 3);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->lines, intent.draft.lines);
  // The first command on the checkout worker's channel must be the register check for this very
  // intent; std::get throws if it is another kind.
  auto sent = peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(std::get<checkout::PreflightCommand>(*sent).intent, intent);
  // checkout_busy stays set while the register check is out; the refusal cases show a busy
  // checkout refused with the busy text.
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  EXPECT_EQ(payment_of(app()).status, "Проверяем кассу до приёма денег…");
}

// The receipt names the seller the catalogue names now: a later import that moved the cart's
// products to another organisation sells them under it, with its INN, at the cart's prices.
TEST_F(SaleIntent, ProductsMovedToAnotherOrganisationAreSoldUnderIt) {
  // Every cart product moves to organisation 5 in the catalogue only; the cart lines are left as
  // they were.
  for (Product& product : products_) product.details.organization_id = 5;
  set_catalogue(products_);
  api::SaleScope account = test_scope();
  // The account must let the warehouse serve organisation 5 and must list it with an INN; the
  // refusal cases show an organisation the account does not list refused with the missing-INN
  // text.
  account.warehouses[0].organization_ids->push_back(5);
  account.organizations.push_back({5, api::OrganizationInfo{"7736207543"}});
  account_checked(std::move(account));
  ASSERT_TRUE(payment_of(app()).prepared_intent.has_value()) << payment_of(app()).status;
  const Intent& intent = *payment_of(app()).prepared_intent;
  EXPECT_EQ(intent.organization_id, 5u);
  EXPECT_EQ(intent.seller_inn, "7736207543");
  EXPECT_EQ(intent.total_minor, 30500);
  for (const CartLine& line : intent.draft.lines) EXPECT_EQ(line.product.details.organization_id, 5u);
  auto sent = peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(std::get<checkout::PreflightCommand>(*sent).intent, intent);
}

TEST_F(SaleIntent, EachRefusalHasItsText) {
  constexpr std::string_view kSession = "Сессия недействительна. Войдите в Brovik снова.";
  constexpr std::string_view kBusy = "Дождитесь завершения предыдущей операции.";
  constexpr std::string_view kNoDriver = "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование.";
  constexpr std::string_view kNoInn = "Brovik не передал ИНН организации. Обновите подключение перед оплатой.";
  // For cases that differ only in the account: app and catalogue stay as the fixture built them.
  const auto unchanged = [](RetailApp&, std::vector<Product>&) {};
  struct Case {
    const char* name;
    std::function<void(RetailApp&, std::vector<Product>&)> change;
    std::string_view text;
    std::function<void(api::SaleScope&)> account = [](api::SaleScope&) {};  // as the check brings it
  };
  // Each case breaks one condition of a sellable state and names the status text expected; several
  // cases share a text, so each text is pinned, not one text per cause.
  const Case cases[] = {
      {"register busy", [](RetailApp& a, std::vector<Product>&) { register_of(a).fiscal_busy = true; }, "Дождитесь завершения предыдущей операции."},
      {"checkout busy", [](RetailApp& a, std::vector<Product>&) { payment_of(a).checkout_busy = true; }, kBusy},
      {"checkout active",
       [](RetailApp& a, std::vector<Product>&) {
         // A checkout already waiting for its receipt counts as busy though neither busy flag is
         // set.
         payment_of(a).active_checkout = ActiveCheckout{valid_intent(), CheckoutPhase::FiscalPending};
       },
       kBusy},
      {"cashier role off, told before the register's kind",
       [](RetailApp& a, std::vector<Product>&) { register_of(a).config.kind = fiscal::FiscalKind::Shtrih; }, kSession,
       [](api::SaleScope& s) { s.cashier_role = false; }},
      {"payment prepared", [](RetailApp& a, std::vector<Product>&) { payment_of(a).prepared_intent = valid_intent(); },
       "Дождитесь завершения предыдущей операции."},
      {"foreign store", [](RetailApp& a, std::vector<Product>&) { a.selected_store = 8; }, kSession},
      {"register without a sale driver", [](RetailApp& a, std::vector<Product>&) { register_of(a).config.kind = fiscal::FiscalKind::Evotor; },
       "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование."},
      {"Shtrih-M register", [](RetailApp& a, std::vector<Product>&) { register_of(a).config.kind = fiscal::FiscalKind::Shtrih; },
       kNoDriver},
      {"empty cart", [](RetailApp& a, std::vector<Product>&) { cart_of(a).lines.clear(); }, "Обновите каталог товаров из Brovik."},
      {"product gone from the catalogue", [](RetailApp&, std::vector<Product>& p) { p.pop_back(); }, kSession},
      {"no organisation", [](RetailApp&, std::vector<Product>& p) { p[0].details.organization_id.reset(); },
       "Обновите каталог товаров из Brovik."},
      {"two organisations", [](RetailApp&, std::vector<Product>& p) { p[1].details.organization_id = 5; },
       "Одна продажа должна содержать товары одной организации."},
      {"organisation without INN", unchanged, kNoInn,
       [](api::SaleScope& s) { s.organizations[0].organization->inn.reset(); }},
      {"organisation unknown to the account", unchanged, kNoInn, [](api::SaleScope& s) { s.organizations.clear(); }},
      {"no price", [](RetailApp& a, std::vector<Product>&) { cart_of(a).lines[1].product.reference_price_minor.reset(); },
       "Задайте цены всех товаров перед оплатой."},
      {"total overflows", [](RetailApp& a, std::vector<Product>&) { cart_of(a).lines[1].product.reference_price_minor = INT64_MAX; },
       "Задайте цены всех товаров перед оплатой."},
      {"store settings incomplete", [](RetailApp& a, std::vector<Product>&) { payment_of(a).sale_settings.system.reset(); },
       "В настройках магазина выберите СНО и НДС и подтвердите использование цены карточки в рублях."},
      {"no store connection", [](RetailApp& a, std::vector<Product>&) { a.local_store.reset(); }, kSession},
      {"the draft not saved", [this](RetailApp&, std::vector<Product>&) { refuse_draft_writes(true); },
       "Не удалось прочитать или сохранить локальную базу."},
  };
  // Each case starts from the fixture's sellable state and restores it at the end, so no case
  // depends on the ones before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies taken before the change, used by the restore at the end.
    const auto cart = cart_of(app()).lines;
    std::vector<Product> products = products_;
    auto saved_config = register_of(app()).config;
    auto saved_settings = payment_of(app()).sale_settings;
    // The change gets a copy of the catalogue, so products_ stays the sellable list the restore
    // sets again.
    c.change(app(), products);
    set_catalogue(products);
    // Recorded after the change and before the check: a refusal must leave the cart and any
    // prepared intent exactly as the case left them.
    const auto changed_cart = cart_of(app()).lines;
    const auto prepared = payment_of(app()).prepared_intent;
    // Cleared so a text left from the previous case cannot pass for this one's.
    payment_of(app()).status.clear();
    api::SaleScope account = test_scope();
    c.account(account);
    account_checked(std::move(account));
    EXPECT_EQ(payment_of(app()).status, c.text);
    // No refusal signs out: the account's scope stays in place.
    EXPECT_TRUE(app().sale_scope.has_value());
    EXPECT_EQ(cart_of(app()).lines, changed_cart);
    EXPECT_EQ(payment_of(app()).prepared_intent, prepared);
    // Nothing reaches the checkout worker on any refusal.
    EXPECT_FALSE(peers().checkout.commands().try_receive().value.has_value());
    // Back to a sellable state for the next case, the register panel on store 3 again.
    app().selected_store = 3;
    // Lets the app take up the store change before the catalogue, cart and register are restored.
    poll_worker_events(app());
    set_catalogue(products_);
    cart_of(app()).lines = cart;
    register_of(app()).config = saved_config;
    payment_of(app()).sale_settings = saved_settings;
    register_of(app()).fiscal_busy = false;
    payment_of(app()).checkout_busy = false;
    payment_of(app()).active_checkout.reset();
    payment_of(app()).prepared_intent.reset();
    // The no-connection case dropped the local store; a fresh one from account_store is put back.
    if (!app().local_store) app().local_store.emplace(account_store());
    refuse_draft_writes(false);
  }
}

TEST_F(SaleIntent, AnExpiredScopeIsRefusedWithoutSigningOut) {
  // The window's clock moves to kFarExpiry, making the scope the check brings an expired one; the
  // sale is refused with the session text, yet the scope is kept.
  unix_now_ = kFarExpiry;
  account_checked();
  EXPECT_EQ(payment_of(app()).status, "Сессия недействительна. Войдите в Brovik снова.");
  EXPECT_TRUE(app().sale_scope.has_value());
}

}  // namespace
}  // namespace brovik::app::testing
