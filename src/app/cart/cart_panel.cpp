// The cart panel on the right of the sale section: the customer picker, the cart's totals, the
// payment buttons, the recorded checkout's controls and the outbox. The panel writes only its
// own forms (the customer search and the new-customer form, the clear question); every click
// that changes the cart or starts a payment is recorded while drawing and handed to its action
// once the panel is drawn, so that the whole panel shows one state.
#include <imgui.h>

#include <optional>

#include "app/cart/cart.hpp"
#include "app/cart/texts.hpp"
#include "app/core/app_state.hpp"
#include "app/look/money.hpp"
#include "app/look/text_line.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/payment.hpp"
#include "app/sales/sales.hpp"
#include "model/text_helpers.hpp"

namespace brovik::app {
namespace {

// Width 270 and height 44, shared by the card and cash buttons so the two payment buttons are
// drawn the same size.
const ImVec2 kPaymentButton(270.0f, 44.0f);

// What the cashier clicked in the panel, applied after it is drawn.
struct PanelClicks {
  // The picker's entry: -1 for "Без клиента", else a position in `customers`.
  std::optional<std::ptrdiff_t> customer;
  // Each flag below keeps one button's result from this frame, and apply acts on them in its own
  // fixed order rather than the order they were drawn.
  bool save_customer = false;
  bool cash = false;
  bool check_checkout = false;
  bool cancel_checkout = false;
  bool sales_window = false;
  bool clear = false;
};

// This is false when no customer is chosen, so then no listed entry is highlighted and only "Без
// клиента" is. The comparison uses Customer's ==.
bool same_customer(const std::optional<Customer>& chosen, const Customer& listed) {
  return chosen && *chosen == listed;
}

// The query field is drawn before the loop, so a typed letter already filters the list in the same
// frame. customer_choices searches again only when the query changed or the list was marked stale.
void show_customer_choices(CartState& cart, PanelClicks& clicks) {
  if (ImGui::Selectable(text::no_customer.data(), !cart.customer)) clicks.customer = -1;
  text_field("##customer-query", cart.customer_query, 100, {.hint = text::customer_search_hint.data()});
  for (const std::uint32_t at : customer_choices(cart)) {
    const Customer& listed = cart.customers[at];
    // The position makes the ID, which keeps apart two customers with the same name and phone
    // whose labels would otherwise collide in ImGui.
    ImGui::PushID(static_cast<int>(at));
    TextLine& label = TextLine::start() << listed.name << " " << listed.phone;
    // Only the position is recorded; apply looks the customer up in `customers` after the panel is
    // drawn.
    if (ImGui::Selectable(label.c_str(), same_customer(cart.customer, listed))) clicks.customer = at;
    ImGui::PopID();
  }
}

// The save button's result overwrites save_customer each frame the form is shown. The texts are
// emptied only by a successful add_new_customer.
void show_new_customer_form(NewCustomerForm& form, PanelClicks& clicks) {
  text_field("##customer-name", form.name, 128, {.hint = text::customer_name_hint.data()});
  text_field("##customer-phone", form.phone, 32, {.hint = text::customer_phone_hint.data()});
  text_field("##customer-email", form.email, 100, {.hint = text::customer_email_hint.data()});
  text(text::customer_kept_locally, look::kSmallWrapped);
  clicks.save_customer = ImGui::Button(text::save_customer_button.data());
}

void show_customer_picker(CartState& cart, PanelClicks& clicks) {
  text(text::customer_label, {});
  ImGui::SetNextItemWidth(260.0f);
  // The closed combo shows the chosen customer's name, or the no-customer text when none is
  // chosen.
  const char* closed = cart.customer ? cart.customer->name.c_str() : text::no_customer.data();
  if (ImGui::BeginCombo("##customer", closed)) {
    show_customer_choices(cart, clicks);
    ImGui::EndCombo();
  }
  // This button toggles the form. Closing it keeps the typed texts for the next opening.
  if (ImGui::Button(text::add_customer_button.data())) cart.new_customer_open = !cart.new_customer_open;
  if (cart.new_customer_open) show_new_customer_form(cart.new_customer, clicks);
}

void show_totals(const RetailApp& app) {
  const CartState& cart = cart_of(app);
  text((TextLine::start() << text::items_count_prefix << item_count(cart.lines)).view(), {});
  // When cart_total_minor gives no total, a notice is shown in place of the amount.
  if (const auto total = cart_total_minor(cart.lines)) {
    text(price_text(*total), {.size = 34.0f, .bold = true});
  } else {
    text(text::prices_partly_missing, {.wrap = true});
  }
  // Whether card_prices_rub holds a value decides which of the two settings texts is shown.
  text(payment_of(app).sale_settings.card_prices_rub ? text::sale_settings_confirmed : text::sale_settings_needed,
       look::kSmallWrapped);
}

// Every phase other than Prepared and Paid shows the finishing text.
std::string_view phase_label(CheckoutPhase phase) {
  switch (phase) {
    case CheckoutPhase::Prepared: return text::checkout_prepared;
    case CheckoutPhase::Paid: return text::checkout_paid;
    default: return text::checkout_finishing;
  }
}

void show_payment_buttons(const RetailApp& app, PanelClicks& clicks) {
  // The card button is always disabled. AllowWhenDisabled still lets its hover show the tooltip,
  // because a disabled item reports no hover otherwise.
  ImGui::BeginDisabled(true);
  styled_button(text::pay_card_button.data(), kPaymentButton);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text::pay_card_unavailable.data());

  ImGui::BeginDisabled(!cash_payment_allowed(app));
  clicks.cash = styled_button(text::pay_cash_button.data(), kPaymentButton);
  ImGui::EndDisabled();

  const PaymentState& payment = payment_of(app);
  if (payment.active_checkout) {
    ImGui::Separator();
    text(phase_label(payment.active_checkout->phase), look::kBold);
    // While checkout_busy is set, the check and cancel buttons are hidden and only the spinner
    // shows. Cancel is offered only in the Prepared phase.
    if (!payment_of(app).checkout_busy) {
      clicks.check_checkout = ImGui::Button(text::check_and_continue.data());
      if (payment.active_checkout->phase == CheckoutPhase::Prepared)
        clicks.cancel_checkout = ImGui::Button(text::cancel_preparation_button.data());
    }
  }
  if (payment_of(app).checkout_busy) spinner();
  if (const std::string_view line = sale_line(app); !line.empty()) text(line, {.wrap = true});
}

void show_outbox_button(const RetailApp& app, PanelClicks& clicks) {
  ImGui::Separator();
  const SalesState& outbox = sales_of(app);
  // The count is not part of the button's identity: a sale sent between press and release
  // keeps the click.
  clicks.sales_window =
      ImGui::Button((TextLine::start() << text::sales_waiting_prefix << outbox.count << "###sales-window").c_str());
  if (!outbox.status.empty()) text(outbox.status, look::kSmallWrapped);
}

// Cancel closes the question at once. The confirm click is left for apply, where clear_cart saves
// the empty lines and then closes the question.
void confirm_clear_cart(CartState& cart, PanelClicks& clicks) {
  clicks.clear = ImGui::Button(text::clear_cart_confirm.data());
  ImGui::SameLine();
  if (ImGui::Button(text::clear_cart_cancel.data())) cart.clear_cart_confirm = false;
}

// The choice is applied before add_new_customer appends to `customers`, so the recorded position
// still points at the entry that was drawn. A customer saved in the same frame then replaces that
// choice.
void apply(RetailApp& app, const PanelClicks& clicks) {
  CartState& cart = cart_of(app);
  if (clicks.customer) {
    std::optional<Customer> chosen;
    // -1 becomes no customer. choose_customer stores nothing when the choice equals the current
    // one.
    if (*clicks.customer >= 0) chosen = cart.customers[static_cast<std::size_t>(*clicks.customer)];
    choose_customer(app, std::move(chosen));
  }
  if (clicks.save_customer) add_new_customer(app);
  if (clicks.cash) start_cash_sale(app);
  if (clicks.check_checkout) start_payment_preparation(app, false);
  if (clicks.cancel_checkout) ask_cancel_preparation(payment_of(app));
  if (clicks.sales_window) {
    open_sales_window(sales_of(app));
    refresh_recent_sales(app);
  }
  if (clicks.clear) clear_cart(app);
}

}  // namespace

void show_cart_panel(RetailApp& app) {
  CartState& cart = cart_of(app);
  PanelClicks clicks;
  // The lock is read once, so every part of the panel is drawn in one state. Actions that could
  // change it run only in apply.
  const bool locked = cart_locked(app);
  text(text::cart_total_heading, look::kHeading);

  // Besides this disabling, the cart actions refuse themselves while locked.
  ImGui::BeginDisabled(locked);
  show_customer_picker(cart, clicks);
  ImGui::EndDisabled();
  space(12.0f);
  show_totals(app);
  space(14.0f);
  show_payment_buttons(app, clicks);
  show_outbox_button(app, clicks);

  // The button only opens the question; nothing is cleared until it is confirmed.
  if (!locked && !cart.lines.empty() && ImGui::Button(text::clear_cart_button.data())) cart.clear_cart_confirm = true;
  // While locked, the question is hidden but its flag stays set. It shows again after unlocking
  // unless take_draft or empty_cart resets it.
  if (cart.clear_cart_confirm && !locked) {
    text(text::clear_cart_question, {});
    confirm_clear_cart(cart, clicks);
  }
  apply(app, clicks);
}

}  // namespace brovik::app
