#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

#include "platform/child_process.hpp"

extern char** environ;

namespace brovik::platform {
namespace {

void ignore_sigpipe_once() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// The child's ends of its pipes must not be 0, 1 or 2 in the parent (when the parent runs
// with a standard stream closed): a dup2 onto the same number would keep close-on-exec.
UniqueFd above_standard_streams(UniqueFd fd) {
  if (fd.get() > STDERR_FILENO) return fd;
  return UniqueFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe, int> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// One of posix_spawn's option objects, destroyed once it has been initialised.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnOptions {
 public:
  SpawnOptions() : ok_(Init(&options_) == 0) {}
  SpawnOptions(const SpawnOptions&) = delete;
  SpawnOptions& operator=(const SpawnOptions&) = delete;
  ~SpawnOptions() {
    if (ok_) Destroy(&options_);
  }
  T* get() { return ok_ ? &options_ : nullptr; }

 private:
  T options_{};
  bool ok_;
};

using SpawnActions =
    SpawnOptions<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnOptions<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

int wire_streams(posix_spawn_file_actions_t* actions, int stdin_fd, int stdout_fd) {
  if (actions == nullptr) return ENOMEM;
  if (int rc = ::posix_spawn_file_actions_adddup2(actions, stdin_fd, STDIN_FILENO)) return rc;
  if (int rc = ::posix_spawn_file_actions_adddup2(actions, stdout_fd, STDOUT_FILENO)) return rc;
  return ::posix_spawn_file_actions_addopen(actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
}

int set_attributes(posix_spawnattr_t* attr, ProcessGroup group) {
  if (attr == nullptr) return ENOMEM;
  // The child starts as a fresh program would: no signal blocked (the calling thread's mask
  // would be inherited otherwise) and SIGPIPE back to its default.
  sigset_t none;
  sigset_t pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (group == ProcessGroup::Own) flags |= POSIX_SPAWN_SETPGROUP;
  if (int rc = ::posix_spawnattr_setsigmask(attr, &none)) return rc;
  if (int rc = ::posix_spawnattr_setsigdefault(attr, &pipe_signal)) return rc;
  if (int rc = ::posix_spawnattr_setpgroup(attr, 0)) return rc;
  return ::posix_spawnattr_setflags(attr, flags);
}

}  // namespace

Result<std::filesystem::path, int> own_executable() {
  // Read once and kept: once the file has been replaced on disk (an upgrade), the link names
  // a deleted file, so the first call should come early.
  static const Result<std::filesystem::path, int> resolved = []() -> Result<std::filesystem::path, int> {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return fail(errno);
    if (static_cast<std::size_t>(n) >= buffer.size()) return fail(ENAMETOOLONG);
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n)));
  }();
  return resolved;
}

Result<ChildProcess, int> ChildProcess::start(const std::filesystem::path& program, std::span<const std::string> args,
                                              ProcessGroup group) {
  ignore_sigpipe_once();
  auto input = make_pipe();
  if (!input) return fail(input.error());
  auto output = make_pipe();
  if (!output) return fail(output.error());
  UniqueFd child_stdin = above_standard_streams(std::move(input->read));
  UniqueFd child_stdout = above_standard_streams(std::move(output->write));
  if (!child_stdin.valid() || !child_stdout.valid()) return fail(EMFILE);

  SpawnActions actions;
  if (int rc = wire_streams(actions.get(), child_stdin.get(), child_stdout.get())) return fail(rc);
  SpawnAttributes attributes;
  if (int rc = set_attributes(attributes.get(), group)) return fail(rc);

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (rc != 0) return fail(rc);
  // The child's ends close here with their owners: only the child holds them now, so its
  // end (or its closing them) is what we see as end of file and a broken pipe.
  // Opened before anyone reaps the child, so the number still names it.
  UniqueFd exit_watch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  return ChildProcess(pid, group, std::move(input->write), std::move(output->read), std::move(exit_watch));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      group_(other.group_),
      exit_(other.exit_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      exit_watch_(std::move(other.exit_watch_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) end();
    pid_ = std::exchange(other.pid_, -1);
    group_ = other.group_;
    exit_ = other.exit_;
    input_ = std::move(other.input_);
    output_ = std::move(other.output_);
    exit_watch_ = std::move(other.exit_watch_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) end();
}

Result<bool, int> ChildProcess::has_ended() const {
  if (pid_ <= 0) return true;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the child unreaped: its number cannot be reused before `end` kills
    // what is left of its group.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) return info.si_pid != 0;
    if (errno != EINTR) return fail(errno);
  }
}

ChildExit ChildProcess::end() {
  if (pid_ <= 0) return exit_;
  // The child itself is signalled as well: it may have left the group it was started in.
  if (group_ == ProcessGroup::Own) ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  pid_t got = 0;
  do got = ::waitpid(pid_, &status, 0);
  while (got < 0 && errno == EINTR);
  pid_ = -1;
  exit_watch_.reset();
  if (got > 0 && WIFEXITED(status)) exit_.code = WEXITSTATUS(status);
  if (got > 0 && WIFSIGNALED(status)) exit_.signal = WTERMSIG(status);
  return exit_;
}

}  // namespace brovik::platform
