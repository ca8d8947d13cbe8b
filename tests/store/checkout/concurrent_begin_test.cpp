// Two workstation processes confirming a payment at the same moment on one database file.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/forked_child.hpp"
#include "store/road_fixture.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik {
namespace {

using testing::ForkedChild;
using testing::Pipe;
using testing::road_intent;
using testing::road_lines;

// Exit codes of a child that begins a checkout.
constexpr int kBegun = 0;
constexpr int kRefusedAsActive = 1;
constexpr int kOtherOutcome = 2;

class ConcurrentBeginTest : public testing::StoreTest {};

TEST_F(ConcurrentBeginTest, OfTwoProcessesExactlyOneBeginsTheCheckout) {
  {
    LocalStore store = open();
    ASSERT_TRUE(save_draft(store, 7, road_lines(), std::nullopt));
  }
  constexpr unsigned kRounds = 4;
  for (unsigned round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    Pipe ready;
    Pipe go;
    std::vector<ForkedChild> children;
    for (unsigned k = 0; k < 2; ++k) {
      const Intent in = road_intent(road_lines(), {}, testing::operation_id_of(10 * round + k + 1));
      children.emplace_back([&ready, &go, in] {
        go.close_write();
        auto store = open_store(testing::kRoadClient, testing::kRoadUser);
        if (!store) return kOtherOutcome;
        ready.send();
        go.receive();  // returns when the parent closes its end: both children start together
        const auto r = begin_checkout(*store, in);
        if (r) return kBegun;
        return r.error() == SignInError::message(text::checkout_already_active) ? kRefusedAsActive : kOtherOutcome;
      });
      ASSERT_TRUE(children.back().started());
    }
    ready.close_write();  // a child that ends early is seen as a missing byte
    ASSERT_TRUE(ready.receive());
    ASSERT_TRUE(ready.receive());
    go.close_write();
    std::vector<int> outcomes;
    for (ForkedChild& child : children) {
      const int status = child.wait();
      ASSERT_TRUE(WIFEXITED(status));
      outcomes.push_back(WEXITSTATUS(status));
    }
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<int>{kBegun, kRefusedAsActive}));

    LocalStore store = open();
    testing::RawDb raw(db_path());
    EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM checkouts WHERE phase='Prepared'"), 1);
    const auto active = active_checkout(store);
    ASSERT_TRUE(active && active->has_value());
    ASSERT_TRUE(set_checkout_phase(store, (*active)->intent.operation_id, CheckoutPhase::Prepared,
                                   CheckoutPhase::Canceled));
  }
}

}  // namespace
}  // namespace brovik
