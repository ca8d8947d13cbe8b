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
  // Signs in, lets the follow-up events settle, then sets the till config, sale settings and cart
  // from a valid intent, with a catalogue holding exactly the cart's products, so the unchanged
  // fixture can sell.
  SaleIntent() {
    start_session();
    main_commands();
    poll_worker_events(app());  // the follow-ups take up the store before the cashier configures it
    const Intent intent = valid_intent();
    app().session.till.config = intent.config;
    app().session.payment.sale_settings = intent.settings;
    for (const CartLine& line : intent.draft.lines) products_.push_back(line.product);
    set_catalogue(products_);
    app().session.cart.lines = intent.draft.lines;
  }

  // What the catalogue holds; a test changes it and sets it again.
  std::vector<Product> products_;

  // The account check's answer arrives as an event; polling handles it, and that is what starts
  // the sale's preparation.
  void account_checked() {
    ASSERT_EQ(peers().main_events.try_send(worker::event::AccountRefreshed{api::AccountCheck{test_scope(), false}}),
              TrySend::Sent);
    poll_worker_events(app());
  }
};

TEST_F(SaleIntent, APreparedSaleIsStoredAndCheckedOnTheRegister) {
  // A later import moved the T-shirt to another brand; the cart keeps its price.
  products_[0].details.brand_id = 77;
  // The catalogue price changes too, yet the total below stays 30500: the line's price comes from
  // the cart, while details such as the brand come from the catalogue.
  products_[0].reference_price_minor = 99999;
  set_catalogue(products_);
  app().session.payment.received_input = "500";
  account_checked();
  ASSERT_TRUE(app().session.payment.prepared_intent.has_value()) << app().session.payment.status;
  const Intent& intent = *app().session.payment.prepared_intent;
  EXPECT_EQ(intent.total_minor, 30500);
  // Received equals the total, not the typed 500, and the typed input is cleared.
  EXPECT_EQ(intent.received_minor, 30500);
  EXPECT_EQ(intent.organization_id, 4u);
  EXPECT_EQ(intent.seller_inn, "7707083893");
  EXPECT_EQ(intent.created_at, kNow);
  EXPECT_EQ(intent.draft.lines[0].product.details.brand_id, 77u);
  EXPECT_EQ(app().session.cart.lines, intent.draft.lines);
  EXPECT_EQ(app().session.payment.received_input, "");
  // The draft is stored for store 3, the store the fixture selects, with the same lines as the
  // intent.
  auto draft = load_draft(*app().local_store, 3);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->lines, intent.draft.lines);
  // The preflight command sent to checkout carries the identical intent.
  auto sent = peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(std::get<checkout::PreflightCommand>(*sent).intent, intent);
  EXPECT_TRUE(app().checkout_busy);
  EXPECT_EQ(app().session.payment.status, "Проверяем кассу до приёма денег…");
}

TEST_F(SaleIntent, EachRefusalHasItsText) {
  constexpr std::string_view kSession = "Сессия недействительна. Войдите в Brovik снова.";
  struct Case {
    const char* name;
    std::function<void(RetailApp&, std::vector<Product>&)> change;
    std::string_view text;
  };
  // One change per case: an INT64_MAX price makes the total overflow and gets the same text as a
  // missing price, a second organisation id is refused as a mixed sale, and a product missing from
  // the catalogue or a foreign store counts as an invalid session.
  const Case cases[] = {
      {"register busy", [](RetailApp& a, std::vector<Product>&) { a.fiscal_busy = true; }, "Дождитесь завершения предыдущей операции."},
      {"payment prepared", [](RetailApp& a, std::vector<Product>&) { a.session.payment.prepared_intent = valid_intent(); },
       "Дождитесь завершения предыдущей операции."},
      {"foreign store", [](RetailApp& a, std::vector<Product>&) { a.selected_store = 8; }, kSession},
      {"register without a sale driver", [](RetailApp& a, std::vector<Product>&) { a.session.till.config.kind = fiscal::FiscalKind::Evotor; },
       "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование."},
      {"empty cart", [](RetailApp& a, std::vector<Product>&) { a.session.cart.lines.clear(); }, "Обновите каталог товаров из Brovik."},
      {"product gone from the catalogue", [](RetailApp&, std::vector<Product>& p) { p.pop_back(); }, kSession},
      {"no organisation", [](RetailApp&, std::vector<Product>& p) { p[0].details.organization_id.reset(); },
       "Обновите каталог товаров из Brovik."},
      {"two organisations", [](RetailApp&, std::vector<Product>& p) { p[1].details.organization_id = 5; },
       "Одна продажа должна содержать товары одной организации."},
      {"no price", [](RetailApp& a, std::vector<Product>&) { a.session.cart.lines[1].product.reference_price_minor.reset(); },
       "Задайте цены всех товаров перед оплатой."},
      {"total overflows", [](RetailApp& a, std::vector<Product>&) { a.session.cart.lines[1].product.reference_price_minor = INT64_MAX; },
       "Задайте цены всех товаров перед оплатой."},
      {"store settings incomplete", [](RetailApp& a, std::vector<Product>&) { a.session.payment.sale_settings.system.reset(); },
       "В настройках магазина выберите СНО и НДС и подтвердите использование цены карточки в рублях."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cart, catalogue, till config and sale settings are copied before the change so the end of
    // the loop can restore them.
    const auto cart = app().session.cart.lines;
    std::vector<Product> products = products_;
    auto saved_config = app().session.till.config;
    auto saved_settings = app().session.payment.sale_settings;
    c.change(app(), products);
    set_catalogue(products);
    // Captured after the change, so a case that edits the cart is compared against its edited
    // cart: a refusal must leave the cart as it was.
    const auto changed_cart = app().session.cart.lines;
    account_checked();
    EXPECT_EQ(app().session.payment.status, c.text);
    // A refusal never drops the sale scope; it is not a sign-out.
    EXPECT_TRUE(app().sale_scope.has_value());
    EXPECT_EQ(app().session.cart.lines, changed_cart);
    EXPECT_FALSE(peers().checkout.commands().try_receive().value.has_value());
    // Back to a sellable state for the next case, the register panel on store 3 again.
    app().selected_store = 3;
    // After reselecting store 3 the follow-ups run again before the next case, as in the
    // constructor.
    poll_worker_events(app());
    set_catalogue(products_);
    app().session.cart.lines = cart;
    app().session.till.config = saved_config;
    app().session.payment.sale_settings = saved_settings;
    app().fiscal_busy = false;
    app().session.payment.prepared_intent.reset();
  }
}

TEST_F(SaleIntent, AnExpiredScopeIsRefusedWithoutSigningOut) {
  // A scope past its far expiry refuses the sale with the session text, but the scope is kept.
  unix_now_ = kFarExpiry;
  account_checked();
  EXPECT_EQ(app().session.payment.status, "Сессия недействительна. Войдите в Brovik снова.");
  EXPECT_TRUE(app().sale_scope.has_value());
}

}  // namespace
}  // namespace brovik::app::testing
