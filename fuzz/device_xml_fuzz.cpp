// Arbitrary bytes as a register's XML reply. Whatever reads stays within the node limit, and
// the status reader never takes a document the plain reader refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fiscal/evotor/device_xml.hpp"
#include "fiscal/evotor/evotor_driver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto root = brovik::fiscal::parse_device_xml(input);
  if (root && (root->nodes < 2 || root->nodes > brovik::fiscal::kMaxDeviceXmlNodes)) std::abort();
  const auto state = brovik::fiscal::parse_evotor_info("1", input);
  if (state && !root) std::abort();
  return 0;
}
