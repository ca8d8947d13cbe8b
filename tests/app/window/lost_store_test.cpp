// A store the account lost, whose replacement's draft cannot be read: the window is left for no
// store, nothing of the dropped store stays, the status line says once which store's draft was
// not read, and the draft stays on disk as it was for the next try. Run through the frame's
// rules, so that the state's check runs after each frame as in the window.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_fixture.hpp"
#include "store/drafts.hpp"

namespace brovik::app::testing {
namespace {

constexpr std::uint64_t kDropped = 3;  // the test scope's store, where the session starts
constexpr std::uint64_t kLeftFor = 8;

class LostStore : public AppTest {
 protected:
  // A session on the store that will be dropped, with its cart, its card's stock, its register
  // panel and its sale settings; the other store's draft saved.
  void start_on_two_stores() {
    auto store = account_store();
    ASSERT_TRUE(save_draft(store, static_cast<std::int64_t>(kDropped), valid_intent().draft.lines, std::nullopt));
    ASSERT_TRUE(save_draft(store, static_cast<std::int64_t>(kLeftFor), valid_intent().draft.lines, std::nullopt));
    api::SaleScope scope = test_scope();
    api::Warehouse other = scope.warehouses.front();
    other.id = kLeftFor;
    other.name = "Невский, 48";
    scope.warehouses.push_back(other);
    start_session(scope);
    main_commands();
    app().main_commands_out = 0;
    ASSERT_EQ(app().selected_store, kDropped);
    ASSERT_FALSE(cart_of(app()).lines.empty());
    card_of(app()).stock = StockView{kDropped, {}};
    register_of(app()).config.cashier = "Иванова";
    ASSERT_TRUE(payment_of(app()).checkout_scope.has_value());
  }

  // The scope without the selected store, as any main event would bring it.
  void drop_selected_store() {
    api::SaleScope scope = *app().sale_scope;
    scope.warehouses.erase(scope.warehouses.begin());
    take_refreshed_scope(app(), std::move(scope));
  }

  FrameRules frame() { return apply_frame_rules(app(), ui_); }

  RecordingUi ui_;
};

TEST_F(LostStore, AStoreWhoseDraftCannotBeReadIsNotEnteredAndTheWindowIsLeftForNoStore) {
  const std::string dropped = std::to_string(kDropped);
  const std::string left_for = std::to_string(kLeftFor);
  struct Case {
    const char* name;
    std::string spoil;  // what makes the draft of the store left for unreadable
    std::string failure;
    std::string draft_on_disk;  // the spoilt draft, read afterwards
  };
  const Case cases[] = {
      {"the drafts cannot be read", "ALTER TABLE drafts RENAME TO drafts_elsewhere",
       "Не удалось прочитать или сохранить локальную базу.",
       "SELECT count(*) FROM drafts_elsewhere WHERE store_id=" + left_for},
      {"the draft does not decode", "UPDATE drafts SET payload='x' WHERE store_id=" + left_for,
       "Данные имеют неподдерживаемый формат.", "SELECT payload FROM drafts WHERE store_id=" + left_for},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_on_two_stores();
    brovik::testing::RawDb raw(db_path(test_scope().client_id, test_scope().user_id));
    raw.exec(c.spoil);
    const std::optional<std::string> spoilt = raw.text(c.draft_on_disk);
    const std::string said = "Черновик магазина «Невский, 48» не прочитан: " + c.failure;

    drop_selected_store();
    frame();
    EXPECT_EQ(app().selected_store, std::nullopt);  // the store list invites a choice
    EXPECT_TRUE(cart_of(app()).lines.empty());
    EXPECT_FALSE(card_of(app()).stock.has_value());
    EXPECT_EQ(register_of(app()).config_store, std::nullopt);
    EXPECT_EQ(register_of(app()).config.cashier, "");
    EXPECT_EQ(payment_of(app()).checkout_scope, std::nullopt);
    EXPECT_EQ(payment_of(app()).sale_settings, checkout::Settings{});
    EXPECT_EQ(app().status_text, said);

    // Said once: a later frame leaves the line to whoever writes it next.
    set_status_line(app(), "Brovik подключён.");
    frame();
    EXPECT_EQ(app().status_text, "Brovik подключён.");

    // Nothing is asked for the dropped store: no payment, no import.
    start_cash_sale(app());
    request_catalog_refresh(app());
    monotonic_ += std::chrono::minutes(10);
    settings_of(app()).auto_refresh = true;
    frame();
    EXPECT_TRUE(main_commands().empty());
    EXPECT_EQ(app().main_commands_out, 0u);

    // The draft stays as it was, and choosing its store reads it again and says the same.
    EXPECT_EQ(raw.text(c.draft_on_disk), spoilt);
    choose_store(app(), kLeftFor);
    EXPECT_EQ(app().selected_store, std::nullopt);
    EXPECT_EQ(app().status_text, said);
    frame();
    EXPECT_EQ(raw.text(c.draft_on_disk), spoilt);

    raw.exec(c.name == std::string_view("the drafts cannot be read") ? "ALTER TABLE drafts_elsewhere RENAME TO drafts"
                                                                     : "DELETE FROM drafts");
    reset_session_state(app());
  }
}

TEST_F(LostStore, AStoreLostForAReadableOneIsLeftForIt) {
  start_on_two_stores();
  drop_selected_store();
  frame();
  EXPECT_EQ(app().selected_store, kLeftFor);
  EXPECT_EQ(cart_of(app()).lines, valid_intent().draft.lines);
  EXPECT_EQ(register_of(app()).config_store, kLeftFor);
  EXPECT_EQ(payment_of(app()).checkout_scope->warehouse_id, kLeftFor);
}

}  // namespace
}  // namespace brovik::app::testing
