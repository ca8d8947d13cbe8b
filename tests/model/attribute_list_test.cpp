/*
 * Checks AttributeList, a packed list of name and value texts, against a plain vector of
 * Attribute: append order, copying, shrink_to_fit, clear, equality, and JSON reading and writing.
 * listed turns the list back into owned pairs so both forms compare directly, and the JSON test
 * reads each input through the text and byte readers and demands the same result or the same error
 * as the vector.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/attribute_list.hpp"
#include "model/json/json.hpp"

namespace brovik {
namespace {

using json::from_json_bytes;
using json::from_json_text;
using json::to_json;

// Copies each view's name and value into owned strings so the result can be compared with a vector
// and outlive the list.
std::vector<Attribute> listed(const AttributeList& list) {
  std::vector<Attribute> out;
  for (const AttributeView a : list) out.push_back({std::string(a.name), std::string(a.value)});
  return out;
}

TEST(AttributeList, HandsBackWhatWasAppendedInOrder) {
  // Empty names and values, Cyrillic text and texts of 5,000 and 70,000 bytes all have to come
  // back byte for byte.
  std::vector<Attribute> added = {{"", ""}, {"Состав", "95% хлопок, 5% эластан"}, {"", "без имени"},
                                  {"без значения", ""}, {std::string(5000, 'n'), std::string(70'000, 'v')}};
  // Enough to outgrow the first block several times over.
  for (int i = 0; i < 300; ++i) added.push_back({"Размер " + std::to_string(i), std::string(i % 40, 'x')});
  AttributeList list;
  for (const Attribute& a : added) list.append(a.name, a.value);
  EXPECT_EQ(list.size(), added.size());
  EXPECT_EQ(listed(list), added);

  // The copy is taken before shrink_to_fit and clear, and still lists every pair afterwards, so a
  // copy keeps texts of its own.
  AttributeList kept = list;
  list.shrink_to_fit();
  EXPECT_EQ(listed(list), added);
  EXPECT_EQ(kept, list);
  EXPECT_EQ(AttributeList(added), list);

  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  EXPECT_EQ(list, AttributeList());
  EXPECT_EQ(listed(kept), added);
}

// Equality follows how the text is split into pairs, not the joined text: "ab","c" differs from
// "a","bc", and one empty pair differs from an empty list.
TEST(AttributeList, EqualOnlyWithTheSameTextsInTheSameOrder) {
  const AttributeList list = {{"ab", "c"}, {"d", "e"}};
  EXPECT_EQ(list, (AttributeList{{"ab", "c"}, {"d", "e"}}));
  EXPECT_NE(list, (AttributeList{{"a", "bc"}, {"d", "e"}}));
  EXPECT_NE(list, (AttributeList{{"d", "e"}, {"ab", "c"}}));
  EXPECT_NE(list, (AttributeList{{"ab", "c"}}));
  EXPECT_NE((AttributeList{{"", ""}}), AttributeList());
}

// The packed list keeps the JSON form, the rules and the error texts of a list of
// characteristics with texts of their own, through both readers.
TEST(AttributeList, ReadsAndWritesAsAListOfCharacteristics) {
  // 200 nested arrays under an unknown key test that both readers skip a deep value the same way.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::string cases[] = {
      "[]",
      R"([{"name":"Состав","value":"хлопок"},{"name":"","value":""}])",
      R"([{"value":"лето","name":"Сезон"}])",
      R"([{"name":"a","note":{"x":[1,null]},"value":"b"}])",
      R"([["Сезон","лето"]])",
      R"([{"name":"с \"кавычками\"\n","value":"\u0416"}] )",
      " [ { \"name\" : \"a\" , \"value\" : \"b\" } ] ",
      R"([{"name":"a"}])",
      R"([{"name":"a","value":"b","name":"c"}])",
      R"([{"name":1,"value":"b"}])",
      R"([["a"]])",
      R"([{"name":"a","value":"b"},])",
      R"([{"name":"a","value":"b"})",
      R"([{"name":"a","value":"b"}}])",
      R"([{"name":"a","value":"b"} {"name":"c","value":"d"}])",
      R"([{"name":"a","value":"b","x":)" + deep + "}]",
      R"({"name":"a","value":"b"})",
      "null",
      "[null]",
      "",
  };
  // The packed readers must agree with the vector reader on success; on failure the text reader
  // must match its message and column, and the byte reader its message.
  for (const std::string& input : cases) {
    SCOPED_TRACE(input);
    const auto owned = from_json_text<std::vector<Attribute>>(input);
    const auto packed = from_json_text<AttributeList>(input);
    const auto packed_bytes = from_json_bytes<AttributeList>(input);
    ASSERT_EQ(packed.has_value(), owned.has_value());
    ASSERT_EQ(packed_bytes.has_value(), owned.has_value());
    if (owned) {
      EXPECT_EQ(listed(*packed), *owned);
      EXPECT_EQ(*packed_bytes, *packed);
      EXPECT_EQ(to_json(*packed).value(), to_json(*owned).value());
    } else {
      EXPECT_EQ(packed.error().message, owned.error().message);
      EXPECT_EQ(packed.error().column, owned.error().column);
      EXPECT_EQ(packed_bytes.error().message, from_json_bytes<std::vector<Attribute>>(input).error().message);
    }
  }
  // A name holding the byte 0xFF, which is not valid UTF-8, fails the byte reader.
  EXPECT_FALSE(from_json_bytes<AttributeList>("[{\"name\":\"\xff\",\"value\":\"\"}]"));
}

}  // namespace
}  // namespace brovik
