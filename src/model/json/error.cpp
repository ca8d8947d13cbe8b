#include "model/json/error.hpp"

#include "base/texts.hpp"

namespace brovik::json {

SignInError format_failure(const JsonError& error) {
  return SignInError::message(text::unsupported_format).with_cause(FailureCause::json(error.line, error.column));
}

}  // namespace brovik::json
