#pragma once
// TCP on the loopback interface only, for the one exchange between two starts of the
// workstation on this computer: a non-blocking listener on 127.0.0.1, and connections that
// send one short message and close, each step bounded in time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "platform/ip_address.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

class LoopbackConnection {
 public:
  explicit LoopbackConnection(UniqueFd fd, IpAddress peer = IpAddress::v4(127, 0, 0, 1))
      : fd_(std::move(fd)), peer_(peer) {}

  // The address the connection came from (an accepted one) or goes to.
  const IpAddress& peer() const { return peer_; }

  // Sends every byte, each write waiting at most `timeout`; false when any write fails.
  bool send_all(std::string_view bytes, std::chrono::milliseconds timeout);
  // Tells the peer nothing more follows; failures are of no use to the sender and ignored.
  void shutdown_sending();

  // Reads until the peer ends its side, all within `deadline` from now. None on a time-out,
  // an error, or more than `cap` bytes (at most cap + 1 are ever held); the bytes are held
  // as a secret from the first one, since the message carries a token.
  std::optional<Secret> read_to_end(std::size_t cap, std::chrono::milliseconds deadline);

 private:
  UniqueFd fd_;
  IpAddress peer_;
};

// What ends a listener's wait for good: raised once (from any thread), it stays raised.
class ListenerStop {
 public:
  static Result<ListenerStop, int> create();
  void raise();

 private:
  friend class LoopbackListener;
  explicit ListenerStop(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

class LoopbackListener {
 public:
  // Listens on 127.0.0.1 at a port the system chooses, in non-blocking mode; the system's
  // error number otherwise.
  static Result<LoopbackListener, int> open();

  std::uint16_t port() const { return port_; }

  struct NoneWaiting {};
  // One waiting connection, or none waiting now; the system's error number when accepting
  // fails for another reason (the listener is then of no further use).
  Result<std::variant<LoopbackConnection, NoneWaiting>, int> accept();

  // Sleeps until a connection is waiting or `stop` is raised, without waking in between (a
  // signal may end it early too): an idle listener costs the process nothing.
  void wait(const ListenerStop& stop) const;

 private:
  LoopbackListener(UniqueFd fd, std::uint16_t port) : fd_(std::move(fd)), port_(port) {}
  UniqueFd fd_;
  std::uint16_t port_ = 0;
};

// Connects to 127.0.0.1:`port`, waiting at most `timeout`; the system's error number
// (ETIMEDOUT for the time-out) otherwise.
Result<LoopbackConnection, int> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);

}  // namespace brovik::platform
