#pragma once
// The receipt job as the checkout runs it: the shipped executable started with
// "--receipt-job" by the job runner, in a data folder of the test's own, against one of the
// stand-in registers. The test reads and prepares the register journal itself between jobs,
// never while a child runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/texts.hpp"
#include "checkout/receipt_job.hpp"
#include "fiscal/journal.hpp"
#include "fiscal/sale.hpp"
#include "model/texts.hpp"
#include "platform/digest.hpp"
#include "support/sale_intents.hpp"

namespace brovik::checkout::testing {

using namespace brovik::testing;

enum class Driver { Atol, Viki };

inline std::string driver_name(const ::testing::TestParamInfo<Driver>& info) {
  return info.param == Driver::Atol ? "Atol" : "Viki";
}

// What the journal holds for the register afterwards. Unread: no receipt, but the register was
// found to have made it without telling its requisites.
enum class Row { None, Unsettled, Unread, Unprinted, Printed };

inline const char* row_name(Row row) {
  switch (row) {
    case Row::None: return "none";
    case Row::Unsettled: return "no receipt";
    case Row::Unread: return "receipt without requisites";
    case Row::Unprinted: return "unprinted receipt";
    case Row::Printed: return "printed receipt";
  }
  return "?";
}

// Whether the children look for leaks when they end. Leak detection costs every child a
// noticeable pause at its end; the tables of many jobs leave it to the tests of a whole sale
// cycle, which keep it on.
enum class ChildLeaks { Checked, Unchecked };

inline std::optional<std::string> child_asan_options(ChildLeaks leaks) {
  const char* current = std::getenv("ASAN_OPTIONS");
  if (leaks == ChildLeaks::Checked) return current != nullptr ? std::optional<std::string>(current) : std::nullopt;
  return std::string(current != nullptr ? current : "") + ":detect_leaks=0";
}

class ReceiptJobFixture {
 public:
  explicit ReceiptJobFixture(Driver driver, ChildLeaks leaks = ChildLeaks::Unchecked)
      : driver_(driver), asan_("ASAN_OPTIONS", child_asan_options(leaks)) {
    if (driver == Driver::Atol) {
      register_ = std::make_unique<AtolStandIn>();
      intent_ = atol_intent();
    } else {
      auto viki = std::make_unique<VikiStandIn>();
      EXPECT_NE(viki->port(), 0) << "the stand-in did not start";
      intent_ = viki_intent(viki->port());
      register_ = std::move(viki);
    }
  }

  Driver driver() const { return driver_; }
  StandInFiles& stand_in() { return *register_; }
  // The VikiDriver service's stand-in, for a fixture of that driver.
  VikiStandIn& viki() { return dynamic_cast<VikiStandIn&>(*register_); }
  const Intent& intent() const { return intent_; }
  Intent& intent() { return intent_; }
  std::filesystem::path data_folder() const { return data_.path() / "Brovik.retail"; }

  ReceiptJobResult run(ReceiptAction action) { return run(action, intent_); }
  ReceiptJobResult run(ReceiptAction action, const Intent& in,
                       const std::optional<PrintedRequisites>& requisites = std::nullopt) {
    return run_receipt_job(BROVIK_RETAIL, in, action, Secret(std::string_view("1234")), requisites);
  }

  // A register fresh from the box with its shift open, and an empty journal.
  void reset() {
    register_->set_state(open_shift_state());
    register_->set_knobs("{}");
    std::filesystem::remove_all(data_folder());
  }

  fiscal::DeviceJournal journal() {
    auto journal = fiscal::open_device_journal(intent_.config);
    EXPECT_TRUE(journal) << (journal ? "" : journal.error());
    return std::move(journal).value();
  }
  std::optional<fiscal::Record> row() {
    auto journal = this->journal();
    auto row = fiscal::load_device_receipt(journal);
    EXPECT_TRUE(row) << (row ? "" : row.error());
    return row ? *row : std::nullopt;
  }
  Row row_state() {
    const auto r = row();
    if (!r) return Row::None;
    if (!r->result) return r->unread ? Row::Unread : Row::Unsettled;
    return r->result->printed ? Row::Printed : Row::Unprinted;
  }
  // The row the job writes at the boundary for `in`, as the register stood then.
  static fiscal::Record row_for(const Intent& in, std::optional<fiscal::DocumentStart> start) {
    fiscal::Record r;
    r.operation = in.operation_id;
    r.client = in.client_id;
    r.user = in.user_id;
    r.warehouse = in.warehouse_id;
    r.hash = platform::sha256_hex(encode_intent(in).value());
    if (start) {
      r.storage_serial = start->storage_serial;
      r.last_document = start->last_document;
    }
    return r;
  }
  void put_row(const fiscal::Record& record, std::optional<Receipt> result = std::nullopt) {
    auto journal = this->journal();
    ASSERT_TRUE(fiscal::insert_device_receipt(journal, record));
    if (result) {
      ASSERT_TRUE(fiscal::update_device_receipt(journal, record.operation, *result));
    }
  }
  // Whether the journal's file passes SQLite's own check.
  bool journal_intact() {
    auto journal = this->journal();
    auto stmt = sql::prepare_statement(journal.connection(), "PRAGMA integrity_check");
    if (!stmt) return false;
    const auto has_row = sql::next_row(*stmt);
    if (!has_row || !*has_row) return false;
    return stmt->text(0) == std::optional<std::string_view>("ok");
  }

  std::size_t documents() { return register_->read_state().documents(); }

  // What the fiscal storage of a fresh stand-in shows.
  static fiscal::DocumentStart fresh_start() { return {"9999078900000001", 0}; }

 private:
  Driver driver_;
  ScopedEnv asan_;
  TempFolder data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  std::unique_ptr<StandInFiles> register_;
  Intent intent_;
};

// How a job ended, in one line for a table.
inline std::string describe(const ReceiptJobResult& result) {
  if (!result) {
    if (const auto* wanted = std::get_if<SignInError::RequisitesRequired>(&result.error().kind()))
      return "requisites " + std::to_string(wanted->document_number);
    const std::string_view text = result.error().display();
    if (text == brovik::text::register_result_unknown) return "unknown result";
    if (text == brovik::text::register_no_valid_answer) return "no valid answer";
    return std::string(text);
  }
  if (!*result) return "ok";
  return "receipt " + std::to_string((*result)->fiscal.document_number) + ((*result)->printed ? " printed" : " unprinted");
}

}  // namespace brovik::checkout::testing
