#include "platform/test_seams.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "platform/stand_in.hpp"
#include "store/forked_child.hpp"
#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using testing::ScopedEnv;

// The forms of a host that every address seam shares, each written into the service seam's
// origin, the Yandex seam's origin and the photo seam's address; none is ever looked up.
struct HostCase {
  // The text written between the scheme and the port in the origin seams, and before ":8443" in
  // the photo seam's value.
  std::string_view host;
  std::optional<std::string_view> as_taken;  // the host in the origin; none: refused
  std::optional<std::string_view> address;   // the address the photo seam admits
};
// Only four decimal parts 127.x.x.x, each within 0 to 255 and with no leading zero, the bracketed
// loopback in short or long form, and lowercase "localhost" pass. Shortened, hex, single-integer,
// IPv4-mapped, zoned, unbracketed, trailing-dot, uppercase, subdomain, non-loopback and empty
// hosts are refused.
const HostCase kHosts[] = {
    {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
    {"127.1.2.3", "127.1.2.3", "127.1.2.3"},
    {"127.255.255.254", "127.255.255.254", "127.255.255.254"},
    {"[::1]", "[::1]", "::1"},
    {"[0:0:0:0:0:0:0:1]", "[::1]", "::1"},
    {"localhost", "localhost", "127.0.0.1"},
    {"127.0.0.1.1", std::nullopt, std::nullopt},
    {"127.1.2.3.4", std::nullopt, std::nullopt},
    {"127.1", std::nullopt, std::nullopt},
    {"127.0.0.01", std::nullopt, std::nullopt},
    {"0x7f.1", std::nullopt, std::nullopt},
    {"0x7f.0.0.1", std::nullopt, std::nullopt},
    {"2130706433", std::nullopt, std::nullopt},
    {"127.0.0.256", std::nullopt, std::nullopt},
    {"10.0.0.1", std::nullopt, std::nullopt},
    {"192.168.1.10", std::nullopt, std::nullopt},
    {"8.8.8.8", std::nullopt, std::nullopt},
    {"[::ffff:127.0.0.1]", std::nullopt, std::nullopt},
    {"[::2]", std::nullopt, std::nullopt},
    {"[fe80::1%25lo]", std::nullopt, std::nullopt},
    {"::1", std::nullopt, std::nullopt},
    {"localhost.", std::nullopt, std::nullopt},
    {"LOCALHOST", std::nullopt, std::nullopt},
    {"sub.localhost", std::nullopt, std::nullopt},
    {"127.0.0.1.nip.io", std::nullopt, std::nullopt},
    {"brovik.test", std::nullopt, std::nullopt},
    {"example.com", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
};

// Whether the seams, as the program checks them at its start, refuse `variable`.
bool refused(std::string_view variable) {
  // True only when some seam is refused and it is this variable. A refusal of another variable
  // counts as not refused here.
  const auto seam = refused_address_seam();
  return seam && seam->variable == variable;
}

// Each host goes through all three seams in turn, one variable set at a time.
TEST(AddressSeams, TakeEveryLoopbackFormAndRefuseEveryOtherHost) {
  for (const HostCase& c : kHosts) {
    SCOPED_TRACE(c.host);
    const std::string host(c.host);
    {
      // The service seam's value is an origin, one space, then the certificate authority file.
      ScopedEnv seam("BROVIK_TEST_SERVICE", "https://" + host + ":8443 /tmp/ca.pem");
      // Refused exactly when the table gives no accepted form.
      EXPECT_EQ(refused("BROVIK_TEST_SERVICE"), !c.as_taken);
      if (c.as_taken) {
        // Asked only after acceptance, since a refused value makes the accessor end the process.
        const auto service = test_service_override();
        ASSERT_TRUE(service.has_value());
        EXPECT_EQ(service->origin, "https://" + std::string(*c.as_taken) + ":8443");
        EXPECT_EQ(service->extra_ca_file, "/tmp/ca.pem");
      }
    }
    {
      // This seam's value is an origin alone, with no certificate authority file after it.
      ScopedEnv seam("BROVIK_TEST_YANDEX", "https://" + host + ":9443");
      EXPECT_EQ(refused("BROVIK_TEST_YANDEX"), !c.as_taken);
      if (c.as_taken) {
        EXPECT_EQ(test_yandex_origin(), "https://" + std::string(*c.as_taken) + ":9443");
      }
    }
    {
      // The photo seam has no scheme: host:port, one space, then the certificate authority file.
      ScopedEnv seam("BROVIK_TEST_PHOTO_SERVER", host + ":8443 /tmp/ca.pem");
      EXPECT_EQ(refused("BROVIK_TEST_PHOTO_SERVER"), !c.address);
      if (c.address) {
        const auto server = test_photo_server();
        ASSERT_TRUE(server.has_value());
        EXPECT_EQ(server->address.text(), *c.address);
        EXPECT_EQ(server->port, 8443);
        EXPECT_EQ(server->extra_ca_file, "/tmp/ca.pem");
      }
    }
  }
}

TEST(AddressSeams, TakeAnOriginAloneOnLoopback) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> origin;  // none: refused, or unset when the value is none or empty
  };
  // Going by the table, the scheme must be lowercase https, and a lone trailing "/" and the
  // default port 443 are dropped. User info, any longer path, a query, a fragment, and an empty,
  // zero, negative or above-65535 port are refused. So is a value with no certificate authority
  // file after the space.
  const Case kCases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"https://localhost:8443 /tmp/ca.pem", "https://localhost:8443"},
      {"https://localhost:8443/ /tmp/ca.pem", "https://localhost:8443"},
      {"https://127.0.0.1 /tmp/ca.pem", "https://127.0.0.1"},
      {"https://127.0.0.1:443 /tmp/ca.pem", "https://127.0.0.1"},
      {"https://[::1]:1 /tmp/ca.pem", "https://[::1]:1"},
      {"http://127.0.0.1:8443 /tmp/ca.pem", std::nullopt},
      {"HTTPS://127.0.0.1:8443 /tmp/ca.pem", std::nullopt},
      {"127.0.0.1:8443 /tmp/ca.pem", std::nullopt},
      {"https://user@127.0.0.1:8443 /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1@example.com /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:8443/api/ /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:8443?x=1 /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:8443#x /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1: /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:0 /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:65536 /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:-1 /tmp/ca.pem", std::nullopt},
      {"https://127.0.0.1:8443", std::nullopt},  // no certificate authority
      {"https://127.0.0.1:8443 ", std::nullopt},
      {"https://example.com /tmp/ca.pem", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value.value_or("unset"));
    ScopedEnv seam("BROVIK_TEST_SERVICE", c.value);
    // An unset or empty variable is neither refused nor gives an override.
    const bool set = c.value && !c.value->empty();
    EXPECT_EQ(refused("BROVIK_TEST_SERVICE"), set && !c.origin);
    if (!set || c.origin) {
      const auto service = test_service_override();
      EXPECT_EQ(service.has_value(), c.origin.has_value());
      if (service) {
        EXPECT_EQ(service->origin, *c.origin);
      }
    }
  }
}

TEST(AddressSeams, ThePhotoSeamNamesAnAddressAndAPort) {
  // A port must be written and lie between 1 and 65535. The value has no scheme, and a bracketed
  // host without a port is refused too.
  const std::string_view kRefused[] = {
      "127.0.0.1 /tmp/ca.pem",        // no port
      "127.0.0.1:0 /tmp/ca.pem",      //
      "127.0.0.1:65536 /tmp/ca.pem",  //
      "127.0.0.1:8443",               // no certificate authority
      "https://127.0.0.1:8443 /tmp/ca.pem",
      "[::1] /tmp/ca.pem",
  };
  for (const std::string_view value : kRefused) {
    SCOPED_TRACE(value);
    ScopedEnv seam("BROVIK_TEST_PHOTO_SERVER", std::string(value));
    EXPECT_TRUE(refused("BROVIK_TEST_PHOTO_SERVER"));
  }
  ScopedEnv seam("BROVIK_TEST_PHOTO_SERVER", "127.3.2.1:1 /tmp/ca.pem");
  // Here no seam at all may be refused, not only this one.
  EXPECT_FALSE(refused_address_seam().has_value());
  ASSERT_TRUE(test_photo_server().has_value());
  EXPECT_EQ(test_photo_server()->port, 1);
}

// A refused seam is never read as unset: the accessor stops the process with the variable
// named, so that nothing goes to the built-in address in its place.
TEST(AddressSeams, AnAccessorThatMeetsARefusedValueStopsTheProcess) {
  // The threadsafe style runs each death check in a fresh run of the test binary rather than a
  // fork of the running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  {
    ScopedEnv seam("BROVIK_TEST_SERVICE", "https://127.0.0.1.1:8443 /tmp/ca.pem");
    // The process must exit with code 1 and print a message naming the refused variable.
    EXPECT_EXIT(test_service_override(), ::testing::ExitedWithCode(1), "Error: .*BROVIK_TEST_SERVICE");
  }
  {
    // A well-formed origin that is not on loopback is still refused.
    ScopedEnv seam("BROVIK_TEST_YANDEX", "https://oauth.yandex.ru");
    EXPECT_EXIT(test_yandex_origin(), ::testing::ExitedWithCode(1), "Error: .*BROVIK_TEST_YANDEX");
  }
  {
    ScopedEnv seam("BROVIK_TEST_PHOTO_SERVER", "10.0.0.1:443 /tmp/ca.pem");
    EXPECT_EXIT(test_photo_server(), ::testing::ExitedWithCode(1), "Error: .*BROVIK_TEST_PHOTO_SERVER");
  }
}

TEST(AddressSeams, TheRefusalNamesTheVariableAndItsForm) {
  // One seam is accepted and one refused, so the report must pick out the refused one.
  ScopedEnv photo("BROVIK_TEST_PHOTO_SERVER", "127.0.0.1:8443 /tmp/ca.pem");
  ScopedEnv yandex("BROVIK_TEST_YANDEX", "https://127.0.0.1.1:9443");
  const auto seam = refused_address_seam();
  ASSERT_TRUE(seam.has_value());
  // The exact message names the refused variable and the form it expects.
  EXPECT_EQ(refused_seam_text(*seam),
            "Тестовая переменная окружения не принята, запуск остановлен: BROVIK_TEST_YANDEX, ожидается "
            "«https://ХОСТ[:ПОРТ]», где ХОСТ — 127.x.x.x, [::1] или localhost.");
}

TEST(TestDeadline, OnlyEverShortensAndStaysAsItIsWhenUnset) {
  struct Case {
    std::string_view name;
    std::optional<std::string> list, scale;
    milliseconds expected;
  };
  // A listed entry, in milliseconds, for receipt-job wins over the scale, but only when it is a
  // positive whole number below the default. A scale above zero and not above one multiplies the
  // default: 90 s at 0.5 gives 45000 ms. At 0.000000001 it gives under a millisecond, raised to 1
  // ms.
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
    // The list's entry name for this deadline is "receipt-job", as the listed cases show.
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
      // The stopping form's malformed and unreached values pass like the killing form's.
      {"sale-recorded:stop", "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded:0:stop", "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded:4:stop", "hit\nhit\nhit\n", std::nullopt},
      {"sale-recorded:1:halt", "hit\nhit\nhit\n", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.armed.value_or("unset"));
    ScopedEnv armed("BROVIK_FAULT_POINT", c.armed);
    auto run = run_child_job(testing::stand_in({"fault", "sale-recorded"}),
                             testing::quick_limits(std::chrono::seconds(60), 100), Secret());
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->reply.view(), c.reply);
    // No signal means the child ended by itself.
    EXPECT_EQ(run->exit.signal, c.signal);
  }
}

TEST(FaultPoint, StopsTheProcessOnTheArmedHitUntilItIsContinued) {
  const testing::TempFolder folder;
  const auto passed = folder.path() / "passed";
  const auto passes = [&] {
    std::ifstream in(passed);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // setenv runs inside the forked child, so the test's own environment stays unarmed. Each pass
  // records its digit after the fault point.
  testing::ForkedChild child([&] {
    ::setenv("BROVIK_FAULT_POINT", "sale-recorded:2:stop", 1);
    for (const char pass : std::string_view("123")) {
      fault_point("sale-recorded");
      std::ofstream(passed, std::ios::app) << pass;
    }
    return 7;
  });
  // The status comes back while the child is stopped, before it has ended.
  const int stopped = child.wait_until_stopped();
  ASSERT_TRUE(WIFSTOPPED(stopped));
  EXPECT_EQ(WSTOPSIG(stopped), SIGSTOP);
  EXPECT_EQ(passes(), "1");  // held at the second hit, before its pass
  child.resume();
  const int ended = child.wait();
  ASSERT_TRUE(WIFEXITED(ended));
  // Exit code 7 from the lambda, with all three digits written, shows the child carried on after
  // being held. Its third hit went through because only the second was armed.
  EXPECT_EQ(WEXITSTATUS(ended), 7);
  EXPECT_EQ(passes(), "123");
}

}  // namespace
}  // namespace brovik::platform
