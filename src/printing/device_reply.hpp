#pragma once
// The printer job child's answer: the printer names for a listing, an empty list after
// printing. The child writes `success` true only; every failure ends it with a message.
#include <string>
#include <string_view>
#include <vector>

#include "model/json/record.hpp"

namespace brovik::printing {

struct DeviceReply {
  std::vector<std::string> printers;
  bool success = false;
  friend bool operator==(const DeviceReply&, const DeviceReply&) = default;
};

}  // namespace brovik::printing

namespace brovik::json {

template <>
struct RecordSpec<printing::DeviceReply> {
  static constexpr std::string_view name = "DeviceReply";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("printers", &printing::DeviceReply::printers),
      required("success", &printing::DeviceReply::success),
  };
};

}  // namespace brovik::json
