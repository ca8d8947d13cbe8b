#pragma once
// The program's one failure value: every server, session, checkout and store operation
// returns it. Whatever failed, the cashier sees one fixed Russian sentence.
#include <string>
#include <string_view>
#include <variant>

#include "base/secret.hpp"

namespace brovik {

class SignInError {
 public:
  // An ordinary failure, carrying one of the fixed sentences of an area's texts.hpp.
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  // The session no longer covers what was asked (expired, another account, a foreign store).
  struct SessionInvalid {
    friend bool operator==(const SessionInvalid&, const SessionInvalid&) = default;
  };
  // A password sign-in needs the two-factor code.
  struct CodeRequired {
    friend bool operator==(const CodeRequired&, const CodeRequired&) = default;
  };
  // A Yandex sign-in needs a two-factor code; the challenge goes back with it and is never shown.
  struct ChallengeRequired {
    Secret challenge;
    friend bool operator==(const ChallengeRequired&, const ChallengeRequired&) = default;
  };
  using Kind = std::variant<Message, SessionInvalid, CodeRequired, ChallengeRequired>;

  static SignInError message(std::string_view text) { return SignInError(Message{std::string(text)}); }
  static SignInError session_invalid() { return SignInError(SessionInvalid{}); }
  static SignInError code_required() { return SignInError(CodeRequired{}); }
  static SignInError challenge_required(Secret challenge) {
    return SignInError(ChallengeRequired{std::move(challenge)});
  }

  const Kind& kind() const { return kind_; }
  template <class K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }

  // The sentence the window shows.
  std::string_view display() const;

  friend bool operator==(const SignInError&, const SignInError&) = default;

 private:
  explicit SignInError(Kind kind) : kind_(std::move(kind)) {}
  Kind kind_;
};

}  // namespace brovik
