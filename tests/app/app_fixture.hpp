#pragma once
// The window's state over channels the test holds the other ends of, clocks the test moves by
// hand, a window that records its textures, and stores in a temporary data folder.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/app_state.hpp"
#include "app/core/workers.hpp"
#include "app/window/event_pump.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/session.hpp"
#include "model/intent_fixture.hpp"
#include "platform/window.hpp"
#include "store/store_fixture.hpp"
#include "support/sale_scopes.hpp"
#include "support/temp_folder.hpp"

namespace brovik::app::testing {

using brovik::testing::kFarExpiry;
using brovik::testing::scope_admitting;
using brovik::testing::sellable_product;
using brovik::testing::valid_intent;

// The window: counts the redraws the workers ask for (from their threads) and keeps each
// upload and delayed redraw the frame asks for.
class RecordingUi : public platform::UiContext {
 public:
  struct Upload {
    std::string name;
    int width = 0;
    int height = 0;
    std::size_t bytes = 0;
  };
  class Plain : public platform::Texture {
   public:
    Plain(int w, int h) : w_(w), h_(h) {}
    void* id() const override { return nullptr; }
    int width() const override { return w_; }
    int height() const override { return h_; }

   private:
    int w_, h_;
  };

  void request_redraw() override { ++redraws; }
  void request_redraw_after(std::chrono::milliseconds delay) override { redraw_after.push_back(delay); }
  std::shared_ptr<platform::Texture> upload_texture(std::string_view name, int width, int height,
                                                    std::span<const std::uint8_t> rgba) override {
    uploads.push_back({std::string(name), width, height, rgba.size()});
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return nullptr;
    return std::make_shared<Plain>(width, height);
  }
  void activate() override {}

  std::atomic<int> redraws{0};
  std::vector<std::chrono::milliseconds> redraw_after;
  std::vector<Upload> uploads;
};

// The workers' ends of every channel, as the test plays each worker.
struct WorkerPeers {
  Receiver<worker::MainCommand> main_commands;
  Sender<worker::MainEvent> main_events;
  media::MediaWorkerEnds media;
  WorkerSide<checkout::CheckoutCommand, checkout::CheckoutEvent> checkout;
  WorkerSide<fiscal::FiscalCommand, fiscal::FiscalEvent> fiscal;
  WorkerSide<printing::PrintPair, printing::PrintEvent> print;
};

// The window's links and the peers, with the capacities of the window's design.
inline std::pair<WorkerLinks, WorkerPeers> test_links() {
  auto [main_tx, main_rx] = make_channel<worker::MainCommand>(2);
  auto [event_tx, event_rx] = make_channel<worker::MainEvent>(2);
  auto [media_handle, media_ends] = media::make_media_channels(nullptr, {});
  auto [checkout_ends, checkout_side] = make_worker_channels<checkout::CheckoutCommand, checkout::CheckoutEvent>(1, 1, nullptr);
  auto [fiscal_ends, fiscal_side] = make_worker_channels<fiscal::FiscalCommand, fiscal::FiscalEvent>(1, 1, nullptr);
  auto [print_ends, print_side] = make_worker_channels<printing::PrintPair, printing::PrintEvent>(1, 1, nullptr);
  WorkerLinks links;
  links.main = {std::move(main_tx), std::move(event_rx)};
  links.media = std::move(media_handle);
  links.checkout = std::move(checkout_ends);
  links.fiscal = std::move(fiscal_ends);
  links.print = std::move(print_ends);
  links.print_generation = std::make_shared<printing::GenerationCell>(0);
  return {std::move(links), WorkerPeers{std::move(main_rx), std::move(event_tx), std::move(media_ends),
                                        std::move(checkout_side), std::move(fiscal_side), std::move(print_side)}};
}

// The account of `valid_intent`: client 1, user 2, store 3 of organisation 4.
inline api::SaleScope test_scope() { return scope_admitting(valid_intent()); }

class AppTest : public brovik::testing::StoreTest {
 protected:
  // 2023-11-14, well before the scope's expiry.
  static constexpr std::uint64_t kNow = 1'700'000'000;

  AppTest() {
    auto [links, peers] = test_links();
    peers_ = std::make_unique<WorkerPeers>(std::move(peers));
    app_ = std::make_unique<RetailApp>(std::move(links), clock());
  }

  AppClock clock() {
    return AppClock{[this] { return monotonic_; }, [this] { return unix_now_; }};
  }

  RetailApp& app() { return *app_; }
  WorkerPeers& peers() { return *peers_; }

  // The store of the test scope's account, for preparing what a session start will find.
  LocalStore account_store(const api::SaleScope& scope = test_scope()) {
    auto store = open_store(scope.client_id, scope.user_id);
    if (!store) ADD_FAILURE() << store.error().display();
    return std::move(store).value();
  }

  // The main worker's answer, applied as the frame's pump applies it.
  void main_event(worker::MainEvent event) {
    ASSERT_EQ(peers().main_events.try_send(std::move(event)), TrySend::Sent);
    poll_worker_events(app());
  }

  // A session started as the pump starts it: restored at start-up with `scope`, its catalogue
  // installed once built.
  void start_session(api::SaleScope scope = test_scope()) {
    main_event(worker::event::SessionRestored{std::optional<api::SaleScope>(std::move(scope))});
    ASSERT_TRUE(app().sale_scope.has_value()) << app().status_text;
    install_catalogue();
  }

  // The catalogue that the session start or an import handed to its build, installed as the
  // frame installs it once the build is done.
  void install_catalogue() {
    // Generous: the build of a test's few products takes microseconds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!install_new_catalogue(app())) {
      ASSERT_TRUE(catalogue_of(app()).build.has_value()) << "no catalogue is being built";
      ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the catalogue's build never finished";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // The catalogue a test sets up as though a build had installed it.
  void set_catalogue(std::vector<Product> products) {
    catalogue_of(app()).catalog = Catalog::build(std::move(products));
  }

  // Every main command the window has sent so far.
  std::vector<worker::MainCommand> main_commands() {
    std::vector<worker::MainCommand> sent;
    while (auto command = peers().main_commands.try_receive().value) sent.push_back(std::move(*command));
    return sent;
  }

  std::chrono::steady_clock::time_point monotonic_{std::chrono::hours(1000)};
  std::uint64_t unix_now_ = kNow;
  std::unique_ptr<WorkerPeers> peers_;
  std::unique_ptr<RetailApp> app_;
};

template <class Command>
bool holds(const std::vector<worker::MainCommand>& sent, std::size_t index) {
  return index < sent.size() && std::holds_alternative<Command>(sent[index]);
}

}  // namespace brovik::app::testing
