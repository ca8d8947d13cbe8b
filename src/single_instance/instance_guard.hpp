#pragma once
// One main window per user. The first start locks "instance.lock" in the data folder,
// listens on 127.0.0.1 and publishes its port and a random token in
// "instance-address.json"; a later start finds the lock taken, sends the token back over
// loopback and ends, and the running window comes to the front. Only a peer that can read the
// address file (mode 0600, in the user's own folder) knows the token.
//
// Threads: acquire, `set_activation_target` and the release run on the window's thread; the
// listener is the guard's own thread and reaches the window only through the UI context,
// whose `activate` any thread may call.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "base/result.hpp"
#include "platform/file_lock.hpp"
#include "platform/loopback_socket.hpp"
#include "platform/window.hpp"

namespace brovik::single_instance {

inline constexpr std::string_view kLockFile = "instance.lock";
inline constexpr std::string_view kAddressFile = "instance-address.json";

// What the window's thread and the listener share.
struct GuardState {
  explicit GuardState(platform::ListenerStop wakeup) : wakeup(std::move(wakeup)) {}
  std::atomic<bool> stop{false};
  platform::ListenerStop wakeup;  // raised with `stop`, so that the sleeping listener sees it
  std::mutex slot_mutex;
  std::shared_ptr<platform::UiContext> activation_target;  // under slot_mutex; empty until the window exists
};

// The first instance's hold on the data folder; released by `release` or when it goes.
class InstanceGuard {
 public:
  InstanceGuard(std::filesystem::path address_file, platform::FileLock lock, std::shared_ptr<GuardState> state,
                std::thread listener);
  InstanceGuard(InstanceGuard&&) noexcept = default;
  InstanceGuard& operator=(InstanceGuard&&) = delete;
  ~InstanceGuard() { release(); }

  const std::shared_ptr<GuardState>& state() const { return state_; }

  // Stops the listener and waits for it (at most the rest of the 300 ms read of the
  // connection it serves), deletes the address file, then unlocks. The lock file stays. Doing
  // it twice does nothing more.
  void release();

 private:
  std::filesystem::path address_file_;
  std::optional<platform::FileLock> lock_;
  std::shared_ptr<GuardState> state_;
  std::thread listener_;
};

// Another instance runs; it has been asked to come forward, or could not be reached within
// 2 seconds. Either way this start ends quietly.
struct AnotherInstance {};

using Acquired = std::variant<InstanceGuard, AnotherInstance>;

// The failure is the text of the start's "Error: " line.
Result<Acquired, std::string> acquire_single_instance();

// The window that an activation request brings forward, replacing an earlier one.
void set_activation_target(GuardState& state, std::shared_ptr<platform::UiContext> ui);

// Equal lengths and equal bytes, looked at in full whatever differs, so that the time taken
// tells nothing about how much of a guessed token was right.
bool constant_time_eq(std::string_view a, std::string_view b);

}  // namespace brovik::single_instance
