#pragma once
// The fiscal job as the worker runs it: the shipped executable started with "--fiscal-job"
// by the job runner, in a data folder of the test's own, against one of the four stand-in
// registers. The test reads and prepares the register journal itself between jobs, never
// while a child runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "base/texts.hpp"
#include "fiscal/fiscal_job.hpp"
#include "fiscal/journal.hpp"
#include "fiscal/texts.hpp"
#include "model/texts.hpp"
#include "support/register_stand_ins.hpp"

namespace brovik::fiscal::testing {

using namespace brovik::testing;

enum class Kind { Atol, Viki, Evotor, Shtrih };

inline std::string kind_name(const ::testing::TestParamInfo<Kind>& info) {
  switch (info.param) {
    case Kind::Atol: return "Atol";
    case Kind::Viki: return "Viki";
    case Kind::Evotor: return "Evotor";
    case Kind::Shtrih: return "Shtrih";
  }
  return "?";
}

inline std::string shift_name(ShiftState shift) {
  switch (shift) {
    case ShiftState::Closed: return "Closed";
    case ShiftState::Open: return "Open";
    case ShiftState::Expired: return "Expired";
    case ShiftState::Unknown: return "Unknown";
  }
  return "?";
}

// How a job ended, in one line for a table.
inline std::string describe(const FiscalResult& result) {
  if (!result) {
    const FiscalFailure& f = result.error();
    std::string out;
    if (f.text == text::register_result_unknown) out = "unknown result";
    else if (f.text == text::register_no_valid_answer) out = "no valid answer";
    else if (f.text == text::register_serial_mismatch) out = "serial mismatch";
    else if (f.text == text::shift_state_forbids) out = "shift forbids";
    else if (f.text == text::register_busy) out = "busy";
    else out = f.text;
    return f.unconfirmed ? out + ", blocked" : out;
  }
  std::string out = shift_name(result->shift);
  return result->pending ? out + ", pending" : out;
}

class FiscalJobFixture {
 public:
  explicit FiscalJobFixture(Kind kind) : kind_(kind) {
    config_.cashier = "Кассир Анна";
    switch (kind) {
      case Kind::Atol: {
        register_ = std::make_unique<AtolStandIn>();
        config_.kind = FiscalKind::Atol;
        config_.serial = AtolStandIn::serial();
        config_.library = AtolStandIn::library();
        break;
      }
      case Kind::Viki: {
        auto viki = std::make_unique<VikiStandIn>();
        EXPECT_NE(viki->port(), 0) << "the stand-in did not start";
        config_.kind = FiscalKind::Dreamkas;
        config_.serial = VikiStandIn::serial();
        config_.service_port = viki->port();
        register_ = std::move(viki);
        break;
      }
      case Kind::Evotor: {
        auto evotor = std::make_unique<EvotorStandIn>();
        EXPECT_TRUE(evotor->started()) << "the stand-in did not start";
        config_.kind = FiscalKind::Evotor;
        config_.serial = EvotorStandIn::serial();
        config_.host = evotor->host();
        register_ = std::move(evotor);
        break;
      }
      case Kind::Shtrih: {
        register_ = std::make_unique<ShtrihStandIn>();
        config_.kind = FiscalKind::Shtrih;
        config_.serial = ShtrihStandIn::serial();
        break;
      }
    }
  }

  Kind kind() const { return kind_; }
  StandInFiles& stand_in() { return *register_; }
  Config& config() { return config_; }

  FiscalResult run(FiscalOperation operation, std::string_view password = "30") {
    return run_fiscal_job(BROVIK_RETAIL, FiscalJob{config_, operation, Secret(password)});
  }

  void set_shift_open(bool open) { register_->set_state(open ? open_shift_state() : "{}"); }
  std::size_t documents(std::string_view kind) { return register_->read_state().documents(kind); }

  DeviceJournal journal() {
    auto journal = open_device_journal(config_);
    EXPECT_TRUE(journal) << (journal ? "" : journal.error());
    return std::move(journal).value();
  }
  std::optional<FiscalOperation> journaled_command() {
    auto journal = this->journal();
    auto command = pending_device_command(journal);
    EXPECT_TRUE(command);
    return command ? *command : std::nullopt;
  }

  // Knobs that let the register open the shift and lose the answer on the way back.
  std::string lost_open_shift_reply() const {
    switch (kind_) {
      case Kind::Atol: return R"({"libfptr_open_shift": {"crash": "after"}})";
      case Kind::Viki: return R"({"/documents/openShift": {"drop": "after"}})";
      case Kind::Evotor: return R"({"openShift": {"drop": "after"}})";
      case Kind::Shtrih: return R"({"FNOpenSession": {"crash": "after"}})";
    }
    return "{}";
  }

 private:
  Kind kind_;
  // The children's leak checks cost each a pause at its end; the process tests keep them.
  ScopedEnv asan_{"ASAN_OPTIONS", std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                                      ":detect_leaks=0"};
  TempFolder data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  std::unique_ptr<StandInFiles> register_;
  Config config_;
};

}  // namespace brovik::fiscal::testing
