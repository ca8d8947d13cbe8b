#include "platform/test_seams.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/stand_in.hpp"
#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::ScopedEnv;

TEST(TestPhotoServer, AdmitsOnlyALoopbackAddress) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> address;  // as admitted
    std::uint16_t port;
  };
  const Case kCases[] = {
      {std::nullopt, std::nullopt, 0},
      {"127.0.0.1:8443 /tmp/ca.pem", "127.0.0.1", 8443},
      {"127.3.2.1:1 /tmp/ca.pem", "127.3.2.1", 1},
      {"[::1]:443 /tmp/ca.pem", "::1", 443},
      {"10.0.0.1:443 /tmp/ca.pem", std::nullopt, 0},
      {"192.168.1.10:443 /tmp/ca.pem", std::nullopt, 0},
      {"8.8.8.8:443 /tmp/ca.pem", std::nullopt, 0},
      {"[::ffff:127.0.0.1]:443 /tmp/ca.pem", std::nullopt, 0},
      {"localhost:443 /tmp/ca.pem", std::nullopt, 0},
      {"127.0.0.1 /tmp/ca.pem", std::nullopt, 0},
      {"127.0.0.1:65536 /tmp/ca.pem", std::nullopt, 0},
      {"127.0.0.1:0 /tmp/ca.pem", std::nullopt, 0},
      {"127.0.0.1:8443", std::nullopt, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.value_or("unset"));
    ScopedEnv seam("BROVIK_TEST_PHOTO_SERVER", c.value);
    const auto server = test_photo_server();
    ASSERT_EQ(server.has_value(), c.address.has_value());
    if (server) {
      EXPECT_EQ(server->address.text(), *c.address);
      EXPECT_EQ(server->port, c.port);
      EXPECT_EQ(server->extra_ca_file, "/tmp/ca.pem");
    }
  }
}

TEST(TestDeadline, OnlyEverShortensAndStaysAsItIsWhenUnset) {
  struct Case {
    std::string_view name;
    std::optional<std::string> list, scale;
    milliseconds expected;
  };
  const Case kCases[] = {
      {"unset", std::nullopt, std::nullopt, 90'000ms},
      {"listed", "fiscal-job=10,receipt-job=1500", std::nullopt, 1500ms},
      {"listed before the scale", "receipt-job=1500", "0.5", 1500ms},
      {"another name listed: scaled", "fiscal-job=10", "0.5", 45'000ms},
      {"scaled", std::nullopt, "0.001", 90ms},
      {"longer listed: ignored", "receipt-job=200000", std::nullopt, 90'000ms},
      {"zero listed: ignored", "receipt-job=0", std::nullopt, 90'000ms},
      {"malformed listed: ignored", "receipt-job=1.5s", std::nullopt, 90'000ms},
      {"scale above one: ignored", std::nullopt, "2", 90'000ms},
      {"scale of zero: ignored", std::nullopt, "0", 90'000ms},
      {"malformed scale: ignored", std::nullopt, "half", 90'000ms},
      {"never below a millisecond", std::nullopt, "0.000000001", 1ms},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ScopedEnv list("BROVIK_TEST_DEADLINES", c.list);
    ScopedEnv scale("BROVIK_TEST_DEADLINE_SCALE", c.scale);
    EXPECT_EQ(test_deadline(deadline_name::receipt_job, 90s), c.expected);
  }
}

TEST(FaultPoint, KillsTheProcessOnTheArmedHitAndReachesIntoChildren) {
  struct Case {
    std::optional<std::string> armed;
    std::string_view reply;
    std::optional<int> signal;
  };
  const Case kCases[] = {
      {std::nullopt, "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded:1", "", SIGKILL},
      {"sale-recorded:2", "hit\n", SIGKILL},
      {"sale-recorded:4", "hit\nhit\nhit\n", std::nullopt},
      {"other-point:1", "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded:0", "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded", "hit\nhit\nhit\n", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.armed.value_or("unset"));
    ScopedEnv armed("BROVIK_FAULT_POINT", c.armed);
    auto run = run_child_job(testing::stand_in({"fault", "sale-recorded"}),
                             testing::quick_limits(std::chrono::seconds(60), 100), Secret());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->reply.view(), c.reply);
    EXPECT_EQ(run->exit.signal, c.signal);
  }
}

}  // namespace
}  // namespace brovik::platform
