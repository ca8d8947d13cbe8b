/*
 * Turns a JSON read failure into the cashier's single unsupported-format sign-in error.
 */
#include "model/json/error.hpp"

namespace brovik::json {

SignInError format_failure(const JsonError& error) {
  // Only line and column survive as the cause; the message and os_error are dropped.
  return SignInError::unsupported_format().with_cause(FailureCause::json(error.line, error.column));
}

}  // namespace brovik::json
