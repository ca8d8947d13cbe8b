#pragma once
// A started child process with its standard input and output piped to us and its standard
// error on the null device. The owner ends it: a child still running when its handle goes is
// killed, and every child is reaped exactly once.
//
// A child started with its own process group leads that group, and the group is what gets
// killed: whatever the child started in turn (the Shtrih-M driver host, a helper holding our
// pipe open) ends with it. A child started in the caller's group is for a helper of a child
// job: it has to stay inside the job's group so that killing the job kills it too.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace brovik::platform {

enum class ProcessGroup { Own, Callers };

// How an ended child ended: one of the two, or neither when the system had reaped it
// already (SIGCHLD ignored by someone) and its end cannot be known.
struct ChildExit {
  std::optional<int> code;    // it exited with this code
  std::optional<int> signal;  // a signal ended it (a crash of its own, or our kill)
};

// The running program's own executable, resolved at the first call and kept for the life of
// the process (the process entry should make that call); the system's error number when it
// cannot be found.
Result<std::filesystem::path, int> own_executable();

class ChildProcess {
 public:
  // Starts `program` with `args` after its own name and our environment. Fails with the
  // system's error number (the program missing or not executable included). SIGPIPE is
  // ignored in this process from the first start on, so a write to a child that has gone is
  // an error and not our death; the child itself starts with SIGPIPE at its default and no
  // signal blocked, as any program expects.
  static Result<ChildProcess, int> start(const std::filesystem::path& program, std::span<const std::string> args,
                                         ProcessGroup group);

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The write end of the child's standard input and the read end of its standard output;
  // the owner may close or take them.
  UniqueFd& input() { return input_; }
  UniqueFd& output() { return output_; }

  // Whether the child has ended, without waiting and without reaping it (so its process
  // number stays ours until `end`); the system's error number when that cannot be told.
  Result<bool, int> has_ended() const;

  // A descriptor that polls readable once the child has ended (a pidfd), or -1 where the
  // system has none; a waiter without it falls back to asking `has_ended` now and then.
  int exit_watch() const { return exit_watch_.get(); }

  // Ends whatever is left (the rest of its group when it leads one, or the child itself when
  // it still runs), waits for the child and reaps it. Blocks until the child has ended.
  ChildExit end();

 private:
  ChildProcess(pid_t pid, ProcessGroup group, UniqueFd input, UniqueFd output, UniqueFd exit_watch)
      : pid_(pid),
        group_(group),
        input_(std::move(input)),
        output_(std::move(output)),
        exit_watch_(std::move(exit_watch)) {}

  pid_t pid_ = -1;  // -1 once reaped
  ProcessGroup group_ = ProcessGroup::Own;
  ChildExit exit_;
  UniqueFd input_;
  UniqueFd output_;
  UniqueFd exit_watch_;
};

}  // namespace brovik::platform
