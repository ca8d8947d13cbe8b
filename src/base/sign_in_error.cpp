/*
 * Builds the shared format failure and picks the sentence each failure kind shows: a Message shows
 * its own stored text, while every other kind maps to one fixed sentence from texts.hpp, whatever
 * data it carries.
 */
#include "base/sign_in_error.hpp"

#include "base/texts.hpp"

namespace brovik {

SignInError SignInError::unsupported_format() { return message(text::unsupported_format); }

std::string_view SignInError::display() const {
  struct Visitor {
    // The view points into this error's own string, so it stays valid only while the error lives
    // unchanged.
    std::string_view operator()(const Message& m) const { return m.text; }
    std::string_view operator()(const SessionInvalid&) const { return text::session_invalid; }
    std::string_view operator()(const CodeRequired&) const { return text::code_required; }
    std::string_view operator()(const ChallengeRequired&) const { return text::challenge_required; }
    std::string_view operator()(const RequisitesRequired&) const { return text::receipt_requisites_required; }
    // The moment in readable_from is not named here; only the unknown-result sentence is shown.
    std::string_view operator()(const RegisterSettling&) const { return text::register_result_unknown; }
  };
  return std::visit(Visitor{}, kind_);
}

}  // namespace brovik
