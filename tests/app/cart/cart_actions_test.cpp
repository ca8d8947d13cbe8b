// The cart's actions over a real account store: every change is stored before it shows, a
// refused change leaves the cart as the store holds it, and the customer picker's choices and
// new customers go through the same draft.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen_fixture.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"
#include "store/store_fixture.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

class CartActions : public ::testing::Test, public SignedInWindow {
 protected:
  CartActions() { sign_in(); }

  Draft stored() {
    auto draft = load_draft(*app().local_store, static_cast<std::int64_t>(kStore));
    EXPECT_TRUE(draft) << draft.error().display();
    return draft ? std::move(draft).value() : Draft{};
  }
  // The cart as the store keeps it, written past the window's own actions.
  void store_cart(std::vector<CartLine> lines, std::optional<Customer> customer = std::nullopt) {
    ASSERT_TRUE(save_draft(*app().local_store, static_cast<std::int64_t>(kStore), lines, customer));
    cart_of(app()).lines = std::move(lines);
    cart_of(app()).customer = std::move(customer);
  }
  Customer stored_customer(std::string name) {
    auto added = add_customer(*app().local_store, Customer{0, std::move(name), "", ""});
    EXPECT_TRUE(added);
    cart_of(app()).customers.push_back(*added);
    return *added;
  }
  // Every later write of a draft fails inside SQLite, as a full disk or a damaged file would.
  void break_draft_writes() {
    brovik::testing::RawDb raw(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite");
    raw.exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON drafts BEGIN SELECT RAISE(ABORT, 'full'); END;"
             "CREATE TRIGGER refuse_update BEFORE UPDATE ON drafts BEGIN SELECT RAISE(ABORT, 'full'); END;");
  }
  Draft shown() { return Draft{cart_of(app()).lines, cart_of(app()).customer}; }
};

TEST_F(CartActions, AddingAProductStoresTheDraftThenShowsIt) {
  const Product shirt = sellable_product(10, "Футболка", 15000);
  add_product_to_cart(app(), shirt);
  add_product_to_cart(app(), shirt);
  add_product_to_cart(app(), sellable_product(11, "Носки", 500));
  ASSERT_EQ(cart_of(app()).lines.size(), 2u);
  EXPECT_EQ(cart_of(app()).lines[0].quantity, 2u);
  EXPECT_EQ(app().status_text, "Черновик сохранён на этом компьютере.");
  EXPECT_EQ(stored(), shown());
  // The product card shows what was added last.
  ASSERT_TRUE(card_of(app()).product);
  EXPECT_EQ(card_of(app()).product->id, 11u);
}

TEST_F(CartActions, AnAdditionTheRulesOrTheStoreRefuseLeavesTheStoredCart) {
  const Product shirt = sellable_product(10, "Футболка", 15000);
  std::vector<CartLine> five_hundred;
  for (std::uint64_t id = 1000; id < 1500; ++id) five_hundred.push_back({sellable_product(id, "Товар", 100), 1});
  const Product unnumbered = sellable_product(0, "Без номера", 100);
  struct Case {
    std::string_view name;
    std::vector<CartLine> before;
    std::function<void(CartActions&)> also;
    Product added;
    std::string_view status;
  };
  const Case cases[] = {
      {"the 10,000th unit", {{shirt, 9999}}, nullptr, shirt, "Достигнут предел количества товара."},
      {"a 501st product", five_hundred, nullptr, sellable_product(2000, "Ещё", 100), "В корзине слишком много позиций."},
      {"a product card the cart does not take", {{shirt, 1}}, nullptr, unnumbered, "Некорректная карточка товара Brovik."},
      {"a checkout recorded in the store", {{shirt, 1}},
       [](CartActions& t) {
         Intent intent = testing::valid_intent();
         intent.draft.lines = cart_of(t.app()).lines;
         intent.total_minor = 15000;
         intent.received_minor = 15000;
         ASSERT_TRUE(begin_checkout(*t.app().local_store, intent));
       },
       shirt, "Текущая оплата ещё не завершена. Состав чека изменять нельзя."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_cart(c.before);
    if (c.also) c.also(*this);
    set_status_line(app(), {});
    add_product_to_cart(app(), c.added);
    EXPECT_EQ(app().status_text, c.status);
    EXPECT_EQ(cart_of(app()).lines, c.before);
    EXPECT_EQ(stored(), shown());
  }
}

TEST_F(CartActions, WithoutAStoreConnectionNothingChanges) {
  app().local_store.reset();
  add_product_to_cart(app(), sellable_product(10, "Футболка", 15000));
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_EQ(app().status_text, "Сессия недействительна. Войдите в Brovik снова.");
}

TEST_F(CartActions, AFailedSaveTakesTheCartBackToTheStoredDraft) {
  const Product shirt = sellable_product(10, "Футболка", 15000);
  const Customer anna = stored_customer("Анна");
  const Customer boris = stored_customer("Борис");
  store_cart({{shirt, 2}}, anna);
  break_draft_writes();
  struct Case {
    std::string_view name;
    std::function<void(RetailApp&)> change;
  };
  const Case cases[] = {
      {"a product added", [](RetailApp& a) { add_product_to_cart(a, sellable_product(11, "Носки", 500)); }},
      {"a line edited", [&](RetailApp& a) { save_cart_draft(a, {{shirt, 3}}); }},
      {"the cart cleared", [](RetailApp& a) { clear_cart(a); }},
      {"another customer chosen", [&](RetailApp& a) { choose_customer(a, boris); }},
      {"no customer chosen", [](RetailApp& a) { choose_customer(a, std::nullopt); }},
      // The screen shows a cart the store never took (a save that failed earlier, left
      // standing): the next refused change brings it back to the stored one.
      {"a cart shown ahead of the store",
       [&](RetailApp& a) {
         cart_of(a).lines = {{shirt, 7}};
         cart_of(a).customer = boris;
         add_product_to_cart(a, shirt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_status_line(app(), {});
    c.change(app());
    EXPECT_EQ(app().status_text, "Не удалось прочитать или сохранить локальную базу.");
    EXPECT_EQ(shown(), (Draft{{{shirt, 2}}, anna}));
  }
}

TEST_F(CartActions, ANewCustomerWhoseDraftCannotBeSavedStaysListedButNotChosen) {
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  break_draft_writes();
  cart_of(app()).new_customer = {"Вера", "+79160000000", ""};
  cart_of(app()).new_customer_open = true;
  add_new_customer(app());
  EXPECT_EQ(app().status_text, "Не удалось прочитать или сохранить локальную базу.");
  ASSERT_EQ(cart_of(app()).customers.size(), 1u);
  EXPECT_EQ(cart_of(app()).customers[0].name, "Вера");
  EXPECT_EQ(shown(), stored());
  EXPECT_FALSE(cart_of(app()).customer);
}

TEST_F(CartActions, ANewCustomerIsChosenOnlyOnceTheDraftNamingItIsStored) {
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  // The drafts can neither be written nor read back: the cart cannot be taken back to what the
  // store holds, so only not choosing before the save keeps it from showing an unstored buyer.
  brovik::testing::RawDb raw(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite");
  raw.exec("ALTER TABLE drafts RENAME TO drafts_gone");
  cart_of(app()).new_customer = {"Вера", "+79160000000", ""};
  cart_of(app()).new_customer_open = true;
  add_new_customer(app());
  EXPECT_EQ(app().status_text, "Не удалось прочитать или сохранить локальную базу.");
  ASSERT_EQ(cart_of(app()).customers.size(), 1u);
  EXPECT_FALSE(cart_of(app()).customer);

  raw.exec("ALTER TABLE drafts_gone RENAME TO drafts");
  cart_of(app()).new_customer = {"Анна", "", ""};
  add_new_customer(app());
  ASSERT_TRUE(cart_of(app()).customer);
  EXPECT_EQ(cart_of(app()).customer->name, "Анна");
  EXPECT_EQ(stored(), shown());
  EXPECT_EQ(app().status_text, "Черновик сохранён на этом компьютере.");
}

TEST_F(CartActions, ChoosingACustomerStoresItWithTheLines) {
  const Customer anna = stored_customer("Анна");
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  set_status_line(app(), {});
  choose_customer(app(), anna);
  EXPECT_EQ(cart_of(app()).customer, anna);
  EXPECT_EQ(stored(), shown());
  EXPECT_EQ(app().status_text, "");  // no text on success
  choose_customer(app(), std::nullopt);
  EXPECT_FALSE(cart_of(app()).customer);
  EXPECT_EQ(stored(), shown());
}

TEST_F(CartActions, ChoosingTheCurrentChoiceStoresNothing) {
  brovik::testing::RawDb raw(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite");
  choose_customer(app(), std::nullopt);
  EXPECT_EQ(raw.integer("SELECT count(*) FROM drafts"), 0);
  EXPECT_EQ(app().status_text, "");
}

TEST_F(CartActions, ChoosingWithoutAStoreKeepsThePreviousChoice) {
  const Customer anna = stored_customer("Анна");
  const Customer boris = stored_customer("Борис");
  store_cart({}, anna);
  app().selected_store.reset();
  choose_customer(app(), boris);
  EXPECT_EQ(cart_of(app()).customer, anna);
  EXPECT_EQ(app().status_text, "Сессия недействительна. Войдите в Brovik снова.");
}

TEST_F(CartActions, TheNewCustomerFormStoresChoosesOrKeepsItsTexts) {
  struct Case {
    std::string_view name;
    NewCustomerForm form;
    bool added;
    std::string_view status;
  };
  const Case cases[] = {
      {"name only", {"Анна", "", ""}, true, "Черновик сохранён на этом компьютере."},
      {"name, phone and e-mail", {"Борис", "+7 916 123-45-67", "boris@shop.ru"}, true,
       "Черновик сохранён на этом компьютере."},
      {"no name", {"", "+79161234567", ""}, false, "Укажите имя клиента и проверьте телефон и почту."},
      {"an e-mail without @", {"Вера", "", "vera.shop.ru"}, false, "Укажите имя клиента и проверьте телефон и почту."},
  };
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartState& cart = cart_of(app());
    const auto listed = cart.customers.size();
    const auto before = cart.customer;
    cart.new_customer = c.form;
    cart.new_customer_open = true;
    add_new_customer(app());
    EXPECT_EQ(app().status_text, c.status);
    if (c.added) {
      ASSERT_EQ(cart.customers.size(), listed + 1);
      EXPECT_EQ(cart.customers.back().name, c.form.name);
      EXPECT_EQ(cart.customer, cart.customers.back());
      EXPECT_TRUE(cart.new_customer.name.empty() && cart.new_customer.phone.empty() && cart.new_customer.email.empty());
      EXPECT_FALSE(cart.new_customer_open);
      EXPECT_EQ(stored(), shown());
    } else {
      EXPECT_EQ(cart.customers.size(), listed);
      EXPECT_EQ(cart.customer, before);
      EXPECT_EQ(cart.new_customer.name, c.form.name);
      EXPECT_EQ(cart.new_customer.email, c.form.email);
      EXPECT_TRUE(cart.new_customer_open);
    }
  }
  EXPECT_EQ(list_customers(*app().local_store).value().size(), 2u);
}

TEST_F(CartActions, ClearingKeepsTheCustomer) {
  const Customer anna = stored_customer("Анна");
  store_cart({{sellable_product(10, "Футболка", 15000), 3}}, anna);
  cart_of(app()).clear_cart_confirm = true;
  clear_cart(app());
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_EQ(cart_of(app()).customer, anna);
  EXPECT_FALSE(cart_of(app()).clear_cart_confirm);
  EXPECT_EQ(stored(), (Draft{{}, anna}));
}

TEST_F(CartActions, TheScannedCodeFindsItsProduct) {
  Product shirt = sellable_product(10, "Футболка", 15000);
  shirt.barcodes = {"4600000000011", "4600000000011"};
  Product socks = sellable_product(11, "Носки", 500);
  socks.barcodes = {"4600000000028"};
  Product socks_twin = sellable_product(12, "Носки детские", 400);
  socks_twin.barcodes = {"4600000000028"};
  catalogue_of(app()).catalog = Catalog::build({shirt, socks, socks_twin});
  struct Case {
    std::string_view typed;
    std::string_view status;
    std::string_view left_in_field;
    std::uint32_t shirts;
  };
  const Case cases[] = {
      {"4600000000011", "Черновик сохранён на этом компьютере.", "", 1},
      {"4600000000011\r\n", "Черновик сохранён на этом компьютере.", "", 2},  // as a scanner ends it
      {"", "Отсканируйте штрихкод товара.", "", 2},
      {"4600000000035", "Товар с таким штрихкодом не найден.", "4600000000035", 2},
      {"4600000000028", "Штрихкод относится к нескольким товарам. Выберите товар вручную.", "4600000000028", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    cart_of(app()).scan_input = c.typed;
    scan_barcode(app());
    EXPECT_EQ(app().status_text, c.status);
    EXPECT_EQ(cart_of(app()).scan_input, c.left_in_field);
    ASSERT_EQ(cart_of(app()).lines.size(), 1u);
    EXPECT_EQ(cart_of(app()).lines[0].quantity, c.shirts);
  }
  EXPECT_EQ(stored(), shown());
}

TEST_F(CartActions, TheCashButtonAsksForAFreshAccountCheck) {
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  start_cash_sale(app());
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<worker::command::RefreshAccount>(sent[0]));
  EXPECT_TRUE(main_busy(app()));
  // Busy now: a second click sends nothing.
  start_cash_sale(app());
  EXPECT_TRUE(sent_to_main().empty());
}

}  // namespace
}  // namespace brovik::app
