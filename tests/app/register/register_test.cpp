// The register commands' checks, in their order, with a real store and a real register channel.
#include "app/register/register.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "app/register/texts.hpp"
#include "app/screen_fixture.hpp"
#include "base/texts.hpp"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"
#include "store/settings.hpp"

namespace brovik::app {
namespace {

using fiscal::FiscalOperation;

// Signed in, with a register connection that passes its check.
class RegisterWindow : public SignedInWindow {
 public:
  // Every case starts from this state: signed in, with a serial and a cashier that let a Status,
  // OpenShift or CloseShift command pass every check, so the case's change decides the outcome.
  RegisterWindow() {
    sign_in();
    register_of(*app_).config.serial = "00106712345";
    register_of(*app_).config.cashier = "Иванова А. А.";
  }
  // The connection saved for the store; none while the store still reads its default.
  std::optional<fiscal::Config> saved_config() {
    // The store is opened afresh from disk, so the comparison sees what a command actually wrote,
    // not the window's in-memory config.
    const api::SaleScope account = testing::test_scope();
    auto store = open_store(account.client_id, account.user_id);
    EXPECT_TRUE(store);
    auto config = load_fiscal_config(*store, "fiscal_config_3");
    EXPECT_TRUE(config);
    // A stored value equal to the default counts as nothing saved: a refused command must leave it
    // so, and an accepted one must have replaced it with the register's config.
    if (!config || *config == fiscal::default_fiscal_config()) return std::nullopt;
    return *config;
  }
};

TEST(RegisterCommand, ChecksInTheirOrder) {
  // Every session, store and scope refusal expects this one text, S; the case table uses the
  // checking text to mark a command that was sent.
  const std::string S(text::session_invalid);
  const std::string checking(text::register_checking);
  struct Case {
    std::string_view name;
    FiscalOperation operation;
    // A change may edit the app, the injected clock value, or both; lambdas that ignore the clock
    // take it as auto&.
    std::function<void(RetailApp&, std::uint64_t&)> change;
    std::string status;
  };
  const auto none = [](RetailApp&, std::uint64_t&) {};
  // Pairs of cases show the order of checks: the expiry boundary is kNow + 3600, refused, against
  // kNow + 3599, sent; the case named for a clock before 1970 sets the largest uint64 and is
  // refused too; Status needs neither the cashier role, nor a cashier name, nor a confirmed
  // previous operation, while the shift operations need all three.
  const Case cases[] = {
      {"status goes", FiscalOperation::Status, none, checking},
      {"open shift goes", FiscalOperation::OpenShift, none, checking},
      {"close shift goes", FiscalOperation::CloseShift, none, checking},
      {"no session", FiscalOperation::Status, [](RetailApp& a, auto&) { a.sale_scope.reset(); }, S},
      {"no store", FiscalOperation::Status, [](RetailApp& a, auto&) { a.selected_store.reset(); }, S},
      {"employee admitted elsewhere", FiscalOperation::Status,
       [](RetailApp& a, auto&) { a.sale_scope->employee_scope.warehouse_ids = std::set<std::uint64_t>{kOtherStore}; }, S},
      {"empty admitted set admits nothing", FiscalOperation::Status,
       [](RetailApp& a, auto&) { a.sale_scope->employee_scope.warehouse_ids = std::set<std::uint64_t>{}; }, S},
      {"employee admitted here", FiscalOperation::Status,
       [](RetailApp& a, auto&) { a.sale_scope->employee_scope.warehouse_ids = std::set<std::uint64_t>{kStore}; },
       checking},
      {"expiry second reached", FiscalOperation::Status, [](RetailApp&, std::uint64_t& now) { now = kNow + 3600; }, S},
      {"last second before expiry", FiscalOperation::Status,
       [](RetailApp&, std::uint64_t& now) { now = kNow + 3599; }, checking},
      {"clock before 1970", FiscalOperation::Status,
       [](RetailApp&, std::uint64_t& now) { now = std::numeric_limits<std::uint64_t>::max(); }, S},
      {"store not the account's", FiscalOperation::Status, [](RetailApp& a, auto&) { a.selected_store = 11; }, S},
      {"shift without cashier role", FiscalOperation::OpenShift,
       [](RetailApp& a, auto&) { a.sale_scope->cashier_role = false; }, std::string(text::register_rights_missing)},
      {"status without cashier role", FiscalOperation::Status,
       [](RetailApp& a, auto&) { a.sale_scope->cashier_role = false; }, checking},
      {"rights before the connection", FiscalOperation::CloseShift,
       [](RetailApp& a, auto&) {
         // Role and serial are both broken here; getting the rights text rather than the
         // connection text shows rights are checked first.
         a.sale_scope->cashier_role = false;
         register_of(a).config.serial.clear();
       },
       std::string(text::register_rights_missing)},
      {"connection refused", FiscalOperation::Status, [](RetailApp& a, auto&) { register_of(a).config.serial = "12a"; },
       std::string(text::register_config_invalid)},
      {"Shtrih-M without password", FiscalOperation::Status,
       [](RetailApp& a, auto&) { register_of(a).config.kind = fiscal::FiscalKind::Shtrih; },
       std::string(text::shtrih_password_invalid)},
      {"Shtrih-M password not digits", FiscalOperation::Status,
       [](RetailApp& a, auto&) {
         register_of(a).config.kind = fiscal::FiscalKind::Shtrih;
         // The space makes the password not all digits, which the Shtrih kind refuses.
         register_of(a).operator_password = secret("12 4");
       },
       std::string(text::shtrih_password_invalid)},
      {"Shtrih-M digits", FiscalOperation::Status,
       [](RetailApp& a, auto&) {
         register_of(a).config.kind = fiscal::FiscalKind::Shtrih;
         register_of(a).operator_password = secret("30");
       },
       checking},
      {"connection before the password", FiscalOperation::Status,
       [](RetailApp& a, auto&) {
         register_of(a).config.kind = fiscal::FiscalKind::Shtrih;
         // Baud 1 fails the connection check while the password is also missing; the connection
         // text shows the connection is checked before the Shtrih password.
         register_of(a).config.baud = 1;
       },
       std::string(text::register_config_invalid)},
      {"other kinds send any password", FiscalOperation::Status,
       [](RetailApp& a, auto&) {
         register_of(a).config.kind = fiscal::FiscalKind::Dreamkas;
         // A non-digit password is accepted for Dreamkas: the digit rule holds only for the Shtrih
         // kind.
         register_of(a).operator_password = secret("пароль");
       },
       checking},
      {"shift with a blank cashier", FiscalOperation::OpenShift,
       [](RetailApp& a, auto&) { register_of(a).config.cashier = " \u00a0\u3000"; },
       std::string(text::register_cashier_missing)},
      {"status with no cashier", FiscalOperation::Status, [](RetailApp& a, auto&) { register_of(a).config.cashier.clear(); },
       checking},
      {"register busy", FiscalOperation::Status, [](RetailApp& a, auto&) { register_of(a).fiscal_busy = true; },
       std::string(text::register_wait_previous)},
      {"shift while unconfirmed", FiscalOperation::CloseShift,
       [](RetailApp& a, auto&) { register_of(a).unconfirmed = true; }, std::string(text::register_wait_previous)},
      {"status while unconfirmed", FiscalOperation::Status, [](RetailApp& a, auto&) { register_of(a).unconfirmed = true; },
       checking},
      {"no store connection", FiscalOperation::Status, [](RetailApp& a, auto&) { a.local_store.reset(); }, S},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh window per case, so no case's change, busy flag or saved config reaches the next.
    RegisterWindow window;
    RetailApp& app = window.app();
    std::uint64_t now = kNow;
    c.change(app, now);
    // The clock is injected after the change, since the change may have moved it.
    window.unix_now_ = now;
    // Busy flag and password are recorded before sending so a refusal can be shown to leave both
    // untouched.
    const bool busy_before = register_of(app).fiscal_busy;
    const std::string password_before(register_of(app).operator_password.view());
    send_fiscal_command(app, c.operation);
    EXPECT_EQ(register_of(app).status, c.status);
    const auto sent = window.sent_to_register();
    // The checking status marks an accepted command: exactly one command goes out carrying the
    // password as typed, the register turns busy, the typed password is emptied and the connection
    // is saved. A refusal sends nothing and changes none of these.
    if (c.status == checking) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].operation, c.operation);
      EXPECT_EQ(sent[0].password.view(), password_before);
      EXPECT_TRUE(register_of(app).fiscal_busy);
      EXPECT_TRUE(register_of(app).operator_password.empty());
      EXPECT_EQ(window.saved_config(), register_of(app).config);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(register_of(app).fiscal_busy, busy_before);
      EXPECT_EQ(register_of(app).operator_password.view(), password_before);
      EXPECT_EQ(window.saved_config(), std::nullopt);
    }
  }
}

TEST(RegisterCommand, CarriesTheConnectionSavedForTheStore) {
  RegisterWindow window;
  RetailApp& app = window.app();
  // An arbitrary generation, checked below to be copied into the command.
  app.session_generation = 4;
  register_of(app).config.kind = fiscal::FiscalKind::Shtrih;
  register_of(app).operator_password = secret("30");
  send_fiscal_command(app, FiscalOperation::OpenShift);
  auto sent = window.sent_to_register();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].config, register_of(app).config);
  EXPECT_EQ(sent[0].generation, 4u);
  EXPECT_EQ(sent[0].warehouse_id, kStore);
  EXPECT_EQ(sent[0].password.view(), "30");
  // The sent config and the saved one both equal the window's config.
  EXPECT_EQ(window.saved_config(), register_of(app).config);
  // The typed password served this one command: its storage is zeroed, not just emptied.
  EXPECT_TRUE(register_of(app).operator_password.zeroed());
}

TEST(RegisterCommand, RefusedByAFullChannelKeepsThePasswordButSavesTheConnection) {
  RegisterWindow window;
  RetailApp& app = window.app();
  // One empty command queued ahead; the test relies on it leaving the channel no room for the
  // next.
  ASSERT_EQ(app.workers->fiscal.commands.try_send(fiscal::FiscalCommand{}), TrySend::Sent);
  register_of(app).config.kind = fiscal::FiscalKind::Shtrih;
  register_of(app).operator_password = secret("30");
  send_fiscal_command(app, FiscalOperation::Status);
  // A full channel gives the module-busy text, not the register-busy one; fiscal_busy stays false
  // because nothing went out, the password is kept for a retry, and the connection is saved
  // anyway, so saving precedes the send.
  EXPECT_EQ(register_of(app).status, text::register_module_busy);
  EXPECT_FALSE(register_of(app).fiscal_busy);
  EXPECT_EQ(register_of(app).operator_password.view(), "30");
  EXPECT_EQ(window.saved_config(), register_of(app).config);
  EXPECT_EQ(window.sent_to_register().size(), 1u);  // only the one that filled it
}

TEST(RegisterCommand, RefusedByAClosedChannel) {
  RegisterWindow window;
  RetailApp& app = window.app();
  // Dropping the peers leaves the channel with no receiver, which the command reports with the
  // same module-busy text as a full channel.
  window.peers_.reset();  // every worker gone
  send_fiscal_command(app, FiscalOperation::Status);
  EXPECT_EQ(register_of(app).status, text::register_module_busy);
  EXPECT_FALSE(register_of(app).fiscal_busy);
}

}  // namespace
}  // namespace brovik::app
