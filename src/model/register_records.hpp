#pragma once
// The records of one fiscal register: its connection and cashier, the shift operations, the
// fiscal job's request and reply, and the check of a connection before it is used.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "base/secret.hpp"
#include "model/json/record.hpp"
#include "model/json/value.hpp"

namespace brovik::fiscal {

// The register family; selects the driver.
enum class FiscalKind { Atol, Evotor, Shtrih, Dreamkas };

enum class FiscalOperation { Status, OpenShift, CloseShift };

// Expired: open for longer than 24 hours.
enum class ShiftState { Closed, Open, Expired, Unknown };

// One register's connection and the cashier who works on it. The member initializers are
// the default connection: a missing key or array element keeps them.
struct Config {
  FiscalKind kind = FiscalKind::Atol;
  std::string serial;              // factory number; every driver compares it with the register's
  std::string library;             // absolute path of the ATOL driver library
  std::uint16_t com = 1;           // COM port (Shtrih-M)
  std::uint32_t baud = 115200;     // serial line speed (Shtrih-M)
  std::string host = "192.168.1.100";  // the register's IPv4 address (Evotor)
  std::uint16_t service_port = 8088;   // local VikiDriver service (Dreamkas)
  std::string cashier;
  std::string cashier_inn;  // empty or 12 digits
  friend bool operator==(const Config&, const Config&) = default;
};

// The request of one fiscal job. The password is typed by the cashier for this one
// operation; it is wiped with the job.
struct FiscalJob {
  Config config;
  FiscalOperation operation = FiscalOperation::Status;
  Secret password;
  friend bool operator==(const FiscalJob&, const FiscalJob&) = default;
};

// The register's state as a fiscal job confirmed it. `pending`: an earlier operation on this
// register has no confirmed outcome, so repeats are blocked.
struct State {
  std::string serial;
  ShiftState shift = ShiftState::Unknown;
  bool pending = false;
  friend bool operator==(const State&, const State&) = default;
};

// No state means the job failed. A job that failed before anything could reach the register
// names its refusal (one of the register side's fixed texts), so the cashier is told what
// stopped it; a job whose command may have reached the register names none. The key
// "refused" is written only when there is one, so a plain failure is {"state":null}.
struct FiscalReply {
  std::optional<State> state;
  std::optional<std::string> refused = std::nullopt;
  friend bool operator==(const FiscalReply&, const FiscalReply&) = default;
};

// A fiscal job's request or reply is taken in from another process only up to this size.
inline constexpr std::size_t kMaxFiscalMessageBytes = 131'072;

using Ipv4Address = std::array<std::uint8_t, 4>;

// The serial line speeds a Shtrih-M connection may name, in the order they are offered.
inline constexpr std::array<std::uint32_t, 7> kShtrihBaudRates{2400, 4800, 9600, 19200, 38400, 57600, 115200};

Config default_fiscal_config();

// Checked before a connection is saved or used; success or the text for the cashier.
Result<void, std::string> validate_fiscal_config(const Config& config);

// An Evotor register is reached over the local network only: its host must be a private or
// loopback IPv4 address in strict dotted-decimal form.
Result<Ipv4Address, std::string> check_evotor_address(const Config& config);

}  // namespace brovik::fiscal

namespace brovik::json {

template <>
struct EnumSpec<fiscal::FiscalKind> {
  static constexpr std::string_view name = "FiscalKind";
  static constexpr std::array names{
      std::pair{fiscal::FiscalKind::Atol, std::string_view("Atol")},
      std::pair{fiscal::FiscalKind::Evotor, std::string_view("Evotor")},
      std::pair{fiscal::FiscalKind::Shtrih, std::string_view("Shtrih")},
      std::pair{fiscal::FiscalKind::Dreamkas, std::string_view("Dreamkas")},
  };
};

template <>
struct EnumSpec<fiscal::FiscalOperation> {
  static constexpr std::string_view name = "FiscalOperation";
  static constexpr std::array names{
      std::pair{fiscal::FiscalOperation::Status, std::string_view("Status")},
      std::pair{fiscal::FiscalOperation::OpenShift, std::string_view("OpenShift")},
      std::pair{fiscal::FiscalOperation::CloseShift, std::string_view("CloseShift")},
  };
};

template <>
struct EnumSpec<fiscal::ShiftState> {
  static constexpr std::string_view name = "ShiftState";
  static constexpr std::array names{
      std::pair{fiscal::ShiftState::Closed, std::string_view("Closed")},
      std::pair{fiscal::ShiftState::Open, std::string_view("Open")},
      std::pair{fiscal::ShiftState::Expired, std::string_view("Expired")},
      std::pair{fiscal::ShiftState::Unknown, std::string_view("Unknown")},
  };
};

template <>
struct RecordSpec<fiscal::Config> {
  static constexpr std::string_view name = "Config";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      defaulted("kind", &fiscal::Config::kind),
      defaulted("serial", &fiscal::Config::serial),
      defaulted("library", &fiscal::Config::library),
      defaulted("com", &fiscal::Config::com),
      defaulted("baud", &fiscal::Config::baud),
      defaulted("host", &fiscal::Config::host),
      defaulted("service_port", &fiscal::Config::service_port),
      defaulted("cashier", &fiscal::Config::cashier),
      defaulted("cashier_inn", &fiscal::Config::cashier_inn),
  };
};

template <>
struct RecordSpec<fiscal::FiscalJob> {
  static constexpr std::string_view name = "FiscalJob";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("config", &fiscal::FiscalJob::config),
      required("operation", &fiscal::FiscalJob::operation),
      required("password", &fiscal::FiscalJob::password),
  };
};

template <>
struct RecordSpec<fiscal::State> {
  static constexpr std::string_view name = "State";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("serial", &fiscal::State::serial),
      required("shift", &fiscal::State::shift),
      defaulted("pending", &fiscal::State::pending),
  };
};

template <>
struct RecordSpec<fiscal::FiscalReply> {
  static constexpr std::string_view name = "FiscalReply";
  static constexpr UnknownKeys unknown = UnknownKeys::Hook;
  static constexpr Hooks hooks{.write_extra = true};
  static constexpr auto fields = std::tuple{
      optional("state", &fiscal::FiscalReply::state),
  };

  // "refused" once, a text; every other key is refused.
  template <class R>
  static bool read_unknown(R& r, fiscal::FiscalReply& reply, std::string_view key) {
    if (key != "refused" || reply.refused) return false;
    JsonValue value;
    if (!read_value(r, value) || value.string() == nullptr) return false;
    reply.refused = std::move(*value.string());
    return true;
  }

  template <class W>
  static void write_extra(W& w, const fiscal::FiscalReply& reply) {
    if (!reply.refused) return;
    w.raw(",\"refused\":");
    w.string(*reply.refused);
  }
};

BROVIK_JSON_EXTERN_RECORD(fiscal::Config);
BROVIK_JSON_EXTERN_RECORD(fiscal::FiscalJob);
BROVIK_JSON_EXTERN_RECORD(fiscal::State);
BROVIK_JSON_EXTERN_RECORD(fiscal::FiscalReply);

}  // namespace brovik::json
