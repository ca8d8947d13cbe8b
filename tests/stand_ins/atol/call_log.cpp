/*
 * Builds one JSON object per call in memory with rapidjson and appends it as one line to the file
 * named by BROVIK_ATOL_LOG. The constructor opens the object with pid and call, field adds
 * key/value pairs, and write closes the object, after which key refuses any more.
 */
#include "call_log.hpp"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "files.hpp"

namespace atol_stand_in {

struct LogLine::Impl {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer{buffer};
  // Set by write; from then on key refuses, so fields added later are dropped.
  bool written = false;
};

LogLine::LogLine(std::string_view call) : impl_(std::make_unique<Impl>()) {
  impl_->writer.StartObject();
  // pid and call come first in every line, before the caller's fields.
  field("pid", std::int64_t{::getpid()});
  field("call", call);
}

LogLine::~LogLine() = default;

bool LogLine::key(std::string_view key) {
  if (impl_->written) return false;
  impl_->writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
  return true;
}

LogLine& LogLine::field(std::string_view key, std::int64_t value) {
  if (this->key(key)) impl_->writer.Int64(value);
  return *this;
}

LogLine& LogLine::field(std::string_view key, std::uint64_t value) {
  if (this->key(key)) impl_->writer.Uint64(value);
  return *this;
}

LogLine& LogLine::field(std::string_view key, double value) {
  if (!this->key(key)) return *this;
  // JSON has no infinity or NaN: the log says what the driver passed in words.
  if (std::isfinite(value)) {
    impl_->writer.Double(value);
  } else {
    // NaN is written as "nan", positive infinity as "inf", negative as "-inf", all as strings.
    impl_->writer.String(std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf");
  }
  return *this;
}

LogLine& LogLine::field(std::string_view key, bool value) {
  if (this->key(key)) impl_->writer.Bool(value);
  return *this;
}

LogLine& LogLine::field(std::string_view key, std::string_view text) {
  if (this->key(key)) impl_->writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  return *this;
}

void LogLine::write() {
  if (impl_->written) return;
  impl_->written = true;
  impl_->writer.EndObject();
  const char* path = std::getenv("BROVIK_ATOL_LOG");
  // With the variable unset or empty the line is built and dropped.
  if (path == nullptr || *path == '\0') return;
  append_line(path, std::string_view(impl_->buffer.GetString(), impl_->buffer.GetSize()));
}

}  // namespace atol_stand_in
