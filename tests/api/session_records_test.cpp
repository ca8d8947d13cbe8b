#include <gtest/gtest.h>

#include <string>

#include "api/reply_cases.hpp"
#include "api/saved_session.hpp"
#include "api/yandex_proof.hpp"

namespace brovik::api {
namespace {

using testing::secret;

const SavedSession kSession{secret("eyJhbGciOiJIUzI1NiJ9.a.b"), secret("r-6b1f0c2e9d"), 1767003600, 1769592000, 7, 42};
constexpr std::string_view kSessionText =
    R"({"access":"eyJhbGciOiJIUzI1NiJ9.a.b","refresh":"r-6b1f0c2e9d","expires":1767003600,)"
    R"("refresh_expires":1769592000,"client_id":7,"user_id":42})";

TEST(SavedSessionForm, WritesCompactlyInFieldOrder) {
  EXPECT_EQ(saved_session_text(kSession).view(), kSessionText);
  const auto back = parse_saved_session(saved_session_text(kSession).view());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, kSession);
}

TEST(SavedSessionForm, ReadsWhatTheCredentialMayHold) {
  struct Case {
    std::string_view name;
    std::string_view text;
    bool reads;  // into kSession
  };
  const Case cases[] = {
      {"as written", kSessionText, true},
      {"a seventh key",
       R"({"device":{"name":"kassa-1"},"access":"eyJhbGciOiJIUzI1NiJ9.a.b","refresh":"r-6b1f0c2e9d","expires":1767003600,"refresh_expires":1769592000,"client_id":7,"user_id":42})",
       true},
      {"array form", R"(["eyJhbGciOiJIUzI1NiJ9.a.b","r-6b1f0c2e9d",1767003600,1769592000,7,42])", true},
      {"user id missing", R"({"access":"a","refresh":"r","expires":1,"refresh_expires":1,"client_id":7})", false},
      {"a key twice",
       R"({"access":"a","access":"a","refresh":"r","expires":1,"refresh_expires":1,"client_id":7,"user_id":42})",
       false},
      {"array of five", R"(["a","r",1,1,7])", false},
      {"expiry as text", R"(["a","r","1",1,7,42])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = parse_saved_session(c.text);
    ASSERT_EQ(got.has_value(), c.reads);
    if (c.reads) {
      EXPECT_EQ(*got, kSession);
    }
  }
}

TEST(ProofReply, ReadsTheSignInChildsReply) {
  const Proof proof{secret("4f9c2a"), secret(std::string(64, 'a'))};
  const std::string state(64, 'a');
  testing::check_replies<Proof>({
      {"as the child writes it", R"({"code":"4f9c2a","state":")" + state + R"("})", proof},
      {"an extra key", R"({"state":")" + state + R"(","code":"4f9c2a","cid":"x"})", proof},
      {"array form", R"(["4f9c2a",")" + state + R"("])", proof},
      {"state missing", R"({"code":"4f9c2a"})", std::nullopt},
      {"code twice", R"({"code":"a","code":"a","state":"s"})", std::nullopt},
      {"code null", R"({"code":null,"state":"s"})", std::nullopt},
  });
  EXPECT_EQ(json::to_json(proof).value(), R"({"code":"4f9c2a","state":")" + state + R"("})");
}

}  // namespace
}  // namespace brovik::api
