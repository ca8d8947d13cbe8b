// The fiscal job through the shipped executable, on each of the four stand-in registers.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "fiscal_job_fixture.hpp"
#include "platform/child_job.hpp"
#include "platform/child_kinds.hpp"
#include "fiscal/sale.hpp"
#include "model/intent_fixture.hpp"

namespace brovik::fiscal::testing {
namespace {

using Op = FiscalOperation;

class FiscalJobOn : public ::testing::TestWithParam<Kind> {
 protected:
  FiscalJobFixture f{GetParam()};
};

TEST_P(FiscalJobOn, ShiftCycleSendsOnlyWhatTheShiftAllows) {
  struct Step {
    Op operation;
    std::string outcome;
    std::size_t opened, closed;  // documents made so far
  };
  const Step steps[] = {
      {Op::Status, "Open", 0, 0},
      {Op::OpenShift, "shift forbids", 0, 0},
      {Op::CloseShift, "Closed", 0, 1},
      {Op::CloseShift, "shift forbids", 0, 1},
      {Op::Status, "Closed", 0, 1},
      {Op::OpenShift, "Open", 1, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(json::to_json(step.operation).value()) + " -> " + step.outcome);
    EXPECT_EQ(describe(f.run(step.operation)), step.outcome);
    EXPECT_EQ(f.documents("open_shift"), step.opened);
    EXPECT_EQ(f.documents("close_shift"), step.closed);
    EXPECT_EQ(f.journaled_command(), std::nullopt);
  }
}

TEST_P(FiscalJobOn, JournaledReceiptMarksStatusPendingAndBlocksShiftCommands) {
  {
    auto journal = f.journal();
    Record row;
    row.operation = "op-1";
    row.hash = "hash";
    ASSERT_TRUE(insert_device_receipt(journal, row));
  }
  EXPECT_EQ(describe(f.run(Op::Status)), "Open, pending");
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "unknown result, blocked");
  EXPECT_EQ(f.documents("close_shift"), 0u);
  EXPECT_EQ(f.journaled_command(), std::nullopt);
}

TEST_P(FiscalJobOn, LostOpenShiftReplyIsSettledByTheNextStatus) {
  f.set_shift_open(false);
  f.stand_in().set_knobs(f.lost_open_shift_reply());
  EXPECT_EQ(describe(f.run(Op::OpenShift)), "unknown result, blocked");
  EXPECT_EQ(f.documents("open_shift"), 1u);
  EXPECT_EQ(f.journaled_command(), Op::OpenShift);
  f.stand_in().set_knobs("{}");
  EXPECT_EQ(describe(f.run(Op::Status)), "Open");
  EXPECT_EQ(f.journaled_command(), std::nullopt);
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "Closed");
}

TEST_P(FiscalJobOn, ShiftCommandThatDidNotTakeStaysUnconfirmed) {
  f.set_shift_open(false);
  const std::string knobs = [&] {
    switch (GetParam()) {
      case Kind::Atol: return R"({"libfptr_open_shift": {"skip_action": true}})";
      case Kind::Viki: return R"({"/documents/openShift": {"skip_action": true}})";
      case Kind::Evotor: return R"({"openShift": {"skip_action": true}})";
      case Kind::Shtrih: return R"({"FNOpenSession": {"skip_action": true}})";
    }
    return "{}";
  }();
  f.stand_in().set_knobs(knobs);
  EXPECT_EQ(describe(f.run(Op::OpenShift)), "unknown result, blocked");
  f.stand_in().set_knobs("{}");
  EXPECT_EQ(describe(f.run(Op::Status)), "Closed, pending");
  EXPECT_EQ(describe(f.run(Op::OpenShift)), "unknown result, blocked");
  EXPECT_EQ(f.documents("open_shift"), 0u);
}

TEST_P(FiscalJobOn, SerialMismatchSendsNothing) {
  // The driver host compares the serial number itself and fails; its reply's is checked after.
  if (GetParam() == Kind::Shtrih)
    f.stand_in().set_knobs(R"({"reply": {"serial": "0012345678999"}})");
  else
    f.config().serial = "12345";
  EXPECT_EQ(describe(f.run(Op::Status)), "serial mismatch");
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "serial mismatch");
  EXPECT_EQ(f.documents("close_shift"), 0u);
  EXPECT_EQ(f.journaled_command(), std::nullopt);
}

TEST_P(FiscalJobOn, LockHeldByAnotherJobRefusesAtOnce) {
  auto held = f.journal();  // as a receipt job holds it for its whole run
  EXPECT_EQ(describe(f.run(Op::Status)), "busy");
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "busy");
  EXPECT_EQ(f.documents("close_shift"), 0u);
}

TEST_P(FiscalJobOn, AShiftOverADayCanBeClosedButNotOpenedAndSellsNothing) {
  const auto day_and_hour_ago = std::to_string(std::stoll(now_text()) - 25 * 3600);
  f.stand_in().set_state(R"({"shift":{"open":true,"number":1,"opened_at":)" + day_and_hour_ago + "}}");
  // The Shtrih-M register tells an open shift of any age as open, and its driver host so.
  EXPECT_EQ(describe(f.run(Op::Status)), GetParam() == Kind::Shtrih ? "Open" : "Expired");
  EXPECT_EQ(describe(f.run(Op::OpenShift)), "shift forbids");

  // A sale on it: the register families that sell refuse with their open-shift text before
  // anything is journaled or sent; the others have no sale driver.
  Intent in = brovik::testing::valid_intent();
  in.seller_inn = "7700000000";
  in.config = f.config();
  bool boundary = false;
  const auto hook = [&](const DocumentStart&) -> Result<void, std::string> {
    boundary = true;
    return {};
  };
  const std::string_view refusal = [&] {
    switch (GetParam()) {
      case Kind::Atol: return text::open_shift_before_payment;
      case Kind::Viki: return text::viki_open_shift;
      case Kind::Evotor:
      case Kind::Shtrih: break;
    }
    return text::sale_driver_not_available;
  }();
  for (const SaleMode mode : {SaleMode::Check, SaleMode::Print}) {
    auto sold = sell_on_device(in, SaleRequest{mode, nullptr, hook, {}});
    ASSERT_FALSE(sold);
    EXPECT_EQ(sold.error(), refusal);
  }
  EXPECT_FALSE(boundary);
  EXPECT_EQ(f.documents("sale"), 0u);

  EXPECT_EQ(describe(f.run(Op::CloseShift)), "Closed");
  EXPECT_EQ(f.documents("close_shift"), 1u);
  EXPECT_EQ(f.journaled_command(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Registers, FiscalJobOn, ::testing::Values(Kind::Atol, Kind::Viki, Kind::Evotor, Kind::Shtrih),
                         kind_name);

TEST(FiscalJob, ShiftCommandsNeedACashierStatusDoesNot) {
  FiscalJobFixture f(Kind::Atol);
  f.config().cashier = " \u3000\u00a0 ";
  EXPECT_EQ(describe(f.run(Op::CloseShift)), text::shift_cashier_missing);
  EXPECT_EQ(describe(f.run(Op::Status)), "Open");
  EXPECT_EQ(f.documents("close_shift"), 0u);
}

TEST(FiscalJob, ConfigurationRefusedBeforeTheRegister) {
  FiscalJobFixture f(Kind::Evotor);
  const Config good = f.config();
  struct Case {
    std::string name;
    void (*change)(Config&);
    std::string outcome;
  };
  const Case cases[] = {
      {"a public address", [](Config& c) { c.host = "8.8.8.8"; }, std::string(text::evotor_address_not_local)},
      {"a host name", [](Config& c) { c.host = "localhost"; }, "no valid answer"},
      {"five parts", [](Config& c) { c.host = "127.0.0.1.1"; }, "no valid answer"},
      {"no serial number", [](Config& c) { c.serial.clear(); }, std::string(text::register_config_invalid)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.config() = good;
    c.change(f.config());
    for (const Op op : {Op::Status, Op::CloseShift}) EXPECT_EQ(describe(f.run(op)), c.outcome);
  }
  EXPECT_EQ(f.stand_in().logged("\"path\""), 0u) << "no request reached the register";
}

TEST(FiscalJob, ShtrihPasswordTheDriverCannotTakeStartsNothing) {
  FiscalJobFixture f(Kind::Shtrih);
  for (const std::string_view password : {"123456789", "", "12a4", "١٢"}) {
    SCOPED_TRACE(password);
    EXPECT_EQ(describe(f.run(Op::CloseShift, password)), text::shtrih_password_invalid);
  }
  EXPECT_EQ(f.stand_in().logged("\"request\""), 0u) << "the host was never started";
  EXPECT_EQ(f.journaled_command(), std::nullopt);
  // Leading zeros are the driver's to drop.
  EXPECT_EQ(describe(f.run(Op::CloseShift, "00000030")), "Closed");
  EXPECT_NE(f.stand_in().read_log().find(R"("property": "Password", "value": 30)"), std::string::npos);
}

TEST(FiscalJob, ShtrihHostMissingIsToldAsSuch) {
  FiscalJobFixture f(Kind::Shtrih);
  ScopedEnv missing("BROVIK_SHTRIH_HOST", "/nonexistent/shtrih-driver-host");
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "no valid answer");
  EXPECT_EQ(f.journaled_command(), std::nullopt) << "nothing reached the register";
}

TEST(FiscalJob, ServiceNotListeningIsToldAsSuch) {
  FiscalJobFixture f(Kind::Viki);
  f.config().service_port = 9;  // nothing listens there on loopback
  EXPECT_EQ(describe(f.run(Op::CloseShift)), "no valid answer");
  EXPECT_EQ(f.journaled_command(), std::nullopt);
}

}  // namespace
}  // namespace brovik::fiscal::testing
