#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "base/service_origin.hpp"
#include "media/photo_address.hpp"
#include "media/public_address.hpp"
#include "media/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::media {
namespace {

using platform::IpAddress;

// An address on the service's own host, as the build fixes it.
std::string service(std::string_view rest) { return "https://" + std::string(build::service_host) + std::string(rest); }

// What validate_photo_url makes of a text: the normal form when accepted, none when refused.
std::optional<std::string> validated(std::string_view text) {
  auto url = validate_photo_url(text);
  if (!url) {
    EXPECT_EQ(url.error(), text::photo_address_refused);
    return std::nullopt;
  }
  return url->text();
}

TEST(PhotoAddress, MarketplaceHostsTakeAnyHttpsAddressAndNothingElse) {
  struct Case {
    std::string_view name;
    std::string input;
    std::optional<std::string> accepted;  // the normal form
  };
  const std::string long_path(4096 - std::string_view("https://ir.ozone.ru/").size(), 'a');
  const Case cases[] = {
      {"path and query as they stand", "https://ir.ozone.ru/s3/multimedia-1/wc1000/6.jpeg?x=1&y",
       "https://ir.ozone.ru/s3/multimedia-1/wc1000/6.jpeg?x=1&y"},
      {"each listed host", "https://avatars.mds.yandex.net/get-mpic/1/orig", "https://avatars.mds.yandex.net/get-mpic/1/orig"},
      {"upper case host, lowered by the parser", "https://IR.Ozone.RU/p.jpg", "https://ir.ozone.ru/p.jpg"},
      {"explicit 443 dropped", "https://cdn1.ozone.ru:443/p", "https://cdn1.ozone.ru/p"},
      {"port 8443", "https://ir.ozone.ru:8443/p", std::nullopt},
      {"user name", "https://user@ir.ozone.ru/p", std::nullopt},
      {"empty user name", "https://@ir.ozone.ru/p", std::nullopt},
      {"password only", "https://:pw@ir.ozone.ru/p", std::nullopt},
      {"fragment", "https://ir.ozone.ru/p#x", std::nullopt},
      {"empty fragment", "https://ir.ozone.ru/p#", std::nullopt},
      {"http", "http://ir.ozone.ru/p", std::nullopt},
      {"ftp", "ftp://ir.ozone.ru/p", std::nullopt},
      {"relative", "//ir.ozone.ru/p", std::nullopt},
      {"family, one digit", "https://basket-1.wbbasket.ru/v/p.webp", "https://basket-1.wbbasket.ru/v/p.webp"},
      {"family, three digits", "https://basket-123.wbbasket.ru/p", "https://basket-123.wbbasket.ru/p"},
      {"family, no digits", "https://basket-.wbbasket.ru/p", std::nullopt},
      {"family, four digits", "https://basket-1234.wbbasket.ru/p", std::nullopt},
      {"family, a letter among the digits", "https://basket-1a.wbbasket.ru/p", std::nullopt},
      {"family name inside another", "https://xbasket-12.wbbasket.ru/p", std::nullopt},
      {"listed host as a prefix", "https://ir.ozone.ru.example.com/p", std::nullopt},
      {"listed host as a suffix", "https://evil.ir.ozone.ru/p", std::nullopt},
      {"the marketplace's bare domain", "https://ozone.ru/p", std::nullopt},
      {"trailing dot", "https://ir.ozone.ru./p", std::nullopt},
      {"Cyrillic look-alike host (IDN)", "https://\u0456r.ozone.ru/p", std::nullopt},
      {"IDN written in punycode", "https://xn--r-kmc.ozone.ru/p", std::nullopt},
      {"full-width letters", "https://\uff49\uff52.ozone.ru/p", std::nullopt},
      {"host in percent escapes, decoded", "https://ir%2eozone%2eru/p", "https://ir.ozone.ru/p"},
      {"percent escape making another host", "https://ir.ozone.ru%2eevil.com/p", std::nullopt},
      {"NUL in the host", "https://ir.ozone.ru%00.evil.com/p", std::nullopt},
      {"backslash", "https://ir.ozone.ru\\@evil.com/p", std::nullopt},
      {"IPv4 as hex and short form", "https://0x7f.1/p", std::nullopt},
      {"IPv4 as one number", "https://2130706433/p", std::nullopt},
      {"IPv4 in octal", "https://0177.0.0.1/p", std::nullopt},
      {"IPv6 loopback", "https://[::1]/p", std::nullopt},
      {"space in the path", "https://ir.ozone.ru/a b", std::nullopt},
      {"4096 bytes", "https://ir.ozone.ru/" + long_path, "https://ir.ozone.ru/" + long_path},
      {"4097 bytes", "https://ir.ozone.ru/" + long_path + "a", std::nullopt},
      {"not an address", "ir.ozone.ru/p", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validated(c.input), c.accepted);
  }
}

TEST(PhotoAddress, NumericHostsAreReadInTheirNormalForm) {
  // The host the parser reports is the one a connection would reach, whatever its spelling.
  for (const char* text : {"https://0x7f.1/", "https://2130706433/", "https://127.1/", "https://0177.0.0.1/"}) {
    SCOPED_TRACE(text);
    const auto url = platform::Url::parse(text);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host(), "127.0.0.1");
  }
}

TEST(PhotoAddress, TheServiceEndpointHasOneExactShape) {
  struct Case {
    std::string_view name;
    std::string input;
    bool accepted;
  };
  const std::string q = "?path=products/12/main.jpg&width=640&height=640";
  const Case cases[] = {
      {"endpoint", service("/files/image" + q), true},
      {"below a shard", service("/sb01/files/image" + q), true},
      {"below shard 99", service("/sb99/files/image" + q), true},
      {"pairs in another order", service("/files/image?height=640&path=a/b.jpg&width=640"), true},
      {"path with a space written as +", service("/files/image?path=a+b/c.jpg&width=640&height=640"), true},
      {"path in percent escapes", service("/files/image?path=a%2Fb.jpg&width=640&height=640"), true},
      {"Cyrillic path", service("/files/image?path=%D1%84%D0%BE%D1%82%D0%BE/1.jpg&width=640&height=640"), true},
      {"shard sb00", service("/sb00/files/image" + q), false},
      {"shard sb1", service("/sb1/files/image" + q), false},
      {"segment x", service("/x/files/image" + q), false},
      {"doubled leading slash", service("//sb01/files/image" + q), false},
      {"two shard segments", service("/sb01/sb02/files/image" + q), false},
      {"other path", service("/files/images" + q), false},
      {"percent in the path", service("/files%2Fimage" + q), false},
      {"width 320", service("/files/image?path=a/b.jpg&width=320&height=640"), false},
      {"a fourth pair", service("/files/image" + q + "&v=2"), false},
      {"two paths", service("/files/image?path=a.jpg&path=b.jpg&width=640"), false},
      {"no path", service("/files/image?width=640&height=640"), false},
      {"no query", service("/files/image"), false},
      {"path with ..", service("/files/image?path=a/../b.jpg&width=640&height=640"), false},
      {"path with a leading slash", service("/files/image?path=%2Fa.jpg&width=640&height=640"), false},
      {"path with a control character", service("/files/image?path=a%0A.jpg&width=640&height=640"), false},
      {"port 8443", "https://" + std::string(build::service_host) + ":8443/files/image" + q, false},
      {"http", "http://" + std::string(build::service_host) + "/files/image" + q, false},
      {"endpoint shape on another host", "https://example.com/files/image" + q, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(validated(c.input).has_value(), c.accepted);
  }
}

TEST(PhotoAddress, PhotoPaths) {
  struct Case {
    std::string_view name;
    std::string path;
    bool valid;
  };
  const Case cases[] = {
      {"three plain segments", "products/12345/main.jpg", true},
      {"one segment", "main.jpg", true},
      {"Cyrillic", "фото/1.jpg", true},
      {"1024 bytes", std::string(1024, 'p'), true},
      {"1025 bytes", std::string(1025, 'p'), false},
      {"empty", "", false},
      {"leading slash", "/products/1.jpg", false},
      {"empty segment", "products//1.jpg", false},
      {"trailing slash", "products/", false},
      {"dot segment", "products/./1.jpg", false},
      {"dot-dot segment", "products/../1.jpg", false},
      {"percent", "products/%2e%2e/1.jpg", false},
      {"hash", "a#b", false},
      {"colon", "c:/a", false},
      {"question mark", "a?b", false},
      {"backslash", "a\\b", false},
      {"line feed", "a\nb", false},
      {"DEL", "a\x7f", false},
      {"C1 control (U+0085)", "a\u0085b", false},
      {"not UTF-8", "a\xff", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_photo_path(c.path), c.valid);
  }
}

TEST(PhotoAddress, ServiceAddressOfAPath) {
  const std::string tail = "files/image?path=products%2F1%2Fmain+photo.jpg&width=640&height=640";
  struct Case {
    std::string_view name;
    std::string base, path;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"base without shard", service("/"), "products/1/main photo.jpg", service("/" + tail)},
      {"base with shard", service("/sb07/"), "products/1/main photo.jpg", service("/sb07/" + tail)},
      {"shard without its slash is a file name", service("/sb07"), "products/1/main photo.jpg", service("/" + tail)},
      {"another host", "https://example.com/", "products/1/main.jpg", std::nullopt},
      {"not a photo path", service("/"), "../secret", std::nullopt},
      {"base not an address", "no address", "products/1/main.jpg", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(photo_url_for_path(c.base, c.path), c.url);
    // An import prepares the endpoint once per page and asks it for every row's path.
    const auto endpoint = PhotoEndpoint::below(c.base);
    EXPECT_EQ(endpoint ? endpoint->url_for(c.path) : std::nullopt, c.url);
  }
}

// Pointed at a stand-in, the build takes the service's image addresses of the stand-in's own
// origin, port included, and no longer those of the built-in host; marketplace hosts keep
// their port 443.
TEST(PhotoAddress, TheServiceEndpointIsOnTheServiceInUse) {
  const std::string q = "files/image?path=p%2F1.jpg&width=640&height=640";
  const std::string stand_in = "https://localhost:8443/";
  testing::TempFolder folder;
  const std::string ca = " " + (folder.path() / "ca.pem").string();
  std::ofstream(folder.path() / "ca.pem") << "";
  struct Case {
    std::string_view name;
    std::optional<std::string> seam;  // BROVIK_TEST_SERVICE's address; none: unset
    std::string input;
    bool accepted;
  };
  const Case cases[] = {
      {"built in", std::nullopt, service("/sb01/" + q), true},
      {"stand-in's address without the seam", std::nullopt, stand_in + "sb01/" + q, false},
      {"stand-in's address", "https://localhost:8443", stand_in + "sb01/" + q, true},
      {"stand-in's host on 443", "https://localhost:8443", "https://localhost/sb01/" + q, false},
      {"stand-in's host on another port", "https://localhost:8443", "https://localhost:8444/sb01/" + q, false},
      {"built-in host under the seam", "https://localhost:8443", service("/sb01/" + q), false},
      {"stand-in on 443", "https://127.0.0.1", "https://127.0.0.1/" + q, true},
      {"marketplace under the seam", "https://localhost:8443", "https://ir.ozone.ru/p.jpg", true},
      {"marketplace on the stand-in's port", "https://localhost:8443", "https://ir.ozone.ru:8443/p.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedEnv seam("BROVIK_TEST_SERVICE",
                            c.seam ? std::optional<std::string>(*c.seam + ca) : std::nullopt);
    EXPECT_EQ(validated(c.input).has_value(), c.accepted);
  }
  // The import's two ways to a service address: a photo path below the account's address, and
  // an address from the catalogue with its size set to 640.
  testing::ScopedEnv seam("BROVIK_TEST_SERVICE", "https://localhost:8443" + ca);
  EXPECT_EQ(photo_url_for_path(stand_in + "sb01/", "p/1.jpg"), stand_in + "sb01/" + q);
  EXPECT_EQ(photo_url_from_catalog(stand_in + "sb01/files/image?path=p/1.jpg&width=320&height=320"),
            stand_in + "sb01/" + q);
}

TEST(PhotoAddress, CatalogueAddressesAreStoredInNormalForm) {
  const std::string want = service("/sb01/files/image?path=p%2F1.jpg&width=640&height=640");
  struct Case {
    std::string_view name;
    std::string input;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"service size 320 set to 640", service("/sb01/files/image?path=p%2F1.jpg&width=320&height=320"), want},
      {"size pairs missing", service("/sb01/files/image?path=p/1.jpg"), want},
      {"size pairs first", service("/sb01/files/image?height=1&width=1&path=p/1.jpg"), want},
      {"a fourth key", service("/sb01/files/image?path=p/1.jpg&width=640&height=640&v=1"), std::nullopt},
      {"no path pair", service("/sb01/files/image?width=640&height=640"), std::nullopt},
      {"two path pairs", service("/sb01/files/image?path=a.jpg&path=b.jpg"), std::nullopt},
      {"marketplace address as it stands", "https://IR.ozone.ru/s3/p.jpg?v=2", "https://ir.ozone.ru/s3/p.jpg?v=2"},
      {"marketplace over http", "http://ir.ozone.ru/s3/p.jpg", std::nullopt},
      {"another host", "https://example.com/p.jpg", std::nullopt},
      {"not an address", "p.jpg", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(photo_url_from_catalog(c.input), c.stored);
  }
}

// A page's products ask for their photos one after another, the same address many times in a
// row; every answer is the one the address alone gets, whatever was asked before it.
TEST(PhotoAddress, APagesPhotosAnswerAsEachAddressAlone) {
  const std::string marketplace = "https://IR.ozone.ru/s3/p.jpg?v=2";
  const std::string other = "https://ir.ozone.ru/s3/q.jpg";
  const std::string sized = service("/sb01/files/image?path=p%2F1.jpg&width=320&height=320");
  const std::string refused = "https://example.com/p.jpg";
  const std::string asked[] = {marketplace, marketplace, other, marketplace, refused, refused,
                               sized,       sized,       "",    marketplace, ""};
  CatalogPhotos photos(service("/sb01/"));
  for (const std::string& text : asked) {
    SCOPED_TRACE(text);
    const auto alone = photo_url_from_catalog(text);
    EXPECT_EQ(photos.from_catalog(text), alone);
  }
  EXPECT_EQ(photos.from_catalog(marketplace), "https://ir.ozone.ru/s3/p.jpg?v=2");
  EXPECT_EQ(photos.from_catalog(refused), std::nullopt);

  const std::string path = "products/1/main photo.jpg";
  EXPECT_EQ(photos.for_path(path), photo_url_for_path(service("/sb01/"), path));
  EXPECT_NE(photos.for_path(path), std::nullopt);
  EXPECT_EQ(photos.for_path("../secret"), std::nullopt);
  // Below a base no service address passes, only paths fail; catalogue addresses still pass.
  CatalogPhotos elsewhere("https://example.com/");
  EXPECT_EQ(elsewhere.for_path(path), std::nullopt);
  EXPECT_EQ(elsewhere.from_catalog(marketplace), "https://ir.ozone.ru/s3/p.jpg?v=2");
}

TEST(PublicAddress, OnlyThePublicInternet) {
  struct Case {
    const char* address;
    bool is_public;
  };
  const Case cases[] = {
      {"8.8.8.8", true},
      {"1.1.1.1", true},
      {"0.0.0.0", false},
      {"0.255.255.255", false},
      {"10.0.0.1", false},
      {"100.63.255.255", true},
      {"100.64.0.1", false},
      {"100.127.255.255", false},
      {"100.128.0.0", true},
      {"127.0.0.1", false},
      {"127.255.255.254", false},
      {"169.254.169.254", false},
      {"172.15.255.255", true},
      {"172.16.0.1", false},
      {"172.31.255.255", false},
      {"172.32.0.0", true},
      {"192.0.0.1", false},
      {"192.0.2.1", false},
      {"192.0.255.255", false},
      {"192.1.0.0", true},
      {"192.168.1.10", false},
      {"198.17.255.255", true},
      {"198.18.0.1", false},
      {"198.19.255.255", false},
      {"198.51.100.7", false},
      {"203.0.113.9", false},
      {"223.255.255.255", true},
      {"224.0.0.1", false},
      {"240.0.0.1", false},
      {"255.255.255.255", false},
      {"2a00:1450:4010:c02::64", true},
      {"2606:4700::1111", true},
      {"::1", false},
      {"::", false},
      {"fc00::1", false},
      {"fd12:3456::1", false},
      {"fe80::1", false},
      {"ff02::1", false},
      {"2001:db8::1", false},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", false},  // Teredo
      {"2002:c0a8:10a::1", false},                      // 6to4 of 192.168.1.10
      {"2002:808:808::1", false},                       // 6to4 of a public address too
      {"::ffff:8.8.8.8", true},                         // IPv4-mapped: its IPv4 address decides
      {"::ffff:127.0.0.1", false},
      {"::ffff:192.168.1.10", false},
      {"::ffff:10.1.2.3", false},
      {"::8.8.8.8", false},      // IPv4-compatible (deprecated)
      {"::127.0.0.1", false},
      {"64:ff9b::808:808", false},  // NAT64
      {"4000::1", false},
      {"1fff::1", false},
      // Every block the special-purpose registries mark not globally reachable, at its edges.
      {"192.88.98.255", true},
      {"192.88.99.0", false},  // deprecated 6to4 relay anycast
      {"192.88.99.2", false},
      {"192.88.99.255", false},
      {"192.88.100.0", true},
      {"192.31.196.1", true},   // AS112: reachable
      {"192.52.193.1", true},   // AMT: reachable
      {"192.175.48.1", true},   // AS112 direct delegation: reachable
      {"::ffff:192.88.99.1", false},
      {"2001::1", false},         // IETF protocol assignments (and Teredo)
      {"2001:1::1", false},       // an anycast service inside them, refused with its block
      {"2001:2::1", false},       // benchmarking
      {"2001:2:ffff::1", false},
      {"2001:3::1", false},       // AMT, refused with its block
      {"2001:10::1", false},      // deprecated ORCHID
      {"2001:1f:ffff::1", false},
      {"2001:20::1", false},      // ORCHIDv2 identifiers, refused with their block
      {"2001:2f:ffff::1", false},
      {"2001:30::1", false},      // drone identifiers, refused with their block
      {"2001:1ff:ffff::1", false},
      {"2001:200::1", true},      // the first address past the assignments
      {"3ffe:ffff::1", true},
      {"3fff::1", false},         // documentation
      {"3fff:fff:ffff::1", false},
      {"3fff:1000::1", true},
      {"2620:4f:8000::1", true},  // AS112 direct delegation: reachable
      {"5f00::1", false},         // SRv6 SIDs
      {"64:ff9b:1::1", false},
      {"100::1", false},          // discard only
      {"100:0:0:1::1", false},    // dummy prefix
      {"fec0::1", false},         // site-local, outside global unicast
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const auto address = IpAddress::parse(c.address);
    ASSERT_TRUE(address.has_value());
    EXPECT_EQ(is_public_ip(*address), c.is_public);
  }
}

TEST(PublicAddress, OnePrivateAnswerRefusesTheName) {
  const auto ip = [](const char* text) { return *IpAddress::parse(text); };
  std::vector<IpAddress> sixteen_public(16, ip("8.8.8.8"));
  std::vector<IpAddress> seventeenth_private = sixteen_public;
  seventeenth_private.push_back(ip("10.0.0.1"));
  struct Case {
    std::string_view name;
    std::vector<IpAddress> resolved;
    std::optional<std::vector<IpAddress>> kept;
  };
  const Case cases[] = {
      {"all public", {ip("8.8.8.8"), ip("2606:4700::1111")}, std::vector{ip("8.8.8.8"), ip("2606:4700::1111")}},
      {"one public, one private", {ip("8.8.8.8"), ip("192.168.1.10")}, std::nullopt},
      {"private first", {ip("10.0.0.1"), ip("8.8.8.8")}, std::nullopt},
      {"one public, loopback IPv6", {ip("8.8.8.8"), ip("::1")}, std::nullopt},
      {"none", {}, std::nullopt},
      {"the first sixteen are kept and judged", seventeenth_private, sixteen_public},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(connectable_addresses(c.resolved), c.kept);
  }
}

}  // namespace
}  // namespace brovik::media
