#pragma once
// A cash sale on a register, as the receipt job asks it of a driver. The drivers live in the
// receipt job's child only, under the register journal's lock that the child holds.
//
// In print mode a driver runs every check that needs nothing from the new document first
// (the shift, the registration's INN, the fiscal storage, no document left open, the tax
// system, the VAT rate, the prices, a free document number, the clock), then calls the
// boundary hook with what the fiscal storage shows, and only after the hook has succeeded
// sends its first document command. So a failure before the hook has provably sent nothing
// that can open or register a document, and the journal's row written by the hook precedes
// anything the register does.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "model/intent.hpp"
#include "model/receipt.hpp"
#include "model/register_records.hpp"

namespace brovik::fiscal {

// The fiscal storage numbers its documents in 32 bits, and a receipt's number must stay there.
inline constexpr std::uint64_t kMaxDocumentNumber = 4'294'967'295;

enum class SaleMode {
  Check,     // check that the register can sell the intent now; nothing is printed
  Print,     // register and print the intent's receipt
  Continue,  // finish the journaled receipt (its printing), given that receipt
};

// What the register's fiscal storage shows just before the first document command.
struct DocumentStart {
  std::string storage_serial;
  std::uint64_t last_document = 0;
  friend bool operator==(const DocumentStart&, const DocumentStart&) = default;
};

// Called once, just before the first document command; a failure ends the sale with its text
// before anything is sent.
using BeforeFirstDocument = std::function<Result<void, std::string>(const DocumentStart&)>;

// How the service that a register is reached through was done with the document command: it
// answered, whatever the answer says; or the command never left this computer (the connection
// refused), so the register got nothing.
enum class CommandEnd { Answered, NeverSent };

// Called once the service can do nothing more with the document command, as `CommandEnd` tells,
// before anything is done with the outcome; never for a command it may still carry out (a
// time-out, a connection dropped once made). A failure ends the sale with its text.
using DocumentFinished = std::function<Result<void, std::string>(CommandEnd)>;

struct SaleRequest {
  SaleMode mode = SaleMode::Check;
  const checkout::Receipt* journaled = nullptr;  // Continue: the journaled receipt
  BeforeFirstDocument before_first_document;     // Print
  DocumentFinished document_finished;            // Print, for a driver that has one
};

// A receipt (Print, Continue), none (Check), or one of the register side's fixed texts.
using SaleResult = Result<std::optional<checkout::Receipt>, std::string>;

// Chooses the driver by the register family of the intent's connection.
SaleResult sell_on_device(const Intent& intent, const SaleRequest& request);

// What a register shows, read without sending anything, about a receipt whose first document
// command may or may not have left a document.
struct Reconciliation {
  enum class Outcome {
    NothingRegistered,  // no document since the boundary and none open: nothing was made
    Registered,         // the register's last receipt is this sale: `receipt` holds it
    // Exactly one document since the boundary, closed, in the same fiscal storage, and the
    // shift still running: the sale's receipt, numbered `document_number`, whose fiscal sign and
    // shift number the register does not tell; the cashier reads them off the paper.
    RegisteredUnread,
    Unknown,  // anything else: the register must be checked by hand
  };
  explicit Reconciliation(Outcome found = Outcome::Unknown, std::optional<checkout::Receipt> registered = std::nullopt,
                          std::uint64_t unread_document = 0)
      : outcome(found), receipt(std::move(registered)), document_number(unread_document) {}
  Outcome outcome;
  std::optional<checkout::Receipt> receipt;
  std::uint64_t document_number;  // RegisteredUnread
  friend bool operator==(const Reconciliation&, const Reconciliation&) = default;
};

// Compares the register with what was recorded at the boundary. A failure to read the
// register is its text.
Result<Reconciliation, std::string> reconcile_on_device(const Intent& intent, const DocumentStart& recorded);

// How long to wait before the register's reading may settle a document command that got no
// answer, and how far apart the two readings that must then agree are. Only a register reached
// through a service that can still act on an accepted request after its client gave up has
// one; for the others the reading settles such a command at once.
struct SettleWait {
  std::chrono::milliseconds settle{0};
  std::chrono::milliseconds recheck{0};
};
std::optional<SettleWait> unanswered_settle_wait(FiscalKind kind);

// The checks of a print that need nothing from the new document, common to both drivers: the
// tax system and the VAT rate chosen, every line priced, a document number left after the
// last one (the receipt's number must stay within the fiscal storage's 32 bits), a storage
// serial of 1 to 32 digits, and a clock (`now`, Unix seconds) that a receipt may be stamped
// with. The device text otherwise.
Result<void, std::string> check_before_document(const Intent& intent, const DocumentStart& start, std::uint64_t now);

}  // namespace brovik::fiscal
