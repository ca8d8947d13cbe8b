// The step between the cash button and the register check: the cart is checked against the
// fresh account and the local catalogue and becomes the cash sale's intent. Every refusal is
// one text in the payment's status line and changes nothing else: no reset, no cart change.
#include <string>
#include <utility>
#include <vector>

#include "api/sale_scope.hpp"
#include "app/cart/cart.hpp"
#include "app/catalogue/catalogue.hpp"
#include "app/core/app_state.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "app/register/register.hpp"
#include "base/texts.hpp"
#include "model/sale.hpp"
#include "store/drafts.hpp"

namespace brovik::app {
namespace {

using Refusal = std::string;

// The cart's lines with the catalogue's organisation, brand and marking; the cart's own price
// and quantity stay. A product the catalogue no longer holds ends the sale.
Result<std::vector<CartLine>, Refusal> lines_from_catalogue(const RetailApp& app) {
  std::vector<CartLine> lines = cart_of(app).lines;
  // An empty cart is refused here, so every later step (one_organization reads `front()`) may take
  // at least one line for granted.
  if (lines.empty()) return fail(Refusal(text::catalogue_needs_refresh));
  for (CartLine& line : lines) {
    // Each line's product is looked up again by id. The copy takes the catalogue's brand,
    // organisation and marking, while the cart's own lines stay untouched until
    // prepare_sale_intent hands the checked copy back.
    const Product* found = catalogue_of(app).catalog->find(line.product.id);
    if (!found) return fail(Refusal(text::session_invalid));
    line.product.details.brand_id = found->details.brand_id;
    line.product.details.organization_id = found->details.organization_id;
    line.product.details.marked = found->details.marked;
  }
  return lines;
}

Result<std::uint64_t, Refusal> one_organization(const std::vector<CartLine>& lines) {
  // `first` stays optional. A later line with no organisation compares unequal to it and is
  // refused as a second organisation, while a first line without one is refused as a stale
  // catalogue.
  const auto first = lines.front().product.details.organization_id;
  if (!first) return fail(Refusal(text::catalogue_needs_refresh));
  for (const CartLine& line : lines)
    if (line.product.details.organization_id != first) return fail(Refusal(text::one_organization_per_sale));
  return *first;
}

Result<std::string, Refusal> seller_inn(const api::SaleScope& scope, std::uint64_t organization) {
  // The first listed organisation with this id that carries an INN gives it; an entry without an
  // INN does not end the search.
  for (const auto& known : scope.organizations)
    if (known.id == organization && known.organization && known.organization->inn) return *known.organization->inn;
  return fail(Refusal(text::organization_inn_missing));
}

// Example: quantity 3 at 12050 minor adds 36150 to the total. A missing price, or a product or
// running sum beyond `int64_t`, refuses the whole sale with the prices text rather than wrapping
// around.
Result<std::int64_t, Refusal> total_of(const std::vector<CartLine>& lines) {
  std::int64_t total = 0;
  for (const CartLine& line : lines) {
    const auto price = line.product.reference_price_minor;
    std::int64_t amount = 0;
    if (!price || __builtin_mul_overflow(static_cast<std::int64_t>(line.quantity), *price, &amount) ||
        __builtin_add_overflow(total, amount, &total))
      return fail(Refusal(text::prices_missing));
  }
  return total;
}

Result<Intent, Refusal> build_intent(RetailApp& app) {
  const PaymentState& payment = payment_of(app);
  // A command out, a recorded or prepared checkout, or a busy register refuses first, before the
  // draft is saved over.
  if (payment_of(app).checkout_busy || payment.active_checkout || payment.prepared_intent || register_of(app).fiscal_busy)
    return fail(Refusal(text::previous_operation_running));
  // One reading of the clock serves the scope's expiry, `created_at` and
  // `session_permits_sale_at`, so all three judge the same second.
  const std::uint64_t now = app.clock.unix_seconds();
  if (!app.selected_store || !app.sale_scope || !app.sale_scope->cashier_role || app.sale_scope->expires_at <= now ||
      api::scope_store(*app.sale_scope, *app.selected_store) == nullptr)
    return fail(Refusal(text::session_invalid));
  const api::SaleScope& scope = *app.sale_scope;
  // These register kinds are refused before the cart is read, so no draft is saved for a sale they
  // cannot take.
  if (register_of(app).config.kind == fiscal::FiscalKind::Evotor || register_of(app).config.kind == fiscal::FiscalKind::Shtrih)
    return fail(Refusal(text::register_without_sale_driver));
  auto lines = lines_from_catalogue(app);
  if (!lines) return fail(std::move(lines).error());
  auto organization = one_organization(*lines);
  if (!organization) return fail(std::move(organization).error());
  auto inn = seller_inn(scope, *organization);
  if (!inn) return fail(std::move(inn).error());
  auto total = total_of(*lines);
  if (!total) return fail(std::move(total).error());
  // Made only once every check on the cart has passed; making it can fail too.
  auto operation_id = new_operation_id();
  if (!operation_id) return fail(std::move(operation_id).error());

  Intent intent;
  intent.operation_id = std::move(operation_id).value();
  intent.client_id = scope.client_id;
  intent.user_id = scope.user_id;
  intent.warehouse_id = *app.selected_store;
  intent.organization_id = *organization;
  intent.seller_inn = std::move(inn).value();
  intent.created_at = now;
  intent.draft = Draft{std::move(lines).value(), cart_of(app).customer};
  intent.total_minor = *total;
  intent.tender = Tender::Cash;
  // The total is a placeholder here: confirm_cash_payment puts the cash the cashier typed in its
  // place.
  intent.received_minor = *total;
  intent.config = register_of(app).config;
  // The stored settings, not the form, so unsaved edits never reach a sale.
  intent.settings = payment.sale_settings;

  if (auto valid = validate_checkout_intent(intent); !valid) return fail(std::move(valid).error());
  if (!api::session_permits_sale_at(scope, intent, now) || !app.local_store) return fail(Refusal(text::session_invalid));
  // The cart is stored before the register is asked, so the checkout records exactly this cart.
  auto saved = save_draft(*app.local_store, static_cast<std::int64_t>(intent.warehouse_id), intent.draft.lines,
                          intent.draft.customer);
  // A failed save keeps no intent; the store's error becomes the refusal.
  if (!saved) return fail(session_error_text(saved.error()));
  return intent;
}

}  // namespace

void prepare_sale_intent(RetailApp& app) {
  auto intent = build_intent(app);
  if (!intent) {
    payment_of(app).status = std::move(intent).error();
    return;
  }
  // The cart now shows the catalogue's details that the intent carries. The typed cash is cleared
  // for the new window, and the intent is kept before the register check is asked. If that command
  // is refused, the intent stays with the worker's busy text as its line.
  take_checked_lines(cart_of(app), intent->draft.lines);
  payment_of(app).received_input.clear();
  payment_of(app).prepared_intent = std::move(intent).value();
  start_cash_payment(app);
}

}  // namespace brovik::app
