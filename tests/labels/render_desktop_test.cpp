// The render child on a desktop: with a session bus and nothing in its environment keeping GTK
// from it, it still does not bring up the desktop's accessibility bus (whose start prints on
// the terminal the workstation runs in, and which outlives the render).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "labels/render_job.hpp"
#include "labels/template_checks.hpp"
#include "support/run_program.hpp"
#include "support/started_daemon.hpp"
#include "support/temp_folder.hpp"

namespace brovik::labels {
namespace {

TEST(RenderOnADesktop, TheChildLeavesTheAccessibilityBusAlone) {
  testing::TempFolder home;
  testing::ScopedEnv home_env("HOME", home.path().string());
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path().string());
  // What the test programs set for their own windows, and a desktop does not.
  testing::ScopedEnv bridge("NO_AT_BRIDGE", std::nullopt);
  testing::ScopedEnv gtk_a11y("GTK_A11Y", std::nullopt);
  // The bus's own messages, which a desktop's session bus prints on its terminal.
  const auto bus_log = home.path() / "bus.log";
  std::unique_ptr<platform::ChildProcess> bus;
  const auto address = testing::start_daemon(
      "/bin/sh",
      {"-c", "exec /usr/bin/dbus-daemon --session --nofork --nopidfile --print-address=1 2>\"$0\"", bus_log.string()},
      bus);
  ASSERT_TRUE(address);
  testing::ScopedEnv bus_env("DBUS_SESSION_BUS_ADDRESS", *address);

  Product product;
  product.id = 7;
  product.name = "Носки хлопковые, 3 пары";
  product.barcodes = {"4607919079194"};
  product.reference_price_minor = 34900;
  const auto pdf = render_label(default_label_template(), product);
  ASSERT_TRUE(pdf) << pdf.error().display();

  const auto owner = testing::run_program(
      "/usr/bin/gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                         "--method", "org.freedesktop.DBus.NameHasOwner", "org.a11y.Bus"});
  ASSERT_EQ(owner.exit.code, 0);
  EXPECT_EQ(owner.output, "(false,)\n") << "the render started the accessibility bus";
  std::ifstream log(bus_log);
  const std::string printed((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed.find("org.a11y"), std::string::npos) << printed;
}

}  // namespace
}  // namespace brovik::labels
