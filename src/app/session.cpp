// The end of a session. Raising the generations first makes every late answer of the old
// session stale before any field it could touch is cleared.
#include "app/app_state.hpp"

namespace brovik::app {

void reset_session_state(RetailApp& app) {
  ++app.session_generation;
  printing::set_print_generation(*app.workers.print_generation, app.session_generation);

  app.print_settings = {};
  app.label_product.reset();
  app.printers.clear();
  app.label_templates.clear();
  app.label_status.clear();
  app.rendered_pdf.reset();
  app.opened_pdf.reset();
  app.selected_template = 0;
  app.label_copies = 1;
  app.print_after_render = false;
  app.print_busy = false;

  ++app.photo_generation;
  media::set_photo_cache(*app.workers.media.shared, std::nullopt, app.photo_generation);

  app.stock_view.reset();
  app.stock_status.clear();
  app.stock_loading = false;

  app.photo_settings = {};
  app.photo_status.clear();
  app.preload_running = false;

  app.outbox_count = 0;

  app.checkout_scope.reset();
  app.received_input.clear();
  app.checkout_status.clear();
  app.prepared_intent.reset();
  app.active_checkout.reset();
  app.sales_window_open = false;
  app.service_unreachable = false;
  app.checkout_busy = false;
  app.preflight_passed = false;
  app.sale_settings = {};
  app.cancel_dialog_open = false;

  app.outbox_status.clear();

  app.operator_password.erase();
  app.register_config = {};
  app.register_status.clear();
  app.register_state.reset();
  app.fiscal_busy = false;
  app.register_unconfirmed = false;
  app.pending_shift_operation.reset();
  app.register_config_store.reset();

  app.sale_scope.reset();
  app.local_store.reset();

  app.catalogue.clear();
  app.cart_lines.clear();
  app.customers.clear();
  app.selected_customer.reset();
  app.new_customer = {};
  app.customer_query.clear();
  app.new_customer_open = false;

  app.selected_store.reset();
  app.section = Section::Account;

  app.scan_input.clear();
  app.picker_query.clear();

  app.password_input.erase();
  app.code_input.erase();
  if (app.yandex_challenge) app.yandex_challenge->erase();
  app.yandex_challenge.reset();

  app.auto_refresh = false;
  app.clear_cart_confirm = false;

  app.catalog_updated.reset();
  app.import_progress.reset();
  app.import_started.reset();
  app.import_error.reset();

  app.photos.clear();
  app.selected_product.reset();
  app.photo_product.reset();
  app.add_products_open = false;

  app.collapsed_groups.clear();

  // Not in the reset's list, but nothing of the previous cashier may survive a sign-out: the
  // two-factor prompt, the shown password, the settings tab and the status line start afresh
  // (a caller writes its own status afterwards).
  app.status_text.clear();
  app.code_required = false;
  app.show_password = false;
  app.settings_tab = 0;
}

std::string session_error_text(const SignInError& error) { return std::string(error.display()); }

}  // namespace brovik::app
