#include "single_instance/instance_guard.hpp"

#include <array>
#include <chrono>
#include <cstdint>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/secret_json.hpp"
#include "platform/data_folder.hpp"
#include "platform/marker_file.hpp"
#include "platform/published_file.hpp"
#include "platform/random.hpp"
#include "platform/test_seams.hpp"
#include "single_instance/instance_records.hpp"
#include "single_instance/texts.hpp"

namespace brovik::single_instance {
namespace {

using namespace std::chrono_literals;

// Both files are read only up to one byte past their largest accepted size, so an oversized
// one is told without reading it all.
constexpr std::size_t kMaxMessageBytes = 256;
constexpr auto kPause = 50ms;
constexpr auto kConnectTimeout = 300ms;
constexpr auto kWriteTimeout = 300ms;
constexpr auto kReadDeadline = 300ms;
constexpr auto kSecondStartWait = 2000ms;

Result<Acquired, std::string> check_failed() { return fail(std::string(text::single_instance_check_failed)); }

// Anything but a plain file (or nothing) where one of the guard's files belongs is refused,
// so that no link can send the lock or the token elsewhere.
bool usable_file_place(const std::filesystem::path& path) {
  const auto kind = platform::path_kind(path);
  return kind && (*kind == platform::PathKind::Missing || *kind == platform::PathKind::File);
}

std::optional<Secret> new_session_token() {
  std::array<std::uint8_t, 32> bytes{};
  if (!platform::random_bytes(bytes)) return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (const std::uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0f]);
  }
  wipe_bytes(bytes.data(), bytes.size());
  return Secret(std::move(hex));
}

bool is_hex_token(std::string_view token) {
  if (token.size() != 64) return false;
  for (const char c : token) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!digit) return false;
  }
  return true;
}

void serve_connection(platform::LoopbackConnection connection, const Secret& token, GuardState& state) {
  if (!connection.peer().is_loopback()) return;
  const auto bytes = connection.read_to_end(kMaxMessageBytes, kReadDeadline);
  if (!bytes) return;
  const auto message = json::from_json_bytes<Activation>(bytes->view());
  if (!message || !constant_time_eq(message->session.view(), token.view())) return;
  const std::lock_guard hold(state.slot_mutex);
  if (state.activation_target) state.activation_target->activate();
}

void instance_listener_loop(platform::LoopbackListener listener, Secret token, std::shared_ptr<GuardState> state) {
  while (!state->stop.load()) {
    auto accepted = listener.accept();
    if (!accepted) return;  // activation is no longer served; the window runs on
    if (std::holds_alternative<platform::LoopbackListener::NoneWaiting>(*accepted)) {
      // Asleep until a peer knocks or the guard is released, rather than looking every 50 ms:
      // the window's process is to cost nothing while nobody uses it.
      listener.wait(state->wakeup);
      continue;
    }
    serve_connection(std::get<platform::LoopbackConnection>(std::move(*accepted)), token, *state);
  }
}

// One try at reaching the running instance; false when there is nothing to reach yet.
bool try_activate(const std::filesystem::path& address_file) {
  const auto bytes = platform::read_file_head(address_file, kMaxMessageBytes + 1);
  if (!bytes || bytes->size() > kMaxMessageBytes) return false;
  const auto address = json::from_json_bytes<Address>(bytes->view());
  if (!address || address->port == 0 || !is_hex_token(address->session.view())) return false;
  auto connection = platform::connect_loopback(address->port, kConnectTimeout);
  if (!connection) return false;
  // From here the running instance has been reached; whether it takes the message is its
  // own affair, and a second try would only knock again.
  const Secret message = json::to_secret_json(Activation{address->session, ActivationAction::Activate});
  (void)connection->send_all(message.view(), kWriteTimeout);
  connection->shutdown_sending();
  return true;
}

AnotherInstance reach_running_instance(const std::filesystem::path& address_file) {
  const auto deadline =
      std::chrono::steady_clock::now() +
      platform::test_deadline(platform::deadline_name::single_instance_wait, kSecondStartWait);
  // Two starts at once: the one that lost the lock waits here for the winner's address.
  while (!try_activate(address_file) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kPause);
  return {};
}

}  // namespace

bool constant_time_eq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
  return diff == 0;
}

InstanceGuard::InstanceGuard(std::filesystem::path address_file, platform::FileLock lock,
                             std::shared_ptr<GuardState> state, std::thread listener)
    : address_file_(std::move(address_file)),
      lock_(std::move(lock)),
      state_(std::move(state)),
      listener_(std::move(listener)) {}

void InstanceGuard::release() {
  if (!state_) return;
  state_->stop.store(true);
  state_->wakeup.raise();
  if (listener_.joinable()) listener_.join();
  (void)platform::remove_marker(address_file_);
  lock_.reset();  // closing the lock file is what unlocks it
  state_.reset();
}

Result<Acquired, std::string> acquire_single_instance() {
  const auto base = platform::local_app_data_folder();
  if (!base) return check_failed();
  const auto folder = platform::create_private_folders(*base, {platform::kAppDataFolder});
  if (!folder) return check_failed();
  const auto lock_file = *folder / kLockFile;
  const auto address_file = *folder / kAddressFile;
  if (!usable_file_place(lock_file) || !usable_file_place(address_file)) return check_failed();

  auto lock = platform::FileLock::try_acquire(lock_file);
  if (!lock) {
    if (lock.error().kind == platform::FileLockError::Kind::Held) return Acquired(reach_running_instance(address_file));
    return check_failed();
  }

  auto listener = platform::LoopbackListener::open();
  if (!listener) return check_failed();
  auto token = new_session_token();
  if (!token) return check_failed();
  const Secret address = json::to_secret_json(Address{listener->port(), *token});
  if (!platform::publish_file(address_file, address.view())) return check_failed();

  auto wakeup = platform::ListenerStop::create();
  if (!wakeup) return check_failed();
  auto state = std::make_shared<GuardState>(std::move(*wakeup));
  std::thread thread(instance_listener_loop, std::move(*listener), std::move(*token), state);
  return Acquired(std::in_place_type<InstanceGuard>, address_file, std::move(*lock), std::move(state),
                  std::move(thread));
}

void set_activation_target(GuardState& state, std::shared_ptr<platform::UiContext> ui) {
  const std::lock_guard hold(state.slot_mutex);
  state.activation_target = std::move(ui);
}

}  // namespace brovik::single_instance
