#pragma once
// The register's side of every command: what it checks in the parameters set before the
// command, what it does to its state, and what it leaves to be read afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "register_state.hpp"

namespace atol_stand_in {

// A parameter's value as it was set or left: integer, boolean, double or text.
using Value = std::variant<unsigned, bool, double, std::wstring>;
enum class Kind { Int, Bool, Double, Text };

// The type of each parameter the program uses; nothing for a number the register does not know.
std::optional<Kind> param_kind(int param);

// One driver handle: the settings, the connection, the parameters of the next command and
// the values the last command left. The register's own state is not here but in the file.
struct Session {
  std::uint64_t id = 0;
  std::map<std::wstring, std::wstring> settings;  // set, waiting for apply_single_settings
  std::map<std::wstring, std::wstring> applied;
  bool connected = false;
  std::map<int, Value> in;
  std::map<int, Value> out;
  std::optional<Cashier> cashier;  // from operator_login, for the documents that follow
};

enum class Command {
  Close,
  ApplySettings,
  Open,
  QueryData,
  FnQueryData,
  OperatorLogin,
  OpenShift,
  Report,
  OpenReceipt,
  Registration,
  Payment,
  CloseReceipt,
  CheckDocumentClosed,
  ContinuePrint,
};

struct Outcome {
  int result = 0;
  std::string error;  // why the register refused, for the log
};

// Whether the command reads or changes the register's state.
bool needs_register(Command command);

// The query type the command is about, when it has one: it selects knobs.
std::optional<long> command_selector(Command command, const Session& session);

// `reg` is the loaded register when needs_register(command); `changed` tells the caller to save it.
Outcome run_command(Command command, Session& session, Register* reg, std::uint64_t now, bool* changed);

}  // namespace atol_stand_in
