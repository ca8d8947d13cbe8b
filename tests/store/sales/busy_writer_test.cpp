// Recording a sale and confirming its sending while another connection of the workstation
// writes: the operation waits for the other writer instead of failing at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/outbox.hpp"
#include "store/sales/record_sale.hpp"
#include "store/store_fixture.hpp"

namespace brovik {
namespace {

using testing::RawDb;

// Stands in for the store's busy timeout and tells when the store first has to wait.
struct BusyWatch {
  std::promise<void> waiting;
  bool told = false;
  static int on_busy(void* self, int tries) {
    auto* watch = static_cast<BusyWatch*>(self);
    if (!watch->told) {
      watch->told = true;
      watch->waiting.set_value();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return tries < 3000;
  }
};

class BusyWriterTest : public testing::StoreTest {};

TEST_F(BusyWriterTest, SaleOperationsWaitForAnotherWriter) {
  const Sale sale = testing::road_sale(testing::road_intent());
  struct Case {
    const char* name;
    std::function<StoreResult<void>(LocalStore&)> prepare;
    std::function<StoreResult<void>(LocalStore&)> operation;
    const char* done_sql;  // 1 when the operation's writes are in the file
  };
  const Case cases[] = {
      {"record_sale", [](LocalStore&) { return StoreResult<void>(); },
       [&](LocalStore& s) { return record_sale(s, sale); },
       "SELECT COUNT(*) FROM sale_outbox WHERE sale_number IN (SELECT number FROM sales)"},
      {"mark_sale_sent", [&](LocalStore& s) { return record_sale(s, sale); },
       [&](LocalStore& s) { return mark_sale_sent(s, sale.number, 77); },
       "SELECT remote_id=77 AND NOT EXISTS(SELECT 1 FROM sale_outbox) FROM sales"},
  };
  LocalStore store = open();
  ASSERT_TRUE(save_draft(store, 7, testing::road_lines(), std::nullopt));
  RawDb other(db_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prepared = c.prepare(store);
    ASSERT_TRUE(prepared) << prepared.error().display();
    BusyWatch watch;
    sqlite3_busy_handler(store.connection().get(), &BusyWatch::on_busy, &watch);
    // Another connection is in the middle of a write when the operation starts.
    other.exec("BEGIN IMMEDIATE");
    other.exec(std::string("INSERT INTO metadata(key,value) VALUES('other writer','") + c.name + "')");
    auto result = std::async(std::launch::async, [&] { return c.operation(store); });
    // The other writer commits once the operation waits for it, or once the operation has
    // given up without waiting.
    auto waiting = watch.waiting.get_future();
    while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    }
    other.exec("COMMIT");
    const auto r = result.get();
    EXPECT_TRUE(r) << r.error().display();
    EXPECT_EQ(other.integer(c.done_sql), 1);
    EXPECT_EQ(other.text(std::string("SELECT value FROM metadata WHERE key='other writer'")), c.name);
    other.exec("DELETE FROM metadata WHERE key='other writer'");
  }
}

}  // namespace
}  // namespace brovik
