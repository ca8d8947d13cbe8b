#pragma once
// One JSON line per call into the library, appended to the file named by BROVIK_ATOL_LOG:
// {"pid":…,"call":"libfptr_…", the arguments, "result":…, and "error"/"knob" when they apply}.
#include <cstdint>
#include <memory>
#include <string_view>

namespace atol_stand_in {

class LogLine {
 public:
  explicit LogLine(std::string_view call);
  ~LogLine();
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;

  LogLine& field(std::string_view key, std::int64_t value);
  LogLine& field(std::string_view key, std::uint64_t value);
  LogLine& field(std::string_view key, int value) { return field(key, std::int64_t{value}); }
  LogLine& field(std::string_view key, unsigned value) { return field(key, std::uint64_t{value}); }
  LogLine& field(std::string_view key, double value);
  LogLine& field(std::string_view key, bool value);
  LogLine& field(std::string_view key, std::string_view text);
  LogLine& field(std::string_view key, const char* text) { return field(key, std::string_view(text)); }

  // Appends the line; later fields are ignored.
  void write();

 private:
  bool key(std::string_view key);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace atol_stand_in
