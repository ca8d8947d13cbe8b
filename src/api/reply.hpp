#pragma once
// Reading one record from the body of a web-service answer. A body that does not read as
// the whole record is the one format text; nothing of it is used. The body comes through
// the one capped read (`read_response_capped`, api_client.hpp); a body past the cap here is
// refused for its size, with the size text, before a byte of it is parsed.
#include <cstddef>
#include <string_view>

#include "base/result.hpp"
#include "base/sign_in_error.hpp"
#include "model/json/json.hpp"

namespace brovik::api {

// No answer of the web service is read beyond 8 MiB.
inline constexpr std::size_t kMaxResponseBytes = 8 * 1024 * 1024;

// "Ответ Brovik превышает допустимый размер."
SignInError reply_too_large();

template <class T>
Result<T, SignInError> read_reply(std::string_view body) {
  if (body.size() > kMaxResponseBytes) return fail(reply_too_large());
  auto record = json::from_json_bytes<T>(body);
  if (!record) return fail(json::format_failure(record.error()));
  return std::move(record).value();
}

}  // namespace brovik::api
