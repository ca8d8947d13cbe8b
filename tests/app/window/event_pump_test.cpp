// The main worker's events as the frame's pump applies them, against a real store in a
// temporary data folder: the session start, every event row, the busy flag, and that nothing
// late brings an ended session back.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/catalog.hpp"
#include "store/customers.hpp"
#include "store/drafts.hpp"
#include "store/settings.hpp"

namespace brovik::app::testing {
namespace {

using namespace worker::event;

// The status text expected whenever the server refuses the session. The restore, sign-in and
// failed-answer tests all compare against this one string.
constexpr std::string_view kSessionInvalid = "Сессия недействительна. Войдите в Brovik снова.";

using EventPump = AppTest;

// The account's store is seeded before the session starts with a draft for store 3, one customer
// and the group-catalogue flag off. Starting the session must bring all of these into the window
// and zero the password. Because no import was ever recorded, it must also send ImportCatalog for
// store 3 at once, leaving the worker busy with progress at Connecting.
TEST_F(EventPump, SessionStartTakesTheAccountsStoreAndAsksForTheFirstImport) {
  {
    // The block ends this handle's life before start_session opens the same account's store again.
    LocalStore store = account_store();
    ASSERT_TRUE(save_draft(store, 3, valid_intent().draft.lines, std::nullopt));
    ASSERT_TRUE(add_customer(store, Customer{0, "Анна", "", ""}));
    ASSERT_TRUE(save_group_catalog(store, kGroupCatalogKey, false));
  }
  // The password is set here only so that the check further down can prove the session start
  // zeroed it.
  sign_in_of(app()).password = Secret(std::string_view("пароль"));
  start_session();

  EXPECT_EQ(app().status_text, "");  // the import request that followed emptied it
  EXPECT_EQ(app().section, Section::Selling);
  EXPECT_EQ(app().selected_store, 3u);
  EXPECT_EQ(cart_of(app()).lines, valid_intent().draft.lines);
  ASSERT_EQ(cart_of(app()).customers.size(), 1u);
  // The false saved by save_group_catalog is what comes back in the kept catalogue state.
  EXPECT_FALSE(catalogue_kept_of(app()).group_catalog);
  EXPECT_TRUE(app().local_store.has_value());
  EXPECT_TRUE(sign_in_of(app()).password.zeroed());
  ASSERT_EQ(labels_of(app()).templates.size(), 1u);  // the built-in one
  // The built-in template carries no id.
  EXPECT_FALSE(labels_of(app()).templates[0].id.has_value());
  // Nothing was ever imported on this workstation: the import starts at once.
  const auto sent = main_commands();
  // The import must be the very first command sent, at index 0, with the selected store's id.
  ASSERT_TRUE(holds<worker::command::ImportCatalog>(sent, 0));
  EXPECT_EQ(std::get<worker::command::ImportCatalog>(sent[0]).warehouse_id, 3u);
  // Busy means a command is out: start_session leaves main_commands_out at 1 for this import.
  EXPECT_TRUE(main_busy(app()));
  ASSERT_TRUE(catalogue_of(app()).import_progress.has_value());
  EXPECT_EQ(catalogue_of(app()).import_progress->stage, api::ImportStage::Connecting);
}

// Whether an import is asked depends on an import having been recorded, not on the product count.
// The "imported, now empty" case has zero products yet asks for nothing.
TEST_F(EventPump, SessionStartImportsOnlyWhatWasNeverImported) {
  struct Case {
    const char* name;
    bool warehouses;
    bool imported_before;
    std::size_t products;
    bool import_asked;
  };
  // Fields in order: name, warehouses kept, import recorded before, products saved, import
  // expected.
  const Case cases[] = {
      {"first sign-in", true, false, 0, true},
      {"imported, now empty", true, true, 0, false},
      {"catalogue present", true, true, 2, false},
      {"no store", false, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api::SaleScope scope = test_scope();
    // &c - cases is the case's index, so the four cases use users 10 to 13, each with a store
    // folder of its own. The third case, for example, gets user 12, and no earlier case's import
    // shows through.
    scope.user_id = static_cast<std::uint64_t>(&c - cases) + 10;  // a store of its own
    // With no warehouses, no store can be selected, so nothing is imported either.
    if (!c.warehouses) scope.warehouses.clear();
    {
      LocalStore store = account_store(scope);
      std::vector<Product> products;
      for (std::size_t i = 0; i < c.products; ++i) products.push_back(sellable_product(10 + i, "Товар", 100));
      if (c.imported_before) {
        // The timestamp records an import even when the product list is empty, which is what the
        // second case relies on.
        ASSERT_TRUE(replace_catalog(store, products, 1'600'000'000));
      }
    }
    // The previous case's session and outstanding command are cleared, so each case starts as a
    // fresh sign-in.
    reset_session_state(app());
    app().main_commands_out = 0;
    start_session(scope);
    EXPECT_EQ(catalogue_of(app()).catalog->size(), c.products);
    EXPECT_EQ(holds<worker::command::ImportCatalog>(main_commands(), 0), c.import_asked);
    EXPECT_EQ(app().selected_store.has_value(), c.warehouses);
    if (!c.import_asked) {
      // With no import sent, the status set at session start stays on the line instead of being
      // emptied by an import request.
      EXPECT_EQ(app().status_text, "Brovik подключён.");
    }
    // The first case leaves its import command out; zeroing the count keeps the next case from
    // starting busy.
    app().main_commands_out = 0;
  }
}

// A store file written for user 99 is copied to the path where the restored test scope's store is
// opened. The restore must refuse it, drop the scope and store, and stay on the Account section.
TEST_F(EventPump, AStoreThatCannotBeOpenedKeepsTheSignInScreen) {
  {
    // The account's folder holds another account's store.
    api::SaleScope other = test_scope();
    other.user_id = 99;
    // Creating the store inside the block closes it before its file is copied.
    LocalStore store = account_store(other);
  }
  std::filesystem::create_directories(account_folder(1, 2));
  std::filesystem::copy_file(db_path(1, 99), db_path(1, 2));
  // A successful restore carrying a scope, so only the store's check can end it.
  main_event(SessionRestored{std::optional<api::SaleScope>(test_scope())});
  EXPECT_FALSE(app().sale_scope.has_value());
  EXPECT_FALSE(app().local_store.has_value());
  EXPECT_EQ(app().status_text, kSessionInvalid);
  EXPECT_EQ(app().section, Section::Account);
}

// Each SignInError kind against the sign-in form. Only code_required keeps the password, so that
// the cashier enters just the code. challenge_required stores its challenge secret. Every case
// keeps the login and starts no session.
TEST_F(EventPump, SignInAnswers) {
  struct Case {
    const char* name;
    SignInError error;
    bool password_kept;
    bool code_required;
    bool challenge;
    std::string_view status;
  };
  // Fields in order: error, password kept, code asked for, challenge stored, status text.
  const Case cases[] = {
      {"code required", SignInError::code_required(), true, true, false, "Введите код двухфакторной авторизации."},
      {"Brovik code required", SignInError::challenge_required(Secret(std::string_view("вызов"))), false, true, true,
       "Введите код двухфакторной авторизации Brovik."},
      {"refused", SignInError::message("Неверный логин или пароль."), false, false, false,
       "Неверный логин или пароль."},
      {"session invalid", SignInError::session_invalid(), false, false, false, kSessionInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The form is reset before each case, so a flag or challenge from the previous case cannot
    // pass for this one's.
    sign_in_of(app()).login = "cashier@shop.ru";
    sign_in_of(app()).password = Secret(std::string_view("пароль"));
    sign_in_of(app()).code_required = false;
    sign_in_of(app()).yandex_challenge.reset();
    main_event(SignInFinished{fail(c.error)});
    // The password's text is compared rather than zeroed(), so a cleared password and a replaced
    // one both count as not kept.
    EXPECT_EQ(sign_in_of(app()).password.view() == "пароль", c.password_kept);
    EXPECT_EQ(sign_in_of(app()).code_required, c.code_required);
    EXPECT_EQ(sign_in_of(app()).yandex_challenge.has_value(), c.challenge);
    if (c.challenge) {
      EXPECT_EQ(sign_in_of(app()).yandex_challenge->view(), "вызов");
    }
    EXPECT_EQ(app().status_text, c.status);
    EXPECT_EQ(sign_in_of(app()).login, "cashier@shop.ru");
    EXPECT_FALSE(app().sale_scope.has_value());
  }
}

// A restore with no saved session is no error: the worker is free and the status stays empty. A
// session_invalid restore only shows the refusal text.
TEST_F(EventPump, RestoreOutcomes) {
  main_event(SessionRestored{std::optional<api::SaleScope>()});
  EXPECT_FALSE(main_busy(app()));
  EXPECT_FALSE(app().sale_scope.has_value());
  EXPECT_EQ(app().status_text, "");
  main_event(SessionRestored{fail(SignInError::session_invalid())});
  EXPECT_EQ(app().status_text, kSessionInvalid);
  EXPECT_EQ(app().session_generation, 0u);  // no session yet, so no reset
}

// Which events answer a command, so that the window may send the next one.
TEST_F(EventPump, EveryAnswerClearsTheBusyMarkButNoticesProgressAndTheWorkersOwnPass) {
  // busy_after says whether the event took the one command mark off. Notices and progress are not
  // answers. An OutboxReport counts as an answer only when its second field is true; otherwise it
  // comes from the worker's own pass.
  struct Case {
    const char* name;
    std::function<worker::MainEvent()> event;
    bool busy_after;
  };
  const Case cases[] = {
      {"notice", [] { return worker::MainEvent{Notice{"Не удалось сохранить сессию."}}; }, true},
      {"progress", [] { return worker::MainEvent{CatalogProgress{{}}}; }, true},
      {"account refreshed", [] { return worker::MainEvent{AccountRefreshed{fail(SignInError::message("x"))}}; }, false},
      {"the worker's own pass", [] { return worker::MainEvent{OutboxReport{fail(SignInError::message("x"))}}; }, true},
      {"the pass asked for", [] { return worker::MainEvent{OutboxReport{fail(SignInError::message("x")), true}}; }, false},
      {"session restored", [] { return worker::MainEvent{SessionRestored{std::optional<api::SaleScope>()}}; }, false},
      {"sign-in finished", [] { return worker::MainEvent{SignInFinished{fail(SignInError::message("x"))}}; }, false},
      {"catalogue imported", [] { return worker::MainEvent{CatalogImported{fail(SignInError::message("x"))}}; }, false},
      {"stock loaded", [] { return worker::MainEvent{StockLoaded{fail(SignInError::message("x")), 3}}; }, false},
      {"signed out", [] { return worker::MainEvent{SignedOut{Result<void, SignInError>()}}; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One command is marked out before each event, so the busy state afterwards shows whether the
    // event answered it.
    app().main_commands_out = 1;
    main_event(c.event());
    EXPECT_EQ(main_busy(app()), c.busy_after);
  }
}

// The worker's 30 s pass can report while commands wait in its channel: the marks come off only
// with the answers, one per command, in whatever order they come.
TEST_F(EventPump, TheWorkersOwnPassLeavesTheMarkOfAQueuedCommand) {
  // The session's start sends the first import, which is the first of the three marks.
  start_session();
  // The session's first import is out; its answer comes last.
  ASSERT_TRUE(holds<worker::command::ImportCatalog>(main_commands(), 0));
  ASSERT_EQ(app().main_commands_out, 1u);
  // StayQuiet only chooses how a refusal would be reported; the send still adds a mark.
  ASSERT_TRUE(send_worker_command(app(), worker::command::SendSales{}, WhenRefused::StayQuiet));
  ASSERT_TRUE(send_worker_command(app(), worker::command::RefreshAccount{}));
  EXPECT_EQ(app().main_commands_out, 3u);

  main_event(OutboxReport{fail(SignInError::message("нет сети"))});  // its own pass
  // A report from the worker's own pass answers nothing, so all three marks stay.
  EXPECT_EQ(app().main_commands_out, 3u);
  main_event(OutboxReport{fail(SignInError::message("нет сети")), true});  // the answer to SendSales
  main_event(AccountRefreshed{fail(SignInError::message("нет сети"))});
  // The two answers took off their two marks, leaving the import's.
  EXPECT_EQ(app().main_commands_out, 1u);
  EXPECT_TRUE(main_busy(app()));
  main_event(CatalogImported{fail(SignInError::message("нет сети"))});
  // The last mark comes off with the import's answer, whatever order the answers arrived in.
  EXPECT_FALSE(main_busy(app()));
}

TEST_F(EventPump, ANoticeWhileACommandIsOutstandingOnlyChangesTheStatusLine) {
  start_session();
  // This only drains the sent list; the import's mark stays out, so the worker is busy.
  main_commands();
  ASSERT_TRUE(main_busy(app()));
  main_event(Notice{"Не удалось сохранить сессию."});
  EXPECT_EQ(app().status_text, "Не удалось сохранить сессию.");
  EXPECT_TRUE(main_busy(app()));
  // Progress is stored exactly as received and does not count as an answer.
  main_event(CatalogProgress{api::ImportProgress{50, 20, 1, api::ImportStage::Fetching}});
  EXPECT_EQ(catalogue_of(app()).import_progress, (api::ImportProgress{50, 20, 1, api::ImportStage::Fetching}));
  EXPECT_TRUE(main_busy(app()));
}

// For each kind of answer, an ordinary failure message lands on that answer's own line and keeps
// the session. session_invalid signs out, whichever answer carries it.
TEST_F(EventPump, FailedAnswersOfTheSession) {
  struct Case {
    const char* name;
    std::function<worker::MainEvent(SignInError)> event;
    std::function<const std::string&(const RetailApp&)> line;  // where an ordinary failure is shown
    bool stock = false;  // the stock line is the card's own, not the status bar's
  };
  const Case cases[] = {
      {"account", [](SignInError e) { return worker::MainEvent{AccountRefreshed{fail(std::move(e))}}; },
       [](const RetailApp& a) -> const std::string& { return payment_of(a).status; }},
      {"outbox", [](SignInError e) { return worker::MainEvent{OutboxReport{fail(std::move(e))}}; },
       [](const RetailApp& a) -> const std::string& { return sales_of(a).status; }},
      {"stock", [](SignInError e) { return worker::MainEvent{StockLoaded{fail(std::move(e)), 3}}; },
       [](const RetailApp& a) -> const std::string& { return card_of(a).stock_status; }, true},
      {"import", [](SignInError e) { return worker::MainEvent{CatalogImported{fail(std::move(e))}}; },
       [](const RetailApp& a) -> const std::string& { return a.status_text; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts a fresh session, because the previous case ended signed out.
    start_session();
    main_commands();
    main_event(c.event(SignInError::message("Нет соединения с Brovik.")));
    EXPECT_TRUE(app().sale_scope.has_value());
    EXPECT_EQ(c.line(app()), "Нет соединения с Brovik.");
    // The server no longer takes the session: the cashier is signed out.
    main_event(c.event(SignInError::session_invalid()));
    EXPECT_FALSE(app().sale_scope.has_value());
    EXPECT_EQ(app().section, Section::Account);
    // The sign-out leaves no import error behind, even when the refusal came with an import.
    EXPECT_FALSE(catalogue_of(app()).import_error.has_value());
    if (!c.stock) {
      EXPECT_EQ(app().status_text, kSessionInvalid);
    }
  }
}

// A failed import clears both its progress and its start time, and shows the message in the import
// line.
TEST_F(EventPump, AnImportFailureShowsInTheImportLine) {
  start_session();
  main_commands();
  main_event(CatalogImported{fail(SignInError::message("Превышено время импорта. Повторите загрузку."))});
  EXPECT_FALSE(catalogue_of(app()).import_progress.has_value());
  EXPECT_FALSE(catalogue_of(app()).import_started.has_value());
  EXPECT_EQ(catalogue_of(app()).import_error, "Превышено время импорта. Повторите загрузку.");
}

// After an import, the photo cache is emptied and the photo generation raised. The open card takes
// the new catalogue's product with the same id, or closes when that id is gone.
TEST_F(EventPump, AnImportTakesOverTheCatalogueAndTheCard) {
  start_session();
  main_commands();
  const std::uint64_t photo_generation = app().photo_generation;
  // A pending photo entry that the import must drop.
  photos_of(app()).entries[10] = photo_entry::Pending{};
  struct Case {
    const char* name;
    std::uint64_t shown;
    std::optional<std::string> card_after;
  };
  const Case cases[] = {
      {"still in the catalogue", 10, "Футболка, новая"},
      {"gone from the catalogue", 12, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old name differs from the imported one, so the card's name afterwards shows whether it
    // was replaced.
    card_of(app()).product = sellable_product(c.shown, "старое имя", 1);
    worker::ImportedCatalog imported{test_scope(),
                                     {sellable_product(10, "Футболка, новая", 100), sellable_product(11, "Носки", 50)},
                                     1'700'000'500};
    // The version is read before the event, to show the list is not swapped while the new index is
    // still being built.
    const std::uint64_t shown_before = catalogue_of(app()).catalog->version();
    main_event(CatalogImported{std::move(imported)});
    // The list keeps the previous catalogue until the new one is indexed.
    EXPECT_EQ(catalogue_of(app()).catalog->version(), shown_before);
    // install_catalogue puts the index built off the event in place; only then does the catalogue
    // change.
    install_catalogue();
    EXPECT_EQ(catalogue_of(app()).catalog->size(), 2u);
    // updated is the import's timestamp as decimal text: 1'700'000'500 gives "1700000500".
    EXPECT_EQ(catalogue_of(app()).updated, "1700000500");
    EXPECT_EQ(app().status_text, "Импорт завершён: 2 товаров сохранено на компьютере.");
    EXPECT_TRUE(photos_of(app()).entries.empty());
    // This holds in both cases, since each import raises the generation again.
    EXPECT_GT(app().photo_generation, photo_generation);
    EXPECT_FALSE(catalogue_of(app()).import_progress.has_value());
    EXPECT_EQ(card_of(app()).product ? std::optional(card_of(app()).product->name) : std::nullopt, c.card_after);
  }
}

// Two catalogues built side by side, and a build outliving its session: each build's end is
// seen through the window's redraw it asks for, so the test knows both are done before it looks.
TEST_F(EventPump, OnlyTheNewestBuildOfTheSessionIsInstalled) {
  auto ui = std::make_shared<RecordingUi>();
  // RecordingUi counts redraw requests; each finished build asks for one, which is how the test
  // knows builds are done.
  app().workers->redraw = ui;
  start_session();
  main_commands();
  // Polls every millisecond for up to 60 s; the ASSERT fails the test if the redraws never arrive.
  const auto wait_for_redraws = [&](int count) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ui->redraws.load() < count && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(ui->redraws.load(), count);
  };
  const auto imported = [](std::size_t count) {
    std::vector<Product> products;
    for (std::size_t i = 0; i < count; ++i) products.push_back(sellable_product(10 + i, "Товар", 100));
    return CatalogImported{worker::ImportedCatalog{test_scope(), std::move(products), 1'700'000'500}};
  };

  int redraws = ui->redraws.load();
  // Two builds run side by side, of 3 and then 2 products; they may finish in either order, yet
  // only the later event's build may be installed.
  main_event(imported(3));
  main_event(imported(2));
  wait_for_redraws(redraws + 2);
  // The first install takes the newest build, with 2 products; the second finds nothing left to
  // install and returns false.
  EXPECT_TRUE(install_built_catalogue(app()));
  EXPECT_EQ(catalogue_of(app()).catalog->size(), 2u);
  EXPECT_FALSE(install_built_catalogue(app()));

  redraws = ui->redraws.load();
  main_event(imported(4));
  // Signing out while the 4-product build runs: when that build ends, it belongs to no session.
  main_event(SignedOut{Result<void, SignInError>()});
  wait_for_redraws(redraws + 1);
  EXPECT_FALSE(install_built_catalogue(app()));
  // The reset left the catalogue empty, and the stale build did not refill it.
  EXPECT_EQ(catalogue_of(app()).catalog->size(), 0u);
}

// The preload list goes out only when the new catalogue is installed. It holds only products with
// an image_url, here product 11, tagged with the generation the import raised.
TEST_F(EventPump, TheImportsPhotoPreloadTakesTheNewCatalogueOnceItIsInstalled) {
  start_session();
  main_commands();
  photos_of(app()).settings.enabled = true;
  photos_of(app()).settings.preload = true;
  Product with_photo = sellable_product(11, "Носки", 50);
  with_photo.image_url = "https://img.example/11.jpg";
  main_event(CatalogImported{worker::ImportedCatalog{test_scope(), {sellable_product(10, "Футболка", 100), with_photo}, 5}});
  // Before installation the preload channel is still empty.
  EXPECT_FALSE(peers().media.preload.try_receive().value.has_value());
  install_catalogue();
  auto list = peers().media.preload.try_receive().value;
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].product_id, 11u);
  EXPECT_EQ((*list)[0].generation, app().photo_generation);
}

// api::OutboxReport fields here are scope, warehouses sold in, error, pending count and a last
// value. A sale sent for the selected store 3 drops the card's stock, which is now out of date. A
// sale in another store keeps it.
TEST_F(EventPump, OutboxReports) {
  start_session();
  main_commands();
  struct Case {
    const char* name;
    std::vector<std::uint64_t> sold;
    std::optional<std::string> error;
    std::uint64_t pending;
    std::string outbox_status;
    bool stock_kept;
  };
  const Case cases[] = {
      {"sale of this store sent", {3}, std::nullopt, 0, "", false},
      {"sale of another store sent", {8}, std::nullopt, 2, "Ожидают отправки в Brovik: 2", true},
      {"a sale refused", {}, "Продажа не принята.", 1, "Продажа не принята.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The card's stock and its status are reset before each case, since the first case drops them.
    card_of(app()).stock = StockView{3, {}};
    card_of(app()).stock_status = "Остатки обновлены из Brovik";
    main_event(OutboxReport{api::OutboxReport{test_scope(), c.sold, c.error, c.pending, 1}});
    EXPECT_EQ(sales_of(app()).count, c.pending);
    EXPECT_EQ(sales_of(app()).status, c.outbox_status);
    EXPECT_EQ(card_of(app()).stock.has_value(), c.stock_kept);
    if (!c.stock_kept) {
      EXPECT_EQ(card_of(app()).stock_status, "Продажа передана. Обновите остатки из Brovik.");
    }
  }
}

TEST_F(EventPump, StockOfAnotherStoreOnlyEndsTheLoading) {
  start_session();
  main_commands();
  card_of(app()).stock_loading = true;
  // StockLoaded's second field is the warehouse asked for; 8 is not the selected store 3, so only
  // the loading flag is cleared.
  main_event(StockLoaded{api::StockFetch{test_scope(), {Stock{10, 5, 0, {}, 1}}}, 8});
  EXPECT_FALSE(card_of(app()).stock_loading);
  EXPECT_FALSE(card_of(app()).stock.has_value());
  card_of(app()).stock_loading = true;
  main_event(StockLoaded{api::StockFetch{test_scope(), {Stock{10, 5, 0, {}, 1}}}, 3});
  ASSERT_TRUE(card_of(app()).stock.has_value());
  EXPECT_EQ(card_of(app()).stock->warehouse_id, 3u);
  EXPECT_EQ(card_of(app()).stock->rows.size(), 1u);
  EXPECT_EQ(card_of(app()).stock_status, "Остатки обновлены из Brovik");
}

// Both answers end the session locally; the status says whether the server confirmed the sign-out.
TEST_F(EventPump, SignOutAnswersResetTheSession) {
  struct Case {
    const char* name;
    Result<void, SignInError> result;
    std::string_view status;
  };
  const Case cases[] = {
      {"confirmed", Result<void, SignInError>(), "Вы вышли из Brovik. Черновики сохранены локально."},
      {"local only", fail(SignInError::message("Нет соединения с Brovik.")),
       "Локальный выход выполнен. Отзыв сессии на сервере не подтверждён."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_session();
    main_commands();
    main_event(SignedOut{c.result});
    EXPECT_FALSE(app().sale_scope.has_value());
    EXPECT_EQ(app().status_text, c.status);
  }
}

// The main worker's events carry no generation: one that arrives after the session ended must
// not bring the old account back.
TEST_F(EventPump, ALateAnswerNeverBringsAnEndedSessionBack) {
  // Each late answer carries the old scope; after SignedOut it must leave every piece of session
  // state as the reset left it.
  struct Case {
    const char* name;
    std::function<worker::MainEvent()> event;
  };
  const Case cases[] = {
      {"account refreshed", [] { return worker::MainEvent{AccountRefreshed{api::AccountCheck{test_scope(), false}}}; }},
      {"catalogue imported",
       [] {
         return worker::MainEvent{
             CatalogImported{worker::ImportedCatalog{test_scope(), {sellable_product(10, "Футболка", 100)}, 5}}};
       }},
      {"outbox report", [] { return worker::MainEvent{OutboxReport{api::OutboxReport{test_scope(), {3}, {}, 4, 1}}}; }},
      {"stock loaded", [] { return worker::MainEvent{StockLoaded{api::StockFetch{test_scope(), {}}, 3}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_session();
    main_commands();
    // The sign-out is applied first, so the next event arrives after the session ended.
    main_event(SignedOut{Result<void, SignInError>()});
    main_event(c.event());
    EXPECT_FALSE(app().sale_scope.has_value());
    EXPECT_EQ(catalogue_of(app()).catalog->size(), 0u);
    // A late import must not even start a catalogue build.
    EXPECT_FALSE(catalogue_of(app()).build.has_value());
    EXPECT_EQ(sales_of(app()).count, 0u);
    EXPECT_FALSE(catalogue_of(app()).updated.has_value());
    EXPECT_FALSE(card_of(app()).stock.has_value());
    // The sign-out's status survives the late event.
    EXPECT_EQ(app().status_text, "Вы вышли из Brovik. Черновики сохранены локально.");
  }
}

TEST_F(EventPump, AnAccountCheckHandsOverToTheSalePreparation) {
  start_session();
  main_commands();
  // An empty cart is refused by the preparation, which shows why in the payment's line.
  main_event(AccountRefreshed{api::AccountCheck{test_scope(), true}});
  // The account check's flag is carried into payment's service_unreachable before the preparation
  // runs.
  EXPECT_TRUE(payment_of(app()).service_unreachable);
  EXPECT_EQ(payment_of(app()).status, "Обновите каталог товаров из Brovik.");
  EXPECT_FALSE(payment_of(app()).prepared_intent.has_value());
}

}  // namespace
}  // namespace brovik::app::testing
