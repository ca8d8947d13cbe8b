// The library's exports. Each call is logged, consults the knobs, and runs the register's
// side of the command; the register's state is loaded from its file and saved back under a
// lock, so a process killed between two calls leaves exactly what the register did.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <type_traits>

#include "call_log.hpp"
#include "files.hpp"
#include "fiscal/atol_abi.h"
#include "knobs.hpp"
#include "register_commands.hpp"
#include "wide_text.hpp"

using namespace atol_stand_in;

namespace {

// Longest text the library takes in; a caller's string without a NUL this far is refused.
constexpr std::size_t kMaxTextUnits = 65536;

// Taken by every export that reads or changes sessions, so calls from several threads run one at a
// time.
std::mutex g_mutex;
// Handle ids for the log, counting from 1 in creation order, so lines name handles without their
// pointers.
std::uint64_t g_next_id = 1;
// Sessions created and not yet destroyed; a handle counts as valid only while its pointer is in
// this set.
std::set<Session*> g_live;

// Reports, when the library is unloaded, how many handles were never destroyed.
struct UnloadReport {
  // Runs at static destruction, when the library is unloaded or the process exits; sessions the
  // caller never destroyed are counted in the log, then freed.
  ~UnloadReport() {
    LogLine("unload").field("live_handles", static_cast<std::uint64_t>(g_live.size())).write();
    for (Session* s : g_live) delete s;
  }
} g_unload_report;

Session* find_session(atol_handle handle) {
  // The handle is checked by set membership before use, so a destroyed or unknown pointer is
  // rejected without being read.
  auto* s = static_cast<Session*>(handle);
  return g_live.count(s) != 0 ? s : nullptr;
}

void sleep_for(double seconds) {
  // Whole seconds and the fraction in nanoseconds: 1.5 gives {1, 500000000}.
  timespec left{static_cast<time_t>(seconds), static_cast<long>(std::fmod(seconds, 1.0) * 1e9)};
  // nanosleep writes the time still left into left, so an interrupting signal does not cut the
  // hang short.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The hang and crash knobs, at one moment of a call. Each leaves its own log line first,
// because the process may never log anything again.
void at_moment(const Knob& knob, When moment, std::string_view call) {
  // SIGKILL cannot be caught, so nothing after this runs; the log line just written is the last
  // trace, and a hang at the same moment is never reached.
  if (knob.crash == moment) {
    LogLine(call).field("knob", knob.key).field("crash", moment == When::Before ? "before" : "after").write();
    ::kill(::getpid(), SIGKILL);
  }
  if (knob.hang == moment) {
    LogLine(call).field("knob", knob.key).field("hang", moment == When::Before ? "before" : "after").write();
    sleep_for(knob.hang_seconds);
  }
}

// The knob for this call, or the default; a knobs file that cannot be used is an error.
Knob knob_for(std::string_view call, std::optional<long> selector, LogLine& line, std::string* error) {
  // find_knob gives an error, no knob, or a knob; only a knob in use is named in the log line.
  KnobLookup lookup = find_knob(call, selector);
  if (!lookup.error.empty()) {
    *error = lookup.error;
    return Knob{};
  }
  if (!lookup.knob) return Knob{};
  line.field("knob", lookup.knob->key);
  return *lookup.knob;
}

std::optional<Value> convert(const KnobValue& v, Kind kind) {
  // Text values fit only text parameters, and only when from_utf8 accepts them.
  if (const auto* text = std::get_if<std::string>(&v)) {
    if (kind != Kind::Text) return std::nullopt;
    auto w = from_utf8(*text);
    return w ? std::optional<Value>(*w) : std::nullopt;
  }
  // Other values become a double first, with false and true as 0 and 1.
  double number = std::holds_alternative<bool>(v)       ? std::get<bool>(v)
                  : std::holds_alternative<double>(v)   ? std::get<double>(v)
                                                        : static_cast<double>(std::get<std::int64_t>(v));
  switch (kind) {
    case Kind::Int:
      // Truncated through a signed 64-bit integer, then wrapped to unsigned: 2.7 becomes 2, and -1
      // becomes 4294967295 with a 32-bit unsigned.
      return Value(static_cast<unsigned>(static_cast<std::int64_t>(number)));
    case Kind::Bool:
      return Value(number != 0);
    case Kind::Double:
      return Value(number);
    default:
      return std::nullopt;
  }
}

// Commands that need no register run with a null register; the others load it from the file named
// by BROVIK_ATOL_STATE, run, and save it back under the file lock, so processes sharing the file
// apply commands one at a time.
Outcome run_on_register(Command command, Session& s) {
  bool changed = false;
  // The current time in whole seconds is handed to the command.
  auto now = static_cast<std::uint64_t>(std::time(nullptr));
  if (!needs_register(command)) return run_command(command, s, nullptr, now, &changed);
  const char* path = std::getenv("BROVIK_ATOL_STATE");
  if (path == nullptr || *path == '\0') return {-1, "BROVIK_ATOL_STATE is not set"};
  // The lock lives until return, covering load, command and save together.
  FileLock lock(path);
  if (!lock.held()) return {-1, "the state file cannot be locked"};
  std::string why;
  auto reg = load_register(path, &why);
  if (!reg) return {-1, why};
  Outcome outcome = run_command(command, s, &*reg, now, &changed);
  // Saved only when the command changed something; a save that fails turns the result into -1 even
  // though the command ran on the loaded copy.
  if (changed && !save_register(path, *reg)) return {-1, "the state file cannot be written"};
  return outcome;
}

int run_export(std::string_view call, Command command, atol_handle handle) {
  // The whole call, hangs included, holds g_mutex, so other threads wait through a hang.
  std::lock_guard guard(g_mutex);
  LogLine line(call);
  Session* s = find_session(handle);
  if (s == nullptr) {
    line.field("result", -1).field("error", "unknown handle").write();
    return -1;
  }
  line.field("handle", s->id);
  std::string error;
  // The knob can be chosen by a selector command_selector derives from the command and the
  // session.
  Knob knob = knob_for(call, command_selector(command, *s), line, &error);
  at_moment(knob, When::Before, call);
  Outcome outcome;
  // Outputs are cleared before anything runs, so after a failed or knob-failed command a getter
  // finds no value rather than an older one.
  s->out.clear();
  // A knobs file error wins over fail, and fail over skip_action; in those cases the register is
  // not touched and no out values are set.
  if (!error.empty()) {
    outcome = {-1, error};
  } else if (knob.fail) {
    outcome = {*knob.fail, "knob"};
  } else if (!knob.skip_action) {
    outcome = run_on_register(command, *s);
    // The knob's out values are laid over what the command left, each converted to its parameter's
    // kind; one that does not fit is skipped and noted in the log.
    for (const auto& [param, value] : knob.out) {
      auto kind = param_kind(param);
      auto converted = kind ? convert(value, *kind) : std::nullopt;
      if (converted) {
        s->out[param] = *converted;
      } else {
        line.field("knob_error", "an \"out\" value does not fit its parameter");
      }
    }
    // fail_after keeps the command's effects, a saved register included, and changes only the
    // result returned.
    if (knob.fail_after) outcome.result = *knob.fail_after;
  }
  // Inputs are cleared after every command whatever its result, so parameters set for one command
  // never reach the next.
  s->in.clear();
  line.field("result", outcome.result);
  if (!outcome.error.empty()) line.field("error", outcome.error);
  line.write();
  // The after-moment comes once the log line is written, so a crash after the call still leaves
  // its result logged.
  at_moment(knob, When::After, call);
  return outcome.result;
}

// The common start of every export that is not a command: the handle and the knob.
Session* begin_call(std::string_view call, atol_handle handle, std::optional<long> selector, LogLine& line,
                    Knob* knob) {
  // An unknown handle leaves the caller's knob at its default, so no hang or crash happens for it.
  Session* s = find_session(handle);
  if (s == nullptr) {
    line.field("error", "unknown handle");
    return nullptr;
  }
  line.field("handle", s->id);
  std::string error;
  *knob = knob_for(call, selector, line, &error);
  // A knobs file error is logged and the default knob used, but the call carries on.
  if (!error.empty()) line.field("error", error);
  at_moment(*knob, When::Before, call);
  return s;
}

void set_param(std::string_view call, atol_handle handle, int param, Value value, LogLine& line) {
  std::lock_guard guard(g_mutex);
  Knob knob;
  // The parameter number doubles as the knob selector.
  Session* s = begin_call(call, handle, param, line, &knob);
  if (s != nullptr) s->in[param] = std::move(value);
  line.write();
  at_moment(knob, When::After, call);
}

// The value the last command left, when it is of the getter's type.
template <class T>
T get_param(std::string_view call, atol_handle handle, int param, T none) {
  // Returns none when the handle is unknown, no command left param, or it holds another type:
  // get_param<unsigned> on a double gives 0.
  std::lock_guard guard(g_mutex);
  LogLine line(call);
  line.field("param", param);
  Knob knob;
  T result = none;
  if (Session* s = begin_call(call, handle, param, line, &knob)) {
    auto it = s->out.find(param);
    if (it == s->out.end()) {
      line.field("error", "no command left this parameter");
    } else if (const T* value = std::get_if<T>(&it->second)) {
      result = *value;
    } else {
      line.field("error", "the parameter has another type");
    }
  }
  line.field("result", result).write();
  at_moment(knob, When::After, call);
  return result;
}

std::optional<std::wstring> bounded_text(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  // wcsnlen stops after kMaxTextUnits + 1 units, so a text of exactly 65536 units is accepted and
  // any longer one, or one without a NUL in reach, is refused without reading further.
  std::size_t n = wcsnlen(text, kMaxTextUnits + 1);
  if (n > kMaxTextUnits) return std::nullopt;
  return std::wstring(text, n);
}

}  // namespace

extern "C" {

// A null_handle knob returns its result without creating a session, leaving *slot as it was.
__attribute__((visibility("default"))) int libfptr_create(atol_handle* slot) {
  std::lock_guard guard(g_mutex);
  LogLine line(ATOL_EXPORT_CREATE);
  std::string error;
  Knob knob = knob_for(ATOL_EXPORT_CREATE, std::nullopt, line, &error);
  at_moment(knob, When::Before, ATOL_EXPORT_CREATE);
  int result = 0;
  if (slot == nullptr) {
    result = -1;
    line.field("error", "no handle slot");
  } else if (!error.empty()) {
    result = -1;
    line.field("error", error);
  } else {
    if (!knob.null_handle) {
      auto* s = new Session;
      s->id = g_next_id++;
      g_live.insert(s);
      *slot = s;
      line.field("handle", s->id);
    }
    // A fail knob changes the result, yet without null_handle the session is still created and
    // stays live until destroyed.
    result = knob.fail.value_or(0);
  }
  line.field("result", result).write();
  at_moment(knob, When::After, ATOL_EXPORT_CREATE);
  return result;
}

__attribute__((visibility("default"))) void libfptr_destroy(atol_handle* slot) {
  std::lock_guard guard(g_mutex);
  LogLine line(ATOL_EXPORT_DESTROY);
  // A null slot is treated like an unknown handle and only logged.
  Session* s = slot == nullptr ? nullptr : find_session(*slot);
  if (s == nullptr) {
    line.field("error", "unknown handle").write();
    return;
  }
  line.field("handle", s->id).write();
  // The slot is cleared after freeing, so destroying through it again logs an unknown handle.
  g_live.erase(s);
  delete s;
  *slot = nullptr;
}

__attribute__((visibility("default"))) int libfptr_close(atol_handle handle) {
  return run_export(ATOL_EXPORT_CLOSE, Command::Close, handle);
}

__attribute__((visibility("default"))) void libfptr_set_single_setting(atol_handle handle, const wchar_t* name,
                                                                      const wchar_t* value) {
  std::lock_guard guard(g_mutex);
  LogLine line(ATOL_EXPORT_SET_SINGLE_SETTING);
  auto n = bounded_text(name);
  auto v = bounded_text(value);
  // A refused text is logged as empty.
  line.field("name", to_utf8_lossy(n.value_or(L""))).field("value", to_utf8_lossy(v.value_or(L"")));
  Knob knob;
  Session* s = begin_call(ATOL_EXPORT_SET_SINGLE_SETTING, handle, std::nullopt, line, &knob);
  // The setting is stored only when both texts had their NUL within kMaxTextUnits and the handle
  // is live.
  if (s != nullptr && n && v) s->settings[*n] = *v;
  if (!n || !v) line.field("error", "a text without its NUL");
  line.write();
  at_moment(knob, When::After, ATOL_EXPORT_SET_SINGLE_SETTING);
}

__attribute__((visibility("default"))) int libfptr_apply_single_settings(atol_handle handle) {
  return run_export(ATOL_EXPORT_APPLY_SINGLE_SETTINGS, Command::ApplySettings, handle);
}

__attribute__((visibility("default"))) int libfptr_open(atol_handle handle) {
  return run_export(ATOL_EXPORT_OPEN, Command::Open, handle);
}

__attribute__((visibility("default"))) void libfptr_set_param_int(atol_handle handle, int param, unsigned int value) {
  // The log line is made and filled before set_param takes g_mutex; set_param then adds the handle
  // and knob.
  LogLine line(ATOL_EXPORT_SET_PARAM_INT);
  line.field("param", param).field("value", value);
  set_param(ATOL_EXPORT_SET_PARAM_INT, handle, param, Value(value), line);
}

__attribute__((visibility("default"))) void libfptr_set_param_bool(atol_handle handle, int param, int value) {
  LogLine line(ATOL_EXPORT_SET_PARAM_BOOL);
  line.field("param", param).field("value", value != 0);
  set_param(ATOL_EXPORT_SET_PARAM_BOOL, handle, param, Value(value != 0), line);
}

__attribute__((visibility("default"))) void libfptr_set_param_double(atol_handle handle, int param, double value) {
  LogLine line(ATOL_EXPORT_SET_PARAM_DOUBLE);
  line.field("param", param).field("value", value);
  set_param(ATOL_EXPORT_SET_PARAM_DOUBLE, handle, param, Value(value), line);
}

__attribute__((visibility("default"))) void libfptr_set_param_str(atol_handle handle, int param,
                                                                 const wchar_t* value) {
  LogLine line(ATOL_EXPORT_SET_PARAM_STR);
  auto text = bounded_text(value);
  line.field("param", param).field("value", to_utf8_lossy(text.value_or(L"")));
  // A refused text returns before the lock, the handle check and the knob, and nothing is stored.
  if (!text) {
    line.field("error", "a text without its NUL").write();
    return;
  }
  set_param(ATOL_EXPORT_SET_PARAM_STR, handle, param, Value(*text), line);
}

__attribute__((visibility("default"))) unsigned int libfptr_get_param_int(atol_handle handle, int param) {
  return get_param<unsigned>(ATOL_EXPORT_GET_PARAM_INT, handle, param, 0u);
}

__attribute__((visibility("default"))) int libfptr_get_param_bool(atol_handle handle, int param) {
  return get_param<bool>(ATOL_EXPORT_GET_PARAM_BOOL, handle, param, false) ? 1 : 0;
}

__attribute__((visibility("default"))) double libfptr_get_param_double(atol_handle handle, int param) {
  return get_param<double>(ATOL_EXPORT_GET_PARAM_DOUBLE, handle, param, 0.0);
}

__attribute__((visibility("default"))) int libfptr_get_param_str(atol_handle handle, int param, wchar_t* buffer,
                                                                int size) {
  std::lock_guard guard(g_mutex);
  LogLine line(ATOL_EXPORT_GET_PARAM_STR);
  // The value is looked up as in get_param, then knobs can replace the text (units), drop the
  // terminator (no_nul) or override the returned size (size).
  line.field("param", param).field("size", size);
  Knob knob;
  std::wstring value;
  int result = 0;
  if (Session* s = begin_call(ATOL_EXPORT_GET_PARAM_STR, handle, param, line, &knob)) {
    auto it = s->out.find(param);
    if (it == s->out.end()) {
      line.field("error", "no command left this parameter");
    } else if (const auto* text = std::get_if<std::wstring>(&it->second)) {
      value = *text;
      // Value length plus the NUL, so "ABC" gives 4.
      result = static_cast<int>(value.size()) + 1;
    } else {
      line.field("error", "the parameter has another type");
    }
  }
  // units replaces the value even when no command left the parameter, and the result follows its
  // length.
  if (knob.units) value.assign(knob.units->begin(), knob.units->end());
  if (knob.units) result = static_cast<int>(value.size()) + 1;
  // A null buffer or a size of 0 or less gets nothing written, but the result is still returned.
  std::size_t room = buffer == nullptr || size <= 0 ? 0 : static_cast<std::size_t>(size);
  if (knob.no_nul) {
    // The whole buffer holds characters: the value, then digits up to its end.
    for (std::size_t i = 0; i < room; ++i) buffer[i] = i < value.size() ? value[i] : L'9';
  } else if (room > 0) {
    // Truncates to leave room for the NUL: "ABCDEF" into size 4 writes "ABC" and still returns 7.
    std::size_t n = std::min(value.size(), room - 1);
    std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = L'\0';
  }
  // size overrides every result computed before it.
  if (knob.size) result = *knob.size;
  line.field("value", to_utf8_lossy(value)).field("result", result).write();
  at_moment(knob, When::After, ATOL_EXPORT_GET_PARAM_STR);
  return result;
}

__attribute__((visibility("default"))) int libfptr_query_data(atol_handle handle) {
  return run_export(ATOL_EXPORT_QUERY_DATA, Command::QueryData, handle);
}

__attribute__((visibility("default"))) int libfptr_fn_query_data(atol_handle handle) {
  return run_export(ATOL_EXPORT_FN_QUERY_DATA, Command::FnQueryData, handle);
}

__attribute__((visibility("default"))) int libfptr_operator_login(atol_handle handle) {
  return run_export(ATOL_EXPORT_OPERATOR_LOGIN, Command::OperatorLogin, handle);
}

__attribute__((visibility("default"))) int libfptr_open_shift(atol_handle handle) {
  return run_export(ATOL_EXPORT_OPEN_SHIFT, Command::OpenShift, handle);
}

__attribute__((visibility("default"))) int libfptr_report(atol_handle handle) {
  return run_export(ATOL_EXPORT_REPORT, Command::Report, handle);
}

__attribute__((visibility("default"))) int libfptr_open_receipt(atol_handle handle) {
  return run_export(ATOL_EXPORT_OPEN_RECEIPT, Command::OpenReceipt, handle);
}

__attribute__((visibility("default"))) int libfptr_registration(atol_handle handle) {
  return run_export(ATOL_EXPORT_REGISTRATION, Command::Registration, handle);
}

__attribute__((visibility("default"))) int libfptr_payment(atol_handle handle) {
  return run_export(ATOL_EXPORT_PAYMENT, Command::Payment, handle);
}

__attribute__((visibility("default"))) int libfptr_close_receipt(atol_handle handle) {
  return run_export(ATOL_EXPORT_CLOSE_RECEIPT, Command::CloseReceipt, handle);
}

__attribute__((visibility("default"))) int libfptr_check_document_closed(atol_handle handle) {
  return run_export(ATOL_EXPORT_CHECK_DOCUMENT_CLOSED, Command::CheckDocumentClosed, handle);
}

__attribute__((visibility("default"))) int libfptr_continue_print(atol_handle handle) {
  return run_export(ATOL_EXPORT_CONTINUE_PRINT, Command::ContinuePrint, handle);
}

}  // extern "C"

// Each export has exactly the type the driver looks it up with.
static_assert(std::is_same_v<decltype(&libfptr_create), atol_create_fn>);
static_assert(std::is_same_v<decltype(&libfptr_destroy), atol_destroy_fn>);
static_assert(std::is_same_v<decltype(&libfptr_close), atol_command_fn>);
static_assert(std::is_same_v<decltype(&libfptr_set_single_setting), atol_set_single_setting_fn>);
static_assert(std::is_same_v<decltype(&libfptr_apply_single_settings), atol_command_fn>);
static_assert(std::is_same_v<decltype(&libfptr_open), atol_command_fn>);
static_assert(std::is_same_v<decltype(&libfptr_set_param_int), atol_set_param_int_fn>);
static_assert(std::is_same_v<decltype(&libfptr_set_param_bool), atol_set_param_bool_fn>);
static_assert(std::is_same_v<decltype(&libfptr_set_param_double), atol_set_param_double_fn>);
static_assert(std::is_same_v<decltype(&libfptr_set_param_str), atol_set_param_str_fn>);
static_assert(std::is_same_v<decltype(&libfptr_get_param_int), atol_get_param_int_fn>);
static_assert(std::is_same_v<decltype(&libfptr_get_param_bool), atol_get_param_bool_fn>);
static_assert(std::is_same_v<decltype(&libfptr_get_param_double), atol_get_param_double_fn>);
static_assert(std::is_same_v<decltype(&libfptr_get_param_str), atol_get_param_str_fn>);
static_assert(std::is_same_v<decltype(&libfptr_query_data), atol_command_fn>);
static_assert(std::is_same_v<decltype(&libfptr_continue_print), atol_command_fn>);
