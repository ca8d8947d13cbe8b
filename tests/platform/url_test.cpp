/*
 * Tests Url parsing into a normalized text, its part accessors, joining references and replacing
 * the query. Also tests strict IpAddress parsing with its loopback check, and resolve_host
 * answering numeric hosts.
 */
#include "platform/url.hpp"

#include <gtest/gtest.h>

#include "platform/ip_address.hpp"
#include "platform/name_resolver.hpp"

namespace brovik::platform {
namespace {

TEST(Url, ParsesIntoItsNormalForm) {
  struct Case {
    std::string_view input;
    std::optional<std::string> text;
  };
  // Going by the table, scheme and host are lowercased and dot segments removed. The default port
  // is dropped only for its own scheme, so 80 stays on https. Non-ASCII is percent-encoded as
  // UTF-8, hex and single-integer IPv4 hosts become dotted, and escapes in the host are decoded.
  // Spaces, leading blanks, ports above 65535, a missing scheme and empty input are refused.
  const Case kCases[] = {
      {"HTTPS://Example.COM/a/./b/../c?q=%2F#f", "https://example.com/a/c?q=%2F#f"},
      {"https://example.com:443/", "https://example.com/"},
      {"http://example.com:80/x", "http://example.com/x"},
      {"https://example.com:80/x", "https://example.com:80/x"},
      {"https://example.com/фото?q=ё", "https://example.com/%D1%84%D0%BE%D1%82%D0%BE?q=%D1%91"},
      {"https://0x7f.1/", "https://127.0.0.1/"},
      {"https://2130706433/", "https://127.0.0.1/"},
      {"https://exa%6Dple.com/", "https://example.com/"},
      {"https://[::1]:8443/", "https://[::1]:8443/"},
      {"https://example.com/a b", std::nullopt},
      {" https://example.com/", std::nullopt},
      {"https://example.com:65536/", std::nullopt},
      {"example.com/x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const auto url = Url::parse(c.input);
    ASSERT_EQ(url.has_value(), c.text.has_value());
    if (url) {
      EXPECT_EQ(url->text(), *c.text);
    }
  }
}

TEST(Url, TellsItsParts) {
  // The host comes back lowercased, and user info and fragment are reported only as present.
  const auto url = Url::parse("https://user:pw@Example.com:8443/p?x=1#top");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_TRUE(url->has_explicit_port());
  EXPECT_TRUE(url->has_user_info());
  EXPECT_TRUE(url->has_fragment());
  EXPECT_EQ(url->path(), "/p");
  EXPECT_EQ(url->query(), "x=1");

  const auto plain = Url::parse("https://example.com");
  ASSERT_TRUE(plain.has_value());
  // An unwritten port reports the scheme's default, an empty path reads "/", and a missing query
  // is nullopt.
  EXPECT_EQ(plain->port(), 443);
  EXPECT_FALSE(plain->has_explicit_port());
  EXPECT_FALSE(plain->has_user_info());
  EXPECT_FALSE(plain->has_fragment());
  EXPECT_EQ(plain->path(), "/");
  EXPECT_EQ(plain->query(), std::nullopt);
}

TEST(Url, JoinsAndReplacesTheQuery) {
  struct Case {
    std::string_view base, reference, joined;
  };
  // A base without a trailing slash loses its last segment, "../c" drops the base's query, and an
  // absolute reference replaces the base entirely.
  const Case kCases[] = {
      {"https://h/sb01/", "files/image", "https://h/sb01/files/image"},
      {"https://h/sb01", "files/image", "https://h/files/image"},
      {"https://h/a/b?q=1", "../c", "https://h/c"},
      {"https://h/a", "https://other/x", "https://other/x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reference);
    auto joined = Url::parse(c.base)->join(c.reference);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->text(), c.joined);
  }
  auto url = *Url::parse("https://h/p?old=1");
  ASSERT_TRUE(url.set_query("path=a%2Fb+c&w=640"));
  EXPECT_EQ(url.text(), "https://h/p?path=a%2Fb+c&w=640");  // escapes kept as written
  // An empty query removes the "?" entirely.
  ASSERT_TRUE(url.set_query(""));
  EXPECT_EQ(url.text(), "https://h/p");
}

TEST(IpAddress, ReadsAndWritesBothFamilies) {
  // Each text round-trips unchanged, including the mixed notation of an IPv4-mapped address.
  for (const char* text : {"127.0.0.1", "8.8.8.8", "::1", "2a00:1450:4010:c02::64", "::ffff:10.1.2.3"}) {
    SCOPED_TRACE(text);
    const auto a = IpAddress::parse(text);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->text(), text);
  }
  // Only plain dotted-quad or plain IPv6 text is read; no shortening, hex, names, brackets, zones
  // or five parts.
  for (const char* text : {"", "127.1", "0x7f.0.0.1", "localhost", "[::1]", "::1%lo", "1.2.3.4.5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IpAddress::parse(text).has_value());
  }
  EXPECT_TRUE(IpAddress::parse("127.9.9.9")->is_loopback());
  EXPECT_TRUE(IpAddress::parse("::1")->is_loopback());
  EXPECT_FALSE(IpAddress::parse("::ffff:127.0.0.1")->is_loopback());
}

TEST(NameResolver, GivesNumericHostsBackWithoutAsking) {
  // A numeric host is answered by the resolver itself; no test asks about a real name.
  const auto v4 = resolve_host("127.0.0.1", 443);
  ASSERT_TRUE(v4.has_value());
  // A numeric host gives exactly one address, equal to the host itself.
  EXPECT_EQ(*v4, std::vector{IpAddress::v4(127, 0, 0, 1)});
  const auto v6 = resolve_host("::1", 443);
  ASSERT_TRUE(v6.has_value());
  EXPECT_EQ(*v6, std::vector{*IpAddress::parse("::1")});
}

}  // namespace
}  // namespace brovik::platform
