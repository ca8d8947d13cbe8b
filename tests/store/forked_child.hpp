#pragma once
// A child process forked from the test, running one function and leaving with its result as
// the exit code; and a pipe to step it. A child still running when its handle goes is killed
// and reaped, a stopped one as well.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brovik::testing {

class Pipe {
 public:
  Pipe() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() { close_end(0); }
  void close_write() { close_end(1); }
  // One byte, or false when the other end closed first.
  bool send() { return fds_[1] >= 0 && ::write(fds_[1], "x", 1) == 1; }
  bool receive() {
    char c = 0;
    ssize_t n = 0;
    do n = ::read(fds_[0], &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
  }

 private:
  void close_end(int i) {
    if (fds_[i] >= 0) ::close(fds_[i]);
    fds_[i] = -1;
  }
  int fds_[2] = {-1, -1};
};

class ForkedChild {
 public:
  // The child runs `body` and ends with its int result, skipping every destructor and exit
  // handler of the test program (the parent's SQLite connections among them).
  template <class F>
  explicit ForkedChild(F&& body) {
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(std::forward<F>(body)());
  }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;
  ForkedChild(ForkedChild&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ~ForkedChild() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  bool started() const { return pid_ > 0; }
  void kill_now() { ::kill(pid_, SIGKILL); }
  // The raw wait status once the child has stopped (SIGSTOP) or ended; only an ended child is
  // reaped, a stopped one goes on with `resume`.
  int wait_until_stopped() {
    int status = 0;
    if (pid_ <= 0) return status;
    while (::waitpid(pid_, &status, WUNTRACED) < 0 && errno == EINTR) {
    }
    if (!WIFSTOPPED(status)) pid_ = -1;
    return status;
  }
  void resume() { ::kill(pid_, SIGCONT); }
  // The raw wait status; the child is reaped.
  int wait() {
    int status = 0;
    if (pid_ <= 0) return status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace brovik::testing
