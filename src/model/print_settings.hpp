#pragma once
// The label dialog's remembered choice of printer and template.
#include <cstdint>
#include <optional>
#include <string>

#include "model/json/record.hpp"

namespace brovik::printing {

struct PrintSettings {
  std::string printer;                      // as the system lists it
  std::optional<std::uint64_t> template_id;  // none: the built-in template
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

}  // namespace brovik::printing

namespace brovik::json {

template <>
struct RecordSpec<printing::PrintSettings> {
  static constexpr std::string_view name = "PrintSettings";
  static constexpr UnknownKeys unknown = UnknownKeys::Skip;
  static constexpr auto fields = std::tuple{
      required("printer", &printing::PrintSettings::printer),
      optional("template_id", &printing::PrintSettings::template_id),
  };
};

BROVIK_JSON_EXTERN_RECORD(printing::PrintSettings);

}  // namespace brovik::json
