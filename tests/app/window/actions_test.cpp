// The window's senders over channels of the design's capacities: accepted sends set their busy
// flags, refused ones show the busy texts and change nothing else; the store choice and its
// lock; the photo senders' small rules.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/drafts.hpp"

namespace brovik::app::testing {
namespace {

using Senders = AppTest;

// The text the import line shows when the main worker's channel refuses a catalogue refresh.
constexpr std::string_view kMainBusy = "Подключение занято или недоступно. Перезапустите приложение.";

TEST_F(Senders, ACatalogueRefreshNeedsAStore) {
  const auto last = catalogue_kept_of(app()).last_auto_refresh;
  // The clock moves first, so a refresh that wrongly took its stamp would leave a value different
  // from the one read above.
  monotonic_ += std::chrono::seconds(5);
  // No store is selected in a fresh fixture, so the refresh is refused before any send: no
  // command, no new stamp and no import start.
  request_catalog_refresh(app());
  EXPECT_TRUE(main_commands().empty());
  EXPECT_EQ(catalogue_kept_of(app()).last_auto_refresh, last);
  EXPECT_FALSE(catalogue_of(app()).import_started.has_value());
}

TEST_F(Senders, ARefusedRefreshShowsWhyInTheImportLine) {
  app().selected_store = 3;
  app().main_commands_out = 0;
  // A default-built sender stands for a worker that has gone, so the send below fails.
  app().workers->main.commands = Sender<worker::MainCommand>();  // the worker is gone
  request_catalog_refresh(app());
  // The auto-refresh stamp is taken even though the send failed; only the import error records the
  // refusal.
  EXPECT_EQ(catalogue_kept_of(app()).last_auto_refresh, monotonic_);
  EXPECT_FALSE(catalogue_of(app()).import_progress.has_value());
  EXPECT_FALSE(catalogue_of(app()).import_started.has_value());
  EXPECT_EQ(catalogue_of(app()).import_error, kMainBusy);
}

TEST_F(Senders, TheStoreChoiceIsLockedWhileAnAnswerIsOutstanding) {
  struct Case {
    const char* name;
    std::function<void(RetailApp&)> set;
    bool locked;
  };
  // Label printing is the only outstanding work in the table that leaves the store choice open.
  const Case cases[] = {
      {"nothing outstanding", [](RetailApp&) {}, false},
      {"main command", [](RetailApp& a) { a.main_commands_out = 1; }, true},
      {"register command", [](RetailApp& a) { register_of(a).fiscal_busy = true; }, true},
      {"checkout command", [](RetailApp& a) { payment_of(a).checkout_busy = true; }, true},
      {"payment prepared", [](RetailApp& a) { payment_of(a).prepared_intent = valid_intent(); }, true},
      {"checkout recorded", [](RetailApp& a) { payment_of(a).active_checkout = ActiveCheckout{valid_intent(), CheckoutPhase::Paid}; },
       true},
      {"label printing", [](RetailApp& a) { labels_of(a).print_busy = true; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [links, peers] = test_links();
    RetailApp state(std::move(links), clock());
    // Zeroed so that only the case's setter decides whether a main command is out.
    state.main_commands_out = 0;
    c.set(state);
    EXPECT_EQ(store_choice_locked(state), c.locked);
    state.selected_store = 3;
    // The app has no session, so an unlocked choice still fails, on the missing store connection,
    // and says so; a locked one is refused silently with the status left empty.
    choose_store(state, 8);
    EXPECT_EQ(state.selected_store, 3u);  // locked, or no store connection
    EXPECT_EQ(state.status_text, c.locked ? "" : "Сессия недействительна. Войдите в Brovik снова.");
  }
}

TEST_F(Senders, ChoosingAStoreTakesItsDraft) {
  start_session();
  main_commands();
  // Zeroed so that a main command still counted out does not lock the store choice.
  app().main_commands_out = 0;
  const auto lines = valid_intent().draft.lines;
  ASSERT_TRUE(save_draft(*app().local_store, 8, lines, std::nullopt));
  // A stock view and a pending clear-cart confirmation belong to the old store; the choice must
  // drop both.
  card_of(app()).stock = StockView{3, {}};
  cart_of(app()).clear_cart_confirm = true;
  choose_store(app(), 8);
  EXPECT_EQ(app().selected_store, 8u);
  EXPECT_EQ(cart_of(app()).lines, lines);
  EXPECT_FALSE(card_of(app()).stock.has_value());
  EXPECT_FALSE(cart_of(app()).clear_cart_confirm);
  // Back to the first store, whose draft is empty.
  choose_store(app(), 3);
  EXPECT_TRUE(cart_of(app()).lines.empty());
}

TEST_F(Senders, SectionsAreClosedDuringAPayment) {
  EXPECT_TRUE(change_section(app(), Section::Shift));
  EXPECT_EQ(app().section, Section::Shift);
  payment_of(app()).checkout_busy = true;
  // A section change reports refusal by returning false, and the section stays as it was.
  EXPECT_FALSE(change_section(app(), Section::Products));
  EXPECT_EQ(app().section, Section::Shift);
}

TEST_F(Senders, TheOperatorPasswordGoesWithOnePayOnly) {
  start_session();
  register_of(app()).operator_password = Secret(std::string_view("30"));
  start_payment_preparation(app(), false);
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  // An accepted pay send zeroes the operator password once it has gone with the command.
  EXPECT_TRUE(register_of(app()).operator_password.zeroed());
  // A refused send keeps the password, so that the cashier can repeat.
  payment_of(app()).checkout_busy = false;
  register_of(app()).operator_password = Secret(std::string_view("30"));
  // The first pay command is still unread on the checkout channel, so this send is refused for
  // lack of room, not by the busy flag, which was cleared above.
  start_payment_preparation(app(), true);
  EXPECT_EQ(payment_of(app()).status, "Модуль оплаты занят. Дождитесь завершения операции.");
  EXPECT_EQ(register_of(app()).operator_password.view(), "30");
  // The command read here is the first one, sent before the password was zeroed, and it carries
  // the password.
  auto sent = peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(std::get<checkout::PayCommand>(*sent).password.view(), "30");
}

TEST_F(Senders, PrintCommandsNeedALiveSession) {
  // With no session the print command is refused and the label line asks to sign in again.
  send_print_command(app(), printing::print_command::ListPrinters{});
  EXPECT_EQ(labels_of(app()).status, "Сессия недействительна. Войдите в Brovik снова.");
  start_session();
  send_print_command(app(), printing::print_command::ListPrinters{});
  EXPECT_TRUE(labels_of(app()).print_busy);
  send_print_command(app(), printing::print_command::ListPrinters{});
  // The busy flag set by the accepted send refuses this third command.
  EXPECT_EQ(labels_of(app()).status, "Модуль печати занят. Повторите после завершения операции.");
  auto sent = peers().print.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  // Each print command is paired with the session generation; answers are matched against it, and
  // late ones are dropped.
  EXPECT_EQ(sent->first, app().session_generation);
}

TEST_F(Senders, APhotoIsAskedForOnceAndTheMapStaysSmall) {
  Product product = sellable_product(10, "Футболка", 100);
  // A product without an image address is never entered in the map.
  request_product_photo(app(), product);  // no address
  EXPECT_TRUE(photos_of(app()).entries.empty());
  product.image_url = "https://img.example/10.jpg";
  request_product_photo(app(), product);
  ASSERT_TRUE(photos_of(app()).entries.contains(10));
  // The channel holds one request: the next product is not marked, so a later frame asks again.
  Product other = product;
  other.id = 11;
  request_product_photo(app(), other);
  EXPECT_FALSE(photos_of(app()).entries.contains(11));
  ASSERT_TRUE(peers().media.requests.try_receive().value.has_value());
  // Two frames later nothing of the map is drawn any more: a request that finds it full lets
  // go of all of it.
  for (std::uint64_t id = 100; id < 123; ++id) photos_of(app()).entries[id] = photo_entry::Pending{};
  ASSERT_EQ(photos_of(app()).entries.size(), 24u);
  begin_photo_frame(photos_of(app()));
  begin_photo_frame(photos_of(app()));
  // The channel was emptied by the read above, so this request is sent; the full map is cleared,
  // and only this product is entered.
  request_product_photo(app(), other);
  EXPECT_EQ(photos_of(app()).entries.size(), 1u);
}

TEST_F(Senders, ThePreloadSendsEveryPhotoOfTheCatalogue) {
  start_session();
  main_commands();
  Product with = sellable_product(10, "Футболка", 100);
  with.image_url = "https://img.example/10.jpg";
  set_catalogue({with, sellable_product(11, "Носки", 50)});
  // With preloading off, the start does nothing and no run is marked.
  start_photo_preload(app());  // the settings do not ask for it
  EXPECT_FALSE(photos_of(app()).preload_running);
  photos_of(app()).settings.enabled = true;
  photos_of(app()).settings.preload = true;
  start_photo_preload(app());
  EXPECT_TRUE(photos_of(app()).preload_running);
  // Only product 10 has an image address, so the count is out of 1.
  EXPECT_EQ(photos_of(app()).status, "Предзагрузка: 0 из 1");
  auto list = peers().media.preload.try_receive().value;
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].product_id, 10u);
  // Each preload item carries the photo generation so that answers can be matched to it.
  EXPECT_EQ((*list)[0].generation, app().photo_generation);

  // Cleared so that the next start is judged on the catalogue alone.
  photos_of(app()).preload_running = false;
  set_catalogue({sellable_product(11, "Носки", 50)});
  start_photo_preload(app());
  EXPECT_EQ(photos_of(app()).status, "В каталоге пока нет фотографий для предзагрузки.");
}

}  // namespace
}  // namespace brovik::app::testing
