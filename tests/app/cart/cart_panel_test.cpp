// The cart panel in headless frames: the cash button asks for the account check only when it
// may, the clear question, the customer drop-down and form, and the recorded checkout's controls.
#include <gtest/gtest.h>

#include <string>

#include "app/headless_ui.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"

namespace brovik::app {
namespace {

using testing::sellable_product;

class CartPanel : public ::testing::Test, public SignedInWindow {
 protected:
  CartPanel() {
    sign_in();
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    ui_.frame();
  }
  void store_cart(std::vector<CartLine> lines, std::optional<Customer> customer = std::nullopt) {
    ASSERT_TRUE(save_draft(*app().local_store, static_cast<std::int64_t>(kStore), lines, customer));
    cart_of(app()).lines = std::move(lines);
    cart_of(app()).customer = std::move(customer);
    ui_.frame();
  }
  Draft stored() { return load_draft(*app().local_store, static_cast<std::int64_t>(kStore)).value(); }
  ImRect button(std::string_view label) { return ui_.item("cart_panel", label); }
  void click(std::string_view label) { ui_.click(button(label)); }

  HeadlessUi ui_;
};

TEST_F(CartPanel, TheCashButtonAsksForTheAccountCheck) {
  store_cart({{sellable_product(10, "Футболка", 15000), 2}});
  click("Оплата наличными");
  const auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<worker::command::RefreshAccount>(sent[0]));
}

TEST_F(CartPanel, TheCashButtonIgnoresClicksWhenItMayNotStartAPayment) {
  struct Case {
    std::string_view name;
    std::function<void(RetailApp&)> set;
  };
  const Case cases[] = {
      {"empty cart", [](RetailApp& a) { cart_of(a).lines.clear(); }},
      {"the main worker imports", [](RetailApp& a) { a.main_commands_out = 1; }},
      {"a checkout command is out", [](RetailApp& a) { payment_of(a).checkout_busy = true; }},
      {"an intent is prepared", [](RetailApp& a) { payment_of(a).prepared_intent = testing::valid_intent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_cart({{sellable_product(10, "Футболка", 15000), 2}});
    c.set(app());
    ui_.frame();
    click("Оплата наличными");
    EXPECT_TRUE(sent_to_main().empty());
    app().main_commands_out = 0;
    payment_of(app()).checkout_busy = false;
    payment_of(app()).prepared_intent.reset();
  }
}

TEST_F(CartPanel, ClearingAsksFirstAndKeepsTheCustomer) {
  const Customer anna = add_customer(*app().local_store, Customer{0, "Анна", "", ""}).value();
  store_cart({{sellable_product(10, "Футболка", 15000), 2}}, anna);
  click("Очистить корзину…");
  EXPECT_TRUE(cart_of(app()).clear_cart_confirm);
  click("Отмена");
  EXPECT_FALSE(cart_of(app()).clear_cart_confirm);
  EXPECT_EQ(cart_of(app()).lines.size(), 1u);

  click("Очистить корзину…");
  click("Очистить");
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_EQ(stored(), (Draft{{}, anna}));
  // An empty cart offers no clearing.
  EXPECT_EQ(button("Очистить корзину…").GetArea(), 0.0f);
}

TEST_F(CartPanel, ACustomerChosenInTheDropDownIsStored) {
  const Customer anna = add_customer(*app().local_store, Customer{0, "Анна", "+79161234567", ""}).value();
  const Customer boris = add_customer(*app().local_store, Customer{0, "Борис", "", ""}).value();
  cart_of(app()).customers = {anna, boris};
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  click("##customer");
  ui_.click(ui_.item("##Combo", 0, "Анна +79161234567"));
  EXPECT_EQ(cart_of(app()).customer, anna);
  EXPECT_EQ(stored().customer, anna);

  click("##customer");
  ui_.click(ui_.item("##Combo", "Без клиента"));
  EXPECT_FALSE(cart_of(app()).customer);
  EXPECT_FALSE(stored().customer);
}

TEST_F(CartPanel, TheNewCustomerFormAddsAndChooses) {
  click("Добавить клиента");
  ASSERT_TRUE(cart_of(app()).new_customer_open);
  ui_.click(button("##customer-name"));
  ui_.type("Вера");
  click("Сохранить клиента");
  ASSERT_TRUE(cart_of(app()).customer);
  EXPECT_EQ(cart_of(app()).customer->name, "Вера");
  EXPECT_EQ(stored().customer, cart_of(app()).customer);
  EXPECT_FALSE(cart_of(app()).new_customer_open);
  EXPECT_EQ(app().status_text, "Черновик сохранён на этом компьютере.");
}

TEST_F(CartPanel, WhileAPaymentRunsThePickerAndClearingAreClosed) {
  const Customer anna = add_customer(*app().local_store, Customer{0, "Анна", "", ""}).value();
  cart_of(app()).customers = {anna};
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  payment_of(app()).checkout_busy = true;
  ui_.frame();
  click("Добавить клиента");
  EXPECT_FALSE(cart_of(app()).new_customer_open);
  EXPECT_EQ(button("Очистить корзину…").GetArea(), 0.0f);
}

TEST_F(CartPanel, ARecordedCheckoutOffersItsCheckAndCancel) {
  store_cart({{sellable_product(10, "Футболка", 15000), 1}});
  payment_of(app()).active_checkout = ActiveCheckout{testing::valid_intent(), CheckoutPhase::Prepared};
  ui_.frame();
  click("Отменить подготовку…");
  EXPECT_TRUE(payment_of(app()).cancel_dialog_open);
  click("Проверить результат и продолжить");
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  // Paid: the receipt is only checked, never cancelled; nothing while the command is out.
  payment_of(app()).active_checkout->phase = CheckoutPhase::Paid;
  ui_.frame();
  EXPECT_EQ(button("Проверить результат и продолжить").GetArea(), 0.0f);
  payment_of(app()).checkout_busy = false;
  ui_.frame();
  EXPECT_GT(button("Проверить результат и продолжить").GetArea(), 0.0f);
  EXPECT_EQ(button("Отменить подготовку…").GetArea(), 0.0f);
}

TEST_F(CartPanel, TheOutboxButtonOpensTheSalesWindow) {
  sales_of(app()).count = 3;
  ui_.frame();
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = button("###sales-window").GetCenter();
  ui_.frame();
  io.MouseDown[0] = true;
  ui_.frame();
  // A sale sent while the button is held.
  sales_of(app()).count = 2;
  ui_.frame();
  io.MouseDown[0] = false;
  ui_.frame();
  EXPECT_TRUE(sales_of(app()).sales_window_open);
}

}  // namespace
}  // namespace brovik::app
