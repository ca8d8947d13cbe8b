#pragma once
// Reading one record from the body of a web-service answer. A body that does not read as
// the whole record is the one format text; nothing of it is used.
#include <cstddef>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/json/json.hpp"

namespace brovik::api {

// No answer of the web service is read beyond 8 MiB.
inline constexpr std::size_t kMaxResponseBytes = 8 * 1024 * 1024;

template <class T>
Result<T, SignInError> read_reply(std::string_view body) {
  if (body.size() > kMaxResponseBytes) return fail(SignInError::unsupported_format());
  auto record = json::from_json_bytes<T>(body);
  if (!record) return fail(json::format_failure(record.error()));
  return std::move(record).value();
}

}  // namespace brovik::api
