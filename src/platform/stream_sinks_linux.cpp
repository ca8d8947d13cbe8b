#include <unistd.h>

#include <cerrno>

#include "platform/stream_sinks.hpp"

namespace brovik::platform {

bool StdoutSink::put(std::string_view s) {
  flockfile(stream);
  const std::size_t written = fwrite_unlocked(s.data(), 1, s.size(), stream);
  const bool ok = written == s.size() && !ferror_unlocked(stream);
  funlockfile(stream);
  if (!ok) error = errno != 0 ? errno : EIO;
  return ok;
}

bool PipeSink::put(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(fd, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      return false;
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace brovik::platform
