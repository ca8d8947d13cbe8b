#include "api/cabinet_url.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace brovik::api {
namespace {

TEST(CabinetUrl, AcceptsTheDefaultOriginWithRootOrOneShardLabel) {
  struct Case {
    std::string_view name, text;
    std::optional<std::string_view> normalised;  // none: SessionInvalid
  };
  constexpr std::string_view home = "https://brovik.example";
  const Case cases[] = {
      {"root", "https://brovik.example", "https://brovik.example/"},
      {"root with slash", "https://brovik.example/", "https://brovik.example/"},
      {"shard label", "https://brovik.example/sb12", "https://brovik.example/sb12/"},
      {"shard label with slash", "https://brovik.example/sb12/", "https://brovik.example/sb12/"},
      {"host in capitals", "https://BROVIK.example/sb01", "https://brovik.example/sb01/"},
      {"http without port is upgraded", "http://brovik.example/sb12", "https://brovik.example/sb12/"},
      {"http on port 80 is upgraded", "http://brovik.example:80/sb12", "https://brovik.example/sb12/"},
      {"https on port 443 counts as none", "https://brovik.example:443/sb99", "https://brovik.example/sb99/"},
      {"http on port 443 stays http", "http://brovik.example:443/sb12", std::nullopt},
      {"another port", "https://brovik.example:8443/sb12", std::nullopt},
      {"label sb00", "https://brovik.example/sb00", std::nullopt},
      {"label of three", "https://brovik.example/sb1", std::nullopt},
      {"label in capitals", "https://brovik.example/SB12", std::nullopt},
      {"label with letters", "https://brovik.example/sbx1", std::nullopt},
      {"deeper path", "https://brovik.example/sb12/x", std::nullopt},
      {"two slashes at the end", "https://brovik.example/sb12//", std::nullopt},
      {"dot segment", "https://brovik.example/./sb12", std::nullopt},
      {"dot-dot segment", "https://brovik.example/sb12/..", std::nullopt},
      {"percent", "https://brovik.example/sb%31%32", std::nullopt},
      {"backslash", "https://brovik.example\\sb12", std::nullopt},
      {"user", "https://cashier@brovik.example/sb12", std::nullopt},
      {"user and password", "https://a:b@brovik.example/", std::nullopt},
      {"query", "https://brovik.example/sb12?x=1", std::nullopt},
      {"empty query", "https://brovik.example/sb12?", std::nullopt},
      {"fragment", "https://brovik.example/sb12#top", std::nullopt},
      {"empty fragment", "https://brovik.example/sb12#", std::nullopt},
      {"other host", "https://evil.example/sb12", std::nullopt},
      {"subdomain", "https://sb12.brovik.example/", std::nullopt},
      {"not a URL", "brovik.example/sb12", std::nullopt},
      {"other scheme", "ftp://brovik.example/sb12", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = validate_cabinet_url(c.text, home);
    if (c.normalised) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(*got, *c.normalised);
    } else {
      ASSERT_FALSE(got.has_value()) << c.text << " -> " << *got;
      EXPECT_EQ(got.error(), SignInError::session_invalid());
    }
  }
}

TEST(CabinetUrl, ALoopbackDefaultKeepsItsPort) {
  // The stand-in's address in the tests: its origin is the default, port and all.
  const auto got = validate_cabinet_url("https://localhost:40123/sb01", "https://localhost:40123");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "https://localhost:40123/sb01/");
  EXPECT_FALSE(validate_cabinet_url("https://localhost/sb01", "https://localhost:40123").has_value());
}

TEST(CabinetUrl, ApiPathsResolveBelowTheBase) {
  EXPECT_EQ(resolve_api_path("https://h/sb01/", "api/knowledge/getApplicationData").value(),
            "https://h/sb01/api/knowledge/getApplicationData");
  EXPECT_FALSE(resolve_api_path("https://h/sb01", "api/x").has_value());
}

}  // namespace
}  // namespace brovik::api
