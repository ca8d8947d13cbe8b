// A stand-in child for the tests of child processes. It does what its first argument says:
//   echo               copies its standard input to its output, to the end
//   write N            writes exactly N bytes
//   flood              writes until a write fails, then exits with 3
//   hang               writes its process number and a line feed, then waits forever
//   exit C             exits with code C
//   abort              ends by SIGABRT
//   reply TEXT         writes TEXT as it stands
//   line-watch         copies one line of input to its output; exits 1 as soon as its input
//                      closes, 0 when it is still open after a moment
//   helper-left        forks a helper that writes its process number and waits forever, then
//                      exits 0 (the helper keeps the output pipe open)
//   helper-hang        the same, but waits forever itself too
//   nested-killed      starts itself as "hang" in its own (the caller's) group as a job helper
//                      would be, passes the helper's number on, then dies by SIGKILL
//   fault NAME         passes the fault point NAME three times, writing "hit\n" after each
//   request CAP        reads its request with the child's reader and writes "ok N", "over N"
//                      or "error"
//   digest-late        takes a digest on a detached thread that ends only while the process
//                      exits, after the exit handlers registered later than its own have run
#include <signal.h>
#include <unistd.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/capped_reader.hpp"
#include "platform/child_process.hpp"
#include "platform/digest.hpp"
#include "platform/test_seams.hpp"

namespace {

using namespace brovik;

bool put(std::string_view s) {
  while (!s.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, s.data(), s.size());
    if (n <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

[[noreturn]] void wait_forever() {
  for (;;) ::pause();
}

int echo() {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n == 0) return 0;
    if (n < 0 || !put({buffer.data(), static_cast<std::size_t>(n)})) return 2;
  }
}

int write_n(std::size_t n) {
  const std::string block(64 * 1024, 'x');
  while (n > 0) {
    const std::size_t k = std::min(n, block.size());
    if (!put({block.data(), k})) return 2;
    n -= k;
  }
  return 0;
}

int line_watch() {
  std::string line;
  char c = 0;
  while (::read(STDIN_FILENO, &c, 1) == 1) {
    line.push_back(c);
    if (c == '\n') break;
  }
  if (!put(line)) return 2;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 300) == 0 ? 0 : 1;  // readable here can only mean closed
}

int helper(bool wait_too) {
  int ready[2];
  if (::pipe(ready) != 0) return 2;
  const pid_t pid = ::fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    put(std::to_string(::getpid()) + "\n");
    (void)!::write(ready[1], "x", 1);
    wait_forever();
  }
  char c = 0;
  if (::read(ready[0], &c, 1) != 1) return 2;
  if (wait_too) wait_forever();
  return 0;
}

int nested_killed(const char* self) {
  const std::string args[] = {"hang"};
  auto helper = platform::ChildProcess::start(self, args, platform::ProcessGroup::Callers);
  if (!helper) return 2;
  std::string pid;
  char c = 0;
  while (::read(helper->output().get(), &c, 1) == 1 && c != '\n') pid.push_back(c);
  put(pid + "\n");
  ::kill(::getpid(), SIGKILL);  // as the job's deadline would: nothing of ours runs after it
  return 2;
}

int fault(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    platform::fault_point(name);
    put("hit\n");
  }
  return 0;
}

int request(std::size_t cap) {
  auto got = platform::read_child_request(cap);
  if (!got) return put("error") ? 0 : 2;
  const std::size_t n = got->size();
  return put((n > cap ? "over " : "ok ") + std::to_string(n)) ? 0 : 2;
}

}  // namespace

// As the window's main returns while a detached worker is still ending. The thread's digest
// is the process's first use of OpenSSL; exit handlers run last registered first, so this
// pause comes after any handler OpenSSL registers, and the thread ends during it.
int digest_late() {
  std::atexit([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  static std::atomic<bool> digested{false};
  static std::atomic<bool> main_returned{false};
  std::thread([] {
    (void)platform::sha256_hex("late");
    digested = true;
    while (!main_returned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }).detach();
  while (!digested) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  main_returned = true;
  return 0;
}

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "";
  if (mode == "echo") return echo();
  if (mode == "write") return write_n(std::strtoull(arg, nullptr, 10));
  if (mode == "flood") return write_n(SIZE_MAX) == 0 ? 0 : 3;
  if (mode == "hang") {
    put(std::to_string(::getpid()) + "\n");
    wait_forever();
  }
  if (mode == "exit") return std::atoi(arg);
  if (mode == "abort") std::abort();
  if (mode == "reply") return put(arg) ? 0 : 2;
  if (mode == "line-watch") return line_watch();
  if (mode == "helper-left") return helper(false);
  if (mode == "helper-hang") return helper(true);
  if (mode == "nested-killed") return nested_killed(argv[0]);
  if (mode == "fault") return fault(arg);
  if (mode == "request") return request(std::strtoull(arg, nullptr, 10));
  if (mode == "digest-late") return digest_late();
  return 64;
}
