// The sales window: its rows' texts, when it reads the store (on opening, after an outbox report
// or a checkout answer, once a second while open; never in every frame), and its send button.
#include <gtest/gtest.h>

#include "api/sale_submission.hpp"
#include "app/headless_ui.hpp"
#include "app/sales/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/frame_rules.hpp"
#include "app/window/retail_window.hpp"
#include "store/sales/outbox.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik::app {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kSalesWindow = "Продажи и отправка в Brovik";

// Amounts are minor units shown with two decimals, so 12305 becomes 123.05 and 5 becomes 0.05; a
// row with an order number shows it whatever its attempts, and its retry time shows as 0.
TEST(SaleRows, TheirTexts) {
  struct Case {
    const char* name;
    SaleQueueRow row;
    SaleRowTexts shown;
  };
  const Case cases[] = {
      {"queued, never tried", {"7-1", 12305, std::nullopt, 0, 0}, {"7-1", "123.05 руб.", "В очереди · попыток 0", 0}},
      {"queued after a failed attempt",
       {"7-2", 100000, std::nullopt, 2, kNow + 60},
       {"7-2", "1000.00 руб.", "В очереди · попыток 2", kNow + 60}},
      {"delivered, whatever its attempts", {"7-3", 5, 77, 3, kNow + 60}, {"7-3", "0.05 руб.", "В Brovik · заказ 77", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sale_row_texts(c.row), c.shown);
  }
}

class SalesWindow : public ::testing::Test, public SignedInWindow {
 protected:
  void SetUp() override {
    sign_in();
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
  }

  // A sale of the selected store waiting in the outbox, as the checkout worker stores it.
  void store_sale(int n) {
    // The sale is written straight into the account's SQLite file, with a NULL order and a
    // matching outbox row, so it counts as queued.
    brovik::testing::RawDb db(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite");
    const std::string number = "'N" + std::to_string(n) + "'";
    db.exec("INSERT INTO sales VALUES(" + number + ",'op" + std::to_string(n) + "'," + std::to_string(kStore) +
            ",100,'{}'," + std::to_string(1000 + n) + ",NULL)");
    db.exec("INSERT INTO sale_outbox VALUES(" + number + ",0,0)");
  }
  // A frame as the window runs it: the frame's rules first, then the drawing.
  void frame() {
    // Rules run before drawing, as in the window's own frame.
    apply_frame_rules(app(), rules_ui_);
    ui_.frame();
  }
  std::size_t rows_shown() const { return sales_of(*app_).recent_sales.size(); }

  testing::RecordingUi rules_ui_;
  HeadlessUi ui_;
};

TEST_F(SalesWindow, ReadsTheStoreOnOpeningAfterEventsAndOnceASecondNeverEachFrame) {
  store_sale(1);
  open_sales_window(sales_of(app()));
  frame();
  ASSERT_EQ(rows_shown(), 1u);
  ASSERT_NE(ui_.window(kSalesWindow), nullptr);

  struct Step {
    const char* name;
    std::function<void()> then;
    std::size_t rows;
  };
  // Each step first stores one more sale, so the count shows whether the window read the store
  // since. Plain frames and 999 ms keep 1 row; the 1000th ms reads sales 1 to 4; another frame
  // keeps 4 though sale 5 exists; the outbox report reads 6, the checkout answer 7, and reopening
  // 8.
  const Step steps[] = {
      {"a frame", [] {}, 1},
      {"most of a second", [&] { monotonic_ += 999ms; }, 1},
      {"a second", [&] { monotonic_ += 1ms; }, 4},
      {"another frame", [] {}, 4},
      {"an outbox report",
       [&] {
         api::OutboxReport report;
         report.scope = *app().sale_scope;
         report.pending = 3;
         ASSERT_EQ(peers().main_events.try_send(worker::event::OutboxReport{std::move(report)}), TrySend::Sent);
       },
       6},
      {"a checkout answer",
       [&] {
         ASSERT_TRUE(peers().checkout.answer(
             {fail(SignInError::message("Касса не отвечает.")), app().session_generation, false}));
       },
       7},
      {"closed and opened again",
       [&] {
         close_sales_window(sales_of(app()));
         frame();
         open_sales_window(sales_of(app()));
       },
       8},
  };
  // Sale 1 was stored before the steps.
  int next = 2;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    store_sale(next++);
    step.then();
    // Two frames per step, so a read repeated in every frame would be seen.
    frame();
    frame();
    EXPECT_EQ(rows_shown(), step.rows);
  }
  EXPECT_EQ(sales_of(app()).recent_sales.front().number, "N8") << "the newest first";
}

TEST_F(SalesWindow, TheClickThatOpensItShowsTheListInTheFirstFrame) {
  store_sale(1);
  // Drawn frames alone: no frame's rules run between the click and the window.
  ui_.frame();
  // The click happens inside drawing, yet the list is read in that same frame.
  ui_.click(ui_.item("cart_panel", "###sales-window"));
  ASSERT_TRUE(sales_of(app()).sales_window_open);
  ASSERT_NE(ui_.window(kSalesWindow), nullptr);
  EXPECT_EQ(rows_shown(), 1u);
}

TEST_F(SalesWindow, AnExpiredSessionWaitingForItsEndReadsNothing) {
  store_sale(1);
  open_sales_window(sales_of(app()));
  frame();
  ASSERT_EQ(rows_shown(), 1u);
  store_sale(2);
  // One main command out makes the expired session wait for the worker instead of ending, and
  // during that wait the once-a-second read does not happen: sale 2 stays unseen.
  app().main_commands_out = 1;  // the session ends once the main worker is free
  unix_now_ = kNow + 3600;
  monotonic_ += 1s;
  frame();
  EXPECT_EQ(rows_shown(), 1u);
}

TEST_F(SalesWindow, AFailedReadShowsItsTextUntilTheNextRead) {
  store_sale(1);
  // A text total makes the read fail; the error text is shown and the list is not drawn.
  brovik::testing::RawDb(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite")
      .exec("UPDATE sales SET total_minor='many'");
  open_sales_window(sales_of(app()));
  frame();
  EXPECT_EQ(sales_of(app()).recent_sales_error, text::store_failure);
  EXPECT_EQ(ui_.window("Продажи и отправка в Brovik/sales-list"), nullptr);

  brovik::testing::RawDb(tmp_.path() / "Brovik.retail" / "1-2" / "retail.sqlite")
      .exec("UPDATE sales SET total_minor=100");
  // After the repair, the next read a second later clears the error and shows the row.
  monotonic_ += 1s;
  frame();
  EXPECT_EQ(sales_of(app()).recent_sales_error, "");
  EXPECT_EQ(rows_shown(), 1u);
}

TEST_F(SalesWindow, WithoutAStoreOnlyTheCountTheLineAndTheButton) {
  store_sale(1);
  // Without a selected store no rows are read, yet the window still draws the send button.
  app().selected_store.reset();
  open_sales_window(sales_of(app()));
  frame();
  ASSERT_NE(ui_.window(kSalesWindow), nullptr);
  EXPECT_EQ(ui_.window("Продажи и отправка в Brovik/sales-list"), nullptr);
  EXPECT_EQ(rows_shown(), 0u);
  EXPECT_GT(ui_.item(kSalesWindow, text::check_sending).GetArea(), 0.0f);
}

TEST_F(SalesWindow, TheSendButtonAsksForAPassAndIsLostQuietlyWhenTheWorkerIsFull) {
  open_sales_window(sales_of(app()));
  frame();
  // A status already on the line, to check that the send leaves it as it was.
  app().status_text = "Чек № 7 напечатан";
  ui_.click(ui_.item(kSalesWindow, text::check_sending));
  auto sent = sent_to_main();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<worker::command::SendSales>(sent[0]));
  // Out until its report comes; the line keeps what it said.
  EXPECT_EQ(app().main_commands_out, 1u);
  EXPECT_EQ(app().status_text, "Чек № 7 напечатан");
  // A failed report still frees the main worker.
  apply_main_event(app(), worker::event::OutboxReport{fail(SignInError::message("нет сети")), true});
  EXPECT_FALSE(main_busy(app()));

  // Two commands out; the test relies on these leaving the main channel no room, so the next click
  // is refused.
  ASSERT_TRUE(send_worker_command(app(), worker::command::RefreshAccount{}));
  ASSERT_TRUE(send_worker_command(app(), worker::command::RefreshAccount{}));
  app().status_text = "";
  ui_.click(ui_.item(kSalesWindow, text::check_sending));
  EXPECT_EQ(sent_to_main().size(), 2u);
  // The refused pass leaves the status line blank: it is lost quietly.
  EXPECT_EQ(app().status_text, "");
  EXPECT_EQ(app().main_commands_out, 2u);  // the refused pass is not counted
}

}  // namespace
}  // namespace brovik::app
