// The process entry's switch table against the shipped executable: only the whole second
// argument, byte for byte, picks a child mode; anything else opens the main window. Each start
// runs on a private X display with a private data folder and its standard input closed at
// once, so that a child mode chosen by mistake would answer and end at once instead.
//
// What shows the main window ran: a top-level window titled "Brovik Розница" appears (no child
// mode opens one of that title) while the single-instance address file exists, and the process
// then ends with code 0 when that window is closed, having written nothing on its output, where
// every child mode answers. The controls, the exact switches, show that the same harness sees
// a child mode: it answers or fails without any window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"
#include "support/x_window.hpp"
#include "support/xvfb.hpp"

namespace brovik::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr std::string_view kTitle = "Brovik Розница";

struct Outcome {
  bool window = false;        // the main window appeared
  bool address_file = false;  // with the single-instance address file beside it
  std::optional<XWindowClass> window_class;
  std::string output;
  std::string errors;  // its standard error, when that is not the output
  platform::ChildExit exit;
};

class ProcessEntry : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display_.ok()); }

  // Starts the workstation with `args`, closes its input, waits for the main window (closing
  // it once seen) or the process's end, and reads what it wrote on its output (or, with
  // `errors`, on its standard error alone).
  Outcome run(const std::vector<std::string>& args, bool errors = false) {
    Outcome outcome;
    // Standard error goes to a file, shown when a case fails, unless it is what is read.
    const std::string errors_file = (data_.path() / "errors.txt").string();
    std::vector<std::string> shell{
        "-c", errors ? "exec \"$0\" \"$@\" 2>&1 >/dev/null" : "exec \"$0\" \"$@\" 2>\"$BROVIK_ENTRY_ERRORS\"",
        BROVIK_RETAIL};
    ScopedEnv errors_to("BROVIK_ENTRY_ERRORS", errors_file);
    std::filesystem::remove(errors_file);
    shell.insert(shell.end(), args.begin(), args.end());
    auto started = platform::ChildProcess::start("/bin/sh", shell, platform::ProcessGroup::Own);
    if (!started) {
      ADD_FAILURE() << "not started";
      return outcome;
    }
    platform::ChildProcess& child = *started;
    child.input().reset();
    // Generous: a start takes a few seconds; only a child mode run by mistake waits this long,
    // and it ends at once on its closed input.
    const auto give_up = steady_clock::now() + 120s;
    const auto ended = [&] {
      const auto state = child.has_ended();
      return !state || *state;
    };
    // The address file comes before the window; only then is the display asked, and seldom:
    // each question is a connection of its own, and asked every 20 ms on a busy machine the
    // display now and then refused the program's own connection ("Failed to open display").
    const auto address_file = data_.path() / "data" / "Brovik.retail" / "instance-address.json";
    while (!ended() && !std::filesystem::exists(address_file) && steady_clock::now() < give_up)
      std::this_thread::sleep_for(20ms);
    std::optional<Window> window;
    while (!ended() && steady_clock::now() < give_up) {
      window = find_x_window(kTitle);
      if (window) break;
      std::this_thread::sleep_for(250ms);
    }
    outcome.window = window.has_value();
    outcome.address_file = std::filesystem::exists(address_file);
    if (window) {
      outcome.window_class = x_window_class(*window);
      EXPECT_TRUE(ask_x_window_to_close(*window));
      while (!ended() && steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
    }
    outcome.exit = child.end();
    outcome.output = output_to_end(child, 1 << 20);
    std::ifstream file(errors_file);
    outcome.errors.assign(std::istreambuf_iterator<char>(file), {});
    return outcome;
  }

  PrivateDisplay display_;
  TempFolder data_;
  ScopedEnv data_home_{"XDG_DATA_HOME", (data_.path() / "data").string()};
  ScopedEnv cache_home_{"XDG_CACHE_HOME", (data_.path() / "cache").string()};
  // No session bus: the saved session's restore fails at once instead of reaching a keyring.
  ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
  // Should anything reach for the web service, it finds a closed port on this machine.
  ScopedEnv service_{"BROVIK_TEST_SERVICE", "https://127.0.0.1:9 " + (data_.path() / "ca.pem").string()};
  // The test is about which mode runs; the program's leaks are checked by the end-to-end test.
  ScopedEnv asan_{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"};
};

TEST_F(ProcessEntry, TheWindowHasAClassADesktopEntryCanMatch) {
  // Not its title: that is UTF-8, translated, and GLFW's class unless told otherwise.
  const Outcome outcome = run({});
  SCOPED_TRACE("standard error: " + outcome.errors);
  ASSERT_TRUE(outcome.window);
  EXPECT_EQ(outcome.window_class, (XWindowClass{"brovik-retail", "brovik-retail"}));
  EXPECT_EQ(outcome.exit.code, 0);
}

TEST_F(ProcessEntry, ANearMissOrALaterSwitchOpensTheWindowAndRunsNoChildMode) {
  const std::vector<std::string> kArgs[] = {
      {"--FISCAL-JOB"},
      {"--fiscal-job "},
      {"--printer-jobx"},
      {" --receipt-job"},
      {"--Receipt-job"},
      {"--render-label=1"},
      {"--yandex-auth\n"},
      {"--fiscal-jo"},
      {"-fiscal-job"},
      {"fiscal-job"},
      {""},
      {"--window", "--fiscal-job"},  // only the second argument counts
  };
  for (const auto& args : kArgs) {
    std::string shown;
    for (const auto& a : args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const Outcome outcome = run(args);
    SCOPED_TRACE("standard error: " + outcome.errors);
    EXPECT_TRUE(outcome.window);
    EXPECT_TRUE(outcome.address_file);
    EXPECT_EQ(outcome.exit.code, 0);
    EXPECT_EQ(outcome.output, "");
  }
}

TEST_F(ProcessEntry, TheExactSwitchesRunTheirChildAndOpenNoWindow) {
  {
    SCOPED_TRACE("--fiscal-job: its outcome travels in its reply, code 0");
    const Outcome outcome = run({"--fiscal-job"});
    EXPECT_FALSE(outcome.window);
    EXPECT_FALSE(outcome.address_file);
    EXPECT_EQ(outcome.exit.code, 0);
    EXPECT_NE(outcome.output.find("\"state\""), std::string::npos) << outcome.output;
  }
  {
    SCOPED_TRACE("--printer-job with a further argument: no request, code 1");
    const Outcome outcome = run({"--printer-job", "--anything"});
    EXPECT_FALSE(outcome.window);
    EXPECT_FALSE(outcome.address_file);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.output, "");
  }
}

// A test seam that names another machine stops every start, the window's and a child's, with
// one line naming the variable, before anything could go to the built-in address.
TEST_F(ProcessEntry, ARefusedAddressSeamStopsEveryStartNamingTheVariable) {
  struct Case {
    const char* variable;
    std::string value;
    std::vector<std::string> args;
  };
  const std::string ca = (data_.path() / "ca.pem").string();
  const Case kCases[] = {
      {"BROVIK_TEST_SERVICE", "https://127.0.0.1.1:8443 " + ca, {}},
      {"BROVIK_TEST_SERVICE", "http://127.0.0.1:8443 " + ca, {"--fiscal-job"}},
      {"BROVIK_TEST_YANDEX", "https://0x7f.1:8443", {}},
      {"BROVIK_TEST_YANDEX", "https://oauth.yandex.ru", {"--yandex-auth"}},
      {"BROVIK_TEST_PHOTO_SERVER", "192.168.1.10:443 " + ca, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    ScopedEnv seam(c.variable, c.value);
    const Outcome outcome = run(c.args, true);
    EXPECT_FALSE(outcome.window);
    EXPECT_FALSE(outcome.address_file);
    EXPECT_EQ(outcome.exit.code, 1);
    EXPECT_EQ(outcome.output.rfind("Error: ", 0), 0u) << outcome.output;
    EXPECT_NE(outcome.output.find(c.variable), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << "one line";
  }
}

}  // namespace
}  // namespace brovik::testing
