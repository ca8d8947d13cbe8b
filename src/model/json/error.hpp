#pragma once
#include <cstddef>
#include <string>

#include "base/sign_in_error.hpp"

namespace brovik::json {

// What went wrong while reading or writing a record's JSON form. Never shown to the
// cashier: callers report the one "unsupported format" text instead.
struct JsonError {
  std::string message;
  std::size_t line = 0;    // 1-based; 0 for a write error
  std::size_t column = 0;  // 1-based, in bytes
  int os_error = 0;        // errno of a failed write to standard output or a pipe
};

// The one format failure the cashier sees for a text that does not read as its record, with
// where reading stopped kept as its cause.
SignInError format_failure(const JsonError& error);

}  // namespace brovik::json
