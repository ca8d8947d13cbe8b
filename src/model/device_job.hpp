#pragma once
// The printer job's request, written by the parent into the child's standard input: list the
// installed printers, or print a label PDF on one of them.
#include <cstdint>
#include <string>
#include <variant>

#include "base/secret.hpp"
#include "model/json/record.hpp"

namespace brovik::printing {

namespace device_job {

// The installed printers' names.
struct List {
  friend bool operator==(const List&, const List&) = default;
};

// A label PDF, `copies` times, on one printer.
struct Print {
  std::string printer;
  std::uint16_t copies = 0;
  Secret pdf;  // standard base64; a job request's buffers are wiped when released
  friend bool operator==(const Print&, const Print&) = default;
};

}  // namespace device_job

using DeviceJob = std::variant<device_job::List, device_job::Print>;

}  // namespace brovik::printing

namespace brovik::json {

template <>
struct RecordSpec<printing::device_job::List> {
  static constexpr std::string_view name = "variant DeviceJob::List";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{};
};

template <>
struct RecordSpec<printing::device_job::Print> {
  static constexpr std::string_view name = "variant DeviceJob::Print";
  static constexpr UnknownKeys unknown = UnknownKeys::Reject;
  static constexpr auto fields = std::tuple{
      required("printer", &printing::device_job::Print::printer),
      required("copies", &printing::device_job::Print::copies),
      required("pdf", &printing::device_job::Print::pdf),
  };
};

template <>
struct TaggedSpec<printing::DeviceJob> {
  static constexpr std::string_view tag = "action";
  static constexpr std::array<std::string_view, 2> names{"List", "Print"};
};

BROVIK_JSON_EXTERN_RECORD(printing::device_job::List);
BROVIK_JSON_EXTERN_RECORD(printing::device_job::Print);
BROVIK_JSON_EXTERN_RECORD(printing::DeviceJob);

}  // namespace brovik::json
