#pragma once
// A window state for the screens' tests, one per case: the account's store in a temporary data
// folder of its own, every worker channel with its other end held by the test, and clocks the
// test sets. Nothing runs behind the channels: a test reads what a click sent.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "app/app_fixture.hpp"
#include "support/temp_folder.hpp"

namespace brovik::app {

inline constexpr std::uint64_t kNow = 1'800'000'000;
// The test scope's store, and a second one without a name.
inline constexpr std::uint64_t kStore = 3;
inline constexpr std::uint64_t kOtherStore = 9;

inline Secret secret(std::string_view text) { return Secret(text); }

class SignedInWindow {
 public:
  SignedInWindow() : xdg_("XDG_DATA_HOME", tmp_.path().string()) {
    auto [links, peers] = testing::test_links();
    peers_ = std::make_unique<testing::WorkerPeers>(std::move(peers));
    app_ = std::make_unique<RetailApp>(std::move(links),
                                       AppClock{[this] { return monotonic_; }, [this] { return unix_now_; }});
  }
  SignedInWindow(const SignedInWindow&) = delete;
  SignedInWindow& operator=(const SignedInWindow&) = delete;

  // What a session start leaves: the account with its two own stores, the first selected, its
  // store connection open, no command outstanding. The session ends an hour after `kNow`.
  void sign_in() {
    api::SaleScope scope = testing::test_scope();
    scope.expires_at = kNow + 3600;
    scope.warehouses[0].name = "Центральный";
    api::Warehouse unnamed;
    unnamed.id = kOtherStore;
    scope.warehouses.push_back(unnamed);
    auto store = open_store(scope.client_id, scope.user_id);
    ASSERT_TRUE(store) << store.error().display();
    app_->local_store.emplace(std::move(store).value());
    app_->sale_scope = std::move(scope);
    app_->section = Section::Selling;
    ASSERT_TRUE(enter_store(*app_, kStore));
    app_->main_commands_out = 0;
  }

  RetailApp& app() { return *app_; }
  testing::WorkerPeers& peers() { return *peers_; }

  std::vector<worker::MainCommand> sent_to_main() {
    std::vector<worker::MainCommand> out;
    while (auto command = peers_->main_commands.try_receive().value) out.push_back(std::move(*command));
    return out;
  }
  std::vector<fiscal::FiscalCommand> sent_to_register() {
    std::vector<fiscal::FiscalCommand> out;
    while (auto command = peers_->fiscal.commands().try_receive().value) out.push_back(std::move(*command));
    return out;
  }

  brovik::testing::TempFolder tmp_;
  brovik::testing::ScopedEnv xdg_;
  std::chrono::steady_clock::time_point monotonic_{};
  std::uint64_t unix_now_ = kNow;
  std::unique_ptr<testing::WorkerPeers> peers_;
  std::unique_ptr<RetailApp> app_;
};

}  // namespace brovik::app
