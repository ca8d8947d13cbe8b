// The state's slices: their accessors, the state's making, a session's start and end. The start
// builds every slice from the account's store before anything is installed, so a store that
// cannot be read leaves no half-started session behind; the end replaces the slices by value
// after raising the generations, so every late answer of the old session is stale before any
// field it could touch is gone.
#include <string>
#include <utility>

#include "app/core/app_state.hpp"
#include "app/core/texts.hpp"
#include "app/core/workers.hpp"
#include "app/window/session.hpp"

namespace brovik::app {

RetailApp::RetailApp(WorkerLinks links, AppClock clock_in)
    : workers(std::make_unique<WorkerLinks>(std::move(links))),
      clock(std::move(clock_in)),
      kept(std::make_unique<Kept>()),
      session(std::make_unique<Session>()) {
  if (!workers->media.shared) workers->media.shared = std::make_shared<media::MediaShared>();
  if (!workers->print_generation) workers->print_generation = std::make_shared<printing::GenerationCell>(0);
  kept->catalogue.last_auto_refresh = clock.monotonic();
}

// The secrets wipe themselves; the channel ends close as the members go, and each worker's
// loop ends by itself at its next wait (the threads are not joined).
RetailApp::~RetailApp() = default;

SignInForm& sign_in_of(RetailApp& app) { return app.kept->sign_in; }
const SignInForm& sign_in_of(const RetailApp& app) { return app.kept->sign_in; }
CatalogueKept& catalogue_kept_of(RetailApp& app) { return app.kept->catalogue; }
const CatalogueKept& catalogue_kept_of(const RetailApp& app) { return app.kept->catalogue; }
CatalogueState& catalogue_of(RetailApp& app) { return app.session->catalogue; }
const CatalogueState& catalogue_of(const RetailApp& app) { return app.session->catalogue; }
ProductCardState& card_of(RetailApp& app) { return app.session->card; }
const ProductCardState& card_of(const RetailApp& app) { return app.session->card; }
CartState& cart_of(RetailApp& app) { return app.session->cart; }
const CartState& cart_of(const RetailApp& app) { return app.session->cart; }
PaymentState& payment_of(RetailApp& app) { return app.session->payment; }
const PaymentState& payment_of(const RetailApp& app) { return app.session->payment; }
SalesState& sales_of(RetailApp& app) { return app.session->sales; }
const SalesState& sales_of(const RetailApp& app) { return app.session->sales; }
RegisterState& register_of(RetailApp& app) { return app.session->cash_register; }
const RegisterState& register_of(const RetailApp& app) { return app.session->cash_register; }
PhotosState& photos_of(RetailApp& app) { return app.session->photos; }
const PhotosState& photos_of(const RetailApp& app) { return app.session->photos; }
LabelsState& labels_of(RetailApp& app) { return app.session->labels; }
const LabelsState& labels_of(const RetailApp& app) { return app.session->labels; }
SettingsState& settings_of(RetailApp& app) { return app.session->settings; }
const SettingsState& settings_of(const RetailApp& app) { return app.session->settings; }

void start_session(RetailApp& app, api::SaleScope scope) {
  forget_sign_in(sign_in_of(app));
  auto opened = open_store(scope.client_id, scope.user_id);
  if (!opened) return set_status_line(app, session_error_text(opened.error()));
  LocalStore store = std::move(opened).value();
  const std::optional<std::uint64_t> first_store = first_store_of(scope);

  Session session;
  auto catalogue = open_catalogue(store, redraw_request(app));
  if (!catalogue) return set_status_line(app, session_error_text(catalogue.error()));
  const bool import_first = catalogue->stored_nothing;
  auto cart = open_cart(store);
  if (!cart) return set_status_line(app, session_error_text(cart.error()));
  session.cart = std::move(cart).value();
  auto sales = open_outbox(store);
  if (!sales) return set_status_line(app, session_error_text(sales.error()));
  session.sales = std::move(sales).value();

  *app.session = std::move(session);
  install_opened_catalogue(app, std::move(catalogue).value());
  app.local_store = std::move(store);
  open_labels(app, scope);
  open_photos(app, scope.client_id, scope.user_id);
  app.sale_scope = std::move(scope);
  app.section = Section::Selling;
  set_status_line(app, std::string(text::session_connected));
  (void)enter_store(app, first_store);
  // The photo preload starts when the catalogue's build is installed.
  if (import_first && app.selected_store) request_catalog_refresh(app);
}

void reset_session_state(RetailApp& app) {
  ++app.session_generation;
  printing::set_print_generation(*app.workers->print_generation, app.session_generation);
  raise_photo_generation(app, std::nullopt);

  // Every slice at once: a replaced secret zeros its buffer, the opened label PDF is removed.
  // The busy marks of the session's workers go with their slices: every late answer is stale.
  *app.session = Session{};
  app.sale_scope.reset();
  app.local_store.reset();
  app.selected_store.reset();
  app.section = Section::Account;
  // Nothing of the previous cashier survives but the login: the typed secrets, the two-factor
  // prompt, the shown password; and the status line starts afresh (a caller writes its own).
  forget_sign_in(sign_in_of(app));
  set_status_line(app, {});
}

}  // namespace brovik::app
