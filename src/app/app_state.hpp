#pragma once
// The whole state of the main window and the rules that change it without drawing. Everything
// here belongs to the window's thread: the workers see nothing of it but their channels, the
// print worker's generation cell and the photo worker's settings slot. The screens draw from
// these fields each frame and change them only through the actions declared below, so that
// every busy mark, generation and secret is kept in one place.
//
// The window has a session exactly while `sale_scope` is present; it appears only through the
// session start of the event pump and disappears only through `reset_session_state`.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "api/catalog_import.hpp"
#include "api/sale_scope.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "base/worker_channel.hpp"
#include "checkout/messages.hpp"
#include "fiscal/worker.hpp"
#include "labels/label_template.hpp"
#include "media/media_worker.hpp"
#include "model/cart.hpp"
#include "model/customer.hpp"
#include "model/intent.hpp"
#include "model/photo_settings.hpp"
#include "model/print_settings.hpp"
#include "model/product.hpp"
#include "model/register_records.hpp"
#include "model/sale_settings.hpp"
#include "model/stock.hpp"
#include "platform/temp_file.hpp"
#include "platform/window.hpp"
#include "printing/print_worker.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/local_store.hpp"
#include "worker/messages.hpp"

namespace brovik::app {

// The section shown in the central area; the values are the navigation's order.
enum class Section : std::uint8_t { Selling = 0, Products, Returns, Shift, Orders, SettingsPage, Account };

// The model a product belongs to in the grouped catalogue list.
struct GroupKey {
  enum class Kind : std::uint8_t { Family = 0, VariantGroup = 1, Single = 2 };
  Kind kind = Kind::Single;
  std::uint64_t id = 0;
  friend auto operator<=>(const GroupKey&, const GroupKey&) = default;
};

// What is known of one requested product photo.
namespace photo_entry {
struct Pending {};
struct Loaded {
  std::shared_ptr<platform::Texture> texture;
  int width = 0;
  int height = 0;
};
struct Failed {
  std::string text;
};
}  // namespace photo_entry
using PhotoEntry = std::variant<photo_entry::Pending, photo_entry::Loaded, photo_entry::Failed>;

// The stock shown in the product card and the store it belongs to.
struct StockView {
  std::uint64_t warehouse_id = 0;
  std::vector<Stock> rows;
};

// The account and store for which `sale_settings` and `active_checkout` were last loaded.
struct CheckoutScope {
  std::uint64_t client_id = 0;
  std::uint64_t user_id = 0;
  std::uint64_t warehouse_id = 0;
  friend bool operator==(const CheckoutScope&, const CheckoutScope&) = default;
};

// The new-customer form of the cart panel.
struct NewCustomerForm {
  std::string name;
  std::string phone;
  std::string email;
};

// The window's ends of the five workers' channels. The real ones come from `start_workers`;
// a test hands in channels whose other ends it holds itself.
struct WorkerLinks {
  WorkerEnds<worker::MainCommand, worker::MainEvent> main;
  media::MediaHandle media;
  WorkerEnds<checkout::CheckoutCommand, checkout::CheckoutEvent> checkout;
  WorkerEnds<fiscal::FiscalCommand, fiscal::FiscalEvent> fiscal;
  WorkerEnds<printing::PrintPair, printing::PrintEvent> print;
  // The print worker's copy of the session generation; written only by the session reset.
  std::shared_ptr<printing::GenerationCell> print_generation;
};

// Starts the workers in the order main, photo, checkout, fiscal register, print, each with a
// clone of `gui` for its redraw requests; every thread is detached. A worker whose thread
// cannot be started is left with closed channels, so that every send to it is refused.
WorkerLinks start_workers(const GuiContext& gui);

// The window's two clocks: the monotonic one of the automatic refresh, and the wall clock in
// whole Unix seconds (the largest value when it reads before 1970) of the session's expiry.
struct AppClock {
  std::function<std::chrono::steady_clock::time_point()> monotonic;
  std::function<std::uint64_t()> unix_seconds;
};
AppClock system_clock();

struct RetailApp {
  // Every field takes its initial value; the last-refresh instant is taken from `clock` now.
  RetailApp(WorkerLinks links, AppClock clock);
  RetailApp(const RetailApp&) = delete;
  RetailApp& operator=(const RetailApp&) = delete;
  ~RetailApp();

  // logo: uploaded by the window when it creates the state; none in tests.
  std::shared_ptr<platform::Texture> logo;

  // worker links
  WorkerLinks workers;
  AppClock clock;

  // session
  std::optional<api::SaleScope> sale_scope;
  std::uint64_t session_generation = 0;
  std::optional<LocalStore> local_store;

  // navigation
  Section section = Section::Account;
  std::uint8_t settings_tab = 0;
  std::optional<std::uint64_t> selected_store;

  // status and busy marks; the main worker restores the saved session first
  std::string status_text;
  bool main_busy = true;
  bool checkout_busy = false;
  bool fiscal_busy = false;
  bool print_busy = false;

  // sign-in form
  std::string login_input;
  Secret password_input;
  Secret code_input;
  bool show_password = false;
  bool code_required = false;
  std::optional<Secret> yandex_challenge;

  // catalogue
  std::vector<Product> catalogue;
  std::optional<std::string> catalog_updated;  // decimal Unix seconds of the last import
  bool group_catalog = true;
  std::set<GroupKey> collapsed_groups;
  std::string picker_query;
  std::string scan_input;
  std::optional<Product> selected_product;
  std::optional<api::ImportProgress> import_progress;
  std::optional<std::chrono::steady_clock::time_point> import_started;
  std::optional<std::string> import_error;
  bool auto_refresh = false;
  std::chrono::steady_clock::time_point last_auto_refresh;

  // stock
  std::optional<StockView> stock_view;
  std::string stock_status;
  bool stock_loading = false;

  // cart
  std::vector<CartLine> cart_lines;
  std::optional<Customer> selected_customer;
  std::vector<Customer> customers;
  std::string customer_query;
  NewCustomerForm new_customer;
  bool new_customer_open = false;
  bool clear_cart_confirm = false;
  bool add_products_open = false;

  // payment
  std::string received_input;
  std::optional<Intent> prepared_intent;  // the cash payment window is open while present
  std::optional<ActiveCheckout> active_checkout;
  bool preflight_passed = false;
  std::string checkout_status;
  bool cancel_dialog_open = false;
  bool service_unreachable = false;
  std::optional<CheckoutScope> checkout_scope;
  checkout::Settings sale_settings;

  // outbox
  std::uint64_t outbox_count = 0;
  std::string outbox_status;
  bool sales_window_open = false;

  // register
  fiscal::Config register_config;
  std::optional<std::uint64_t> register_config_store;  // the store `register_config` was loaded for
  std::string register_status;
  std::optional<fiscal::State> register_state;
  bool register_unconfirmed = false;
  std::optional<fiscal::FiscalOperation> pending_shift_operation;
  Secret operator_password;

  // photos
  media::PhotoSettings photo_settings;
  std::map<std::uint64_t, PhotoEntry> photos;
  std::optional<Product> photo_product;
  std::uint64_t photo_generation = 0;
  bool preload_running = false;
  std::string photo_status;

  // labels
  printing::PrintSettings print_settings;
  std::vector<labels::LabelTemplate> label_templates;
  std::optional<Product> label_product;
  std::vector<std::string> printers;
  std::string label_status;
  std::optional<std::string> rendered_pdf;
  std::optional<platform::TempFile> opened_pdf;
  std::size_t selected_template = 0;  // out of range: no template chosen
  std::uint16_t label_copies = 1;
  bool print_after_render = false;
};

// The application state of the window: starts the workers with `gui` and takes the system's
// clocks. The logo is the window's to upload.
std::unique_ptr<RetailApp> create_retail_app(const GuiContext& gui);

// ---- The frame's rules, before anything is drawn ----

struct FrameRules {
  // The session reached its expiry this frame: the central panel shows the session check,
  // and the photo window and the label dialog are not drawn.
  bool session_expired = false;
};

// The worker events, the photo events, the session's expiry, the automatic catalogue refresh
// and the redraw after one second, in this order. The window's `update` calls it first and
// then draws.
FrameRules apply_frame_rules(RetailApp& app, platform::UiContext& ui);

// The print, fiscal, checkout and main events waiting now, with the register and checkout
// follow-ups between them. Never waits.
void poll_worker_events(RetailApp& app);

// The photo worker's events waiting now; images become textures through `ui`.
void poll_photo_events(RetailApp& app, platform::UiContext& ui);

// ---- Session ----

// Back to signed out: raises both generations, forgets everything of the old account, wipes
// the typed secrets and closes the window's store connection. Keeps `login_input`,
// `group_catalog`, `status_text` and `main_busy`.
void reset_session_state(RetailApp& app);

// The text the window shows for a failure.
std::string session_error_text(const SignInError& error);

// ---- Senders ----

// The window's sender of main worker commands: accepted sets `main_busy` and empties the
// status line; refused (full or closed) shows the busy text and returns false.
bool send_worker_command(RetailApp& app, worker::MainCommand command);

// Starts an import of the selected store's catalogue; nothing without a selected store.
void request_catalog_refresh(RetailApp& app);

// Sends `SignOut`; the session ends when the worker's `SignedOut` is applied.
bool sign_out(RetailApp& app);

// A payment is being prepared, recorded or run by the checkout worker.
bool payment_in_progress(const RetailApp& app);

// The store choice is closed while a main or register command or a payment is outstanding,
// so that every answer finds the store it was asked for.
bool store_choice_locked(const RetailApp& app);

// The store choice of the navigation: the chosen store's draft replaces the cart. Choosing the
// selected store again, or choosing while the choice is locked, changes nothing.
void choose_store(RetailApp& app, std::uint64_t warehouse_id);

// The navigation buttons: refused (false) while a payment is in progress.
bool change_section(RetailApp& app, Section section);

// The checkout worker's senders: `Preflight` for the prepared intent, and `Pay` (cancel
// false) or `Cancel` for the store's recorded checkout.
void start_cash_payment(RetailApp& app);
void start_payment_preparation(RetailApp& app, bool cancel);

// The print worker's one sender, and the print of the rendered label with the current choice.
void send_print_command(RetailApp& app, printing::PrintCommand command);
void print_rendered_label(RetailApp& app);
void save_print_settings_ui(RetailApp& app);

// The built-in template followed by the account's templates.
std::vector<labels::LabelTemplate> build_label_template_list(const api::SaleScope& scope);

// The photo of a product, asked for once until the photo map is emptied; and the preload of
// every catalogue photo when the settings ask for it.
void request_product_photo(RetailApp& app, const Product& product);
void start_photo_preload(RetailApp& app);

}  // namespace brovik::app
