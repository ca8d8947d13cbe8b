/*
 * Exercises the sale outbox. record() stores real sales through record_sale, then
 * due_outbox_sales, schedule_sale_retry, mark_sale_sent, count_outbox and list_recent_sales are
 * checked against rows read or altered directly through RawDb. Raw UPDATEs damage the file to show
 * two things: a bad sale fails only its own DueSale entry, while a file whose scope no longer
 * matches fails the whole call. Retry scheduling is followed step by step to show the doubling
 * delay, its 900-second cap, and how counts and times are clamped to the signed 64-bit range.
 */
#include "store/sales/outbox.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "base/texts.hpp"
#include "model/texts.hpp"
#include "store/drafts.hpp"
#include "store/road_fixture.hpp"
#include "store/sales/record_sale.hpp"
#include "store/store_fixture.hpp"
#include "store/texts.hpp"

namespace brovik {
namespace {

using testing::RawDb;

// kU64Max is beyond the largest signed 64-bit value a column can hold, so together with kI64Max it
// shows that clock values past that range are clamped rather than wrapped.
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

class OutboxTest : public testing::StoreTest {
 protected:
  // Opened anew for each test on the fixture's file; RawDb connections made later read and change
  // that same file through db_path().
  void SetUp() override { store_.emplace(open()); }
  LocalStore& store() { return *store_; }
  // Records the sale of receipt `document`, made at 1,700,000,000 + `second`.
  Sale record(unsigned document, std::uint64_t second) {
    // Each document gets its own operation id, since a second receipt recorded for one operation
    // is rolled back.
    Intent in = testing::road_intent(testing::road_lines(), {}, testing::operation_id_of(document));
    in.created_at = 1'700'000'000 + second - 60;
    const Sale sale = testing::road_sale(in, document);
    // record_sale checks the sale against store 7's saved cart and deletes it, so a matching draft
    // has to be saved before every recording.
    EXPECT_TRUE(save_draft(store(), 7, in.draft.lines, std::nullopt));
    const auto recorded = record_sale(store(), sale);
    EXPECT_TRUE(recorded) << recorded.error().display();
    return sale;
  }
  // A fresh entry reads "0 0"; the sale number is pasted into the SQL as it stands.
  std::string retry_state(const std::string& number) {
    return RawDb(db_path())
        .text("SELECT attempts||' '||next_attempt FROM sale_outbox WHERE sale_number='" + number + "'")
        .value_or("no row");
  }
  std::optional<LocalStore> store_;
};

// The receipt numbers of the due sales, 0 for an entry whose sale failed.
std::vector<std::uint64_t> documents(const std::vector<DueSale>& due) {
  std::vector<std::uint64_t> out;
  for (const DueSale& d : due) out.push_back(d.sale ? d.sale->fiscal.document_number : 0);
  return out;
}

TEST_F(OutboxTest, NewSalesAreDueAtOnceOldestReceiptFirst) {
  EXPECT_EQ(count_outbox(store()).value(), 0);
  // Receipt seconds of documents 1 to 11; 2 and 3 share one second and go by number.
  const std::uint64_t seconds[] = {5, 3, 3, 9, 1, 7, 2, 8, 6, 4, 10};
  std::vector<Sale> recorded;
  for (unsigned d = 1; d <= 11; ++d) recorded.push_back(record(d, seconds[d - 1]));
  EXPECT_EQ(count_outbox(store()).value(), 11);

  // With now 0 every fresh entry is due, since new entries start with next_attempt 0. Only ten
  // come back: document 11, at the latest second 10, is left out, and the rest run from document 5
  // at second 1 to document 4 at second 9.
  const auto due = due_outbox_sales(store(), 0);
  ASSERT_TRUE(due) << due.error().display();
  EXPECT_EQ(documents(*due), (std::vector<std::uint64_t>{5, 7, 2, 3, 10, 1, 9, 6, 8, 4}));
  // recorded[4] is document 5, the earliest receipt.
  EXPECT_EQ(due->front().number, recorded[4].number);
  EXPECT_EQ(due->front().sale.value(), recorded[4]);  // each comes back whole
}

TEST_F(OutboxTest, SalesWaitUntilTheirNextAttempt) {
  const Sale first = record(1, 1);
  record(2, 2);
  // Only the first sale moves to 1000: at 999 it is not yet due and at 1000 it is, so an entry is
  // due once next_attempt is at most now.
  RawDb(db_path()).exec("UPDATE sale_outbox SET next_attempt=1000 WHERE sale_number='" + first.number + "'");
  EXPECT_EQ(documents(due_outbox_sales(store(), 999).value()), (std::vector<std::uint64_t>{2}));
  EXPECT_EQ(documents(due_outbox_sales(store(), 1000).value()), (std::vector<std::uint64_t>{1, 2}));
  // With every entry at the largest signed value, a now of kU64Max must still count as reaching
  // it.
  RawDb(db_path()).exec("UPDATE sale_outbox SET next_attempt=" + std::to_string(kI64Max));
  EXPECT_EQ(documents(due_outbox_sales(store(), kU64Max).value()), (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(OutboxTest, ADamagedDueSaleFailsAloneAndTheOthersStillCome) {
  const Sale sale = record(1, 1);
  const Sale next = record(2, 2);
  Sale foreign = sale;
  foreign.client_id = 16;
  Sale wrong_total = sale;
  wrong_total.total_minor += 1;
  struct Case {
    const char* name;
    std::string update;
    SignInError error;
  };
  // Every case damages the first sale only; the second, untouched, must still come back whole
  // after it.
  const std::string where = " WHERE number='" + sale.number + "'";
  // 262,145 spaces, one byte past 256 KiB, read as a store failure rather than a bad format;
  // attempts above a million fail the sale's check, while negative attempts are a store failure.
  const Case cases[] = {
      {"payload that is no sale", "UPDATE sales SET payload='{\"number\":1}'" + where,
       SignInError::message(text::unsupported_format)},
      {"payload over the read cap", "UPDATE sales SET payload='" + std::string(262'145, ' ') + "'" + where,
       SignInError::message(text::store_failure)},
      {"sale failing its check", "UPDATE sales SET payload='" + sale_to_json(wrong_total).value() + "'" + where,
       SignInError::message(text::sale_check_failed)},
      // The file opened for its own account, so a sale of another one is damage, not a session
      // to end.
      {"sale of another account", "UPDATE sales SET payload='" + sale_to_json(foreign).value() + "'" + where,
       SignInError::message(text::sale_check_failed)},
      {"attempts above a million", "UPDATE sale_outbox SET attempts=1000001 WHERE sale_number='" + sale.number + "'",
       SignInError::message(text::sale_check_failed)},
      {"negative attempts", "UPDATE sale_outbox SET attempts=-1 WHERE sale_number='" + sale.number + "'",
       SignInError::message(text::store_failure)},
  };
  RawDb raw(db_path());
  const std::string good_payload = sale_to_json(sale).value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the good payload and clears attempts first, so each case starts from the same
    // undamaged file and differs only by its own update.
    raw.exec("UPDATE sales SET payload='" + good_payload + "'" + where);
    raw.exec("UPDATE sale_outbox SET attempts=0");
    raw.exec(c.update);
    const auto due = due_outbox_sales(store(), 0);
    ASSERT_TRUE(due) << due.error().display();
    ASSERT_EQ(due->size(), 2u);
    EXPECT_EQ((*due)[0].number, sale.number);
    ASSERT_FALSE((*due)[0].sale);
    EXPECT_EQ((*due)[0].sale.error(), c.error);
    EXPECT_EQ((*due)[1].number, next.number);
    EXPECT_EQ((*due)[1].sale.value(), next);
  }
}

TEST_F(OutboxTest, EachDamagedSaleCarriesItsOwnFailure) {
  const Sale older = record(1, 1);
  const Sale newer = record(2, 2);
  RawDb raw(db_path());
  // The older sale gets a bad format and the newer one an over-cap payload, so two different
  // errors must land on their own entries in receipt order.
  raw.exec("UPDATE sales SET payload='{\"number\":1}' WHERE number='" + older.number + "'");
  raw.exec("UPDATE sales SET payload='" + std::string(262'145, ' ') + "' WHERE number='" + newer.number + "'");
  const auto due = due_outbox_sales(store(), 0);
  ASSERT_TRUE(due) << due.error().display();
  ASSERT_EQ(due->size(), 2u);
  EXPECT_EQ((*due)[0].sale.error(), SignInError::message(text::unsupported_format));
  EXPECT_EQ((*due)[1].sale.error(), SignInError::message(text::store_failure));
  // Nothing was changed by reading them.
  EXPECT_EQ(retry_state(older.number), "0 0");
  EXPECT_EQ(retry_state(newer.number), "0 0");
}

TEST_F(OutboxTest, AFileNoLongerBoundToItsAccountFailsTheWholeCall) {
  record(1, 1);
  // Each value replaces the scope the file was bound to: null, or a pair that is not the store's
  // own account and user.
  for (const std::string_view scope : {"null", "[15,205]", "[16,204]"}) {
    SCOPED_TRACE(scope);
    RawDb(db_path()).exec("UPDATE metadata SET value='" + std::string(scope) + "' WHERE key='scope'");
    const auto due = due_outbox_sales(store(), 0);
    // Unlike a damaged sale, this fails the call itself with session_invalid and returns no list
    // at all.
    ASSERT_FALSE(due);
    EXPECT_EQ(due.error(), SignInError::session_invalid());
  }
}

TEST_F(OutboxTest, RetryDelaysGrowFromFifteenSecondsToFifteenMinutes) {
  const Sale sale = record(1, 1);
  // The pass pushes the next attempt back before each sending; the clock is the pass's now.
  std::uint64_t now = 1'000;
  std::vector<std::uint64_t> delays;
  // Nine retries from 0 attempts: delays double from 15 through 480, then the seventh, 15·2^6 =
  // 960, is capped at 900, as is every one after it.
  for (int attempt = 0; attempt < 9; ++attempt) {
    ASSERT_TRUE(schedule_sale_retry(store(), sale.number, now));
    const auto next = static_cast<std::uint64_t>(
        RawDb(db_path()).integer("SELECT next_attempt FROM sale_outbox WHERE sale_number='" + sale.number + "'"));
    // One second before next_attempt the sale is not due; at next_attempt it is.
    EXPECT_EQ(due_outbox_sales(store(), next - 1).value().size(), 0u);
    EXPECT_EQ(due_outbox_sales(store(), next).value().size(), 1u);
    delays.push_back(next - now);
    now = next;
  }
  EXPECT_EQ(delays, (std::vector<std::uint64_t>{15, 30, 60, 120, 240, 480, 900, 900, 900}));
  EXPECT_EQ(retry_state(sale.number), "9 " + std::to_string(now));
}

TEST_F(OutboxTest, RetryCountsAndTimesStayInRange) {
  const Sale sale = record(1, 1);
  struct Case {
    std::int64_t attempts;
    std::uint64_t now;
    std::string after;  // attempts and next attempt
  };
  // From 6 attempts the doubled delay of 960 is capped at 900. At 1,000,000 attempts the count
  // stays put. A now of kU64Max, or of kI64Max−10 where adding 15 would pass the signed range,
  // both give next_attempt kI64Max.
  const Case cases[] = {
      {0, 1'000, "1 1015"},
      {6, 1'000, "7 1900"},
      {1'000'000, 1'000, "1000000 1900"},
      {0, kU64Max, "1 " + std::to_string(kI64Max)},
      {0, static_cast<std::uint64_t>(kI64Max) - 10, "1 " + std::to_string(kI64Max)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attempts);
    // attempts is set for every row before each case and next_attempt is overwritten by the call,
    // so nothing carries over between cases.
    RawDb(db_path()).exec("UPDATE sale_outbox SET attempts=" + std::to_string(c.attempts));
    ASSERT_TRUE(schedule_sale_retry(store(), sale.number, c.now));
    EXPECT_EQ(retry_state(sale.number), c.after);
  }
  // A number with no outbox row is refused as a store failure.
  const auto unknown = schedule_sale_retry(store(), "РН-ФН1-ФД1", 1'000);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), SignInError::message(text::store_failure));
}

TEST_F(OutboxTest, SentSaleKeepsItsOneRemoteId) {
  const Sale sale = record(1, 1);
  for (const std::int64_t bad : {0, -5}) {
    // Refused before anything is read: an unknown number would otherwise be a read failure.
    const auto r = mark_sale_sent(store(), "no such sale", bad);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), SignInError::message(text::sale_check_failed));
  }
  // Marking a sale sent removes its outbox entry; repeating with the same remote id succeeds
  // without change.
  ASSERT_TRUE(mark_sale_sent(store(), sale.number, 77));
  EXPECT_EQ(count_outbox(store()).value(), 0);
  EXPECT_TRUE(mark_sale_sent(store(), sale.number, 77));

  // A different remote id for an already sent sale is refused, and the stored 77 stays.
  const auto other = mark_sale_sent(store(), sale.number, 78);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), SignInError::message(text::sale_check_failed));
  EXPECT_EQ(RawDb(db_path()).integer("SELECT remote_id FROM sales"), 77);
  EXPECT_TRUE(due_outbox_sales(store(), kU64Max).value().empty());

  // A valid id for an unknown number fails as a store failure, unlike the invalid ids above.
  const auto unknown = mark_sale_sent(store(), "no such sale", 5);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), SignInError::message(text::store_failure));
}

TEST_F(OutboxTest, RecentSalesShowTheirSendingState) {
  const Sale sent = record(1, 1);
  const Sale waiting = record(2, 2);
  ASSERT_TRUE(mark_sale_sent(store(), sent.number, 77));
  ASSERT_TRUE(schedule_sale_retry(store(), waiting.number, 1'000));
  const auto rows = list_recent_sales(store(), 7);
  ASSERT_TRUE(rows) << rows.error().display();
  // Rows come newest first. The waiting sale has no remote id, 1 attempt and next_attempt 1015
  // (1000 + 15). The sent one shows remote id 77, and 0 attempts and 0 next_attempt now that its
  // outbox entry is gone.
  EXPECT_EQ(*rows, (std::vector<SaleQueueRow>{{waiting.number, 30500, std::nullopt, 1, 1015},
                                               {sent.number, 30500, 77, 0, 0}}));
  // Both sales belong to store 7, so store 8 lists none.
  EXPECT_TRUE(list_recent_sales(store(), 8).value().empty());
}

TEST_F(OutboxTest, RecentSalesAreTheHundredNewest) {
  RawDb(db_path())
      .exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<101) "
            "INSERT INTO sales SELECT printf('N%03d',i),'op'||i,7,i,'{}',1000+i,NULL FROM n");
  const auto rows = list_recent_sales(store(), 7);
  ASSERT_TRUE(rows) << rows.error().display();
  // Only the 100 newest come back, newest first, so N001 is left out.
  ASSERT_EQ(rows->size(), 100u);
  EXPECT_EQ(rows->front().number, "N101");
  EXPECT_EQ(rows->back().number, "N002");

  // A non-integer total fails the whole listing rather than one row, unlike the per-entry failures
  // of due_outbox_sales.
  RawDb(db_path()).exec("UPDATE sales SET total_minor='many' WHERE number='N050'");
  const auto damaged = list_recent_sales(store(), 7);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error(), SignInError::message(text::store_failure));
}

}  // namespace
}  // namespace brovik
