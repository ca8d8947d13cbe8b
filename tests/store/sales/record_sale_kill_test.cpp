// A workstation process killed while it records a sale: the file holds either the whole
// sale with its outbox entry and no draft, or the draft and no sale, and the checkout can be
// driven on to Complete afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "store/checkout/checkout_sale.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/forked_child.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/record_sale.hpp"
#include "store/store_fixture.hpp"

namespace brovik {
namespace {

using testing::ForkedChild;
using testing::Pipe;
using testing::RawDb;
using P = CheckoutPhase;

struct KillPoint {
  RecordSaleStep step;
  bool sale_kept;
};

class RecordSaleKillTest : public testing::StoreTest, public ::testing::WithParamInterface<KillPoint> {};

TEST_P(RecordSaleKillTest, KilledProcessLeavesAllOrNothing) {
  const Intent in = testing::road_intent();
  const Sale sale = testing::road_sale(in);
  {
    LocalStore store = open();
    ASSERT_TRUE(save_draft(store, 7, in.draft.lines, in.draft.customer));
    ASSERT_TRUE(begin_checkout(store, in));
    ASSERT_TRUE(set_checkout_phase(store, in.operation_id, P::Prepared, P::Paid));
    ASSERT_TRUE(set_checkout_phase(store, in.operation_id, P::Paid, P::FiscalPending));
  }

  Pipe reached;
  const RecordSaleStep stop_at = GetParam().step;
  ForkedChild child([&] {
    reached.close_read();
    auto store = open_store(testing::kRoadClient, testing::kRoadUser);
    if (!store) return 2;
    (void)record_sale(*store, sale, [&](RecordSaleStep step) {
      if (step != stop_at) return;
      reached.send();
      for (;;) pause();  // held here until the parent kills it
    });
    return 3;  // the chosen point was never reached
  });
  ASSERT_TRUE(child.started());
  reached.close_write();
  ASSERT_TRUE(reached.receive());
  child.kill_now();
  const int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  {
    RawDb raw(db_path());
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    const std::string state =
        raw.text("SELECT (SELECT COUNT(*) FROM sales)||' '||(SELECT COUNT(*) FROM sale_outbox)||' '||"
                 "(SELECT COUNT(*) FROM drafts)")
            .value_or("");
    EXPECT_EQ(state, GetParam().sale_kept ? "1 1 0" : "0 0 1");
  }

  // The checkout worker resumes: a recorded sale is taken as it is, otherwise recorded now.
  LocalStore store = open();
  const auto active = active_checkout(store);
  ASSERT_TRUE(active && active->has_value());
  EXPECT_EQ((*active)->phase, P::FiscalPending);
  const auto found = sale_by_operation(store, in.operation_id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->has_value(), GetParam().sale_kept);
  if (!found->has_value()) {
    const auto recorded = record_sale(store, sale);
    ASSERT_TRUE(recorded) << recorded.error().display();
  }
  ASSERT_TRUE(set_checkout_phase(store, in.operation_id, P::FiscalPending, P::Complete));
  RawDb raw(db_path());
  EXPECT_EQ(raw.text("SELECT (SELECT COUNT(*) FROM sales)||' '||(SELECT COUNT(*) FROM sale_outbox)||' '||"
                     "(SELECT COUNT(*) FROM drafts)"),
            "1 1 0");
}

INSTANTIATE_TEST_SUITE_P(EveryStep, RecordSaleKillTest,
                         ::testing::Values(KillPoint{RecordSaleStep::Began, false},
                                           KillPoint{RecordSaleStep::OutboxCounted, false},
                                           KillPoint{RecordSaleStep::SaleInserted, false},
                                           KillPoint{RecordSaleStep::OutboxInserted, false},
                                           KillPoint{RecordSaleStep::DraftDeleted, false},
                                           KillPoint{RecordSaleStep::Committed, true}));

class RecordSaleKilledAnywhereTest : public testing::StoreTest {};

// Without stopping points: a process that records sale after sale is killed wherever it
// happens to be, inside SQLite's own writing and syncing too.
TEST_F(RecordSaleKilledAnywhereTest, EverySaleKeepsItsOutboxEntry) {
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delay_ms(20, 400);
  { LocalStore created = open(); }
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const int already = static_cast<int>(RawDb(db_path()).integer("SELECT COUNT(*) FROM sales"));
    ForkedChild child([already] {
      auto store = open_store(testing::kRoadClient, testing::kRoadUser);
      if (!store) return 2;
      for (unsigned n = static_cast<unsigned>(already) + 1;; ++n) {
        const Sale sale = testing::road_sale(testing::road_intent(testing::road_lines(), {}, testing::operation_id_of(n)), n);
        if (!save_draft(*store, 7, testing::road_lines(), std::nullopt) || !record_sale(*store, sale)) return 3;
      }
    });
    ASSERT_TRUE(child.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
    child.kill_now();
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own: " << status;

    RawDb raw(db_path());
    EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sales"), raw.integer("SELECT COUNT(*) FROM sale_outbox"));
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM sales s LEFT JOIN sale_outbox o ON o.sale_number=s.number "
                          "WHERE o.sale_number IS NULL"),
              0);
    // A draft left behind belongs to the sale that was not recorded; it records now.
    LocalStore store = open();
    if (raw.integer("SELECT COUNT(*) FROM drafts") == 1) {
      const auto n = static_cast<unsigned>(raw.integer("SELECT COUNT(*) FROM sales")) + 1;
      const auto recorded =
          record_sale(store, testing::road_sale(testing::road_intent(testing::road_lines(), {}, testing::operation_id_of(n)), n));
      ASSERT_TRUE(recorded) << recorded.error().display();
    }
  }
}

}  // namespace
}  // namespace brovik
