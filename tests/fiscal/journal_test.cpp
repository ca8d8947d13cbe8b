// The register journal in a data folder of its own: the device key, the rows' form, the lock,
// and the rules of its entries' states.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "base/texts.hpp"
#include "fiscal/journal.hpp"
#include "model/texts.hpp"
#include "platform/digest.hpp"
#include "store/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::fiscal {
namespace {

using checkout::Receipt;
using testing::ScopedEnv;
using testing::TempFolder;

const std::string kOperation = "0123456789abcdef0123456789abcdef";

Config atol(std::string serial = "123") {
  Config c;
  c.kind = FiscalKind::Atol;
  c.serial = std::move(serial);
  return c;
}

Record fresh_record(std::string operation = kOperation) {
  Record r;
  r.operation = std::move(operation);
  r.client = 1;
  r.user = 2;
  r.warehouse = 3;
  r.hash = std::string(64, 'a');
  r.storage_serial = "9999078900000001";
  r.last_document = 41;
  r.sent_at = 1'767'000'000;
  return r;
}

Receipt receipt(bool printed) { return Receipt{{"123", "9999078900000001", 42, "3522418899", 7}, 1'767'000'000, printed}; }

class JournalTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return data_.path() / "Brovik.retail"; }
  DeviceJournal open(const Config& config = atol()) {
    auto journal = open_device_journal(config);
    EXPECT_TRUE(journal) << (journal ? "" : journal.error());
    return std::move(journal).value();
  }

  TempFolder data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
};

TEST(DeviceKey, IsTheDigestOfTheRegistersFamilyAndSerialAsAJsonPair) {
  EXPECT_EQ(device_key(FiscalKind::Atol, "123"), platform::sha256_hex(R"(["Atol","123"])"));
  EXPECT_EQ(std::string(R"(["Atol","123"])").size(), 14u);
  EXPECT_NE(device_key(FiscalKind::Shtrih, "123"), device_key(FiscalKind::Atol, "123"));
  EXPECT_EQ(device_key(FiscalKind::Dreamkas, "1\"2"), platform::sha256_hex(R"(["Dreamkas","1\"2"])"));
  EXPECT_EQ(device_key(FiscalKind::Atol, "123").size(), 64u);
}

TEST(JournalRecordForm, WritesEveryKeyAndReadsRowsOfEveryVersion) {
  const Record with_numbers = fresh_record();
  const std::string written = json::to_json(with_numbers).value();
  EXPECT_EQ(written, R"({"operation":"0123456789abcdef0123456789abcdef","client":1,"user":2,"warehouse":3,"hash":")" +
                         std::string(64, 'a') +
                         R"(","result":null,"storage_serial":"9999078900000001","last_document":41,"sent_at":1767000000,)"
                         R"("answered":false,"unread":null})");

  Record unread = with_numbers;
  unread.answered = true;
  unread.unread = UnreadDocument{42, 1'767'000'700};
  Record unsettled = with_numbers;  // the third version's rows: not settled by a document without requisites
  Record unsent = with_numbers;  // the second version's rows: no sending time, not answered
  unsent.sent_at.reset();
  Record legacy = unsent;
  legacy.storage_serial.reset();
  legacy.last_document.reset();
  Record answered = with_numbers;
  answered.answered = true;
  struct Case {
    std::string name, text;
    std::optional<Record> value;
  };
  const std::string op = R"("operation":"0123456789abcdef0123456789abcdef","client":1,"user":2,"warehouse":3)";
  const std::string hash = R"("hash":")" + std::string(64, 'a') + R"(")";
  const std::string numbers = R"("result":null,"storage_serial":"9999078900000001","last_document":41)";
  const Case cases[] = {
      {"as written", written, with_numbers},
      {"answered", "{" + op + "," + hash + "," + numbers + R"(,"sent_at":1767000000,"answered":true,"unread":null})",
       answered},
      {"settled by a document without its requisites",
       "{" + op + "," + hash + "," + numbers +
           R"(,"sent_at":1767000000,"answered":true,"unread":{"document_number":42,"read_at":1767000700}})",
       unread},
      {"a row of the third version, without the unread document",
       "{" + op + "," + hash + "," + numbers + R"(,"sent_at":1767000000,"answered":false})", unsettled},
      {"an unread document without its time",
       "{" + op + "," + hash + "," + numbers + R"(,"unread":{"document_number":42}})", std::nullopt},
      {"a row of the second version, without the sending time and the mark",
       "{" + op + "," + hash + R"(,"result":null,"storage_serial":"9999078900000001","last_document":41})", unsent},
      {"a row of the first version, without the boundary numbers", "{" + op + "," + hash + R"(,"result":null})", legacy},
      {"result missing", "{" + op + "," + hash + "}", legacy},
      {"an unknown key", "{" + op + "," + hash + R"(,"note":[1,{"x":2}]})", legacy},
      {"array of five", R"(["0123456789abcdef0123456789abcdef",1,2,3,")" + std::string(64, 'a') + R"("])", legacy},
      {"hash missing", "{" + op + "}", std::nullopt},
      {"a key twice", "{" + op + "," + hash + "," + hash + "}", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = json::from_json_text<Record>(c.text);
    ASSERT_EQ(read.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*read, *c.value);
    }
  }
}

TEST_F(JournalTest, SecondOpenFailsAtOnceWithTheLockTextForAnyRegister) {
  DeviceJournal first = open();
  auto second = open_device_journal(atol("999"));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), text::register_busy);
  EXPECT_TRUE(std::filesystem::exists(folder() / "device.lock"));
}

TEST_F(JournalTest, ReleasingTheJournalReleasesTheLock) {
  { DeviceJournal first = open(); }
  EXPECT_TRUE(open_device_journal(atol()));
}

TEST_F(JournalTest, ALinkInPlaceOfAFileOrTheFolderIsRefusedWithTheDeviceText) {
  std::filesystem::create_directories(folder());
  const auto elsewhere = data_.path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  struct Case {
    std::string name;
    std::filesystem::path link;
    std::filesystem::path target;
  };
  const Case cases[] = {
      {"lock file", folder() / "device.lock", elsewhere / "lock"},
      {"journal file", folder() / "device-journal.sqlite3", elsewhere / "journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_symlink(c.target, c.link);
    auto journal = open_device_journal(atol());
    ASSERT_FALSE(journal);
    EXPECT_EQ(journal.error(), text::register_no_valid_answer);
    std::filesystem::remove(c.link);
  }
  std::filesystem::remove_all(folder());
  std::filesystem::create_directory_symlink(elsewhere, folder());
  auto journal = open_device_journal(atol());
  ASSERT_FALSE(journal);
  EXPECT_EQ(journal.error(), text::register_no_valid_answer);
}

TEST_F(JournalTest, TheDatabaseIsSetUpInRollbackModeWithBothTables) {
  { DeviceJournal journal = open(); }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder() / "device-journal.sqlite3").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string mode, tables;
  sqlite3_exec(raw, "PRAGMA journal_mode", [](void* out, int, char** v, char**) {
    *static_cast<std::string*>(out) = v[0];
    return 0;
  }, &mode, nullptr);
  sqlite3_exec(raw, "SELECT group_concat(name,',') FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY name)",
               [](void* out, int, char** v, char**) {
                 *static_cast<std::string*>(out) = v[0] ? v[0] : "";
                 return 0;
               }, &tables, nullptr);
  sqlite3_close(raw);
  EXPECT_EQ(mode, "delete");
  EXPECT_EQ(tables, "device_commands,device_receipts");
}

// The journal, its lock and the rollback journal SQLite writes beside it during a write are
// the user's alone, whatever the umask.
TEST_F(JournalTest, ItsFilesAreTheUsersAlone) {
  const testing::ScopedUmask umask(022);
  using testing::file_mode;
  const auto journal_file = folder() / "device-journal.sqlite3";
  DeviceJournal journal = open();
  EXPECT_EQ(file_mode(journal_file), 0600u);
  EXPECT_EQ(file_mode(folder() / "device.lock"), 0600u);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(journal_file.c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE; CREATE TABLE probe(x);", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(file_mode(journal_file.string() + "-journal"), 0600u);
  sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

TEST_F(JournalTest, AReceiptMovesFromJournaledToItsResultToNone) {
  DeviceJournal journal = open();
  ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
  EXPECT_EQ(load_device_receipt(journal).value(), fresh_record());

  ASSERT_TRUE(update_device_receipt(journal, kOperation, receipt(false)));
  Record with_result = fresh_record();
  with_result.result = receipt(false);
  EXPECT_EQ(load_device_receipt(journal).value(), with_result);  // the boundary numbers stay

  EXPECT_TRUE(delete_device_receipt(journal, "ffffffffffffffffffffffffffffffff"));  // nothing deleted
  EXPECT_TRUE(load_device_receipt(journal).value());
  ASSERT_TRUE(delete_device_receipt(journal, kOperation));
  EXPECT_FALSE(load_device_receipt(journal).value());
}

TEST_F(JournalTest, ARowOfAnEarlierVersionInAStoredFileReadsAsNotAnsweredAndTakesTheMark) {
  // The journal file as the previous version left it: the same tables, a row without the
  // sending time and the mark.
  std::filesystem::create_directories(folder());
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder() / "device-journal.sqlite3").c_str(), &raw), SQLITE_OK);
  const std::string payload = R"({"operation":")" + kOperation + R"(","client":1,"user":2,"warehouse":3,"hash":")" +
                              std::string(64, 'a') + R"(","result":null,"storage_serial":"9999078900000001",)"
                              R"("last_document":41})";
  const std::string sql =
      "CREATE TABLE device_commands (device_key TEXT PRIMARY KEY, operation TEXT NOT NULL);"
      "CREATE TABLE device_receipts (device_key TEXT PRIMARY KEY,operation_id TEXT NOT NULL,payload TEXT NOT NULL);"
      "INSERT INTO device_receipts VALUES ('" + device_key(FiscalKind::Atol, "123") + "','" + kOperation + "','" +
      payload + "');";
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  DeviceJournal journal = open();
  Record expected = fresh_record();
  expected.sent_at.reset();
  EXPECT_EQ(load_device_receipt(journal).value(), expected);

  EXPECT_EQ(mark_device_receipt_answered(journal, "ffffffffffffffffffffffffffffffff").error(),
            text::register_result_unknown);
  EXPECT_EQ(restamp_device_receipt_sent(journal, "ffffffffffffffffffffffffffffffff", 5).error(),
            text::register_result_unknown);
  EXPECT_EQ(load_device_receipt(journal).value(), expected);  // nothing written
  ASSERT_TRUE(restamp_device_receipt_sent(journal, kOperation, 1'767'000'100));
  expected.sent_at = 1'767'000'100;
  EXPECT_EQ(load_device_receipt(journal).value(), expected);
  ASSERT_TRUE(mark_device_receipt_answered(journal, kOperation));
  expected.answered = true;
  EXPECT_EQ(load_device_receipt(journal).value(), expected);
  ASSERT_TRUE(update_device_receipt(journal, kOperation, receipt(true)));
  expected.result = receipt(true);
  EXPECT_EQ(load_device_receipt(journal).value(), expected);  // the mark and the time stay with the result
}

TEST_F(JournalTest, OnlyThisOperationsRowWithoutAReceiptIsSettledByAnUnreadDocument) {
  // The text of a refusal, or "written".
  const auto noted = [](const JournalResult<void>& result) { return result ? std::string("written") : result.error(); };
  const std::string refused(text::register_result_unknown);
  DeviceJournal journal = open();
  const UnreadDocument unread{42, 1'767'000'700};
  EXPECT_EQ(noted(note_device_receipt_unread(journal, kOperation, unread)), refused) << "no row";
  ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
  EXPECT_EQ(noted(note_device_receipt_unread(journal, "ffffffffffffffffffffffffffffffff", unread)), refused);
  EXPECT_EQ(load_device_receipt(journal).value(), fresh_record());  // nothing written

  ASSERT_TRUE(note_device_receipt_unread(journal, kOperation, unread));
  Record expected = fresh_record();
  expected.unread = unread;
  EXPECT_EQ(load_device_receipt(journal).value(), expected);
  // The receipt completed from it is kept beside it; a row with its receipt is not settled so again.
  ASSERT_TRUE(update_device_receipt(journal, kOperation, receipt(true)));
  expected.result = receipt(true);
  EXPECT_EQ(load_device_receipt(journal).value(), expected);
  EXPECT_EQ(noted(note_device_receipt_unread(journal, kOperation, UnreadDocument{43, 1})), refused);
  EXPECT_EQ(load_device_receipt(journal).value(), expected);
}

TEST_F(JournalTest, AKeptResultMayOnlyGainItsPaper) {
  struct Case {
    std::string name;
    std::optional<Receipt> kept;
    std::string operation;
    Receipt reported;
    bool accepted;
  };
  Receipt other_sign = receipt(true);
  other_sign.fiscal.fiscal_sign = "1";
  Receipt later = receipt(true);
  later.occurred_at += 1;
  const Case cases[] = {
      {"first result", std::nullopt, kOperation, receipt(false), true},
      {"printed now", receipt(false), kOperation, receipt(true), true},
      {"the same again", receipt(true), kOperation, receipt(true), true},
      {"no longer printed", receipt(true), kOperation, receipt(false), false},
      {"another fiscal sign", receipt(false), kOperation, other_sign, false},
      {"another time", receipt(false), kOperation, later, false},
      {"another operation", std::nullopt, "ffffffffffffffffffffffffffffffff", receipt(true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceJournal journal = open();
    ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
    if (c.kept) {
      ASSERT_TRUE(update_device_receipt(journal, kOperation, *c.kept));
    }
    const auto before = load_device_receipt(journal).value();
    auto updated = update_device_receipt(journal, c.operation, c.reported);
    EXPECT_EQ(updated.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(updated.error(), text::register_result_unknown);
      EXPECT_EQ(load_device_receipt(journal).value(), before);  // nothing written
    }
    ASSERT_TRUE(delete_device_receipt(journal, kOperation));
  }
}

TEST_F(JournalTest, UpdateWithoutARowIsAnUnknownResult) {
  DeviceJournal journal = open();
  auto updated = update_device_receipt(journal, kOperation, receipt(true));
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error(), text::register_result_unknown);
}

TEST_F(JournalTest, EachRegisterHasItsOwnEntries) {
  {
    DeviceJournal journal = open(atol("123"));
    ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
  }
  DeviceJournal other = open(atol("456"));
  EXPECT_FALSE(load_device_receipt(other).value());
  EXPECT_TRUE(insert_device_receipt(other, fresh_record()));
}

TEST_F(JournalTest, AShiftCommandIsPendingUntilAStatusShowsItsEffect) {
  struct Case {
    std::string name;
    FiscalOperation recorded;
    ShiftState shown;
    bool pending;
  };
  const Case cases[] = {
      {"opened and shown open", FiscalOperation::OpenShift, ShiftState::Open, false},
      {"opened, shown expired", FiscalOperation::OpenShift, ShiftState::Expired, true},
      {"opened, shown closed", FiscalOperation::OpenShift, ShiftState::Closed, true},
      {"closed and shown closed", FiscalOperation::CloseShift, ShiftState::Closed, false},
      {"closed, shown unknown", FiscalOperation::CloseShift, ShiftState::Unknown, true},
      {"a status recorded", FiscalOperation::Status, ShiftState::Open, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceJournal journal = open();
    ASSERT_TRUE(record_device_command(journal, c.recorded));
    EXPECT_EQ(pending_device_command(journal).value(), c.recorded);
    EXPECT_EQ(device_journal_pending(journal, State{"123", c.shown, false}).value(), c.pending);
    // A confirmed command is gone; an unconfirmed one stays.
    EXPECT_EQ(pending_device_command(journal).value().has_value(), c.pending);
    ASSERT_TRUE(clear_device_command(journal));
  }
}

TEST_F(JournalTest, NoShiftCommandIsRecordedWhileAnythingOfTheRegisterIsJournaled) {
  DeviceJournal journal = open();
  ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
  EXPECT_TRUE(device_journal_pending(journal, State{"123", ShiftState::Open, false}).value());
  auto recorded = record_device_command(journal, FiscalOperation::CloseShift);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error(), text::register_result_unknown);
  EXPECT_FALSE(pending_device_command(journal).value());

  ASSERT_TRUE(delete_device_receipt(journal, kOperation));
  ASSERT_TRUE(record_device_command(journal, FiscalOperation::OpenShift));
  EXPECT_EQ(record_device_command(journal, FiscalOperation::OpenShift).error(), text::register_result_unknown);
}

TEST_F(JournalTest, StoredEntriesThatDoNotReadAreTheFormatText) {
  {
    DeviceJournal journal = open();
    ASSERT_TRUE(record_device_command(journal, FiscalOperation::OpenShift));
    ASSERT_TRUE(insert_device_receipt(journal, fresh_record()));
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open((folder() / "device-journal.sqlite3").c_str(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "UPDATE device_receipts SET payload='{\"operation\":1}';"
                              "UPDATE device_commands SET operation='\"openShift\"'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  DeviceJournal journal = open();
  EXPECT_EQ(load_device_receipt(journal).error(), text::unsupported_format);
  EXPECT_EQ(pending_device_command(journal).error(), text::unsupported_format);
}

TEST_F(JournalTest, AnOverlongPayloadReadsAsNoneAndBlocksTheRegistersInsert) {
  {
    DeviceJournal journal = open();
    Record big = fresh_record();
    big.hash = std::string(65'537, 'a');
    ASSERT_TRUE(insert_device_receipt(journal, big));
    EXPECT_FALSE(load_device_receipt(journal).value());
    auto again = insert_device_receipt(journal, fresh_record());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), text::store_failure);
  }
}

}  // namespace
}  // namespace brovik::fiscal
