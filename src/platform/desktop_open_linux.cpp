#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop_open.hpp"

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

// The shell that runs the opener ("$0", the file "$1") and then writes its exit status on
// descriptor 3. The opener does not get that descriptor: without a desktop session it runs
// the viewer itself, and a viewer holding the pipe would keep us from seeing the end.
constexpr const char* kWatchScript = "\"$0\" \"$1\" 3>&-; echo $? >&3";
constexpr int kStatusFd = 3;

// Our write ends are moved above the descriptors the shell is given, so that placing the
// status pipe on descriptor 3 overwrites neither of them.
Result<UniqueFd, int> above_status_fd(UniqueFd fd) {
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, kStatusFd + 1);
  if (moved < 0) return fail(errno);
  return UniqueFd(moved);
}

}  // namespace

OpenerState DesktopOpening::state() {
  if (state_ != OpenerState::Running) return state_;
  for (;;) {
    const ssize_t n = ::read(status_.get(), said_ + said_length_, sizeof said_ - said_length_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return state_;
    if (n > 0) said_length_ += static_cast<std::size_t>(n);
    const std::string_view said(said_, said_length_);
    // The shell writes "<code>\n" at once; anything else, or its end before the line, is a
    // failure (a shell killed with its opener).
    if (n > 0 && said.find('\n') == std::string_view::npos && said_length_ < sizeof said_) continue;
    state_ = said == "0\n" ? OpenerState::Succeeded : OpenerState::Failed;
    status_.reset();
    return state_;
  }
}

Result<DesktopOpening, int> open_in_desktop_viewer(const std::filesystem::path& file) {
  const std::string opener = find_in_path("xdg-open");
  if (opener.empty()) return fail(ENOENT);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno);
  UniqueFd report(fds[0]);
  auto report_write = above_status_fd(UniqueFd(fds[1]));
  if (!report_write) return fail(report_write.error());
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return fail(errno);
  UniqueFd status(fds[0]);
  auto status_write = above_status_fd(UniqueFd(fds[1]));
  if (!status_write) return fail(status_write.error());
  // The shell blocks on its one short write if need be; only our end never waits.
  if (::fcntl(status_write->get(), F_SETFL, 0) != 0) return fail(errno);
  char* const argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(kWatchScript),
                        const_cast<char*>(opener.c_str()), const_cast<char*>(file.c_str()), nullptr};
  const int report_fd = report_write->get();
  const int status_fd = status_write->get();

  // Two forks: the middle process exits at once and is reaped here, so the shell (which waits
  // for the opener, and the opener for the viewer as long as it stays open) belongs to init,
  // not to us. The shell's failure to start comes back through the report pipe, which closes
  // on a successful exec.
  const pid_t middle = ::fork();
  if (middle < 0) return fail(errno);
  if (middle == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) write_error_and_exit(report_fd, errno);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
    ::setsid();
    const pid_t shell = ::fork();
    if (shell < 0) write_error_and_exit(report_fd, errno);
    if (shell == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      // dup2 leaves the copy open across exec, unlike the original.
      if (::dup2(status_fd, kStatusFd) < 0) write_error_and_exit(report_fd, errno);
      ::execve("/bin/sh", argv, environ);
      write_error_and_exit(report_fd, errno);
    }
    ::_exit(0);
  }
  report_write->reset();
  status_write->reset();
  int child_status = 0;
  while (::waitpid(middle, &child_status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t n = 0;
  do n = ::read(report.get(), &error, sizeof error);
  while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof error)) return fail(error);
  return DesktopOpening(std::move(status));
}

}  // namespace brovik::platform
