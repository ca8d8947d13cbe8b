#include "fiscal/journal.hpp"

#include <cassert>
#include <vector>

#include "base/texts.hpp"
#include "model/json/json.hpp"
#include "model/texts.hpp"
#include "platform/data_folder.hpp"
#include "platform/digest.hpp"
#include "store/texts.hpp"

namespace brovik::fiscal {
namespace {

constexpr std::string_view kLockFile = "device.lock";
constexpr std::string_view kJournalFile = "device-journal.sqlite3";

// Rollback journal and a full sync on every commit: a committed entry survives a crash of the
// process or of the machine. Each statement afterwards is a transaction of its own.
constexpr std::string_view kSetUp =
    "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;\n"
    "            CREATE TABLE IF NOT EXISTS device_commands (device_key TEXT PRIMARY KEY, operation TEXT NOT NULL);\n"
    "            CREATE TABLE IF NOT EXISTS device_receipts (device_key TEXT PRIMARY KEY,operation_id TEXT NOT "
    "NULL,payload TEXT NOT NULL);";

// A journaled payload is read only up to this many characters; a longer one reads as none.
constexpr std::size_t kMaxPayloadChars = 65'536;

Failure<std::string> journal_failure(std::string_view text) { return fail(std::string(text)); }
Failure<std::string> store_text() { return journal_failure(text::store_failure); }

std::string_view kind_name(FiscalKind kind) {
  for (const auto& [value, name] : json::EnumSpec<FiscalKind>::names)
    if (value == kind) return name;
  return {};
}

// Runs a statement that yields no row and hands back how many rows it changed.
JournalResult<std::int64_t> execute(DeviceJournal& journal, std::string_view sql,
                                    std::initializer_list<sql::SqlValue> values) {
  auto changed = sql::execute_with_params(journal.connection(), sql, values);
  if (!changed) return store_text();
  return *changed;
}

// The text in the first column of the statement's one row: none without a row or for NULL.
JournalResult<std::optional<std::string>> first_text(DeviceJournal& journal, std::string_view sql) {
  auto stmt = sql::prepare_statement(journal.connection(), sql);
  if (!stmt) return store_text();
  if (!sql::bind_values(*stmt, {std::string_view(journal.device_key())})) return store_text();
  auto row = sql::next_row(*stmt);
  if (!row) return store_text();
  if (!*row || stmt->is_null(0)) return std::optional<std::string>();
  const auto text = stmt->capped_text(0, kMaxPayloadChars);
  if (!text) return journal_failure(text::unsupported_format);  // not text of UTF-8, or over the cap
  return std::optional<std::string>(std::string(*text));
}

bool confirmed_by(FiscalOperation recorded, ShiftState shift) {
  return (recorded == FiscalOperation::OpenShift && shift == ShiftState::Open) ||
         (recorded == FiscalOperation::CloseShift && shift == ShiftState::Closed);
}

// A result kept for an operation may be told again, and may gain its printed paper, but no
// requisite and no time of it may change.
bool may_replace(const checkout::Receipt& kept, const checkout::Receipt& reported) {
  return fiscal_evidence_eq(kept.fiscal, reported.fiscal) && kept.occurred_at == reported.occurred_at &&
         (!kept.printed || reported.printed);
}

// The journaled row of `operation`, for a change of its payload; the unknown-result text when
// the row is missing or another operation's.
JournalResult<Record> row_of(DeviceJournal& journal, std::string_view operation) {
  auto loaded = load_device_receipt(journal);
  if (!loaded) return fail(std::move(loaded).error());
  if (!*loaded || (*loaded)->operation != operation) return journal_failure(text::register_result_unknown);
  return std::move(**loaded);
}

// Writes the changed row back; exactly that one row must change.
JournalResult<void> rewrite(DeviceJournal& journal, std::string_view operation, const Record& record) {
  const auto payload = json::to_json(record);
  if (!payload) return journal_failure(text::unsupported_format);
  auto updated = execute(journal, "UPDATE device_receipts SET payload=?1 WHERE device_key=?2 AND operation_id=?3",
                         {std::string_view(*payload), std::string_view(journal.device_key()), operation});
  if (!updated) return fail(std::move(updated).error());
  if (*updated != 1) return journal_failure(text::register_result_unknown);
  return {};
}

}  // namespace

std::string device_key(FiscalKind kind, std::string_view serial) {
  const auto identity = json::to_json(std::vector<std::string>{std::string(kind_name(kind)), std::string(serial)});
  return platform::sha256_hex(identity.value());  // two texts always make JSON
}

JournalResult<DeviceJournal> open_device_journal(const Config& config) {
  const auto base = platform::local_app_data_folder();
  if (!base) return journal_failure(text::register_no_valid_answer);
  // A link in place of the program's folder is refused here, and in place of either file below.
  const auto folder = platform::create_private_folders(*base, {platform::kAppDataFolder});
  if (!folder) return journal_failure(text::register_no_valid_answer);

  auto lock = platform::FileLock::try_acquire(*folder / kLockFile);
  if (!lock) {
    return journal_failure(lock.error().kind == platform::FileLockError::Kind::Held ? text::register_busy
                                                                            : text::register_no_valid_answer);
  }
  // From here every return releases the lock with `lock`.
  const auto journal_path = *folder / kJournalFile;
  if (!platform::ensure_private_file(journal_path)) return journal_failure(text::register_no_valid_answer);
  auto db = sql::open_sqlite_connection(journal_path);
  if (!db) return store_text();
  if (!sql::execute_batch(*db, kSetUp, sql::BatchRows::Dropped)) return store_text();
  return DeviceJournal(std::move(*lock), std::move(*db), device_key(config.kind, config.serial));
}

JournalResult<std::optional<FiscalOperation>> pending_device_command(DeviceJournal& journal) {
  auto text = first_text(journal, "SELECT operation FROM device_commands WHERE device_key=?1");
  if (!text) return fail(std::move(text).error());
  if (!*text) return std::optional<FiscalOperation>();
  auto operation = json::from_json_text<FiscalOperation>(**text);
  if (!operation) return journal_failure(text::unsupported_format);
  return std::optional<FiscalOperation>(*operation);
}

JournalResult<void> record_device_command(DeviceJournal& journal, FiscalOperation operation) {
  auto command = pending_device_command(journal);
  if (!command) return fail(std::move(command).error());
  auto receipt = load_device_receipt(journal);
  if (!receipt) return fail(std::move(receipt).error());
  if (*command || *receipt) return journal_failure(text::register_result_unknown);
  const auto operation_json = json::to_json(operation);
  if (!operation_json) return journal_failure(text::unsupported_format);
  auto inserted = execute(journal, "INSERT INTO device_commands(device_key,operation) VALUES (?1,?2)",
                          {std::string_view(journal.device_key()), std::string_view(*operation_json)});
  if (!inserted) return fail(std::move(inserted).error());
  return {};
}

JournalResult<void> clear_device_command(DeviceJournal& journal) {
  auto deleted = execute(journal, "DELETE FROM device_commands WHERE device_key=?1",
                         {std::string_view(journal.device_key())});
  if (!deleted) return fail(std::move(deleted).error());
  return {};
}

JournalResult<bool> device_journal_pending(DeviceJournal& journal, const State& state) {
  auto receipt = load_device_receipt(journal);
  if (!receipt) return fail(std::move(receipt).error());
  if (*receipt) return true;  // with or without a result, the sale is not settled
  auto command = pending_device_command(journal);
  if (!command) return fail(std::move(command).error());
  if (!*command) return false;
  if (!confirmed_by(**command, state.shift)) return true;
  if (auto cleared = clear_device_command(journal); !cleared) return fail(std::move(cleared).error());
  return false;
}

JournalResult<std::optional<Record>> load_device_receipt(DeviceJournal& journal) {
  auto text = first_text(journal,
                         "SELECT CASE WHEN length(payload)<=65536 THEN payload ELSE NULL END FROM device_receipts "
                         "WHERE device_key=?1");
  if (!text) return fail(std::move(text).error());
  if (!*text) return std::optional<Record>();
  auto record = json::from_json_text<Record>(**text);
  if (!record) return journal_failure(text::unsupported_format);
  return std::optional<Record>(std::move(*record));
}

JournalResult<void> insert_device_receipt(DeviceJournal& journal, const Record& record) {
  assert(!record.result && "a receipt is journaled before the register is asked for it");
  const auto payload = json::to_json(record);
  if (!payload) return journal_failure(text::unsupported_format);
  auto inserted = execute(journal, "INSERT INTO device_receipts(device_key,operation_id,payload) VALUES (?1,?2,?3)",
                          {std::string_view(journal.device_key()), std::string_view(record.operation),
                           std::string_view(*payload)});
  if (!inserted) return fail(std::move(inserted).error());
  return {};
}

JournalResult<void> update_device_receipt(DeviceJournal& journal, std::string_view operation,
                                          const checkout::Receipt& receipt) {
  auto record = row_of(journal, operation);
  if (!record) return fail(std::move(record).error());
  if (record->result && !may_replace(*record->result, receipt)) return journal_failure(text::register_result_unknown);
  record->result = receipt;
  return rewrite(journal, operation, *record);
}

JournalResult<void> mark_device_receipt_answered(DeviceJournal& journal, std::string_view operation) {
  auto record = row_of(journal, operation);
  if (!record) return fail(std::move(record).error());
  record->answered = true;
  return rewrite(journal, operation, *record);
}

JournalResult<void> restamp_device_receipt_sent(DeviceJournal& journal, std::string_view operation,
                                                std::uint64_t sent_at) {
  auto record = row_of(journal, operation);
  if (!record) return fail(std::move(record).error());
  record->sent_at = sent_at;
  return rewrite(journal, operation, *record);
}

JournalResult<void> note_device_receipt_unread(DeviceJournal& journal, std::string_view operation,
                                               const UnreadDocument& unread) {
  auto record = row_of(journal, operation);
  if (!record) return fail(std::move(record).error());
  if (record->result) return journal_failure(text::register_result_unknown);
  record->unread = unread;
  return rewrite(journal, operation, *record);
}

JournalResult<void> delete_device_receipt(DeviceJournal& journal, std::string_view operation) {
  auto deleted = execute(journal, "DELETE FROM device_receipts WHERE device_key=?1 AND operation_id=?2",
                         {std::string_view(journal.device_key()), operation});
  if (!deleted) return fail(std::move(deleted).error());
  return {};
}

}  // namespace brovik::fiscal
