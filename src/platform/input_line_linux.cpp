#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/input_line.hpp"

namespace brovik::platform {

Result<Secret, int> read_input_line(std::size_t cap) {
  std::string line;
  line.reserve(cap);  // never grows, so no copy is left behind
  while (line.size() < cap) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      Secret::wipe(line);
      return fail(error);
    }
    if (n == 0) break;
    line.push_back(c);
    if (c == '\n') break;
  }
  return Secret(std::move(line));
}

}  // namespace brovik::platform
