#pragma once
// The register journal: a small SQLite database of its own in the data folder
// ("device-journal.sqlite3"), in which the two children that talk to a register (the receipt
// job and the fiscal job) write down what they are about to ask of the register before they
// ask it, and clear it once the register has confirmed the outcome. An entry left behind by
// a crash, a kill or a lost reply blocks every further operation on that register until its
// outcome is known, so an operation whose result the register has not confirmed is never
// sent twice.
//
// The journal also serialises register work across processes: it is opened under an
// exclusive lock on "device.lock", taken without waiting, so at most one child of the user
// drives any register at a time.
//
// Each register has its own entries under its device key (family and serial number), at most
// one shift command and one receipt each:
//
//   shift command: none -> recorded (just before the command is sent) -> none (confirmed)
//   receipt:       none -> journaled, no result (just before the first document command)
//                       -> journaled with the register's receipt -> none (the sale is stored)
//
// Only child processes open the journal; the window's process never does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "model/json/record.hpp"
#include "model/receipt.hpp"
#include "model/register_records.hpp"
#include "platform/file_lock.hpp"
#include "store/sqlite.hpp"

namespace brovik::fiscal {

// Every failure is one of the register side's fixed texts (model/texts.hpp, store/texts.hpp).
template <class T>
using JournalResult = Result<T, std::string>;

// A document the register made for a journaled operation and could not describe: its number,
// and when the register was read (the time the receipt is stamped with once it is completed).
struct UnreadDocument {
  std::uint64_t document_number = 0;
  std::uint64_t read_at = 0;
  friend bool operator==(const UnreadDocument&, const UnreadDocument&) = default;
};

// The journaled receipt of one checkout operation.
struct Record {
  std::string operation;  // the checkout operation id; also the row's operation_id
  std::uint64_t client = 0;
  std::uint64_t user = 0;
  std::uint64_t warehouse = 0;
  std::string hash;  // the fingerprint of the checkout's intent (the receipt job's)
  std::optional<checkout::Receipt> result;  // none until the register has reported the receipt
  // What the register's fiscal storage showed just before the first document command, so that
  // a later job can tell, by reading alone, whether that command left a document. Rows of
  // earlier versions have neither.
  std::optional<std::string> storage_serial;
  std::optional<std::uint64_t> last_document;
  // When the first document command went out (Unix seconds, written with the row at the
  // boundary), and whether the service is done with it: a complete answer came back, or the
  // command never left this computer (its connection refused). A register reached through a
  // service can still carry out a command that got no answer, so such a row is settled only
  // once the service has had time to finish. Rows of earlier versions have no time and no
  // mark: they read as not answered.
  std::optional<std::uint64_t> sent_at;
  bool answered = false;
  // Set once the register was found to have made this operation's document without telling its
  // requisites: the row then waits for the cashier to type them from the printed receipt, and
  // nothing more is read or sent for it. Rows of earlier versions have none.
  std::optional<UnreadDocument> unread;
  friend bool operator==(const Record&, const Record&) = default;
};

// One open journal: the lock, the connection and the register's device key. Releasing it
// closes the connection first and the lock file after, which is what releases the lock.
class DeviceJournal {
 public:
  const std::string& device_key() const { return device_key_; }
  sql::Connection& connection() { return db_; }

 private:
  DeviceJournal(platform::FileLock lock, sql::Connection db, std::string key)
      : lock_(std::move(lock)), db_(std::move(db)), device_key_(std::move(key)) {}
  friend JournalResult<DeviceJournal> open_device_journal(const Config& config);

  platform::FileLock lock_;  // declared first: released last
  sql::Connection db_;
  std::string device_key_;
};

// The lower-case hexadecimal SHA-256 of the register's identity, the compact JSON array of its
// family's name and its serial number (["Atol","123"]).
std::string device_key(FiscalKind kind, std::string_view serial);

// Takes the lock (the lock text at once while another job holds it), opens or creates the
// database and sets it up.
JournalResult<DeviceJournal> open_device_journal(const Config& config);

// The shift command of this register that was sent and not yet confirmed, if any.
JournalResult<std::optional<FiscalOperation>> pending_device_command(DeviceJournal& journal);
// Just before a shift command is sent; refused with the unknown-result text while anything
// of this register is journaled.
JournalResult<void> record_device_command(DeviceJournal& journal, FiscalOperation operation);
JournalResult<void> clear_device_command(DeviceJournal& journal);
// Whether the register has an operation without a confirmed outcome, given the state just
// read from it; deletes a recorded shift command whose effect the state shows.
JournalResult<bool> device_journal_pending(DeviceJournal& journal, const State& state);

// This register's journaled receipt, if any (a payload over 65,536 characters reads as none).
JournalResult<std::optional<Record>> load_device_receipt(DeviceJournal& journal);
// Just before the first document command of a receipt, with no result yet.
JournalResult<void> insert_device_receipt(DeviceJournal& journal, const Record& record);
// Stores the receipt the register reported for the journaled operation. A result already
// kept may only be repeated, or gain its printed paper; anything else is refused with the
// unknown-result text and nothing is written.
JournalResult<void> update_device_receipt(DeviceJournal& journal, std::string_view operation,
                                          const checkout::Receipt& receipt);
// Marks the journaled operation's document command as answered, the moment the service is
// known to be done with it (a complete answer came back, or the command never left), before
// anything is done with the outcome. Refused with the unknown-result text when the row is not
// this operation's.
JournalResult<void> mark_device_receipt_answered(DeviceJournal& journal, std::string_view operation);
// Gives the journaled operation's row a new sending time: for a row without one (written by
// an earlier version) or with one the clock has since gone back past, so that the wait for
// the service counts from a time known not to be too early.
JournalResult<void> restamp_device_receipt_sent(DeviceJournal& journal, std::string_view operation,
                                                std::uint64_t sent_at);
// Marks the journaled operation's row as settled by a document the register made and could not
// describe; refused with the unknown-result text when the row is not this operation's or
// already holds a receipt.
JournalResult<void> note_device_receipt_unread(DeviceJournal& journal, std::string_view operation,
                                               const UnreadDocument& unread);
// Once the sale is stored; deleting nothing is success.
JournalResult<void> delete_device_receipt(DeviceJournal& journal, std::string_view operation);

}  // namespace brovik::fiscal

namespace brovik::json {

template <>
struct RecordSpec<fiscal::UnreadDocument> {
  static constexpr std::string_view name = "UnreadDocument";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("document_number", &fiscal::UnreadDocument::document_number),
      required("read_at", &fiscal::UnreadDocument::read_at),
  };
};

template <>
struct RecordSpec<fiscal::Record> {
  static constexpr std::string_view name = "Record";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("operation", &fiscal::Record::operation),
      required("client", &fiscal::Record::client),
      required("user", &fiscal::Record::user),
      required("warehouse", &fiscal::Record::warehouse),
      required("hash", &fiscal::Record::hash),
      defaulted("result", &fiscal::Record::result),  // missing: none; the array form may end before it
      defaulted("storage_serial", &fiscal::Record::storage_serial),
      defaulted("last_document", &fiscal::Record::last_document),
      defaulted("sent_at", &fiscal::Record::sent_at),
      defaulted("answered", &fiscal::Record::answered),  // missing: not answered
      defaulted("unread", &fiscal::Record::unread),      // missing: not settled so
  };
};

}  // namespace brovik::json
