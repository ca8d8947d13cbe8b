#pragma once
// A private Secret Service for tests: its own session bus (dbus-daemon) and an unlocked
// gnome-keyring on it, both with their homes in a temporary folder, so that a test never
// reaches the desktop's keyring. Both daemons end with the object. `NoSecretService` points
// the session bus nowhere, so nothing is ever autolaunched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/child_job.hpp"
#include "platform/child_process.hpp"
#include "support/started_daemon.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class PrivateKeyring {
 public:
  PrivateKeyring() {
    // The daemons take their homes from the environment they start with; the test's own
    // HOME and data folder come back once they run.
    ScopedEnv home("HOME", folder_.path().string());
    ScopedEnv data("XDG_DATA_HOME", (folder_.path() / "data").string());
    ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.path().string());
    ScopedEnv display("DISPLAY", std::nullopt);
    const auto address =
        start_daemon("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"}, bus_);
    if (!address) return;
    bus_env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", *address);

    const std::vector<std::string> keyring_args{"--foreground", "--unlock", "--components=secrets"};
    auto keyring =
        platform::ChildProcess::start("/usr/bin/gnome-keyring-daemon", keyring_args, platform::ProcessGroup::Own);
    if (!keyring) return;
    keyring_ = std::make_unique<platform::ChildProcess>(std::move(keyring).value());
    // The login keyring's password on standard input, then its end.
    const std::string_view password = "test-keyring";
    if (::write(keyring_->input().get(), password.data(), password.size()) != static_cast<ssize_t>(password.size()))
      return;
    keyring_->input().reset();

    platform::ChildJobLimits limits;
    limits.deadline = std::chrono::seconds(20);
    limits.poll = std::chrono::milliseconds(10);
    limits.reply_cap = 4096;
    auto waited = platform::run_child_job(
        {"/usr/bin/gdbus", {"wait", "--session", "--timeout", "15", "org.freedesktop.secrets"}}, limits, Secret());
    ready_ = waited.has_value() && waited->clean();
  }

  bool ready() const { return ready_; }

  // The one keyring of this test process. A process keeps its connection to the session bus
  // it first used, so a process has one keyring for all its tests, ended when it exits.
  static PrivateKeyring& shared() {
    static PrivateKeyring keyring;
    started_ = true;
    return keyring;
  }
  static bool started_in_this_process() { return started_; }

 private:
  TempFolder folder_;
  std::unique_ptr<platform::ChildProcess> bus_;
  std::unique_ptr<ScopedEnv> bus_env_;
  std::unique_ptr<platform::ChildProcess> keyring_;
  bool ready_ = false;
  static inline bool started_ = false;
};

// No Secret Service at all: the session bus points at a socket that does not exist.
class NoSecretService {
 public:
  NoSecretService() : bus_("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_.path() / "no-bus").string()),
                      display_("DISPLAY", std::nullopt) {}

 private:
  TempFolder folder_;
  ScopedEnv bus_;
  ScopedEnv display_;
};

}  // namespace brovik::testing
