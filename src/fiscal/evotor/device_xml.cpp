#include "fiscal/evotor/device_xml.hpp"

#include <expat.h>

#include <memory>

#include "model/json/reader.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

constexpr std::size_t kMaxReplyBytes = 131'072;
// Between a namespace's URI and a local name in the names the parser hands over; no name can
// hold it.
constexpr char kNameSeparator = '\n';

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

struct Walk {
  XML_Parser parser = nullptr;
  XmlRoot root;
  bool have_root = false;
  bool in_text = false;  // the last node was character data, which the next piece continues
  bool refused = false;  // stopped by a limit of ours, not by the parser

  void stop() {
    refused = true;
    XML_StopParser(parser, XML_FALSE);
  }
  // One more node; stops the parse past the limit.
  void node() {
    in_text = false;
    if (++root.nodes > kMaxDeviceXmlNodes) stop();
  }
};

Walk& walk_of(void* data) { return *static_cast<Walk*>(data); }

std::pair<std::string, std::string> split_name(std::string_view name) {
  const std::size_t at = name.rfind(kNameSeparator);
  if (at == std::string_view::npos) return {"", std::string(name)};
  return {std::string(name.substr(0, at)), std::string(name.substr(at + 1))};
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
  Walk& w = walk_of(data);
  w.node();
  if (w.have_root || w.refused) return;
  w.have_root = true;
  auto [uri, local] = split_name(name);
  w.root.namespace_uri = std::move(uri);
  w.root.name = std::move(local);
  for (const XML_Char** a = attributes; a[0] != nullptr; a += 2) {
    if (std::string_view(a[0]).find(kNameSeparator) != std::string_view::npos) continue;
    w.root.attributes.emplace_back(a[0], a[1]);
  }
}

void on_end(void* data, const XML_Char*) { walk_of(data).in_text = false; }

void on_text(void* data, const XML_Char*, int) {
  Walk& w = walk_of(data);
  if (w.in_text) return;
  w.node();
  w.in_text = true;
}

void on_comment(void* data, const XML_Char*) { walk_of(data).node(); }
void on_instruction(void* data, const XML_Char*, const XML_Char*) { walk_of(data).node(); }

// A document type declaration is refused where it starts, before any of it is read.
void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) { walk_of(data).stop(); }

Failure<std::string> xml_failure() { return fail(std::string(text::register_no_valid_answer)); }

}  // namespace

const std::string* XmlRoot::attribute(std::string_view wanted) const {
  for (const auto& [key, value] : attributes)
    if (key == wanted) return &value;
  return nullptr;
}

Result<XmlRoot, std::string> parse_device_xml(std::string_view bytes) {
  if (bytes.size() > kMaxReplyBytes || !json::valid_utf8(bytes)) return xml_failure();
  // The encoding given here overrides whatever the document declares.
  Parser parser(XML_ParserCreateNS("UTF-8", kNameSeparator));
  if (!parser) return xml_failure();
  Walk walk;
  walk.parser = parser.get();
  walk.root.nodes = 1;  // the document
  XML_SetUserData(parser.get(), &walk);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetElementHandler(parser.get(), on_start, on_end);
  XML_SetCharacterDataHandler(parser.get(), on_text);
  XML_SetCommentHandler(parser.get(), on_comment);
  XML_SetProcessingInstructionHandler(parser.get(), on_instruction);
  XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);
  const auto status = XML_Parse(parser.get(), bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  if (status != XML_STATUS_OK || walk.refused || !walk.have_root) return xml_failure();
  return std::move(walk.root);
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace brovik::fiscal
