// The payment feature's sale settings as the equipment tab saves them.
#include <string>
#include <utility>

#include "app/core/app_state.hpp"
#include "app/payment/payment.hpp"
#include "app/payment/texts.hpp"
#include "app/register/connection_rules.hpp"
#include "store/settings.hpp"

namespace brovik::app {

void save_sale_settings(RetailApp& app) {
  PaymentState& payment = payment_of(app);
  const SaleSettingsForm& form = payment.sale_settings_form;
  // A form started for another store than the selected one is saved for none.
  const bool session_present = app.local_store && app.selected_store && form.scope &&
                               form.scope == payment.checkout_scope && form.scope->warehouse_id == *app.selected_store;
  if (auto refusal = sale_settings_refusal(form.edited, session_present)) {
    payment.settings_status = std::move(*refusal);
    return;
  }
  auto saved = save_checkout_settings(*app.local_store, checkout_settings_key(*app.selected_store), form.edited);
  if (!saved) {
    payment.settings_status = session_error_text(saved.error());
    return;
  }
  payment.sale_settings = form.edited;
  payment.settings_status = text::sale_settings_saved;
}

}  // namespace brovik::app
