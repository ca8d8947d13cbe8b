// Every request that changes something on the service goes out once per attempt: a kept-alive
// connection that dies before the answer never makes the transport send it again, and what
// the attempt shows is what became of that one request.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "api/account.hpp"
#include "api/outbox_fixture.hpp"
#include "api/sale_submission.hpp"
#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"

namespace brovik::api {
namespace {

using testing::demo_sale;
using testing::record_demo_sale;

class OneRequestPerAttempt : public SignedInTest {
 protected:
  // The sending pass saves the session before it posts.
  static void SetUpTestSuite() { ASSERT_TRUE(testing::PrivateKeyring::shared().ready()); }

  // The operation's outcome: "done", or the sentence of its failure.
  static std::string outcome(const SignInError& e) { return std::string(e.display()); }
  template <class T>
  static std::string outcome(const Result<T, SignInError>& r) {
    return r ? "done" : outcome(r.error());
  }

  std::string sign_in() {
    return outcome(login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), ""));
  }
  std::string renew() {
    const std::string before(state_->session->refresh_token.view());
    g_fixed_now = state_->session->access_expires - 60;  // inside the renewal margin
    const auto renewed = refresh_session(*state_, *state_->session);
    if (renewed && state_->session->refresh_token.view() == before) return "not renewed";
    return outcome(renewed);
  }
  std::string sign_out() { return outcome(logout(*state_)); }
  std::string send_sale() {
    record_demo_sale(demo_sale(++document_));
    const auto report = send_sale_outbox(*state_);
    if (!report) return outcome(report.error());
    if (report->error) return *report->error;
    return report->sent == 1 ? "done" : "not sent";
  }

  // The log once each request in it has its outcome: the stand-in notes a dropped connection a
  // moment after the client has seen it close.
  std::vector<testing::LoggedRequest> settled_log() {
    std::vector<testing::LoggedRequest> log;
    for (int i = 0; i < 500; ++i) {
      log = service_.log();
      if (std::none_of(log.begin(), log.end(), [](const auto& r) { return r.outcome == "pending"; })) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return log;
  }

  // The log as lines "connection.request_on_connection METHOD path: status outcome".
  static std::string described(const std::vector<testing::LoggedRequest>& log) {
    std::string out;
    for (const auto& r : log)
      out += std::to_string(r.connection) + "." + std::to_string(r.request_on_connection) + " " + r.method + " " +
             r.path + ": " + std::to_string(r.status) + " " + r.outcome + "\n";
    return out;
  }

  unsigned document_ = 0;
};

TEST_F(OneRequestPerAttempt, AChangingRequestIsSentOnceWhateverBecomesOfItsConnection) {
  struct Operation {
    std::string_view name;
    std::string path;  // as the stand-in logs it
    std::function<std::string()> run;
    std::string_view unanswered;  // the sentence of an attempt that got no answer
  };
  const Operation operations[] = {
      {"sign-in", "/auth/jwt/login", [&] { return sign_in(); }, text::no_connection},
      {"renewal", "/auth/jwt/refresh", [&] { return renew(); }, text::auth_server_unreachable},
      {"sign-out", "/auth/jwt/logout", [&] { return sign_out(); }, text::no_connection_data_kept},
      {"order", "/sb01/api/order-submissions", [&] { return send_sale(); }, text::sales_no_connection},
  };
  struct Fault {
    std::string_view name;
    std::string knob;  // for every POST, or for the operation's own path where it says PATH
    bool answered;
  };
  const Fault faults[] = {
      // A server that acted and then closed a kept-alive connection without answering, every
      // time: the transport would send the request again and have it acted on twice.
      {"a reused connection dies after the service acted",
       R"({"match":{"method":"POST","reused":true},"action":"drop_reply","times":0})", true},
      {"the attempt's own connection dies", R"({"match":{"method":"POST","path":"PATH"},"action":"drop","times":0})",
       false},
  };
  for (const Fault& f : faults) {
    for (const Operation& op : operations) {
      SCOPED_TRACE(std::string(f.name) + ": " + std::string(op.name));
      // Signed in.
      service_.clear_knobs();
      if (!state_->session) {
        ASSERT_EQ(sign_in(), "done");
      }
      // A read just before, whose connection is kept alive for the next request.
      ASSERT_TRUE(fetch_user(*state_->client, *state_->session));
      std::string knob = f.knob;
      if (const auto at = knob.find("PATH"); at != std::string::npos) knob.replace(at, 4, op.path);
      service_.knob(knob);
      service_.forget_log();

      EXPECT_EQ(op.run(), f.answered ? std::string_view("done") : op.unanswered);

      const auto log = settled_log();
      std::vector<testing::LoggedRequest> posts;
      std::copy_if(log.begin(), log.end(), std::back_inserter(posts),
                   [](const testing::LoggedRequest& r) { return r.method == "POST"; });
      EXPECT_EQ(posts.size(), 1u) << described(log);
      if (posts.size() != 1) continue;
      EXPECT_EQ(posts[0].path, op.path);
      EXPECT_EQ(posts[0].request_on_connection, 1u);
      EXPECT_EQ(posts[0].outcome, f.answered ? "answered" : "dropped before the service acted");
    }
  }
}

}  // namespace
}  // namespace brovik::api
