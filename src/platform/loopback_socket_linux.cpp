#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "platform/loopback_socket.hpp"

namespace brovik::platform {
namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool set_blocking(int fd, bool blocking) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return fcntl(fd, F_SETFL, wanted) == 0;
}

// Whole milliseconds, rounded up, so that a wait never ends before its deadline.
timeval as_timeval(std::chrono::milliseconds ms) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
  return tv;
}

bool set_timeout(int fd, int option, std::chrono::milliseconds ms) {
  const timeval tv = as_timeval(ms);
  return setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

std::optional<IpAddress> peer_of(const sockaddr_storage& address) {
  IpAddress ip;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ip.family = IpAddress::Family::V4;
    std::memcpy(ip.bytes.data(), &v4.sin_addr, 4);
    return ip;
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ip.family = IpAddress::Family::V6;
    std::memcpy(ip.bytes.data(), &v6.sin6_addr, 16);
    return ip;
  }
  return std::nullopt;
}

}  // namespace

bool LoopbackConnection::send_all(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (!set_timeout(fd_.get(), SO_SNDTIMEO, timeout)) return false;
  while (!bytes.empty()) {
    const ssize_t n = send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void LoopbackConnection::shutdown_sending() { (void)shutdown(fd_.get(), SHUT_WR); }

std::optional<Secret> LoopbackConnection::read_to_end(std::size_t cap, std::chrono::milliseconds deadline) {
  if (!set_blocking(fd_.get(), true)) return std::nullopt;
  const auto until = Clock::now() + deadline;
  std::string collected;
  collected.reserve(cap + 1);  // never grown, so no copy of a token is left behind
  char chunk[512];
  const std::size_t chunk_size = std::min(sizeof chunk, cap + 1);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    if (!set_timeout(fd_.get(), SO_RCVTIMEO, left)) break;
    const ssize_t n = recv(fd_.get(), chunk, chunk_size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // a time-out included
    if (n == 0) {
      wipe_bytes(chunk, sizeof chunk);
      return Secret(std::move(collected));
    }
    if (collected.size() + static_cast<std::size_t>(n) > cap) break;
    collected.append(chunk, static_cast<std::size_t>(n));
  }
  wipe_bytes(chunk, sizeof chunk);
  Secret::wipe(collected);
  return std::nullopt;
}

Result<ListenerStop, int> ListenerStop::create() {
  UniqueFd fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd.valid()) return fail(errno);
  return ListenerStop(std::move(fd));
}

void ListenerStop::raise() {
  const std::uint64_t one = 1;
  (void)::write(fd_.get(), &one, sizeof one);  // a full counter is raised as well
}

void LoopbackListener::wait(const ListenerStop& stop) const {
  pollfd waiting[2] = {{fd_.get(), POLLIN, 0}, {stop.fd_.get(), POLLIN, 0}};
  (void)poll(waiting, 2, -1);  // whatever ended it, the caller looks again
}

Result<LoopbackListener, int> LoopbackListener::open() {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return fail(errno);
  const sockaddr_in address = loopback_address(0);
  if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail(errno);
  if (listen(fd.get(), 16) != 0) return fail(errno);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) return fail(errno);
  return LoopbackListener(std::move(fd), ntohs(bound.sin_port));
}

Result<std::variant<LoopbackConnection, LoopbackListener::NoneWaiting>, int> LoopbackListener::accept() {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  for (;;) {
    // Without SOCK_NONBLOCK the accepted socket blocks, whatever the listener does.
    UniqueFd fd(accept4(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC));
    if (!fd.valid()) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return NoneWaiting{};
      // A connection that went away before it was taken, or a signal, concerns that one
      // connection only.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return fail(errno);
    }
    const auto peer = peer_of(address);
    if (!peer) continue;  // not an internet peer: dropped with `fd`
    return LoopbackConnection(std::move(fd), *peer);
  }
}

Result<LoopbackConnection, int> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return fail(errno);
  const sockaddr_in address = loopback_address(port);
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return fail(errno);
    pollfd waiting{fd.get(), POLLOUT, 0};
    const auto until = Clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return fail(ETIMEDOUT);
      const int ready = poll(&waiting, 1, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return fail(errno);
      if (ready == 0) return fail(ETIMEDOUT);
      break;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return fail(errno);
    if (error != 0) return fail(error);
  }
  if (!set_blocking(fd.get(), true)) return fail(errno);
  return LoopbackConnection(std::move(fd));
}

}  // namespace brovik::platform
