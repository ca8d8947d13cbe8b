#include "api/sale_submission.hpp"

#include <gtest/gtest.h>

#include "api/outbox_fixture.hpp"
#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"
#include "model/texts.hpp"
#include "store/sales/outbox.hpp"
#include "store/store_fixture.hpp"

namespace brovik::api {
namespace {

using testing::demo_order_body;
using testing::demo_sale;
using testing::record_demo_sale;

constexpr std::string_view kOrderPath = "/api/order-submissions";

// The outbox entry of a sale as "attempts next_attempt", or "sent <remote id>" once retired.
std::string entry_state(const Sale& sale) {
  auto store = open_store(testing::kDemoClient, testing::kDemoUser);
  if (!store) return "no store";
  const auto rows = list_recent_sales(*store, static_cast<std::int64_t>(sale.warehouse_id));
  if (!rows) return "no rows";
  for (const SaleQueueRow& row : *rows)
    if (row.number == sale.number)
      return row.remote_id ? "sent " + std::to_string(*row.remote_id)
                           : std::to_string(row.attempts) + " " + std::to_string(row.next_attempt);
  return "no sale";
}

class SaleSubmissionTest : public SignedInTest {
 protected:
  // A pass saves the renewed session before it posts anything.
  static void SetUpTestSuite() { ASSERT_TRUE(testing::PrivateKeyring::shared().ready()); }

  // Every body posted as an order since the log was last forgotten.
  std::vector<std::string> posted() {
    std::vector<std::string> out;
    for (const auto& r : service_.log())
      if (r.method == "POST" && r.path == "/sb01" + std::string(kOrderPath)) out.push_back(r.body);
    return out;
  }
  std::string at(std::uint64_t delay) { return "1 " + std::to_string(g_fixed_now + delay); }

  // Short enough for a test to wait out, long enough for every answer of the stand-in.
  testing::ScopedEnv deadline_{"BROVIK_TEST_DEADLINES", "service-http=4000"};
};

TEST_F(SaleSubmissionTest, AnEmptyOutboxAsksTheServiceNothing) {
  const auto report = send_sale_outbox(*state_);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(*report, (OutboxReport{scope_, {}, std::nullopt, 0, 0}));
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(state_->session.has_value());
}

TEST_F(SaleSubmissionTest, TheServiceAnswerDecidesWhetherTheSaleLeavesTheQueue) {
  struct Case {
    std::string_view name;
    std::string knob;                  // on the post of the sale; empty: none
    std::optional<std::string_view> error;  // none: confirmed
    bool service_keeps_order;
  };
  const std::string post = R"({"match":{"method":"POST","path":"/api/order-submissions"},)";
  const Case cases[] = {
      {"201 with a matching confirmation", "", std::nullopt, true},
      {"confirmation of another operation",
       post + R"("status":201,"body_json":{"operationId":"ffffffffffffffffffffffffffffffff","orderId":5}})",
       text::sale_check_failed, false},
      {"confirmation with order id 0", post + R"("status":201,"body_json":{"operationId":"OP","orderId":0}})",
       text::sale_check_failed, false},
      {"confirmation that is no JSON", post + R"("status":201,"body":"{\"operationId\":"})",
       text::unsupported_format, false},
      {"400", post + R"("status":400})", text::sale_not_confirmed, false},
      {"403 with the same account signed in", post + R"("status":403})", text::no_sale_rights, false},
      {"404", post + R"("status":404})", text::sales_not_enabled, false},
      {"500", post + R"("status":500})", text::sale_not_confirmed, false},
      {"time-out", post + R"("delay_ms":6000})", text::sales_no_connection, false},
      {"dropped connection", post + R"("action":"drop"})", text::sales_no_connection, false},
      {"confirmation dropped after the order was stored", post + R"("action":"drop_reply"})",
       text::sales_no_connection, true},
  };
  unsigned document = 0;
  std::uint64_t queued = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Sale sale = demo_sale(++document);
    record_demo_sale(sale);
    std::string knob = c.knob;
    if (const auto op = knob.find("\"OP\""); op != std::string::npos) knob.replace(op, 4, "\"" + sale.operation_id + "\"");
    if (!knob.empty()) service_.knob(knob);
    service_.forget_log();

    const auto report = send_sale_outbox(*state_);
    ASSERT_TRUE(report) << report.error().display();
    // The very sale, byte for byte, once: an attempt is one post.
    EXPECT_EQ(posted(), std::vector<std::string>{demo_order_body(document)});
    const auto orders = service_.control(platform::HttpMethod::Get, "orders");
    const bool kept = json::to_json(orders).value().find(sale.operation_id) != std::string::npos;
    EXPECT_EQ(kept, c.service_keeps_order);
    if (!c.error) {
      EXPECT_EQ(report->error, std::nullopt);
      EXPECT_EQ(report->sent, 1u);
      EXPECT_EQ(report->sold_warehouses, std::vector<std::uint64_t>{11});
      EXPECT_EQ(entry_state(sale).rfind("sent 88", 0), 0u) << entry_state(sale);
    } else {
      ++queued;
      EXPECT_EQ(report->error, std::string(*c.error));
      EXPECT_EQ(report->sent, 0u);
      EXPECT_TRUE(report->sold_warehouses.empty());
      // The attempt was recorded before the post: the sale waits 15 s for its next one.
      EXPECT_EQ(entry_state(sale), at(15));
    }
    EXPECT_EQ(report->pending, queued);
    ASSERT_TRUE(state_->session.has_value());
    service_.clear_knobs();
  }
}

TEST_F(SaleSubmissionTest, ALostConfirmationPostsTheSameSaleAgainUnderItsOperation) {
  const Sale sale = demo_sale(1);
  record_demo_sale(sale);
  service_.knob(R"({"match":{"method":"POST","path":"/api/order-submissions"},"action":"drop_reply"})");
  const auto lost = send_sale_outbox(*state_);
  ASSERT_TRUE(lost) << lost.error().display();
  EXPECT_EQ(lost->error, std::string(text::sales_no_connection));
  EXPECT_EQ(entry_state(sale), at(15));

  g_fixed_now += 15;
  const auto again = send_sale_outbox(*state_);
  ASSERT_TRUE(again) << again.error().display();
  EXPECT_EQ(again->sent, 1u);
  EXPECT_EQ(again->pending, 0u);
  // The service made one order and took the second attempt's post as a repeat of the same
  // operation.
  const auto bodies = posted();
  EXPECT_EQ(bodies, std::vector<std::string>(2, demo_order_body(1)));
  const auto orders = service_.control(platform::HttpMethod::Get, "orders");
  const auto& list = *orders.object()->at("orders").array();
  ASSERT_EQ(list.size(), 1u);
  const auto& order = *list[0].object();
  EXPECT_EQ(*order.at("operation_id").string(), sale.operation_id);
  const auto& repeats = *order.at("repeats").array();
  EXPECT_EQ(repeats.size(), bodies.size() - 1);
  for (const auto& repeat : repeats) EXPECT_TRUE(*repeat.object()->at("same_body").boolean());
  EXPECT_EQ(entry_state(sale), "sent " + std::to_string(order.at("order_id").number()->u));
}

TEST_F(SaleSubmissionTest, RetriesWaitLongerEachTimeUpToFifteenMinutes) {
  const Sale sale = demo_sale(1);
  record_demo_sale(sale);
  service_.knob(R"({"match":{"method":"POST","path":"/api/order-submissions"},"status":503,"times":0})");
  std::vector<std::uint64_t> delays;
  for (int attempt = 1; attempt <= 8; ++attempt) {
    const std::uint64_t now = g_fixed_now;
    ASSERT_TRUE(send_sale_outbox(*state_));
    const std::string state = entry_state(sale);
    const std::uint64_t next = std::stoull(state.substr(state.find(' ') + 1));
    EXPECT_EQ(state.substr(0, state.find(' ')), std::to_string(attempt));
    delays.push_back(next - now);
    // Not due a second earlier: that pass asks the service nothing.
    g_fixed_now = next - 1;
    service_.forget_log();
    ASSERT_TRUE(send_sale_outbox(*state_));
    EXPECT_TRUE(requests().empty());
    g_fixed_now = next;
  }
  EXPECT_EQ(delays, (std::vector<std::uint64_t>{15, 30, 60, 120, 240, 480, 900, 900}));
}

TEST_F(SaleSubmissionTest, ADamagedSaleWaitsWhileTheOthersAreSent) {
  for (unsigned d = 1; d <= 3; ++d) record_demo_sale(demo_sale(d));
  const Sale damaged = demo_sale(2);
  const std::string damage = "UPDATE sales SET payload='{\"number\":1}' WHERE number='" + damaged.number + "'";
  testing::RawDb raw(data_.path() / "Brovik.retail" / "5001-7001" / "retail.sqlite");
  raw.exec(damage);

  const auto report = send_sale_outbox(*state_);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->sent, 2u);
  EXPECT_EQ(report->pending, 1u);
  EXPECT_EQ(report->error, std::string(text::unsupported_format));
  EXPECT_EQ(posted(), (std::vector<std::string>{demo_order_body(1), demo_order_body(3)}));
  // Rescheduled like a refused sale, and otherwise left as it was.
  EXPECT_EQ(raw.text("SELECT attempts||' '||next_attempt FROM sale_outbox"), at(15));
  EXPECT_EQ(raw.text("SELECT payload FROM sales WHERE number='" + damaged.number + "'"), "{\"number\":1}");

  // It never holds up the sales recorded after it.
  record_demo_sale(demo_sale(4));
  service_.forget_log();
  const auto later = send_sale_outbox(*state_);
  ASSERT_TRUE(later) << later.error().display();
  EXPECT_EQ(posted(), std::vector<std::string>{demo_order_body(4)});
  EXPECT_EQ(later->error, std::nullopt);
}

TEST_F(SaleSubmissionTest, APassPostsTheTenOldestAndNamesEachConfirmedStoreOnce) {
  // Twelve sales, the stores alternating 12 and 11 from the oldest.
  for (unsigned d = 12; d >= 1; --d) record_demo_sale(demo_sale(d, d % 2 == 1 ? 12 : 11));
  const auto report = send_sale_outbox(*state_);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->sent, 10u);
  EXPECT_EQ(report->pending, 2u);
  EXPECT_EQ(report->sold_warehouses, (std::vector<std::uint64_t>{12, 11}));
  std::vector<std::string> expected;
  for (unsigned d = 1; d <= 10; ++d) expected.push_back(demo_order_body(d, d % 2 == 1 ? 12 : 11));
  EXPECT_EQ(posted(), expected);
}

TEST_F(SaleSubmissionTest, SubmissionSettingsThatDoNotFitPostNothing) {
  struct Case {
    std::string_view name;
    std::string answer;  // the knob's answer part
    std::string_view error;
  };
  const Case cases[] = {
      {"version 2", R"("body_json":{"version":2,"currency":"RUB","csrfToken":"abcdefghijklmnop"})", text::sales_not_enabled},
      {"another currency", R"("body_json":{"version":1,"currency":"USD","csrfToken":"abcdefghijklmnop"})",
       text::sales_not_enabled},
      {"token of 15 bytes", R"("body_json":{"version":1,"currency":"RUB","csrfToken":"abcdefghijklmno"})",
       text::sales_not_enabled},
      {"token with an underscore", R"("body_json":{"version":1,"currency":"RUB","csrfToken":"abcdefgh_jklmnop"})",
       text::sales_not_enabled},
      {"404", R"("status":404)", text::sales_not_enabled},
      {"502", R"("status":502)", text::sale_not_confirmed},
  };
  const Sale sale = demo_sale(1);
  record_demo_sale(sale);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.knob(R"({"match":{"path":"/api/order-submissions/capabilities"},)" + c.answer + "}");
    service_.forget_log();
    const auto report = send_sale_outbox(*state_);
    ASSERT_TRUE(report) << report.error().display();
    EXPECT_EQ(report->error, std::string(c.error));
    EXPECT_EQ(report->pending, 1u);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(entry_state(sale), "0 0");  // no attempt recorded: nothing was tried
  }
}

TEST_F(SaleSubmissionTest, A401StopsThePassDropsTheSessionAndKeepsWhatWasConfirmed) {
  record_demo_sale(demo_sale(1));
  record_demo_sale(demo_sale(2));
  service_.knob(R"({"match":{"method":"POST","path":"/api/order-submissions"},"skip":1,"status":401})");
  const auto report = send_sale_outbox(*state_);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(), SignInError::session_invalid());
  EXPECT_FALSE(state_->session.has_value());
  EXPECT_EQ(entry_state(demo_sale(1)).rfind("sent", 0), 0u);
  EXPECT_EQ(entry_state(demo_sale(2)), at(15));
  // Without a session there is no pass at all.
  EXPECT_EQ(send_sale_outbox(*state_).error(), SignInError::session_invalid());
}

TEST(OrderSubmission, ACustomerGoesWithTrimmedTextsAndWithoutItsLocalId) {
  Sale sale = demo_sale(1);
  sale.customer = Customer{42, "\u00a0Анна Петрова ", " +79990001122", "anna@example.test\u3000"};
  const OrderSubmission order = order_submission_of(sale);
  EXPECT_EQ(order.customer, (SubmissionCustomer{"Анна Петрова", "+79990001122", "anna@example.test"}));
  const std::string body = order_submission_body(order);
  EXPECT_NE(body.find(R"("customer":{"name":"Анна Петрова","phone":"+79990001122","email":"anna@example.test"})"),
            std::string::npos)
      << body;
}

}  // namespace
}  // namespace brovik::api
