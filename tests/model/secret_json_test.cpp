/*
 * Checks that a Secret reads from a JSON string with its escapes decoded, writes back as plain
 * JSON text, and rejects null.
 */
#include <gtest/gtest.h>

#include "base/secret.hpp"
#include "model/json/json.hpp"

namespace brovik {
namespace {

TEST(SecretJson, ReadsAndWritesAsText) {
  const auto s = json::from_json_bytes<Secret>(R"("p\u0061ss")");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->view(), "pass");
  EXPECT_EQ(json::to_json(*s).value(), R"("pass")");
  EXPECT_FALSE(json::from_json_bytes<Secret>("null").has_value());
}

}  // namespace
}  // namespace brovik
