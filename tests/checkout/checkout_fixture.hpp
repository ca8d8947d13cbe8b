#pragma once
// The checkout against the real store and the real receipt child: a receipt job fixture (its
// stand-in register, its data folder) with the account's store in the same folder, a checkout
// begun as the window begins it, and a runner of receipt jobs that notes each job with the
// checkout's phase at its start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkout/checkout_worker.hpp"
#include "checkout/receipt_fixture.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/store_fixture.hpp"
#include "support/sale_scopes.hpp"

namespace brovik::checkout::testing {

inline const char* action_name(ReceiptAction action) {
  switch (action) {
    case ReceiptAction::Preflight: return "Preflight";
    case ReceiptAction::Print: return "Print";
    case ReceiptAction::Resume: return "Resume";
    case ReceiptAction::Ack: return "Ack";
  }
  return "?";
}

class CheckoutFixture : public ReceiptJobFixture {
 public:
  using ReceiptJobFixture::ReceiptJobFixture;

  std::filesystem::path store_path() const {
    return data_folder() / (std::to_string(intent().client_id) + "-" + std::to_string(intent().user_id)) /
           "retail.sqlite";
  }
  LocalStore store() {
    auto store = open_store(intent().client_id, intent().user_id);
    EXPECT_TRUE(store) << (store ? "" : store.error().display());
    return std::move(store).value();
  }

  // The cart kept and the checkout recorded in phase Prepared, as the window does once the
  // cashier has confirmed the cash.
  void begin() {
    auto s = store();
    const Intent& in = intent();
    auto saved = save_draft(s, static_cast<std::int64_t>(in.warehouse_id), in.draft.lines, in.draft.customer);
    ASSERT_TRUE(saved) << saved.error().display();
    auto begun = begin_checkout(s, in);
    ASSERT_TRUE(begun) << begun.error().display();
  }
  void move_phase(CheckoutPhase from, CheckoutPhase to) {
    auto s = store();
    auto moved = set_checkout_phase(s, intent().operation_id, from, to);
    ASSERT_TRUE(moved) << moved.error().display();
  }

  // The operation's phase as stored; "none" before it was begun.
  std::string phase() {
    if (!std::filesystem::exists(store_path())) return "none";
    brovik::testing::RawDb db(store_path());
    return db.text("SELECT phase FROM checkouts WHERE operation_id='" + intent().operation_id + "'").value_or("none");
  }
  std::int64_t sales() {
    if (!std::filesystem::exists(store_path())) return 0;
    brovik::testing::RawDb db(store_path());
    return db.integer("SELECT count(*) FROM sales WHERE operation_id='" + intent().operation_id + "'");
  }
  bool store_intact() {
    if (!std::filesystem::exists(store_path())) return true;
    brovik::testing::RawDb db(store_path());
    return db.text("PRAGMA integrity_check") == std::optional<std::string>("ok");
  }

  // The shipped executable's receipt jobs, each noted as "Action@phase" (with "+typed" when it
  // carries typed requisites, and "+sale" once the operation's sale is stored).
  ReceiptJobRunner noted_jobs() {
    return [this](const Intent& in, ReceiptAction action, const Secret& password,
                  const std::optional<PrintedRequisites>& requisites) {
      jobs_.push_back(std::string(action_name(action)) + (requisites ? "+typed" : "") + "@" + phase() +
                      (sales() > 0 ? "+sale" : ""));
      return run_receipt_job(BROVIK_RETAIL, in, action, password, requisites);
    };
  }
  std::vector<std::string>& jobs() { return jobs_; }

 private:
  std::vector<std::string> jobs_;
};

}  // namespace brovik::checkout::testing
