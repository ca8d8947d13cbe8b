/*
 * Drives download_photo end to end against one loopback HTTPS image server shared by the whole
 * suite, and checks that each outcome, either a fitted picture or exactly one error text, matches
 * the URL, the server's answer and the resolver given. Tests place files with put, fetch them
 * through paths such as /file, /status, /redirect, /cut and /held, and then read the server's
 * request counts to show what was or was not asked for. Every host name goes through a test
 * resolver, by default one answering loopback for any name, so no real lookup happens.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "media/image_samples.hpp"
#include "media/photo_download.hpp"
#include "media/photo_stand_in.hpp"
#include "media/texts.hpp"

namespace brovik::media {
namespace {

using testing::loopback_resolver;
using testing::pattern;
using testing::png_of;
using testing::ScopedEnv;

// Holds one server for every test through static members, so all tests share its files and request
// counts.
class PhotoDownload : public ::testing::Test {
 protected:
  // Made once for the suite: the PhotoServerSuite also sets BROVIK_TEST_PHOTO_SERVER for as long
  // as it lives, so it must outlive every test that downloads.
  static void SetUpTestSuite() {
    suite_ = std::make_unique<testing::PhotoServerSuite>();
    server_ = &suite_->server();
  }
  // The pointer is cleared first so nothing refers to the server while the suite object is
  // destroyed, which stops the server and ends its seam setting.
  static void TearDownTestSuite() {
    server_ = nullptr;
    suite_.reset();
  }
  // A server that failed to start leaves port 0 and ok() false; the assertion ends each test
  // before it touches the server.
  void SetUp() override { ASSERT_TRUE(server_->ok()); }

  // Success becomes "decoded WxH", so a fitted size and each failure text compare as one string;
  // the default resolver answers loopback for every name.
  static std::string outcome(std::string_view url, const HostResolver& resolve = loopback_resolver()) {
    auto got = download_photo(url, resolve);
    return got ? "decoded " + std::to_string(got->width) + "x" + std::to_string(got->height) : got.error();
  }

  static std::unique_ptr<testing::PhotoServerSuite> suite_;
  static const testing::PhotoStandIn* server_;
};

std::unique_ptr<testing::PhotoServerSuite> PhotoDownload::suite_;
const testing::PhotoStandIn* PhotoDownload::server_ = nullptr;

// Builds a URL on the service's own host, which the server's certificate also names.
std::string service_url(std::string_view rest) { return "https://" + std::string(build::service_host) + std::string(rest); }

// A 1000x500 picture fits into the 640 box as 640x320 (500 × 640 / 1000 = 320), whatever the
// format or kind of host.
TEST_F(PhotoDownload, FetchesAndFitsEachFormatFromEachKindOfHost) {
  const PhotoImage wide = pattern(1000, 500);
  server_->put("wide.png", png_of(wide));
  server_->put("wide.jpg", testing::jpeg_of(wide));
  server_->put("wide.webp", testing::webp_of(wide));
  struct Case {
    std::string_view name;
    std::string url;
  };
  const Case cases[] = {
      {"png from a listed host", "https://ir.ozone.ru/file/wide.png"},
      {"jpeg from another", "https://avatars.mds.yandex.net/file/wide.jpg"},
      {"webp from a numbered host", "https://basket-7.wbbasket.ru/file/wide.webp"},
      {"the service's endpoint", service_url("/files/image?path=products/1/wide.png&width=640&height=640")},
      {"the endpoint below a shard", service_url("/sb01/files/image?path=a/wide.jpg&width=640&height=640")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.url), "decoded 640x320");
  }
  // The downloaded pixels equal what decode_photo makes of the same PNG, so the download path adds
  // no change of its own beyond decoding and fitting.
  EXPECT_EQ(*download_photo("https://ir.ozone.ru/file/wide.png", loopback_resolver()), *decode_photo(png_of(wide)));
}

TEST_F(PhotoDownload, TheBodyCapHoldsWithAndWithoutADeclaredLength) {
  const std::string image = png_of(pattern(64, 64));
  // Bytes after a PNG's end marker are never read, so the padded file is still the picture.
  server_->put("exact.png", image + std::string(4'194'304 - image.size(), '\0'));
  // Padded with zeros to 4,194,304 bytes and to one byte more, the two files sit on either side of
  // the body cap.
  server_->put("over.png", image + std::string(4'194'305 - image.size(), '\0'));
  struct Case {
    std::string_view name;
    std::string path, expected;
  };
  const std::string too_large(text::photo_too_large);
  // "?length=0" cases send no declared length, so the cap must hold while the body is read and not
  // only when a length is announced.
  const Case cases[] = {
      {"4,194,304 bytes", "/file/exact.png", "decoded 64x64"},
      {"4,194,304 bytes, no length", "/file/exact.png?length=0", "decoded 64x64"},
      {"one byte more", "/file/over.png", too_large},
      {"one byte more, no length", "/file/over.png?length=0", too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome("https://ir.ozone.ru" + c.path), c.expected);
  }
}

TEST_F(PhotoDownload, WhatTheServerAnswersBecomesOneText) {
  server_->put("photo.png", png_of(pattern(8, 8)));
  const std::string cut_image = png_of(pattern(300, 300));
  server_->put("truncated.png", cut_image.substr(0, cut_image.size() / 2));
  server_->put("not-an-image.png", "<html>no picture here</html>");
  struct Case {
    std::string_view name;
    std::string path;
    std::string_view expected;
  };
  // Missing files, server errors and unfollowed redirects read as unavailable; an empty 204 answer
  // and a whole but broken picture read as unreadable; only a body broken off mid-transfer reads
  // as not downloaded.
  const Case cases[] = {
      {"missing", "/file/nothing.png", text::photo_unavailable},
      {"server error", "/status/500", text::photo_unavailable},
      {"no content", "/status/204", text::photo_unreadable},
      {"redirect, not followed", "/redirect/photo.png", text::photo_unavailable},
      {"body broken off", "/cut/photo.png", text::photo_not_downloaded},
      {"a truncated image, sent whole", "/file/truncated.png", text::photo_unreadable},
      {"not an image", "/file/not-an-image.png", text::photo_unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sends exactly one request, so the count checked below shows how many reached
    // photo.png.
    EXPECT_EQ(outcome("https://ir.ozone.ru" + c.path), c.expected);
  }
  // The redirect's target was never asked for: the one request for it is the redirect itself.
  EXPECT_EQ(server_->requests_for("photo.png"), 2);  // the redirect and the cut body
}

// The environment shortens the time-out for this test only; ScopedEnv gives it back when the test
// ends.
TEST_F(PhotoDownload, ASlowServerRunsIntoTheTimeOut) {
  // 4 s in place of 10 s; the server holds the answer until the test lets it go. The request
  // reached the server, so the failure is the time-out and not a refused connection.
  ScopedEnv shorter("BROVIK_TEST_DEADLINES", "photo-http=4000");
  server_->put("slow.png", png_of(pattern(8, 8)));
  EXPECT_EQ(outcome("https://ir.ozone.ru/held/slow.png?gate=slow"), text::photo_no_connection);
  // Exactly one request arrived, which shows the connection was made and the download gave up
  // waiting.
  EXPECT_EQ(server_->requests_for("slow.png"), 1);
  // Releases the held answer so the server does not keep the request waiting into later tests.
  server_->open_gate("slow");
}

TEST_F(PhotoDownload, TheCertificateIsStillCheckedForTheHostName) {
  // The stand-in's certificate names basket-7 of the numbered hosts, not basket-8: pinning the
  // name to the address does not excuse the certificate.
  server_->put("photo.png", png_of(pattern(8, 8)));
  // The resolver still points this name at the server, yet the certificate does not name it, so
  // the TLS check fails and the result is photo_no_connection.
  EXPECT_EQ(outcome("https://basket-8.wbbasket.ru/file/photo.png"), text::photo_no_connection);
  EXPECT_EQ(outcome("https://basket-7.wbbasket.ru/file/photo.png"), "decoded 8x8");
}

TEST_F(PhotoDownload, RefusedAddressesAndNamesNeverReachTheNetwork) {
  server_->put("never.png", png_of(pattern(8, 8)));
  // Only used on literal addresses that parse, so dereferencing the result holds.
  const auto ip = [](const char* text) { return *platform::IpAddress::parse(text); };
  std::atomic<int> lookups{0};
  // Wraps a fixed answer in a resolver that counts its calls, so each case shows whether a lookup
  // happened at all.
  const auto counting = [&](std::vector<platform::IpAddress> answer) -> HostResolver {
    return [&lookups, answer](const std::string&, std::uint16_t) -> Result<std::vector<platform::IpAddress>, int> {
      ++lookups;
      return answer;
    };
  };
  struct Case {
    std::string_view name;
    std::string url;
    HostResolver resolve;
    std::string_view expected;
    int lookups;
  };
  // Scheme, unlisted host and a bare number are refused before any lookup; the rest are looked up
  // once and then refused by address, including an empty answer, a mix of allowed and private
  // addresses, and a loopback address other than 127.0.0.1.
  const Case cases[] = {
      {"http", "http://ir.ozone.ru/file/never.png", counting({testing::kLoopback}), text::photo_address_refused, 0},
      {"host not listed", "https://example.com/file/never.png", counting({testing::kLoopback}),
       text::photo_address_refused, 0},
      {"address as a number", "https://2130706433/file/never.png", counting({testing::kLoopback}),
       text::photo_address_refused, 0},
      {"name not found", "https://ir.ozone.ru/file/never.png", testing::table_resolver({}), text::photo_host_not_found, 0},
      {"no address", "https://ir.ozone.ru/file/never.png", counting({}), text::photo_host_address_refused, 1},
      {"a private address", "https://ir.ozone.ru/file/never.png", counting({ip("192.168.1.10")}),
       text::photo_host_address_refused, 1},
      {"IPv6 loopback", "https://ir.ozone.ru/file/never.png", counting({ip("::1")}), text::photo_host_address_refused, 1},
      {"the stand-in and a private address", "https://ir.ozone.ru/file/never.png",
       counting({testing::kLoopback, ip("10.0.0.1")}), text::photo_host_address_refused, 1},
      {"another loopback address", "https://ir.ozone.ru/file/never.png", counting({ip("127.0.0.2")}),
       text::photo_host_address_refused, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset per case, since every counting resolver shares this one counter.
    lookups = 0;
    EXPECT_EQ(outcome(c.url, c.resolve), c.expected);
    EXPECT_EQ(lookups, c.lookups);
  }
  // Across every case no request for never.png reached the server.
  EXPECT_EQ(server_->requests_for("never.png"), 0);
}

}  // namespace
}  // namespace brovik::media
