#pragma once
// The window's core: its state, the actions any feature may call and the window's own actions,
// most of which only the window's shell calls (below). Everything here belongs to the window's
// thread: the workers see nothing of it but their channels, the print worker's generation cell
// and the photo worker's settings slot.
//
// Three parts: what lives as long as the window (the workers, the clocks, the section, the
// selected store, the main worker's commands out, the generations, the session's scope and
// store connection, the status line); the features' fields that outlive a session (`Kept`: the
// sign-in form, whose typed login stays, and the catalogue's kept view); and the `Session`, one
// slice per feature, which the session reset replaces by value. Each field has one owner: a
// screen writes only its own form and dialog fields and asks its feature's actions for
// everything else (HACKING.md, "The window's state").
//
// `Kept` and `Session` are defined by the window above the features (window/session.hpp), the
// one floor that sees them all, so that this header, which every feature includes, names none
// of them: a feature reaches its fields through the accessor its own header declares
// (`cart_of(app)`, `sign_in_of(app)`). For the same reason the actions below that touch every
// feature (entering a store, the session's reset, the locks of the store choice and the
// sign-out) are declared here and defined there (window/actions.cpp, window/session.cpp), and
// so is `RetailApp`'s constructor: the core's own `end_session` and `create_retail_app`
// (core/workers.hpp) are made of calls into the shell.
//
// The window has a session exactly while `sale_scope` is present; it appears only through the
// session start of the event pump and disappears only through `reset_session_state`.
// `check_state` (window/state_check.hpp) checks this and the state's other rules after every
// frame's rules and after its drawing, in a build with assertions.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/sale_scope.hpp"
#include "store/local_store.hpp"

namespace brovik {
class SignInError;
}

namespace brovik::platform {
class Texture;
}

namespace brovik::app {

struct WorkerLinks;
struct Session;
struct Kept;

// The section shown in the central area; the values are the navigation's order.
enum class Section : std::uint8_t { Selling = 0, Products, Returns, Shift, Orders, SettingsPage, Account };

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

  // ---- For the window's life ----
  // logo: uploaded by the window when it creates the state; none in tests.
  std::shared_ptr<platform::Texture> logo;
  std::unique_ptr<WorkerLinks> workers;
  AppClock clock;

  // navigation
  Section section = Section::Account;
  std::optional<std::uint64_t> selected_store;

  // The status bar's line; written only through `set_status_line`.
  std::string status_text;
  // The main worker's commands not yet answered: raised by its sender, lowered by each event
  // that answers a command (the worker answers each with exactly one). It starts at one, for
  // the saved session the worker restores first of all. The other workers' marks are in their
  // features' slices.
  unsigned main_commands_out = 1;

  // generations: only ever raised, so that every late answer of an older one is dropped
  std::uint64_t session_generation = 0;
  std::uint64_t photo_generation = 0;

  // the session's account and the window's own store connection
  std::optional<api::SaleScope> sale_scope;
  std::optional<LocalStore> local_store;

  // ---- The features' fields that outlive a session (the sign-in form, whose login typed
  // stays, and the catalogue's kept view); never null ----
  std::unique_ptr<Kept> kept;

  // ---- The session's slices, replaced by value by the session reset; never null ----
  std::unique_ptr<Session> session;
};

// A command of the main worker is out: its answer has not been applied yet.
inline bool main_busy(const RetailApp& app) { return app.main_commands_out > 0; }

// ---- Session ----

// Back to signed out: raises both generations (published to the print and photo workers),
// replaces the session's slices by value (their busy marks with them), forgets the scope, the
// store connection and the selected store, and empties the sign-in form but for its login.
// Keeps the catalogue's kept fields and the main worker's commands out; empties the status
// line, which a caller writes afterwards.
void reset_session_state(RetailApp& app);

// The text the window shows for a failure.
std::string session_error_text(const SignInError& error);

// The one way a session ends (a sign-out, its expiry, the service's refusal of it): the reset
// above, then `line` in the status bar.
void end_session(RetailApp& app, std::string line);

// A failed answer to a command of the session: true when it was SessionInvalid, which ends the
// session and says so in the status line; otherwise the caller shows the failure in its own line.
bool session_ended_by(RetailApp& app, const SignInError& error);

// A main event's refreshed scope of the session's account (the caller checked `session_of`),
// taken the same way whichever feature's event brought it.
void take_refreshed_scope(RetailApp& app, api::SaleScope scope);

// Whether a scope a main event brings is of the session's account; an event of another, or
// arriving without a session, is dropped by the feature it goes to.
bool session_of(const RetailApp& app, const api::SaleScope& scope);

// The one writer of the status bar's line.
void set_status_line(RetailApp& app, std::string line);

// ---- The window's own actions ----
// The sign-out and its lock are the account screen's (the sign-in feature); the rest only the
// window's shell calls: its header and navigation, its frame's rules, the session's start and
// the state's check.

// The sign-out waits while a main command or a payment is outstanding, so that no answer
// arrives for a session that is gone.
bool sign_out_locked(const RetailApp& app);

// Sends `SignOut`, refused (false, nothing sent) while locked; the session ends when the worker's
// `SignedOut` is applied.
bool sign_out(RetailApp& app);

// The store choice is closed while a main or register command or a payment is outstanding,
// so that every answer finds the store it was asked for.
bool store_choice_locked(const RetailApp& app);

// The one way the selected store changes (the session's start, the store choice, a store the
// account lost): the store's draft replaces the cart, and each feature replaces what it holds
// for a store by value (the card's figures, the register panel, the sale settings); a recorded
// checkout found is taken up again on the sale screen. False, and nothing changed but the
// status line, which names the store, when the store's draft cannot be read (the store's file
// or a stored draft that does not decode: it is left as it is, and read again at the next try).
bool enter_store(RetailApp& app, std::optional<std::uint64_t> warehouse_id);

// The store a session starts on, and leaves a lost store for: the scope's first (none without).
std::optional<std::uint64_t> first_store_of(const api::SaleScope& scope);

// A store's name as the store list shows it: its own, or "Без названия".
const char* store_name(const api::Warehouse& store);

// The store choice of the navigation. Choosing the selected store again, or choosing while the
// choice is locked, changes nothing.
void choose_store(RetailApp& app, std::uint64_t warehouse_id);

// A frame rule: a selected store that a refreshed scope no longer lists is left as soon as the
// store choice is open, for the scope's first store, or for none when the scope has none or the
// first store's draft cannot be read (which the status line then says, once).
void leave_lost_store(RetailApp& app);

// The navigation buttons: refused (false) while a payment is in progress.
bool change_section(RetailApp& app, Section section);

}  // namespace brovik::app
