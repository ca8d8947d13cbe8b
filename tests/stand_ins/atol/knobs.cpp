/*
 * Looks up the fault-injection entry for one export call by rereading and parsing the file named
 * by BROVIK_ATOL_KNOBS on every find_knob, trying the "name:selector" key before the plain name.
 * The first key present decides. Its skip/times window is counted in process-wide state that
 * resets whenever the file's text changes, and only a call inside the window gets a Knob. Problems
 * in the entry's members go into the lookup's error rather than stopping the read.
 */
#include "knobs.hpp"

#include <rapidjson/document.h>

#include <cstdlib>

#include "files.hpp"

namespace atol_stand_in {

namespace {

// read_capped returns nothing for a file over 1 MiB, and find_knob then reports it as unreadable.
constexpr std::size_t kMaxKnobsBytes = 1024 * 1024;

// Counts of matching calls per entry, for "skip" and "times"; kept for one file content.
std::string g_last_text;
// Keyed by the matched key, so "name:5" and "name" count apart. Every lookup that reaches
// in_window adds one, inside the window or not.
std::map<std::string, std::uint64_t> g_seen;

When read_when(const rapidjson::Value& v, std::string* error) {
  if (!v.IsString()) return *error = "\"hang\" and \"crash\" take \"before\" or \"after\"", When::Never;
  std::string_view s = v.GetString();
  if (s == "before") return When::Before;
  if (s == "after") return When::After;
  *error = "\"hang\" and \"crash\" take \"before\" or \"after\"";
  return When::Never;
}

std::optional<int> read_int(const rapidjson::Value& v, std::string* error) {
  if (v.IsInt()) return v.GetInt();
  *error = "a result code must be an integer";
  return std::nullopt;
}

// Checked in this order so a JSON boolean stays bool, 5 becomes int64 and 5.5 becomes double.
// Arrays, objects and null give nothing.
std::optional<KnobValue> read_value(const rapidjson::Value& v) {
  if (v.IsBool()) return KnobValue(v.GetBool());
  if (v.IsInt64()) return KnobValue(v.GetInt64());
  if (v.IsUint64()) return KnobValue(static_cast<std::int64_t>(v.GetUint64()));
  if (v.IsNumber()) return KnobValue(v.GetDouble());
  if (v.IsString()) return KnobValue(std::string(v.GetString(), v.GetStringLength()));
  return std::nullopt;
}

// Each bad member overwrites `error`, so only the last problem's message is kept, while the knob
// still carries the members that did read.
Knob read_knob(std::string key, const rapidjson::Value& entry, std::string* error) {
  Knob knob;
  knob.key = std::move(key);
  for (const auto& m : entry.GetObject()) {
    std::string_view name = m.name.GetString();
    const rapidjson::Value& v = m.value;
    if (name == "fail") {
      knob.fail = read_int(v, error);
    } else if (name == "fail_after") {
      knob.fail_after = read_int(v, error);
    } else if (name == "skip_action") {
      knob.skip_action = v.IsBool() && v.GetBool();
    } else if (name == "hang") {
      knob.hang = read_when(v, error);
    } else if (name == "hang_seconds" && v.IsNumber()) {
      knob.hang_seconds = v.GetDouble();
    } else if (name == "crash") {
      knob.crash = read_when(v, error);
    } else if (name == "out" && v.IsObject()) {
      for (const auto& o : v.GetObject()) {
        auto value = read_value(o.value);
        char* end = nullptr;
        // The key must be a whole decimal number: "12" maps to parameter 12, while "" or "12a"
        // sets the error and drops that member.
        long param = std::strtol(o.name.GetString(), &end, 10);
        if (!value || end == o.name.GetString() || *end != '\0') {
          *error = "\"out\" maps parameter numbers to values";
        } else {
          knob.out[static_cast<int>(param)] = *value;
        }
      }
    } else if (name == "size") {
      knob.size = read_int(v, error);
    } else if (name == "no_nul") {
      knob.no_nul = v.IsBool() && v.GetBool();
    } else if (name == "units" && v.IsArray()) {
      auto& units = knob.units.emplace();
      for (const auto& u : v.GetArray()) units.push_back(u.IsUint() ? u.GetUint() : 0);
    } else if (name == "null_handle") {
      knob.null_handle = v.IsBool() && v.GetBool();
    } else if (name != "skip" && name != "times") {
      *error = "unknown knob \"" + std::string(name) + "\"";
    }
  }
  return knob;
}

// Whether this matching call falls inside the entry's "skip"/"times" window.
bool in_window(const std::string& key, const rapidjson::Value& entry) {
  // With skip 2 and times 1, calls counted 0 and 1 are skipped, call 2 applies (2 < 3), and call 3
  // on is outside. With no times, every call from 2 on applies.
  std::uint64_t seen = g_seen[key]++;
  auto skip = entry.FindMember("skip");
  auto times = entry.FindMember("times");
  std::uint64_t first = skip != entry.MemberEnd() && skip->value.IsUint64() ? skip->value.GetUint64() : 0;
  if (seen < first) return false;
  return times == entry.MemberEnd() || !times->value.IsUint64() || seen < first + times->value.GetUint64();
}

}  // namespace

KnobLookup find_knob(std::string_view name, std::optional<long> selector) {
  const char* path = std::getenv("BROVIK_ATOL_KNOBS");
  if (path == nullptr || *path == '\0') return {};
  bool missing = false;
  auto text = read_capped(path, kMaxKnobsBytes, &missing);
  if (!text) {
    if (missing) return {};
    return {std::nullopt, "the knobs file cannot be read"};
  }
  // Writing new text resets every count, while rewriting identical text does not.
  if (*text != g_last_text) {
    g_last_text = *text;
    g_seen.clear();
  }
  rapidjson::Document doc;
  doc.Parse(text->data(), text->size());
  if (doc.HasParseError() || !doc.IsObject()) return {std::nullopt, "the knobs file is not a JSON object"};
  std::vector<std::string> keys;
  if (selector) keys.push_back(std::string(name) + ":" + std::to_string(*selector));
  keys.emplace_back(name);
  const rapidjson::Value& knobs = doc;
  for (const std::string& key : keys) {
    auto it = knobs.FindMember(key.c_str());
    if (it == knobs.MemberEnd()) continue;
    if (!it->value.IsObject()) return {std::nullopt, "knob \"" + key + "\" is not an object"};
    // A present entry outside its window ends the search, so a skipped selected entry hides the
    // plain entry for this call.
    if (!in_window(key, it->value)) return {};
    KnobLookup found;
    found.knob = read_knob(key, it->value, &found.error);
    return found;
  }
  return {};
}

}  // namespace atol_stand_in
