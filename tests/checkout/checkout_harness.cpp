// Plays the window for the tests of a whole cash sale, one step per process, so that a test
// can kill it anywhere on the road and start it again as the workstation would be started:
//
//   checkout_harness begin INTENT_FILE
//       keeps the intent's cart as the store's draft and records the checkout (Prepared)
//   checkout_harness pay INTENT_FILE RECEIPT_PROGRAM
//       starts the checkout worker, sends Pay with a scope that admits the intent and waits
//       for its answer; the receipt jobs run RECEIPT_PROGRAM with "--receipt-job"
//
// Prints one line: "begun", "sale NUMBER", or "failed TEXT". Exits 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "checkout/checkout_worker.hpp"
#include "model/json/json.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "support/sale_scopes.hpp"

namespace {

using namespace brovik;

int say(const std::string& line) {
  std::cout << line << std::endl;
  return 0;
}
int failed(const SignInError& error) { return say("failed " + std::string(error.display())); }

int begin(const Intent& in) {
  auto store = open_store(in.client_id, in.user_id);
  if (!store) return failed(store.error());
  if (auto saved = save_draft(*store, static_cast<std::int64_t>(in.warehouse_id), in.draft.lines, in.draft.customer);
      !saved)
    return failed(saved.error());
  if (auto begun = begin_checkout(*store, in); !begun) return failed(begun.error());
  return say("begun");
}

int pay(const Intent& in, const std::string& program) {
  checkout::CheckoutEnds ends = checkout::spawn_checkout_worker(
      nullptr, [program](const Intent& intent, checkout::ReceiptAction action, const Secret& password) {
        return checkout::run_receipt_job(program, intent, action, password);
      });
  if (ends.commands.try_send(checkout::PayCommand{testing::scope_admitting(in), Secret(std::string_view("1234")), 1}) !=
      TrySend::Sent)
    return say("failed busy");
  const auto event = ends.events.receive();
  if (!event) return say("failed no answer");
  if (!event->result) return failed(event->result.error());
  if (!*event->result) return say("failed no sale");
  return say("sale " + (*event->result)->number);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string step = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto intent = json::from_json_bytes<Intent>(bytes);
  if (!intent) return 2;
  if (step == "begin") return begin(*intent);
  if (step == "pay" && argc == 4) return pay(*intent, argv[3]);
  return 2;
}
