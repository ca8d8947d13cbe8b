#pragma once
// What the window and the main worker say to each other: one bounded channel of commands
// each way of capacity 2. The window sends with a non-blocking try and drains the events once
// a frame without waiting; the worker answers every command with exactly one event (an import
// also with progress notices), and produces a sending pass's report on its own every 30 s
// while signed in, and one `SessionRestored` first of all. The messages are values handed
// over inside the process, never serialised; every record they carry is a copy of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/account.hpp"
#include "api/catalog_import.hpp"
#include "api/sale_submission.hpp"
#include "api/stock.hpp"
#include "base/result.hpp"
#include "base/secret.hpp"
#include "base/sign_in_error.hpp"
#include "model/product.hpp"

namespace brovik::worker {

inline constexpr std::size_t kMainChannelCapacity = 2;

namespace command {

// Sign in through the Yandex sign-in window.
struct SignInYandex {};
// The second step of a Yandex sign-in that asked for a two-factor code.
struct ConfirmYandex {
  Secret challenge;
  Secret totp;
};
// Import the store's catalogue into the local store.
struct ImportCatalog {
  std::uint64_t warehouse_id = 0;
};
// The stock of these products (the window sends at most 500) in the store.
struct LoadStock {
  std::vector<std::uint64_t> product_ids;
  std::uint64_t warehouse_id = 0;
};
// Re-check the account and the cashier's rights.
struct RefreshAccount {};
// Run a sending pass of the outbox now.
struct SendSales {};
// End the session on the service and forget the saved one.
struct SignOut {};
// Password sign-in; an empty code means none was asked for.
struct SignIn {
  std::string login;
  Secret password;
  Secret code;  // the two-factor code
};

}  // namespace command

using MainCommand = std::variant<command::SignInYandex, command::ConfirmYandex, command::ImportCatalog,
                                 command::LoadStock, command::RefreshAccount, command::SendSales, command::SignOut,
                                 command::SignIn>;

// A successful import as the window takes it: the refreshed scope, the products and the Unix
// second at which they were stored.
struct ImportedCatalog {
  api::SaleScope scope;
  std::vector<Product> products;
  std::uint64_t updated_at = 0;
};

namespace event {

struct AccountRefreshed {
  Result<api::AccountCheck, SignInError> result;
};
struct OutboxReport {
  Result<api::OutboxReport, SignInError> result;
  // The answer to `SendSales`, not a pass the worker ran on its own.
  bool answers_command = false;
};
// Sent once, first of all: nothing restored, the restored account's scope, or the failure.
struct SessionRestored {
  Result<std::optional<api::SaleScope>, SignInError> result;
};
// A failure outside the answer to a command: the saved session could not be written or cleared.
struct Notice {
  std::string text;
};
struct SignInFinished {
  Result<api::SaleScope, SignInError> result;
};
struct CatalogImported {
  Result<ImportedCatalog, SignInError> result;
};
struct CatalogProgress {
  api::ImportProgress progress;
};
// Applied by the window only while `warehouse_id` is still the selected store.
struct StockLoaded {
  Result<api::StockFetch, SignInError> result;
  std::uint64_t warehouse_id = 0;
};
// Success: the service confirmed the end of the session (or there was none); a failure: the
// workstation signed out locally only.
struct SignedOut {
  Result<void, SignInError> result;
};

}  // namespace event

using MainEvent = std::variant<event::AccountRefreshed, event::OutboxReport, event::SessionRestored, event::Notice,
                               event::SignInFinished, event::CatalogImported, event::CatalogProgress,
                               event::StockLoaded, event::SignedOut>;

}  // namespace brovik::worker
