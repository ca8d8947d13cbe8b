// The Evotor register's replies as the driver reads them, and the commands it writes.
#include <gtest/gtest.h>

#include <string>

#include "fiscal/evotor/evotor_driver.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

// Matches the factoryNumber in the passing replies below; the mismatch case differs from it only
// in its last digit.
constexpr std::string_view kSerial = "00307900000001";

// A reply document: `attrs` inside the root element, `children` inside it.
std::string reply(std::string_view attrs, std::string_view children = {}, std::string_view prolog = {}) {
  // The prolog goes between the XML declaration and the root, where a DOCTYPE has to sit; with no
  // children the root closes itself, so reply(R"(code="0")") ends in <result code="0"/>.
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(prolog) + "<result " +
                    std::string(attrs);
  if (children.empty()) return doc + "/>";
  return doc + ">" + std::string(children) + "</result>";
}

std::string repeated(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// What the status reader makes of a reply, in one line.
std::string status_of(std::string_view bytes) {
  // The reply is checked against the expected serial, which is how the mismatch case is told apart
  // from a reply that is not valid.
  const auto state = parse_evotor_info(kSerial, bytes);
  if (!state) {
    // The two expected error texts become short labels; any other error comes back as its own
    // text, so an unexpected failure shows up in the table as it was written.
    if (state.error() == text::register_no_valid_answer) return "device";
    if (state.error() == text::register_serial_mismatch) return "serial mismatch";
    return state.error();
  }
  switch (state->shift) {
    case ShiftState::Closed: return "Closed";
    case ShiftState::Open: return "Open";
    case ShiftState::Expired: return "Expired";
    case ShiftState::Unknown: return "Unknown";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

TEST(EvotorReply, StatusTable) {
  // The trailing space keeps an appended attribute such as sessionState apart from factoryNumber.
  const std::string ok = R"(code="0" factoryNumber="00307900000001" )";
  struct Case {
    std::string name, bytes, expected;
  };
  // The root element plus the document are two nodes; each child adds one.
  const Case cases[] = {
      {"closed", reply(ok + R"(sessionState="0")"), "Closed"},
      {"open", reply(ok + R"(sessionState="1")"), "Open"},
      {"open for more than a day", reply(ok + R"(sessionState="2")"), "Expired"},
      {"a longer value", reply(ok + R"(sessionState="01")"), "Unknown"},
      {"another value", reply(ok + R"(sessionState="3")"), "Unknown"},
      {"no session state", reply(ok), "Unknown"},
      {"code 1, whatever else", reply(R"(code="1" factoryNumber="00307900000001" sessionState="1")"), "device"},
      {"no code", reply(R"(factoryNumber="00307900000001" sessionState="1")"), "device"},
      {"code 00", reply(R"(code="00" factoryNumber="00307900000001" sessionState="1")"), "device"},
      {"no factory number", reply(R"(code="0" sessionState="1")"), "device"},
      {"another factory number", reply(R"(code="0" factoryNumber="00307900000002" sessionState="1")"),
       "serial mismatch"},
      {"values as character references", reply(R"(code="&#48;" factoryNumber="00307900000001" sessionState="&#x31;")"),
       "Open"},
      {"single quotes", reply(R"(code='0' factoryNumber='00307900000001' sessionState='1')"), "Open"},
      {"root in a default namespace",
       R"(<result xmlns="urn:x" code="0" factoryNumber="00307900000001" sessionState="1"/>)", "Open"},
      {"root and attributes under a prefix",
       R"(<e:result xmlns:e="urn:x" e:code="0" e:factoryNumber="00307900000001" e:sessionState="1"/>)", "device"},
      {"an undeclared prefix", R"(<e:result code="0" factoryNumber="00307900000001" sessionState="1"/>)", "device"},
      {"a document type declaration", reply(ok + R"(sessionState="1")", {}, "<!DOCTYPE result>\n"), "device"},
      {"an entity of its own",
       reply(R"(code="0" factoryNumber="&serial;" sessionState="1")", {},
             "<!DOCTYPE result [<!ENTITY serial \"00307900000001\">]>\n"),
       "device"},
      {"an undefined entity", reply(R"(code="0" factoryNumber="&serial;" sessionState="1")"), "device"},
      {"a byte that is not UTF-8", reply(ok + "sessionState=\"1\" note=\"\xff\""), "device"},
      {"declared Latin-1, read as UTF-8",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><result code=\"0\" factoryNumber=\"00307900000001\" "
       "sessionState=\"1\" note=\"\xd0\xb9\"/>",
       "Open"},
      {"cut in half", reply(ok + R"(sessionState="1")").substr(0, 40), "device"},
      {"two roots", reply(ok + R"(sessionState="1")") + "<result/>", "device"},
      {"empty", "", "device"},
      {"2048 nodes", reply(ok + R"(sessionState="1")", repeated("<n/>", 2046)), "Open"},
      {"2049 nodes", reply(ok + R"(sessionState="1")", repeated("<n/>", 2047)), "device"},
      {"text, comments and instructions count",
       reply(ok + R"(sessionState="1")", "t<!--c--><?p x?>" + repeated("<n/>", 2043)), "Open"},
      {"one more of them", reply(ok + R"(sessionState="1")", "t<!--c--><?p x?>" + repeated("<n/>", 2044)),
       "device"},
      {"text around a CDATA section is one node",
       reply(ok + R"(sessionState="1")", "a<![CDATA[b]]>c" + repeated("<n/>", 2045)), "Open"},
      {"deep nesting past the limit",
       reply(ok + R"(sessionState="1")", repeated("<n>", 5000) + repeated("</n>", 5000)), "device"},
      {"over 131072 bytes", reply(ok + R"(sessionState="1")", std::string(131'072, ' ')), "device"},
  };
  // The node cases sit on both sides of a 2048-node cap: the document and the root make two, so
  // 2046 empty children reach exactly 2048 and 2047 go one over. The text, the comment and the
  // instruction add three, which leaves room for 2043 children. The text-CDATA-text run counts as
  // a single node, which leaves 2045. The 131072 spaces alone push the document past the byte cap.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(status_of(c.bytes), c.expected);
  }
}

TEST(EvotorReply, CountsEveryNodeOfTheDocument) {
  const auto root = parse_device_xml("<r a=\"1\">x<a>y</a><!--c--><?p?></r>");
  ASSERT_TRUE(root);
  // Attributes add no node, so a="1" leaves the count at seven.
  EXPECT_EQ(root->nodes, 7u);  // document, r, "x", a, "y", comment, instruction
  EXPECT_EQ(root->name, "r");
  ASSERT_NE(root->attribute("a"), nullptr);
  EXPECT_EQ(*root->attribute("a"), "1");
}

TEST(EvotorCommand, CashierElementEscapesItsValues) {
  struct Case {
    std::string name, cashier, inn, body;
  };
  // Every ampersand in the input, including the one already spelled &amp;, becomes &amp;, and none
  // of the &lt; or &quot; that are produced is escaped a second time.
  const Case cases[] = {
      {"plain", "Иванова Ё.", "123456789012", R"(<cashier name="Иванова Ё." inn="123456789012"/>)"},
      {"no INN", "Анна", "", R"(<cashier name="Анна" inn=""/>)"},
      {"the five specials, the ampersand first", R"(A&B "<x>" 'y' &amp;)", "",
       R"(<cashier name="A&amp;B &quot;&lt;x&gt;&quot; &apos;y&apos; &amp;amp;" inn=""/>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    config.cashier = c.cashier;
    config.cashier_inn = c.inn;
    // An empty INN still yields an inn attribute, with an empty value.
    const std::string body = evotor_cashier_body(config);
    EXPECT_EQ(body, c.body);
    // What the register reads back is the cashier as configured.
    const auto root = parse_device_xml(body);
    ASSERT_TRUE(root);
    ASSERT_NE(root->attribute("name"), nullptr);
    // Parsing the body back must give the configured name exactly, so the escaping and the
    // parser's unescaping must agree, entities and Cyrillic included.
    EXPECT_EQ(*root->attribute("name"), c.cashier);
  }
}

}  // namespace
}  // namespace brovik::fiscal
