#pragma once
// One run of a child job, the pattern every child of the workstation follows (the receipt,
// fiscal, printer and label render jobs, the Yandex sign-in window, the Shtrih-M driver
// host): start the program with its standard streams piped, hand it the request, read its
// reply up to a cap while polling it, and kill it (with whatever it started) when its
// deadline passes. When the call returns the child has ended and been reaped, on every path.
//
// The calling thread does all of it: it writes the request, then waits on the reply pipe
// between polls of the child, so no reader thread has to be started or joined, and a helper
// that keeps the pipe open after the child ended cannot hold the caller.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "platform/capped_reader.hpp"
#include "platform/child_process.hpp"

namespace brovik::platform {

enum class ChildInput {
  CloseAfterRequest,  // the job children: they read their request to its end
  KeepOpenUntilEnd,   // the Yandex window: an open input tells it that we are still there
};

struct ChildJobLimits {
  // From the request written until the child has to have ended. Writing the request is
  // bounded by the same length again, for a child that never reads it.
  std::chrono::milliseconds deadline{};
  std::chrono::milliseconds poll{};
  std::size_t reply_cap = 0;  // the longest reply the parent accepts; one byte more is read
  Bytes reply_bytes = Bytes::Plain;
  ChildInput input = ChildInput::CloseAfterRequest;
  ProcessGroup group = ProcessGroup::Own;
};

struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
};

struct ChildJobOutcome {
  Secret reply;  // at most reply_cap + 1 bytes
  ChildExit exit;
  bool killed_at_deadline = false;  // also when its state could not be read
  bool over_cap = false;            // it wrote more than reply_cap bytes

  // It ended by itself with code 0 and a reply within the cap: the only outcome whose reply
  // a parent reads.
  bool clean() const { return !killed_at_deadline && !over_cap && exit.code == 0; }
};

enum class ChildJobStep { Start, WriteRequest, ReadReply };

struct ChildJobError {
  ChildJobStep step = ChildJobStep::Start;
  int os_error = 0;  // the system's error number; ETIMEDOUT for a request not taken in time
};

// `request` is wiped as soon as it has been written.
Result<ChildJobOutcome, ChildJobError> run_child_job(const ChildCommand& command, const ChildJobLimits& limits,
                                                     Secret request);

}  // namespace brovik::platform
