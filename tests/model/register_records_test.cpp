/*
 * Pins down how the fiscal register records are read, written and checked. Config, FiscalJob and
 * FiscalReply go through read_both, so each input is read by both JSON readers and the two must
 * agree. to_json output is compared as exact text, which fixes key order and defaults.
 * validate_fiscal_config and check_evotor_address are tested from one valid base, with each table
 * row changing a single field, and SCOPED_TRACE names the row that fails.
 */
#include "model/register_records.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "model/json/json.hpp"
#include "model/read_both.hpp"
#include "model/texts.hpp"

namespace brovik::fiscal {
namespace {

using testing::read_both;

// The password typed for a shift command is wiped with the job.
static_assert(std::is_same_v<decltype(FiscalJob::password), Secret>);

// A default Config with only the kind changed. Every other field keeps its default, so comparing
// it with a read value also shows that absent keys fall back to defaults.
Config shtrih() {
  Config c;
  c.kind = FiscalKind::Shtrih;
  return c;
}

// The default config fails validation only for its empty serial (see DefaultNeedsASerialFirst). A
// digit-only serial and a printable cashier make it pass, so each Rules row can break exactly one
// thing.
Config valid_config() {
  Config c;
  c.serial = "00106707128553";
  c.cashier = "Иванова А.";
  return c;
}

// Exact text fixes both the key order and every default value. Reordering the writer's fields or
// changing a default fails here.
TEST(ConfigJson, DefaultWritesNineKeysInOrder) {
  EXPECT_EQ(json::to_json(default_fiscal_config()).value(),
            R"({"kind":"Atol","serial":"","library":"","com":1,"baud":115200,"host":"192.168.1.100",)"
            R"("service_port":8088,"cashier":"","cashier_inn":""})");
}

// A Config may be an object with any subset of its nine keys, or an array of at most nine items in
// field order; what is left out takes the default. The kind is accepted as a name string or as a
// one-key object whose value is null, in exact case only. Unknown keys, repeated keys and wrongly
// typed or null values refuse the whole read.
TEST(ConfigJson, ReadingRules) {
  Config full;
  full.kind = FiscalKind::Dreamkas;
  full.serial = "123";
  full.library = "/opt/atol/libfptr10.so";
  full.com = 3;
  full.baud = 9600;
  full.host = "10.0.0.2";
  full.service_port = 9000;
  full.cashier = "Пётр";
  full.cashier_inn = "123456789012";
  // Reading accepts com 65535 but refuses 70000, although validate_fiscal_config allows only 1 to
  // 256. The read enforces the field's width, and the range is left to the validator.
  Config com_max;
  com_max.com = 65535;
  struct Case {
    std::string_view name, input;
    std::optional<Config> value;
  };
  const Case cases[] = {
      {"empty object is the default connection", "{}", default_fiscal_config()},
      {"only kind", R"({"kind":"Shtrih"})", shtrih()},
      {"kind as one-key object", R"({"kind":{"Shtrih":null}})", shtrih()},
      {"kind in lower case", R"({"kind":"shtrih"})", std::nullopt},
      {"a tenth key", R"({"kind":"Shtrih","x":1})", std::nullopt},
      {"key twice", R"({"com":1,"com":1})", std::nullopt},
      {"every key", R"({"kind":"Dreamkas","serial":"123","library":"/opt/atol/libfptr10.so","com":3,"baud":9600,)"
                    R"("host":"10.0.0.2","service_port":9000,"cashier":"Пётр","cashier_inn":"123456789012"})",
       full},
      {"com 65535", R"({"com":65535})", com_max},
      {"com 70000", R"({"com":70000})", std::nullopt},
      {"baud 4294967296", R"({"baud":4294967296})", std::nullopt},
      {"port as string", R"({"service_port":"8088"})", std::nullopt},
      {"serial as number", R"({"serial":123})", std::nullopt},
      {"serial null", R"({"serial":null})", std::nullopt},
      {"empty array", "[]", default_fiscal_config()},
      {"array of one", R"(["Shtrih"])", shtrih()},
      {"array of nine", R"(["Dreamkas","123","/opt/atol/libfptr10.so",3,9600,"10.0.0.2",9000,"Пётр","123456789012"])",
       full},
      {"array of ten", R"(["Atol","","",1,115200,"",8088,"","",null])", std::nullopt},
      {"a number is no connection", "1", std::nullopt},
  };
  // read_both fails the test on its own if the readers disagree on success or on the value, so
  // each row checks both readers at once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<Config>(c.input), c.value);
  }
  // An unknown key's refusal must mention `cashier_inn`, the last of the nine keys, so the message
  // lists the expected keys through to the end.
  EXPECT_NE(testing::read_error<Config>(R"({"x":1})").find("`cashier_inn`"), std::string::npos);
}

// The default connection cannot be used unchanged: with an empty serial it is refused with
// register_config_invalid.
TEST(ConfigCheck, DefaultNeedsASerialFirst) {
  const auto r = validate_fiscal_config(default_fiscal_config());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), text::register_config_invalid);
}

// Each row changes valid_config once and gives the expected error text, where empty means pass.
// Limits are tested on both sides: serial up to 32 digits, com 1 to 256, baud refused at 1200 but
// accepted at 2400, cashier up to 128 bytes with no control characters, cashier INN of exactly 12
// digits, library up to 4096 bytes, and a nonzero service port.
TEST(ConfigCheck, Rules) {
  struct Case {
    std::string_view what;
    void (*change)(Config&);
    std::string_view failure;  // empty: passes
  };
  const std::string_view config_text = text::register_config_invalid;
  // U+0085 is a two-byte control character in UTF-8 and is refused like the tab, while two-byte
  // Cyrillic letters pass. The cashier check therefore looks at characters, not only at ASCII
  // bytes. The host is checked only for the network kind.
  const Case cases[] = {
      {"valid", [](Config&) {}, ""},
      {"serial of 32 digits", [](Config& c) { c.serial = std::string(32, '7'); }, ""},
      {"serial of 33 digits", [](Config& c) { c.serial = std::string(33, '7'); }, config_text},
      {"serial with a space", [](Config& c) { c.serial = "0010 6707"; }, config_text},
      {"serial with a letter", [](Config& c) { c.serial = "0010A"; }, config_text},
      {"com 256", [](Config& c) { c.com = 256; }, ""},
      {"com 0", [](Config& c) { c.com = 0; }, config_text},
      {"com 257", [](Config& c) { c.com = 257; }, config_text},
      {"baud 1200", [](Config& c) { c.baud = 1200; }, config_text},
      {"baud 2400", [](Config& c) { c.baud = 2400; }, ""},
      {"baud 57600", [](Config& c) { c.baud = 57600; }, ""},
      {"cashier of 128 bytes", [](Config& c) { c.cashier = std::string(128, 'k'); }, ""},
      {"cashier of 129 bytes", [](Config& c) { c.cashier = std::string(129, 'k'); }, config_text},
      {"cashier of Cyrillic letters", [](Config& c) { c.cashier = "Ёлкина Щ."; }, ""},
      {"cashier with a tab", [](Config& c) { c.cashier = "Иванова\tА."; }, config_text},
      {"cashier with U+0085", [](Config& c) { c.cashier = "Иванова\u0085"; }, config_text},
      {"empty cashier passes here", [](Config& c) { c.cashier.clear(); }, ""},
      {"cashier INN of 12 digits", [](Config& c) { c.cashier_inn = "123456789012"; }, ""},
      {"cashier INN of 10 digits", [](Config& c) { c.cashier_inn = "1234567890"; }, config_text},
      {"cashier INN with a letter", [](Config& c) { c.cashier_inn = "12345678901x"; }, config_text},
      {"library of 4096 bytes", [](Config& c) { c.library = std::string(4096, 'l'); }, ""},
      {"library of 4097 bytes", [](Config& c) { c.library = std::string(4097, 'l'); }, config_text},
      {"service port 0", [](Config& c) { c.service_port = 0; }, config_text},
      {"host not looked at for other kinds", [](Config& c) { c.host = "not an address at all"; }, ""},
      {"Evotor on 172.16.0.5", [](Config& c) { c.kind = FiscalKind::Evotor; c.host = "172.16.0.5"; }, ""},
      {"Evotor on 8.8.8.8", [](Config& c) { c.kind = FiscalKind::Evotor; c.host = "8.8.8.8"; },
       text::evotor_address_not_local},
      {"Evotor on a name", [](Config& c) { c.kind = FiscalKind::Evotor; c.host = "kassa.local"; },
       text::register_no_valid_answer},
      {"Evotor: the config rules come first", [](Config& c) { c.kind = FiscalKind::Evotor; c.host = "8.8.8.8"; c.com = 0; },
       config_text},
      {"Shtrih with the rules on the other fields", [](Config& c) { c.kind = FiscalKind::Shtrih; c.service_port = 0; },
       config_text},
  };
  // Every row starts from a fresh valid_config, so no change leaks into the next row. Comparing
  // the exact failure text shows the order of checks: for the network kind, a config that breaks a
  // general rule and also has a public host reports register_config_invalid, not the address text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Config config = valid_config();
    c.change(config);
    const auto r = validate_fiscal_config(config);
    EXPECT_EQ(r.has_value(), c.failure.empty());
    if (!r) {
      EXPECT_EQ(r.error(), c.failure);
    }
  }
}

// On success check_evotor_address returns the four octets. Only private ranges or loopback pass,
// and the 172 block is bounded on both sides. A well-formed public address gives
// evotor_address_not_local. Anything malformed gives register_no_valid_answer: three or five
// parts, leading zeros, an octet over 255, a sign, a space, a trailing letter, an empty part or an
// empty host.
TEST(EvotorAddress, PrivateOrLoopbackDottedQuadOnly) {
  struct Case {
    std::string_view host;
    std::optional<Ipv4Address> address;
    std::string_view failure;
  };
  const Case cases[] = {
      {"172.16.0.5", Ipv4Address{172, 16, 0, 5}, ""},
      {"127.0.0.1", Ipv4Address{127, 0, 0, 1}, ""},
      {"10.255.255.255", Ipv4Address{10, 255, 255, 255}, ""},
      {"172.31.0.1", Ipv4Address{172, 31, 0, 1}, ""},
      {"192.168.0.0", Ipv4Address{192, 168, 0, 0}, ""},
      {"172.32.0.5", std::nullopt, text::evotor_address_not_local},
      {"172.15.0.5", std::nullopt, text::evotor_address_not_local},
      {"8.8.8.8", std::nullopt, text::evotor_address_not_local},
      {"192.169.1.1", std::nullopt, text::evotor_address_not_local},
      {"192.168.001.010", std::nullopt, text::register_no_valid_answer},
      {"10.0.0", std::nullopt, text::register_no_valid_answer},
      {"10.0.0.1.5", std::nullopt, text::register_no_valid_answer},
      {"192.168.100.100a", std::nullopt, text::register_no_valid_answer},
      {"10.0.0.256", std::nullopt, text::register_no_valid_answer},
      {"10.0.0.1000", std::nullopt, text::register_no_valid_answer},
      {"10..0.1", std::nullopt, text::register_no_valid_answer},
      {" 10.0.0.1", std::nullopt, text::register_no_valid_answer},
      {"10.0.0.-1", std::nullopt, text::register_no_valid_answer},
      {"", std::nullopt, text::register_no_valid_answer},
      // 16 bytes: refused for its length before any parsing.
      {"010.000.000.0001", std::nullopt, text::register_no_valid_answer},
  };
  // ASSERT on success, not EXPECT, so *r or r.error() is only read on the side the result actually
  // holds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    Config config = valid_config();
    config.kind = FiscalKind::Evotor;
    config.host = std::string(c.host);
    const auto r = check_evotor_address(config);
    ASSERT_EQ(r.has_value(), c.address.has_value());
    if (r) {
      EXPECT_EQ(*r, *c.address);
    } else {
      EXPECT_EQ(r.error(), c.failure);
    }
  }
}

// A job needs config, operation and password in any order, or an array of exactly three. password
// must be a string, even an empty one. The nested config follows its own rules, so an unknown key
// inside it refuses the whole job. An operation given as a one-key object must have null as its
// value.
TEST(FiscalJobJson, ReadingRules) {
  // Only two of the nine config keys are given, which shows that the nested config may leave keys
  // out even though the job's own three keys may not.
  const std::string config = R"({"kind":"Shtrih","serial":"42"})";
  struct Case {
    std::string name, input;
    bool ok;
  };
  const Case cases[] = {
      {"object", R"({"config":)" + config + R"(,"operation":"OpenShift","password":"30"})", true},
      {"keys in any order", R"({"password":"30","operation":"CloseShift","config":{}})", true},
      {"array of three", R"([{},"Status","30"])", true},
      {"array of two", R"([{},"Status"])", false},
      {"array of four", R"([{},"Status","30",null])", false},
      {"password missing", R"({"config":{},"operation":"Status"})", false},
      {"password as number", R"({"config":{},"operation":"Status","password":30})", false},
      {"unknown key", R"({"config":{},"operation":"Status","password":"","x":1})", false},
      {"key twice", R"({"config":{},"config":{},"operation":"Status","password":""})", false},
      {"operation as one-key object", R"({"config":{},"operation":{"Status":null},"password":""})", true},
      {"operation object with a value", R"({"config":{},"operation":{"Status":1},"password":""})", false},
      {"operation in lower case", R"({"config":{},"operation":"status","password":""})", false},
      {"config with an unknown key", R"({"config":{"port":1},"operation":"Status","password":""})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<FiscalJob>(c.input).has_value(), c.ok);
  }
}

// The written text nests the config exactly as its own to_json writes it, then gives operation and
// password, and reading it back yields an equal job, password included.
TEST(FiscalJobJson, WritesInOrderAndReadsBack) {
  FiscalJob job{shtrih(), FiscalOperation::OpenShift, Secret(std::string_view("30"))};
  const std::string text = json::to_json(job).value();
  EXPECT_EQ(text, R"({"config":)" + json::to_json(shtrih()).value() + R"(,"operation":"OpenShift","password":"30"})");
  EXPECT_EQ(read_both<FiscalJob>(text), job);
}

// state is optional: an empty object, a null state or an array holding null all mean no state. A
// present state needs serial and shift; pending may be left out and then reads as false, as the
// open value shows. refused is an optional text, accepted before or after state but not twice, and
// the array form of a reply has one element.
TEST(FiscalReplyJson, ReadingRules) {
  const State open{"42", ShiftState::Open, false};
  struct Case {
    std::string_view name, input;
    std::optional<FiscalReply> value;
  };
  const Case cases[] = {
      {"empty object: no state", "{}", FiscalReply{}},
      {"state null", R"({"state":null})", FiscalReply{}},
      {"state without pending", R"({"state":{"serial":"42","shift":"Open"}})", FiscalReply{open}},
      {"pending true", R"({"state":{"serial":"42","shift":"Expired","pending":true}})",
       FiscalReply{State{"42", ShiftState::Expired, true}}},
      {"state without shift", R"({"state":{"serial":"42"}})", std::nullopt},
      {"state with unknown key", R"({"state":{"serial":"42","shift":"Open","x":1}})", std::nullopt},
      {"shift name unknown", R"({"state":{"serial":"42","shift":"Opened"}})", std::nullopt},
      {"state as two-element array", R"({"state":["42","Open"]})", FiscalReply{open}},
      {"state as three-element array", R"({"state":["42","Closed",true]})",
       FiscalReply{State{"42", ShiftState::Closed, true}}},
      {"state as one-element array", R"({"state":["42"]})", std::nullopt},
      {"state as four-element array", R"({"state":["42","Open",false,1]})", std::nullopt},
      {"reply unknown key", R"({"state":null,"error":"x"})", std::nullopt},
      {"reply key twice", R"({"state":null,"state":null})", std::nullopt},
      {"reply as one-element array", R"([["42","Open"]])", FiscalReply{open}},
      {"reply as array holding null", "[null]", FiscalReply{}},
      {"a refusal", R"({"state":null,"refused":"Занято."})", FiscalReply{std::nullopt, "Занято."}},
      {"a refusal first", R"({"refused":"x","state":null})", FiscalReply{std::nullopt, "x"}},
      {"a refusal twice", R"({"state":null,"refused":"x","refused":"y"})", std::nullopt},
      {"a refusal not a text", R"({"state":null,"refused":1})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_both<FiscalReply>(c.input), c.value);
  }
  // Writing emits state even when it is absent (as null) and writes pending when it is false.
  // refused is added only when it is set.
  EXPECT_EQ(json::to_json(FiscalReply{}).value(), R"({"state":null})");
  EXPECT_EQ(json::to_json(FiscalReply{open}).value(), R"({"state":{"serial":"42","shift":"Open","pending":false}})");
  EXPECT_EQ(json::to_json(FiscalReply{std::nullopt, "Занято."}).value(), R"({"state":null,"refused":"Занято."})");
}

}  // namespace
}  // namespace brovik::fiscal
