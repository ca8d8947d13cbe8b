#pragma once
// The receipt job's request and reply between the checkout worker and the "--receipt-job"
// child; the receipt itself is model/receipt.hpp.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/secret.hpp"
#include "model/intent.hpp"
#include "model/json/record.hpp"
#include "model/receipt.hpp"

namespace brovik::checkout {

enum class ReceiptAction {
  Preflight,  // check that the register can sell the intent now; nothing is printed
  Print,
  Resume,  // Print again, for a checkout that already asked for its receipt once
  Ack,     // the sale is stored: clear the register journal's entry
};

// Why a job failed; the parent shows one fixed text for each. Unknown is kept for a job that
// leaves the register journal holding an operation without a confirmed outcome; a failure
// that provably sent nothing is Connection (or its own kind). Busy: another register job held
// the journal's lock, so this one did not start. Requisites: the register made the operation's
// receipt and cannot tell its fiscal sign and shift number; the reply's `document` is its number.
enum class ProblemKind { OpenShift, Organization, Tax, OpenDocument, Connection, Unknown, Busy, Requisites };

// The job owns the register password handed on by the checkout worker. `requisites`, typed by the
// cashier from a printed receipt, go only with a Resume of the operation whose row waits for them.
struct ReceiptJob {
  Intent intent;
  ReceiptAction action = ReceiptAction::Preflight;
  Secret password;
  std::optional<PrintedRequisites> requisites;
  friend bool operator==(const ReceiptJob&, const ReceiptJob&) = default;
};

// The child writes `ok` true without a problem on success (with or without a receipt), and
// `ok` false with a problem and no receipt on failure; with the problem Requisites, `document`
// is the number of the receipt whose requisites are wanted. An Unknown with `readable_from`
// was not read at all: the register's service may still carry the operation out until then
// (Unix seconds).
struct ReceiptReply {
  std::optional<ProblemKind> problem;
  std::optional<Receipt> receipt;
  bool ok = false;
  std::optional<std::uint64_t> document;
  std::optional<std::uint64_t> readable_from;
  friend bool operator==(const ReceiptReply&, const ReceiptReply&) = default;
};

}  // namespace brovik::checkout

namespace brovik::json {

template <>
struct EnumSpec<checkout::ReceiptAction> {
  static constexpr std::string_view name = "ReceiptAction";
  static constexpr std::array names{
      std::pair{checkout::ReceiptAction::Preflight, std::string_view("Preflight")},
      std::pair{checkout::ReceiptAction::Print, std::string_view("Print")},
      std::pair{checkout::ReceiptAction::Resume, std::string_view("Resume")},
      std::pair{checkout::ReceiptAction::Ack, std::string_view("Ack")},
  };
};

template <>
struct EnumSpec<checkout::ProblemKind> {
  static constexpr std::string_view name = "ProblemKind";
  static constexpr std::array names{
      std::pair{checkout::ProblemKind::OpenShift, std::string_view("OpenShift")},
      std::pair{checkout::ProblemKind::Organization, std::string_view("Organization")},
      std::pair{checkout::ProblemKind::Tax, std::string_view("Tax")},
      std::pair{checkout::ProblemKind::OpenDocument, std::string_view("OpenDocument")},
      std::pair{checkout::ProblemKind::Connection, std::string_view("Connection")},
      std::pair{checkout::ProblemKind::Unknown, std::string_view("Unknown")},
      std::pair{checkout::ProblemKind::Busy, std::string_view("Busy")},
      std::pair{checkout::ProblemKind::Requisites, std::string_view("Requisites")},
  };
};

// A member the protocol gained after its first form, kept out of the field list so that a
// request or reply without it keeps that form byte for byte: read once where its key stands
// (every other unknown key is checked for its form and dropped), written only when present.
template <class T>
struct LaterMember {
  std::string_view key;  // its JSON text needs no escape
  template <class R>
  bool read(R& r, std::optional<T>& member, std::string_view found) const {
    if (found != key) return r.skip_value();
    if (member) return r.fail("duplicate field `" + std::string(key) + "`");
    T value{};
    if (!read_value(r, value)) return false;
    member = std::move(value);
    return true;
  }
  template <class W>
  void write(W& w, const std::optional<T>& member) const {
    if (!member) return;
    w.raw(",\"");
    w.raw(key);
    w.raw("\":");
    write_value(w, *member);
  }
};

template <>
struct RecordSpec<checkout::ReceiptJob> {
  static constexpr std::string_view name = "ReceiptJob";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr Hooks hooks{.write_extra = true};
  static constexpr auto fields = std::tuple{
      required("intent", &checkout::ReceiptJob::intent),
      required("action", &checkout::ReceiptJob::action),
      required("password", &checkout::ReceiptJob::password),
  };
  // Only a job that carries typed requisites names them.
  static constexpr LaterMember<checkout::PrintedRequisites> requisites{"requisites"};

  template <class R>
  static bool read_unknown(R& r, checkout::ReceiptJob& job, std::string_view key) {
    return requisites.read(r, job.requisites, key);
  }
  template <class W>
  static void write_extra(W& w, const checkout::ReceiptJob& job) {
    requisites.write(w, job.requisites);
  }
};

template <>
struct RecordSpec<checkout::ReceiptReply> {
  static constexpr std::string_view name = "ReceiptReply";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr Hooks hooks{.write_extra = true};
  static constexpr auto fields = std::tuple{
      optional("problem", &checkout::ReceiptReply::problem),
      optional("receipt", &checkout::ReceiptReply::receipt),
      required("ok", &checkout::ReceiptReply::ok),
  };
  // Only the reply that names a receipt carries its number, and only the one that waits for the
  // register's service the moment it may be read.
  static constexpr LaterMember<std::uint64_t> document{"document"};
  static constexpr LaterMember<std::uint64_t> readable_from{"readable_from"};

  template <class R>
  static bool read_unknown(R& r, checkout::ReceiptReply& reply, std::string_view key) {
    if (key == readable_from.key) return readable_from.read(r, reply.readable_from, key);
    return document.read(r, reply.document, key);
  }
  template <class W>
  static void write_extra(W& w, const checkout::ReceiptReply& reply) {
    document.write(w, reply.document);
    readable_from.write(w, reply.readable_from);
  }
};

}  // namespace brovik::json
