#pragma once
// Fault injection, read from the JSON file named by BROVIK_ATOL_KNOBS at every call, so a
// test can change the register's behaviour between any two calls. Entries are keyed by the
// export's name, or by "name:selector" to single out one query type (query_data,
// fn_query_data) or one parameter (get_param_*, set_param_*); the selected key wins.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace atol_stand_in {

enum class When { Never, Before, After };

// A value for a parameter a command leaves behind, converted to that parameter's type.
using KnobValue = std::variant<bool, std::int64_t, double, std::string>;

struct Knob {
  std::string key;                 // the entry that matched, for the log
  std::optional<int> fail;         // return this and do nothing
  std::optional<int> fail_after;   // do the work, then return this
  bool skip_action = false;        // return 0 and do nothing
  When hang = When::Never;         // sleep, before or after the work
  double hang_seconds = 3600;
  When crash = When::Never;        // SIGKILL the process, before or after the work
  std::map<int, KnobValue> out;    // values the command leaves, replacing the register's
  std::optional<int> size;         // get_param_str: the size returned
  bool no_nul = false;             // get_param_str: fill the buffer with no NUL
  std::optional<std::vector<std::uint32_t>> units;  // get_param_str: raw units written
  bool null_handle = false;        // create: leave the slot null
};

struct KnobLookup {
  std::optional<Knob> knob;
  std::string error;  // the knobs file cannot be read or does not hold knobs
};

// "skip": N lets the first N matching calls of this process through untouched; "times": N
// applies the entry to N calls after those. Counts start again whenever the file changes.
KnobLookup find_knob(std::string_view name, std::optional<long> selector);

}  // namespace atol_stand_in
