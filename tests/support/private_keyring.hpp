#pragma once
// A private Secret Service for a test: its own session bus (dbus-daemon) and an unlocked
// gnome-keyring on it, with HOME and XDG_DATA_HOME in a temporary folder, so that the test
// never reaches the desktop's keyring. Both daemons end with the object. Without it, a test
// process has no session bus at all (DBUS_SESSION_BUS_ADDRESS points nowhere), so nothing is
// ever autolaunched.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/child_job.hpp"
#include "platform/child_process.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

class PrivateKeyring {
 public:
  PrivateKeyring()
      : home_("HOME", folder_.path().string()),
        data_("XDG_DATA_HOME", (folder_.path() / "data").string()),
        runtime_("XDG_RUNTIME_DIR", folder_.path().string()),
        display_("DISPLAY", std::nullopt) {
    const std::vector<std::string> bus_args{"--session", "--nofork", "--nopidfile", "--print-address=1"};
    auto bus = platform::ChildProcess::start("/usr/bin/dbus-daemon", bus_args, platform::ProcessGroup::Own);
    if (!bus) return;
    bus_ = std::make_unique<platform::ChildProcess>(std::move(bus).value());
    std::string address;
    pollfd p{bus_->output().get(), POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 20'000) == 1 && ::read(p.fd, &c, 1) == 1 && c != '\n') address.push_back(c);
    if (address.empty()) return;
    bus_env_ = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address);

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
  const std::filesystem::path& home() const { return folder_.path(); }

 private:
  TempFolder folder_;
  ScopedEnv home_;
  ScopedEnv data_;
  ScopedEnv runtime_;
  ScopedEnv display_;
  std::unique_ptr<platform::ChildProcess> bus_;
  std::unique_ptr<ScopedEnv> bus_env_;
  std::unique_ptr<platform::ChildProcess> keyring_;
  bool ready_ = false;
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
