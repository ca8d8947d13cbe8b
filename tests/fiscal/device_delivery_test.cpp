// What a request to a register learns of its own delivery: only a connection that was never
// made proves that the register got nothing.
#include <gtest/gtest.h>

#include "fiscal/device_http.hpp"
#include "fiscal/viki/viki_driver.hpp"
#include "support/register_stand_ins.hpp"

namespace brovik::fiscal {
namespace {

using brovik::testing::VikiStandIn;

// Each case points a fresh client at a port and checks two things apart: whether a reply came
// back, and whether the client could prove the register received nothing.
TEST(DeviceDelivery, OnlyARefusedConnectionCountsAsNeverSent) {
  VikiStandIn viki;
  ASSERT_NE(viki.port(), 0);
  struct Case {
    std::string name;
    std::uint16_t port;
    std::string knobs;
    bool never_sent;
  };
  const Case cases[] = {
      {"nothing listens", 9, "{}", true},
      {"dropped before acting", viki.port(), R"({"*": {"drop": "before"}})", false},
      {"dropped after acting", viki.port(), R"({"*": {"drop": "after"}})", false},
      {"no answer in time", viki.port(), R"({"*": {"hang": "before"}})", false},
      {"answered", viki.port(), "{}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Knobs are set on every pass, and "{}" clears the previous case's drop or hang so it cannot
    // carry into the next case.
    viki.set_knobs(c.knobs);
    auto client = build_device_client();
    ASSERT_TRUE(client);
    Config config;
    config.serial = VikiStandIn::serial();
    config.service_port = c.port;
    Delivery delivery{std::chrono::milliseconds(1500)};
    const auto reply = viki_request(*client, config, "/values",
                                    json::JsonValue(json::JsonValue::Object{{"values", json::JsonValue::Array{}}}),
                                    &delivery);
    EXPECT_EQ(bool(reply), c.name == "answered");
    EXPECT_EQ(delivery.never_sent, c.never_sent);
  }
}

}  // namespace
}  // namespace brovik::fiscal
