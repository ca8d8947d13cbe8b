#pragma once
// The Evotor register's XML replies, read under limits: the bytes must be UTF-8 (whatever the
// document declares), at most 131,072 of them, with no document type declaration (so no
// entity of the sender's can expand or reach outside), and at most 2048 nodes.
//
// What counts as a node: the document itself, each element, each run of character data
// (text and CDATA sections next to each other are one run), each comment and each processing
// instruction. Attributes, the XML declaration and white space outside the root element are
// not nodes. The parser stops at the node after the limit, so a document of any shape costs
// at most the limit's work; it keeps the open elements in a list of its own, never on the
// call stack.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace brovik::fiscal {

inline constexpr std::size_t kMaxDeviceXmlNodes = 2048;

// The root element, which is all the program reads of a reply. Names are namespace-aware: an
// attribute written with a prefix is in that prefix's namespace, and is not the plain
// attribute of that name.
struct XmlRoot {
  std::string name;       // its local name
  std::string namespace_uri;  // empty when in no namespace
  std::vector<std::pair<std::string, std::string>> attributes;  // the ones in no namespace, values decoded
  std::size_t nodes = 0;  // every node of the document
  const std::string* attribute(std::string_view name) const;
};

// The root of a well-formed document within the limits, or the device text.
Result<XmlRoot, std::string> parse_device_xml(std::string_view bytes);

// The five XML special characters as entities, the ampersand first.
std::string xml_escape(std::string_view text);

}  // namespace brovik::fiscal
