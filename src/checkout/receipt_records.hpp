#pragma once
// The receipt job's request and reply between the checkout worker and the "--receipt-job"
// child; the receipt itself is model/receipt.hpp.
#include <array>
#include <cstdint>
#include <optional>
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
// the journal's lock, so this one did not start.
enum class ProblemKind { OpenShift, Organization, Tax, OpenDocument, Connection, Unknown, Busy };

// The job owns the register password handed on by the checkout worker.
struct ReceiptJob {
  Intent intent;
  ReceiptAction action = ReceiptAction::Preflight;
  Secret password;
  friend bool operator==(const ReceiptJob&, const ReceiptJob&) = default;
};

// The child writes `ok` true without a problem on success (with or without a receipt), and
// `ok` false with a problem and no receipt on failure.
struct ReceiptReply {
  std::optional<ProblemKind> problem;
  std::optional<Receipt> receipt;
  bool ok = false;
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
  };
};

;

template <>
struct RecordSpec<checkout::ReceiptJob> {
  static constexpr std::string_view name = "ReceiptJob";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("intent", &checkout::ReceiptJob::intent),
      required("action", &checkout::ReceiptJob::action),
      required("password", &checkout::ReceiptJob::password),
  };
};

template <>
struct RecordSpec<checkout::ReceiptReply> {
  static constexpr std::string_view name = "ReceiptReply";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      optional("problem", &checkout::ReceiptReply::problem),
      optional("receipt", &checkout::ReceiptReply::receipt),
      required("ok", &checkout::ReceiptReply::ok),
  };
};

}  // namespace brovik::json
