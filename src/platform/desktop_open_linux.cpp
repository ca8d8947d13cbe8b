#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop_open.hpp"
#include "platform/unique_fd.hpp"

extern char** environ;

namespace brovik::platform {
namespace {

// The opener's full path, looked up here: between fork and exec only async-signal-safe
// calls may be made, and a PATH search is not one.
std::string find_in_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate = std::string(dir) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

void write_error_and_exit(int fd, int error) {
  (void)!::write(fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

Result<void, int> open_in_desktop_viewer(const std::filesystem::path& file) {
  const std::string opener = find_in_path("xdg-open");
  if (opener.empty()) return fail(ENOENT);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno);
  UniqueFd report(fds[0]);
  UniqueFd report_write(fds[1]);
  char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(file.c_str()), nullptr};

  // Two forks: the middle process exits at once and is reaped here, so the opener (which may
  // wait for the viewer as long as it stays open) belongs to init, not to us. Its failure to
  // start comes back through the pipe, which closes on a successful exec.
  const pid_t middle = ::fork();
  if (middle < 0) return fail(errno);
  if (middle == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) write_error_and_exit(report_write.get(), errno);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    ::setsid();
    const pid_t opener_pid = ::fork();
    if (opener_pid < 0) write_error_and_exit(report_write.get(), errno);
    if (opener_pid == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      ::execve(opener.c_str(), argv, environ);
      write_error_and_exit(report_write.get(), errno);
    }
    ::_exit(0);
  }
  report_write.reset();
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n = 0;
  do n = ::read(report.get(), &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof error)) return fail(error);
  return {};
}

}  // namespace brovik::platform
