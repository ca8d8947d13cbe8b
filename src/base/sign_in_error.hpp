#pragma once
// The program's one failure value: every server, session, checkout and store operation
// returns it. Whatever failed, the cashier sees one fixed Russian sentence; what caused it
// (SQLite's result code, where a JSON text stopped being readable, the system's error) is
// kept beside it for tests and a debugger.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/secret.hpp"

namespace brovik {

// Where a failure came from. Never shown to the cashier and never compared: two failures
// with the same sentence are the same failure, whatever caused them.
struct FailureCause {
  enum class Source : std::uint8_t { Sqlite, Json, System };
  Source source = Source::System;
  int code = 0;             // SQLite's result code, or the system's errno
  std::size_t line = 0;     // JSON: 1-based line where reading stopped
  std::size_t column = 0;   // JSON: 1-based byte column where reading stopped

  static FailureCause sqlite(int code) { return {Source::Sqlite, code, 0, 0}; }
  static FailureCause json(std::size_t line, std::size_t column) { return {Source::Json, 0, line, column}; }
  static FailureCause system(int error) { return {Source::System, error, 0, 0}; }
  friend bool operator==(const FailureCause&, const FailureCause&) = default;
};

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
  // The register made the sale's receipt, numbered `document_number`, but cannot tell its fiscal
  // sign and shift number: the cashier types them from the printed receipt.
  struct RequisitesRequired {
    std::uint64_t document_number = 0;
    friend bool operator==(const RequisitesRequired&, const RequisitesRequired&) = default;
  };
  // The register's outcome of an operation that got no answer is unknown, and the service it is
  // reached through may still carry the operation out: nothing tells what it did before
  // `readable_from` (Unix seconds), when the register may be read. Shown as an unknown result
  // wherever the moment is not said.
  struct RegisterSettling {
    std::uint64_t readable_from = 0;
    friend bool operator==(const RegisterSettling&, const RegisterSettling&) = default;
  };
  using Kind = std::variant<Message, SessionInvalid, CodeRequired, ChallengeRequired, RequisitesRequired,
                            RegisterSettling>;

  static SignInError message(std::string_view text) { return SignInError(Message{std::string(text)}); }
  // The one failure of data that does not have the form it should.
  static SignInError unsupported_format();
  static SignInError session_invalid() { return SignInError(SessionInvalid{}); }
  static SignInError code_required() { return SignInError(CodeRequired{}); }
  static SignInError challenge_required(Secret challenge) {
    return SignInError(ChallengeRequired{std::move(challenge)});
  }
  static SignInError requisites_required(std::uint64_t document_number) {
    return SignInError(RequisitesRequired{document_number});
  }
  static SignInError register_settling(std::uint64_t readable_from) {
    return SignInError(RegisterSettling{readable_from});
  }

  const Kind& kind() const { return kind_; }
  template <class K>
  bool is() const {
    return std::holds_alternative<K>(kind_);
  }

  // The sentence the window shows.
  std::string_view display() const;

  SignInError with_cause(FailureCause cause) && {
    cause_ = cause;
    return std::move(*this);
  }
  const std::optional<FailureCause>& cause() const { return cause_; }

  friend bool operator==(const SignInError& a, const SignInError& b) { return a.kind_ == b.kind_; }

 private:
  // Built in place: a kind moved in through a temporary variant makes GCC see the number of
  // RequisitesRequired read uninitialised in every other kind's move.
  template <class K>
  explicit SignInError(K kind) : kind_(std::in_place_type<K>, std::move(kind)) {}
  Kind kind_;
  std::optional<FailureCause> cause_;
};

}  // namespace brovik
