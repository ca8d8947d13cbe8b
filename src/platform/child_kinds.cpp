#include "platform/child_kinds.hpp"

#include <cassert>

#include "platform/test_seams.hpp"

namespace brovik::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct KindRow {
  std::string_view mode_switch;
  std::string_view deadline_name;
  milliseconds deadline;
  milliseconds poll;
  std::size_t reply_cap;
  std::size_t request_cap;
  Bytes reply_bytes;
  ChildInput input;
  ProcessGroup group;
  std::string_view watchdog_name;  // empty: no watchdog
  milliseconds watchdog;
};

const KindRow& row(ChildKind kind) {
  // switch, deadline name, deadline, poll, reply cap, request cap, reply, input, group, watchdog
  static const KindRow rows[] = {
      // The receipt child outlives a parent that has gone, so it needs a deadline of its own,
      // later than the parent's so that a live parent always kills first.
      {"--receipt-job", deadline_name::receipt_job, seconds(90), milliseconds(25), 131'072, 266'240, Bytes::Plain,
       ChildInput::CloseAfterRequest, ProcessGroup::Own, deadline_name::receipt_job_watchdog, seconds(95)},
      // Likewise the fiscal child, whose driver host (in its group) dies with it.
      {"--fiscal-job", deadline_name::fiscal_job, seconds(45), milliseconds(30), 131'072, 131'072, Bytes::Plain,
       ChildInput::CloseAfterRequest, ProcessGroup::Own, deadline_name::fiscal_job_watchdog, seconds(47)},
      {"--printer-job", deadline_name::printer_job, seconds(30), milliseconds(50), 65'536, 12'582'912, Bytes::Plain,
       ChildInput::CloseAfterRequest, ProcessGroup::Own, {}, {}},
      {"--render-label", deadline_name::render_label, seconds(40), milliseconds(50), 8'389'632, 262'144,
       Bytes::Plain, ChildInput::CloseAfterRequest, ProcessGroup::Own, {}, {}},
      // The reply carries the authorisation code; the input stays open because the window
      // ends itself when it closes. Its request is one line, the state token.
      {"--yandex-auth", deadline_name::yandex_auth, seconds(300), milliseconds(100), 8'192, 8'192, Bytes::Secret,
       ChildInput::KeepOpenUntilEnd, ProcessGroup::Own, {}, {}},
      // The host's request cap is the host's own business.
      {"", deadline_name::shtrih_driver, seconds(35), milliseconds(25), 131'072, 0, Bytes::Plain,
       ChildInput::CloseAfterRequest, ProcessGroup::Callers, {}, {}},
  };
  const auto i = static_cast<std::size_t>(kind);
  assert(i < std::size(rows));
  return rows[i];
}

}  // namespace

std::string_view child_mode_switch(ChildKind kind) { return row(kind).mode_switch; }

ChildJobLimits child_job_limits(ChildKind kind) {
  const KindRow& r = row(kind);
  return ChildJobLimits{test_deadline(r.deadline_name, r.deadline), r.poll, r.reply_cap, r.reply_bytes, r.input,
                        r.group};
}

std::size_t child_request_cap(ChildKind kind) { return row(kind).request_cap; }

std::optional<milliseconds> child_watchdog(ChildKind kind) {
  const KindRow& r = row(kind);
  if (r.watchdog_name.empty()) return std::nullopt;
  return test_deadline(r.watchdog_name, r.watchdog);
}

std::chrono::milliseconds fiscal_job_budget() {
  // The parent waits 45 s; what the child does must be over, its reply written, before then.
  return test_deadline(deadline_name::fiscal_job_budget, seconds(40));
}

ChildCommand shtrih_driver_host() {
  if (auto path = test_shtrih_host()) return ChildCommand{std::move(*path), {}};
  return ChildCommand{BROVIK_SHTRIH_HOST, {}};
}

Result<ChildCommand, int> own_child_command(ChildKind kind) {
  assert(kind != ChildKind::ShtrihDriver);
  auto exe = own_executable();
  if (!exe) return fail(exe.error());
  return ChildCommand{*exe, {std::string(child_mode_switch(kind))}};
}

}  // namespace brovik::platform
