/*
 * Tests that the first start holds a lock file and publishes a loopback port with a session token,
 * and that a later start hands over to it. XDG_DATA_HOME points at a temporary folder, so the lock
 * and address files live there. CountingWindow receives activations from the listener's thread and
 * lets a test wait for a count. Raw messages sent over loopback show which ones activate. Planted
 * stale addresses, links and folders show that a start gives up or fails without writing through a
 * link.
 */
#include "single_instance/instance_guard.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "model/json/json.hpp"
#include "platform/file_lock.hpp"
#include "platform/loopback_socket.hpp"
#include "single_instance/instance_records.hpp"
#include "single_instance/texts.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace brovik::single_instance {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;
using testing::TempFolder;

// The window's side of an activation: counts the requests that reached it.
class CountingWindow : public platform::UiContext {
 public:
  // Only activation is observed here, so the other UiContext calls do nothing and upload gives no
  // texture.
  void request_redraw() override {}
  void request_redraw_after(std::chrono::milliseconds) override {}
  std::shared_ptr<platform::Texture> upload_texture(std::string_view, int, int, std::span<const std::uint8_t>) override {
    return nullptr;
  }
  // Runs on the listener's thread, so the count is guarded and waiters are woken after each
  // change.
  void activate() override {
    const std::lock_guard hold(mutex_);
    ++activations_;
    changed_.notify_all();
  }
  int activations() {
    const std::lock_guard hold(mutex_);
    return activations_;
  }
  // Returns false if `count` is not reached within `patience`. The predicate also covers
  // activations that came before the wait began.
  bool wait_for(int count, std::chrono::milliseconds patience = 10s) {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, patience, [&] { return activations_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int activations_ = 0;
};

// A data home of the test's own, so that no test touches the user's real files.
class InstanceGuardTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return home_.path() / "Brovik.retail"; }
  std::filesystem::path address_file() const { return folder() / "instance-address.json"; }

  // Fails the test unless this process became the first instance; otherwise std::get throws.
  InstanceGuard acquire_first() {
    auto acquired = acquire_single_instance();
    EXPECT_TRUE(acquired.has_value());
    EXPECT_TRUE(std::holds_alternative<InstanceGuard>(*acquired));
    return std::get<InstanceGuard>(std::move(*acquired));
  }

  Address published() const {
    std::ifstream in(address_file());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // .value() throws on an unreadable file, so callers need the address to be published already.
    return json::from_json_bytes<Address>(text).value();
  }

  // Sends `message` to the running listener and waits until it has closed the connection,
  // which it does after it acted on the message (or refused it).
  void send_raw(std::string_view message) {
    // Shutting down the sending side marks the message as complete. Reading to the end then waits
    // until the listener closes, so counts checked afterwards already include this message.
    auto connection = platform::connect_loopback(published().port, 1s);
    ASSERT_TRUE(connection.has_value());
    (void)connection->send_all(message, 1s);
    connection->shutdown_sending();
    (void)connection->read_to_end(16, 5s);
  }

  std::string activation_with(std::string_view session) {
    return json::to_json(Activation{Secret(session), ActivationAction::Activate}).value();
  }

  testing::ProgramRun second_start() { return testing::run_program(BROVIK_SECOND_START, {}); }

  TempFolder home_;
  // This must stay after home_, because members are built in declaration order and the folder must
  // exist before the variable names it.
  ScopedEnv data_home_{"XDG_DATA_HOME", home_.path().string()};
};

TEST_F(InstanceGuardTest, SecondStartInAnotherProcessEndsQuietlyAndBringsTheFirstForward) {
  auto guard = acquire_first();
  auto window = std::make_shared<CountingWindow>();
  set_activation_target(*guard.state(), window);

  // The helper prints "second" and exits 0, and the window should then see one activation within
  // ten seconds.
  const auto run = second_start();
  EXPECT_EQ(run.output, "second\n");
  EXPECT_EQ(run.exit.code, std::optional<int>(0));
  EXPECT_TRUE(window->wait_for(1));
}

TEST_F(InstanceGuardTest, ReleaseDeletesTheAddressFileAndTheNextStartIsFirst) {
  {
    auto guard = acquire_first();
    EXPECT_TRUE(std::filesystem::exists(address_file()));
  }
  EXPECT_FALSE(std::filesystem::exists(address_file()));
  EXPECT_TRUE(std::filesystem::exists(folder() / "instance.lock"));  // kept for the next start
  const auto run = second_start();
  EXPECT_EQ(run.output, "first\n");
  EXPECT_EQ(run.exit.code, std::optional<int>(0));
}

TEST_F(InstanceGuardTest, FilesAreTheUsersAlone) {
  auto guard = acquire_first();
  const auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    // lstat reports a link as itself, not its target. The 07777 mask keeps the permission bits
    // plus setuid, setgid and sticky.
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(folder()), 0700u);
  EXPECT_EQ(mode(folder() / "instance.lock"), 0600u);
  EXPECT_EQ(mode(address_file()), 0600u);
  const Address address = published();
  EXPECT_NE(address.port, 0);
  // The session token is 64 lowercase hexadecimal characters.
  EXPECT_EQ(address.session.view().size(), 64u);
  EXPECT_EQ(address.session.view().find_first_not_of("0123456789abcdef"), std::string_view::npos);
  // Only the published file is there: the temporary one it was written to has been renamed.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder())) ++entries;
  // There are two entries: the lock file and the address file.
  EXPECT_EQ(entries, 2);
}

TEST_F(InstanceGuardTest, OnlyAWellFormedMessageWithTheTokenActivates) {
  auto guard = acquire_first();
  auto window = std::make_shared<CountingWindow>();
  set_activation_target(*guard.state(), window);
  const std::string token(published().session.view());
  std::string upper = token;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string wrong = token;
  // Flips only the last of the 64 characters between '0' and '1'.
  wrong[63] = wrong[63] == '0' ? '1' : '0';
  const std::string good = activation_with(token);

  struct Case {
    std::string name, message;
    bool activates;
  };
  // Trailing spaces keep the message valid JSON, so the 257-byte case fails on length alone, and
  // 256 bytes is the most accepted.
  const Case cases[] = {
      {"the token", good, true},
      {"padded to 256 bytes", good + std::string(256 - good.size(), ' '), true},
      {"padded to 257 bytes", good + std::string(257 - good.size(), ' '), false},
      {"one digit wrong", activation_with(wrong), false},
      {"the token in capitals", activation_with(upper), false},
      {"the token cut short", activation_with(token.substr(0, 63)), false},
      {"an unknown key", R"({"session":")" + token + R"(","action":"activate","x":1})", false},
      {"not JSON", "activate " + token, false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is compared with the count just before it, which works because send_raw returns
    // only after the listener has closed.
    const int before = window->activations();
    send_raw(c.message);
    EXPECT_EQ(window->activations(), before + (c.activates ? 1 : 0));
  }
}

TEST_F(InstanceGuardTest, ActivationBeforeTheWindowExistsDoesNothing) {
  auto guard = acquire_first();
  // No target is set yet, so this activation is dropped, not kept, and the window added next sees
  // only the second one.
  send_raw(activation_with(published().session.view()));
  auto window = std::make_shared<CountingWindow>();
  set_activation_target(*guard.state(), window);
  EXPECT_EQ(window->activations(), 0);
  send_raw(activation_with(published().session.view()));
  EXPECT_EQ(window->activations(), 1);
}

TEST_F(InstanceGuardTest, MessageNotEndedWithinItsDeadlineIsIgnored) {
  auto guard = acquire_first();
  auto window = std::make_shared<CountingWindow>();
  set_activation_target(*guard.state(), window);
  // The sending side stays open here, so the listener never sees the message end.
  auto connection = platform::connect_loopback(published().port, 1s);
  ASSERT_TRUE(connection.has_value());
  ASSERT_TRUE(connection->send_all(activation_with(published().session.view()), 1s));
  // The sender keeps its side open: the listener gives up after its 300 ms and closes.
  EXPECT_TRUE(connection->read_to_end(16, 5s).has_value());
  EXPECT_EQ(window->activations(), 0);
}

TEST_F(InstanceGuardTest, StaleAddressWithNoListenerGivesUpQuietly) {
  // Sets the wait for a listener to 300, matching the 300 ms that each case below is checked to
  // take at least.
  ScopedEnv wait("BROVIK_TEST_DEADLINES", "single-instance-wait=300");
  std::filesystem::create_directories(folder());
  // The lock of a running instance that never published a listener of its own.
  auto held = platform::FileLock::try_acquire(folder() / "instance.lock");
  ASSERT_TRUE(held.has_value());
  // The listener is opened only to learn a port. It closes when the lambda returns, so nothing
  // listens on that port afterwards.
  const auto closed_port = [] {
    auto listener = platform::LoopbackListener::open();
    return listener.value().port();
  }();
  const std::string token(64, 'a');
  // The stale files hold a port with no listener, port 0, a session one character short, and text
  // that is not JSON.
  const std::string stale_files[] = {
      R"({"port":)" + std::to_string(closed_port) + R"(,"session":")" + token + R"("})",
      R"({"port":0,"session":")" + token + R"("})",
      R"({"port":)" + std::to_string(closed_port) + R"(,"session":")" + token.substr(1) + R"("})",
      std::string(300, ' '),
  };
  for (const auto& content : stale_files) {
    SCOPED_TRACE(content);
    std::ofstream(address_file()) << content;
    const auto started = std::chrono::steady_clock::now();
    auto acquired = acquire_single_instance();
    ASSERT_TRUE(acquired.has_value());
    // With the lock held elsewhere, each file still ends in another-instance, not in an error or
    // in becoming first.
    EXPECT_TRUE(std::holds_alternative<AnotherInstance>(*acquired));
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);  // it kept trying until its deadline
  }
}

TEST_F(InstanceGuardTest, LinkOrFolderInPlaceOfItsFilesFailsTheStart) {
  TempFolder elsewhere;
  struct Case {
    std::string name;
    void (*plant)(const std::filesystem::path& folder, const std::filesystem::path& elsewhere);
  };
  const Case cases[] = {
      {"data folder is a link",
       [](const auto& folder, const auto& elsewhere) { std::filesystem::create_directory_symlink(elsewhere, folder); }},
      {"lock file is a link",
       [](const auto& folder, const auto& elsewhere) {
         std::filesystem::create_directories(folder);
         std::filesystem::create_symlink(elsewhere / "lock", folder / "instance.lock");
       }},
      {"lock file is a folder",
       [](const auto& folder, const auto&) { std::filesystem::create_directories(folder / "instance.lock"); }},
      {"address file is a link",
       [](const auto& folder, const auto& elsewhere) {
         std::filesystem::create_directories(folder);
         std::filesystem::create_symlink(elsewhere / "address", folder / "instance-address.json");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no data folder at all.
    std::filesystem::remove_all(folder());
    c.plant(folder(), elsewhere.path());
    auto acquired = acquire_single_instance();
    ASSERT_FALSE(acquired.has_value());
    // A link or folder in place of any of these paths fails the start with the check-failed
    // message.
    EXPECT_EQ(acquired.error(), text::single_instance_check_failed);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));  // nothing was written through a link
  }
}

TEST(ConstantTimeEq, ComparesWholeStrings) {
  // Empty strings compare equal. Strings that differ in length, or only in their first or last
  // byte, do not.
  EXPECT_TRUE(constant_time_eq("", ""));
  EXPECT_TRUE(constant_time_eq("abc", "abc"));
  EXPECT_FALSE(constant_time_eq("abc", "abd"));
  EXPECT_FALSE(constant_time_eq("abc", "ab"));
  EXPECT_FALSE(constant_time_eq("xbc", "abc"));
}

}  // namespace
}  // namespace brovik::single_instance
