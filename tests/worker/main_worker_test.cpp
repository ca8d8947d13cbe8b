#include "worker/main_worker.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "api/outbox_fixture.hpp"
#include "api/session_store.hpp"
#include "api/texts.hpp"
#include "platform/child_process.hpp"
#include "platform/clock.hpp"
#include "platform/credential_store.hpp"
#include "store/catalog.hpp"
#include "store/stock_snapshots.hpp"
#include "store/store_fixture.hpp"
#include "worker/worker_fixture.hpp"

namespace brovik::worker {
namespace {

using std::chrono::seconds;

bool session_invalid(const SignInError& e) { return e.is<SignInError::SessionInvalid>(); }

TEST_F(MainWorkerTest, ARestoredSessionIsReportedFirstAndSendsAtOnce) {
  leave_saved_session();
  testing::record_demo_sale(testing::demo_sale(1));
  WindowSide window;
  const auto restored = window.expect<event::SessionRestored>();
  ASSERT_TRUE(restored);
  EXPECT_TRUE(restored_demo(*restored));
  // No command, no time passing: the pass runs right after the restore.
  const auto pass = window.expect<event::OutboxReport>();
  ASSERT_TRUE(pass && pass->result) << pass->result.error().display();
  EXPECT_EQ(pass->result->sent, 1u);
  EXPECT_EQ(pass->result->pending, 0u);
}

TEST_F(MainWorkerTest, WithoutASessionNoPassRunsUntilASignIn) {
  WindowSide window;
  const auto restored = window.expect<event::SessionRestored>();
  ASSERT_TRUE(restored && restored->result);
  EXPECT_EQ(*restored->result, std::nullopt);

  window.clock().advance(seconds(65));
  ASSERT_TRUE(window.send(command::RefreshAccount{}));
  const auto refreshed = window.expect<event::AccountRefreshed>();  // and no pass before it
  ASSERT_TRUE(refreshed && !refreshed->result);
  EXPECT_TRUE(session_invalid(refreshed->result.error()));

  ASSERT_TRUE(window.send(command::SignIn{"demo@brovik.test", Secret(std::string_view("brovik-demo")), Secret()}));
  const auto signed_in = window.expect<event::SignInFinished>();
  ASSERT_TRUE(signed_in && signed_in->result) << signed_in->result.error().display();
  // The first automatic pass comes at the next deadline, at most 30 s later.
  window.clock().advance(seconds(30));
  const auto pass = window.expect<event::OutboxReport>();
  ASSERT_TRUE(pass && pass->result) << pass->result.error().display();
  EXPECT_EQ(pass->result->scope, signed_in->result.value());
}

TEST_F(MainWorkerTest, CommandsDoNotPostponeThePassButSendSalesDoes) {
  leave_saved_session();
  WindowSide window;
  // Only the pass asked for by SendSales answers a command; the window counts on it to know
  // which of its commands are still out.
  const auto expect_pass = [&](bool answers_command) {
    const auto pass = window.expect<event::OutboxReport>();
    ASSERT_TRUE(pass);
    EXPECT_EQ(pass->answers_command, answers_command);
  };
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  expect_pass(false);  // at 0 s

  for (int i = 0; i < 2; ++i) {  // at 10 s and 20 s
    window.clock().advance(seconds(10));
    ASSERT_TRUE(window.send(command::RefreshAccount{}));
    ASSERT_TRUE(window.expect<event::AccountRefreshed>());
  }
  window.clock().advance(seconds(10));  // 30 s: due, whatever came meanwhile
  expect_pass(false);

  window.clock().advance(seconds(5));  // 35 s: the cashier's own pass sets the next one to 65 s
  ASSERT_TRUE(window.send(command::SendSales{}));
  expect_pass(true);
  window.clock().advance(seconds(25));  // 60 s: not yet
  ASSERT_TRUE(window.send(command::RefreshAccount{}));
  ASSERT_TRUE(window.expect<event::AccountRefreshed>());
  window.clock().advance(seconds(5));  // 65 s
  expect_pass(false);
}

TEST_F(MainWorkerTest, ARejectedSessionFromAPassClearsTheSavedOneAndStopsThePasses) {
  leave_saved_session();
  testing::record_demo_sale(testing::demo_sale(1));
  service_.knob(R"({"match":{"path":"/api/order-submissions/capabilities"},"status":401})");
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  const auto pass = window.expect<event::OutboxReport>();
  ASSERT_TRUE(pass && !pass->result);
  EXPECT_TRUE(session_invalid(pass->result.error()));

  // Restore is off and the keyring holds nothing: the next start restores nothing.
  const auto marker = api::session_marker_path();
  ASSERT_TRUE(marker);
  EXPECT_TRUE(std::filesystem::exists(*marker));
  const auto stored = platform::read_credential({"current-user", "ru.brovik.retail.session"});
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->has_value());

  window.clock().advance(seconds(31));
  ASSERT_TRUE(window.send(command::RefreshAccount{}));
  ASSERT_TRUE(window.expect<event::AccountRefreshed>());  // no pass came before it
}

TEST_F(MainWorkerTest, OtherFailuresWriteTheSessionBackAndSignOutEndsIt) {
  leave_saved_session();
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  ASSERT_TRUE(window.expect<event::OutboxReport>());
  service_.knob(R"({"match":{"path":"/api/wms/stock/find"},"status":500})");
  ASSERT_TRUE(window.send(command::LoadStock{{100001}, 11}));
  const auto stock = window.expect<event::StockLoaded>();
  ASSERT_TRUE(stock && !stock->result);
  EXPECT_EQ(stock->result.error().display(), text::operation_not_confirmed);
  EXPECT_EQ(stock->warehouse_id, 11u);
  EXPECT_TRUE(api::load_saved_session().value().has_value());

  ASSERT_TRUE(window.send(command::SignOut{}));
  const auto out = window.expect<event::SignedOut>();
  ASSERT_TRUE(out && out->result) << out->result.error().display();
  EXPECT_FALSE(api::load_saved_session().value().has_value());
  // Again, without a session: success once the marker and the keyring are done.
  ASSERT_TRUE(window.send(command::SignOut{}));
  const auto again = window.expect<event::SignedOut>();
  ASSERT_TRUE(again && again->result);
}

// Only a sign-in that succeeds switches the restore at the next start back on.
TEST_F(MainWorkerTest, OnlyASuccessfulSignInReenablesTheRestore) {
  struct Case {
    std::string_view name, login, password, code;
    bool success;
  };
  const Case cases[] = {
      {"wrong password", "demo@brovik.test", "wrong", "", false},
      {"a two-factor code asked for", "2fa@brovik.test", "brovik-2fa", "", false},
      {"signed in", "demo@brovik.test", "brovik-demo", "", true},
  };
  const auto marker = api::session_marker_path();
  ASSERT_TRUE(marker);
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::filesystem::exists(*marker));
    ASSERT_TRUE(window.send(command::SignIn{std::string(c.login), Secret(c.password), Secret(c.code)}));
    const auto finished = window.expect<event::SignInFinished>();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->result.has_value(), c.success);
    EXPECT_EQ(std::filesystem::exists(*marker), !c.success);
    EXPECT_EQ(api::load_saved_session().value().has_value(), c.success);
  }
}

// The sign-in stands; that the restore could not be switched on follows as a notice.
TEST_F(MainWorkerTest, ASessionThatCannotBeSavedFollowsTheSignInAsANotice) {
  const auto marker = api::session_marker_path();
  ASSERT_TRUE(marker);
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  // A folder in the marker's place, which no removal of a file takes away.
  std::filesystem::remove(*marker);
  std::filesystem::create_directories(*marker / "kept");

  ASSERT_TRUE(window.send(command::SignIn{"demo@brovik.test", Secret(std::string_view("brovik-demo")), Secret()}));
  const auto finished = window.expect<event::SignInFinished>();
  ASSERT_TRUE(finished && finished->result) << finished->result.error().display();
  const auto notice = window.expect<event::Notice>();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text,
            "Не удалось обратиться к защищённому хранилищу сессии ОС. Повторите вход; пароль не сохраняется.");
  std::filesystem::remove_all(*marker);
}

TEST_F(MainWorkerTest, TheCatalogueIsReplacedWholeOrNotAtAll) {
  leave_saved_session();
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  ASSERT_TRUE(window.expect<event::OutboxReport>());

  ASSERT_TRUE(window.send(command::ImportCatalog{11}));
  const auto imported = window.expect<event::CatalogImported>();
  ASSERT_TRUE(imported && imported->result) << imported->result.error().display();
  ASSERT_EQ(imported->result->products.size(), 300u);
  // Progress notices may be dropped when the window is slow, never reordered; the last says
  // the catalogue is being stored.
  ASSERT_FALSE(window.progress.empty());
  EXPECT_EQ(window.progress.back(), (api::ImportProgress{300, 300, 0, api::ImportStage::Saving}));
  auto store = open_store(5001, 7001);
  ASSERT_TRUE(store);
  EXPECT_EQ(load_catalog(*store).value(), imported->result->products);
  EXPECT_EQ(load_metadata_value(*store, "catalog_updated").value(), std::to_string(imported->result->updated_at));

  service_.knob(R"({"match":{"path":"/api/product/find","query":{"page":"2"}},"malformed":true})");
  ASSERT_TRUE(window.send(command::ImportCatalog{11}));
  const auto broken = window.expect<event::CatalogImported>();
  ASSERT_TRUE(broken && !broken->result);
  EXPECT_EQ(broken->result.error(), SignInError::unsupported_format());
  EXPECT_EQ(load_catalog(*store).value(), imported->result->products);

  // A catalogue the store cannot keep: the notice of storing came, the answer is the store's.
  service_.post("catalog", R"({"client_id":5001,"count":40})");
  testing::RawDb(data_.path() / "Brovik.retail" / "5001-7001" / "retail.sqlite")
      .exec("CREATE TRIGGER refuse BEFORE INSERT ON catalog BEGIN SELECT RAISE(ABORT, 'full'); END");
  window.progress.clear();
  ASSERT_TRUE(window.send(command::ImportCatalog{11}));
  const auto unstored = window.expect<event::CatalogImported>();
  ASSERT_TRUE(unstored && !unstored->result);
  EXPECT_EQ(unstored->result.error().display(), "Не удалось прочитать или сохранить локальную базу.");
  ASSERT_FALSE(window.progress.empty());
  EXPECT_EQ(window.progress.back().stage, api::ImportStage::Saving);
  EXPECT_EQ(load_catalog(*store).value(), imported->result->products);
}

TEST_F(MainWorkerTest, StockIsStoredForTheStoreItWasAskedFor) {
  leave_saved_session();
  service_.post("stock", R"({"warehouse_id":12,"rows":[{"product_id":100001,"stock":4,"reserved":1,"cell":null}]})");
  WindowSide window;
  ASSERT_TRUE(window.expect<event::SessionRestored>());
  ASSERT_TRUE(window.expect<event::OutboxReport>());
  ASSERT_TRUE(window.send(command::LoadStock{{100001}, 12}));
  const auto loaded = window.expect<event::StockLoaded>();
  ASSERT_TRUE(loaded && loaded->result) << loaded->result.error().display();
  EXPECT_EQ(loaded->warehouse_id, 12u);
  ASSERT_EQ(loaded->result->rows.size(), 1u);
  auto store = open_store(5001, 7001);
  ASSERT_TRUE(store);
  EXPECT_EQ(read_stock_snapshot(*store, 12, {100001}).value(), loaded->result->rows);
}

// A workstation killed in the middle of its first pass, after the attempt of the second sale
// was recorded, or after the service confirmed that sale but before its entry was retired.
// At the next start every sale is sent, and the service holds exactly one order per sale.
TEST_F(MainWorkerTest, AProcessKilledInTheMiddleOfAPassLosesNoSale) {
  leave_saved_session();
  const std::string_view points[] = {api::fault::sale_attempt_recorded, api::fault::sale_confirmed};
  unsigned base = 0;
  for (const std::string_view point : points) {
    SCOPED_TRACE(point);
    for (unsigned d = base + 1; d <= base + 3; ++d) testing::record_demo_sale(testing::demo_sale(d));
    {
      testing::ScopedEnv armed("BROVIK_FAULT_POINT", std::string(point) + ":2");
      auto child = platform::ChildProcess::start(BROVIK_WORKER_CHILD, {}, platform::ProcessGroup::Own);
      ASSERT_TRUE(child);
      const auto give_up = std::chrono::steady_clock::now() + seconds(60);
      const auto ended = [&] {
        const auto e = child->has_ended();
        return !e || *e;
      };
      while (!ended() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(child->end().signal, SIGKILL);
    }

    // The next start, once the sale whose attempt was recorded is due again.
    MainWorkerOptions later;
    later.unix_clock = [] { return platform::unix_now_secs() + 20; };
    WindowSide window(std::move(later));
    ASSERT_TRUE(window.expect<event::SessionRestored>());
    const auto pass = window.expect<event::OutboxReport>();
    ASSERT_TRUE(pass && pass->result) << pass->result.error().display();
    EXPECT_EQ(pass->result->sent, 2u);
    EXPECT_EQ(pass->result->pending, 0u);
    const auto orders = service_.control(platform::HttpMethod::Get, "orders");
    const auto& list = *orders.object()->at("orders").array();
    EXPECT_EQ(list.size(), base + 3);
    for (const auto& order : list)
      for (const auto& repeat : *order.object()->at("repeats").array())
        EXPECT_TRUE(*repeat.object()->at("same_body").boolean());
    base += 3;
  }
}

TEST_F(MainWorkerTest, ClosingTheWindowEndsTheWorker) {
  leave_saved_session();
  std::weak_ptr<GuiContext> held;
  {
    auto gui = std::make_shared<RecordingGui>();
    held = gui;
    auto [commands, events] = spawn_main_worker(gui);
    // The worker is waiting for a command (or sending its first events) when the window goes.
  }
  // The worker lets go of the window's redraw handle only as its thread ends.
  const auto give_up = std::chrono::steady_clock::now() + seconds(30);
  while (!held.expired() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(held.expired());
}

TEST_F(MainWorkerTest, AWindowGoneDuringACommandEndsTheWorkerWithThatCommand) {
  leave_saved_session();
  service_.knob(R"({"match":{"path":"/auth/user"},"skip":1,"delay_ms":300})");
  std::weak_ptr<GuiContext> held;
  Sender<MainCommand> kept;
  {
    auto gui = std::make_shared<RecordingGui>();
    held = gui;
    auto [commands, events] = spawn_main_worker(gui);
    ASSERT_TRUE(commands.try_send(command::RefreshAccount{}) == TrySend::Sent);
    kept = std::move(commands);  // the command channel stays open: only the events' end goes
  }
  const auto give_up = std::chrono::steady_clock::now() + seconds(30);
  while (!held.expired() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace brovik::worker
