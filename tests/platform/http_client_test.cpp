#include "platform/http_client.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/freed_memory_watch.hpp"
#include "platform/http_configs.hpp"
#include "platform/http_stand_in.hpp"

namespace brovik::platform {
namespace {

using namespace std::chrono_literals;
using testing::ScopedEnv;

class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = std::make_unique<testing::TestCertificates>();
    https_ = std::make_unique<testing::StandInServer>(certs_.get());
    http_ = std::make_unique<testing::StandInServer>(nullptr);
  }
  static void TearDownTestSuite() {
    https_.reset();
    http_.reset();
    certs_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(certs_->ok());
    ASSERT_NE(https_->port(), 0);
    ASSERT_NE(http_->port(), 0);
  }

  // The web service's settings, trusting the run's own authority.
  static HttpClientConfig trusting(HttpClientConfig config) {
    config.extra_ca_file = certs_->ca();
    return config;
  }
  static std::string https(std::string_view path, std::string_view host = "127.0.0.1") {
    return "https://" + std::string(host) + ":" + std::to_string(https_->port()) + std::string(path);
  }
  static std::string http(std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(http_->port()) + std::string(path);
  }
  static Result<HttpResponse, HttpFailure> get(HttpClientConfig config, std::string url,
                                               std::optional<ResolvePin> pin = std::nullopt) {
    auto client = HttpClient::build(std::move(config));
    if (!client) return fail(client.error());
    HttpRequest request;
    request.url = std::move(url);
    request.pin = std::move(pin);
    return client->send(std::move(request));
  }
  static ResolvePin loopback_pin(std::string host) { return {std::move(host), https_->port(), {"127.0.0.1"}}; }

  static std::unique_ptr<testing::TestCertificates> certs_;
  static std::unique_ptr<testing::StandInServer> https_;
  static std::unique_ptr<testing::StandInServer> http_;
};

std::unique_ptr<testing::TestCertificates> HttpClientTest::certs_;
std::unique_ptr<testing::StandInServer> HttpClientTest::https_;
std::unique_ptr<testing::StandInServer> HttpClientTest::http_;

TEST_F(HttpClientTest, AnswersWithStatusTypeAndBody) {
  auto got = get(trusting(service_http_config()), https("/bytes?n=5"));
  ASSERT_TRUE(got.has_value()) << got.error().curl_code;
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->content_type, "application/octet-stream");
  EXPECT_EQ(got->body, "xxxxx");
  EXPECT_EQ(got->location, std::nullopt);
}

// Each client's cap, exactly and one byte over, with a declared length and with a body that
// only ends with the connection.
TEST_F(HttpClientTest, EachClientReadsItsCapAndRefusesOneByteMore) {
  struct Case {
    std::string_view client;
    HttpClientConfig config;
    bool tls;
    std::size_t cap;
  };
  const Case kCases[] = {
      {"web service", trusting(service_http_config()), true, 8'388'608},
      {"register", device_http_config(), false, 131'072},
      {"photo", trusting(photo_http_config()), true, 4'194'304},
  };
  for (const Case& c : kCases) {
    for (const std::string_view length : {"", "&length=0"}) {
      for (const std::size_t n : {c.cap, c.cap + 1}) {
        SCOPED_TRACE(std::string(c.client) + " " + std::to_string(n) + std::string(length));
        const std::string path = "/bytes?n=" + std::to_string(n) + std::string(length);
        auto got = get(c.config, c.tls ? https(path) : http(path));
        if (n == c.cap) {
          ASSERT_TRUE(got.has_value()) << got.error().curl_code;
          EXPECT_EQ(got->body.size(), n);
        } else {
          ASSERT_FALSE(got.has_value());
          EXPECT_EQ(got.error().kind, HttpFailureKind::OverCap);
        }
      }
    }
  }
}

TEST_F(HttpClientTest, ARedirectIsReturnedAndNotFollowed) {
  auto got = get(trusting(service_http_config()), https("/redirect"));
  ASSERT_TRUE(got.has_value()) << got.error().curl_code;
  EXPECT_EQ(got->status, 302);
  EXPECT_EQ(got->location, "https://127.0.0.1:1/next");
  EXPECT_EQ(got->body, "moved");
}

TEST_F(HttpClientTest, AServerThatNeverAnswersIsATimeOut) {
  testing::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  for (const bool tls : {true, false}) {
    SCOPED_TRACE(tls);
    HttpClientConfig config = tls ? trusting(service_http_config()) : device_http_config();
    config.total_timeout = 300ms;
    config.connect_timeout = 200ms;
    const std::string url =
        std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(silent.port()) + "/";
    auto got = get(config, url);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, HttpFailureKind::Timeout);
  }
}

TEST_F(HttpClientTest, AClosedPortIsAConnectFailure) {
  testing::SilentListener gone;
  const std::uint16_t port = gone.port();
  gone.close();
  auto got = get(device_http_config(), "http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, HttpFailureKind::Connect);
}

TEST_F(HttpClientTest, ACertificateNotTrustedOrNotForTheHostIsRefused) {
  struct Case {
    std::string_view name;
    std::optional<std::filesystem::path> ca;
    std::string_view host;
  };
  const Case kCases[] = {
      {"signed by an authority not trusted", certs_->other_ca(), "some.test.host"},
      {"the system's roots only", std::nullopt, "some.test.host"},
      {"trusted, but for another name", certs_->ca(), "other.test.host"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HttpClientConfig config = service_http_config();
    config.extra_ca_file = c.ca;
    auto got = get(config, https("/bytes?n=1", c.host), loopback_pin(std::string(c.host)));
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, HttpFailureKind::Tls);
  }
}

TEST_F(HttpClientTest, APinnedNameConnectsToTheGivenAddressAndIsVerifiedForTheName) {
  auto got = get(trusting(photo_http_config()), https("/bytes?n=3", "some.test.host"), loopback_pin("some.test.host"));
  ASSERT_TRUE(got.has_value()) << got.error().curl_code;
  EXPECT_EQ(got->body, "xxx");
}

TEST_F(HttpClientTest, APinDoesNotOutliveItsRequest) {
  auto client = HttpClient::build(trusting(photo_http_config()));
  ASSERT_TRUE(client.has_value());
  // "localhost" resolves on this machine alone; the pin sends it where nobody listens.
  HttpRequest pinned;
  pinned.url = https("/bytes?n=1", "localhost");
  pinned.pin = ResolvePin{"localhost", https_->port(), {"127.0.0.2"}};
  auto refused = client->send(std::move(pinned));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, HttpFailureKind::Connect);
  HttpRequest unpinned;
  unpinned.url = https("/bytes?n=1", "localhost");
  auto got = client->send(std::move(unpinned));
  ASSERT_TRUE(got.has_value()) << got.error().curl_code;
  EXPECT_EQ(got->body, "x");
}

TEST_F(HttpClientTest, OnlyTheClientsProtocolsAreSpoken) {
  auto plain_to_service = get(trusting(service_http_config()), http("/bytes?n=1"));
  ASSERT_FALSE(plain_to_service.has_value());
  EXPECT_EQ(plain_to_service.error().kind, HttpFailureKind::Transport);
  auto tls_to_register = get(device_http_config(), https("/bytes?n=1"));
  ASSERT_FALSE(tls_to_register.has_value());
  EXPECT_EQ(tls_to_register.error().kind, HttpFailureKind::Transport);
}

TEST_F(HttpClientTest, ProxiesFromTheEnvironmentApplyOnlyWhereTheClientTakesThem) {
  testing::SilentListener gone;
  const std::string proxy = "http://127.0.0.1:" + std::to_string(gone.port());
  gone.close();
  ScopedEnv https_proxy("https_proxy", proxy);
  ScopedEnv http_proxy("http_proxy", proxy);
  ScopedEnv no_proxy("no_proxy", std::nullopt);
  ScopedEnv no_proxy_upper("NO_PROXY", std::nullopt);

  auto through_proxy = get(trusting(service_http_config()), https("/bytes?n=1", "some.test.host"),
                           loopback_pin("some.test.host"));
  ASSERT_FALSE(through_proxy.has_value());
  EXPECT_EQ(through_proxy.error().kind, HttpFailureKind::Connect);

  auto direct = get(trusting(photo_http_config()), https("/bytes?n=1", "some.test.host"),
                    loopback_pin("some.test.host"));
  ASSERT_TRUE(direct.has_value()) << direct.error().curl_code;
  auto register_direct = get(device_http_config(), http("/bytes?n=1"));
  ASSERT_TRUE(register_direct.has_value()) << register_direct.error().curl_code;
}

TEST_F(HttpClientTest, APostCarriesItsSecretHeaderAndBody) {
  auto client = HttpClient::build(trusting(service_http_config()));
  ASSERT_TRUE(client.has_value());
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = https("/echo");
  request.headers.push_back({"X-Token", Secret(std::string_view("t0k3n"))});
  request.body = Secret(std::string(5000, 'b'));  // past the size at which a 100-continue would be awaited
  auto got = client->send(std::move(request));
  ASSERT_TRUE(got.has_value()) << got.error().curl_code;
  EXPECT_EQ(got->body, "POST\nt0k3n\n" + std::string(5000, 'b'));
}

// A secret posted to the server, which echoes it back: from the client's start to its end,
// no block freed in the process (by libcurl, OpenSSL or anything else) still holds it. The
// echo takes it through every buffer an answer passes as well.
TEST_F(HttpClientTest, NoCopyOfAPostedSecretOrItsEchoIsLeftInFreedMemory) {
  if (!testing::FreedMemoryWatch::available())
    GTEST_SKIP() << "freed blocks are watched through the sanitizer's allocator";
  struct Case {
    std::string_view name;
    HttpClientConfig config;
    bool tls;
    bool in_header;         // the secret in a header's value, else in the body
    std::size_t body_size;  // the body's bytes, the secret's included
  };
  const Case cases[] = {
      {"web service, small body", trusting(service_http_config()), true, false, 300},
      {"web service, body past 64 KiB", trusting(service_http_config()), true, false, 70'000},
      {"web service, header", trusting(service_http_config()), true, true, 300},
      {"register, small body", device_http_config(), false, false, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FreedMemoryWatch watch;
    {
      auto client = HttpClient::build(c.config);
      ASSERT_TRUE(client.has_value());
      HttpRequest request;
      request.method = HttpMethod::Post;
      request.url = c.tls ? https("/echo") : http("/echo");
      // At the body's end, where no later byte of the same transfer passes over it.
      std::string body;
      body.reserve(c.body_size);
      if (c.in_header) {
        request.headers.push_back({"X-Token", Secret(watch.marker())});
        body.resize(c.body_size, 'b');
      } else {
        body.resize(c.body_size - watch.marker().size(), 'b');
        body.append(watch.marker());
      }
      request.body = Secret(std::move(body));
      auto got = client->send(std::move(request));
      ASSERT_TRUE(got.has_value()) << got.error().curl_code;
      // The secret made the round trip: the echo carries it.
      EXPECT_NE(got->body.find(watch.marker()), std::string::npos);
      Secret::wipe(got->body);
    }
    EXPECT_EQ(watch.blocks_found(), 0);
  }
}

// A kept-alive connection that the server closes as the request comes: libcurl sends the
// request again on a new connection unasked. A read may be sent again; a POST, and every
// request of the register's client, go on a new connection and are sent once.
TEST_F(HttpClientTest, OnlyAReadIsEverSentAgainOnAConnectionThatDied) {
  struct Case {
    std::string_view name;
    HttpClientConfig config;
    bool tls;
    HttpMethod method;
    int sent;  // requests that reached the server, the first one's included
  };
  const Case cases[] = {
      {"web service, GET", trusting(service_http_config()), true, HttpMethod::Get, 3},
      {"web service, POST", trusting(service_http_config()), true, HttpMethod::Post, 2},
      {"register, GET", device_http_config(), false, HttpMethod::Get, 2},
      {"register, POST", device_http_config(), false, HttpMethod::Post, 2},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string query = "?key=" + std::to_string(++key);
    const auto url = [&](std::string_view path) { return c.tls ? https(path) : http(path); };
    auto client = HttpClient::build(c.config);
    ASSERT_TRUE(client.has_value());
    HttpRequest first;
    first.url = url("/drop-if-reused" + query);
    auto opened = client->send(std::move(first));
    ASSERT_TRUE(opened.has_value()) << opened.error().curl_code;
    ASSERT_EQ(opened->body, "fresh");

    HttpRequest second;
    second.method = c.method;
    second.url = url("/drop-if-reused" + query);
    second.body = Secret(std::string_view("{}"));
    auto got = client->send(std::move(second));
    ASSERT_TRUE(got.has_value()) << got.error().curl_code;
    EXPECT_EQ(got->body, "fresh");
    EXPECT_EQ(get(c.config, url("/count" + query)).value().body, std::to_string(c.sent));
  }
}

TEST(HttpConfigs, EachClientHasItsTimeOutsUnlessATestShortensThem) {
  struct Case {
    std::string_view client;
    HttpClientConfig (*make)();
    std::chrono::milliseconds total, connect;
  };
  const Case kCases[] = {
      {"web service", service_http_config, 30s, 10s},
      {"register", device_http_config, 25s, 3s},
      {"photo", photo_http_config, 10s, 5s},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.client);
    {
      ScopedEnv list("BROVIK_TEST_DEADLINES", std::nullopt);
      ScopedEnv scale("BROVIK_TEST_DEADLINE_SCALE", std::nullopt);
      const HttpClientConfig config = c.make();
      EXPECT_EQ(config.total_timeout, c.total);
      EXPECT_EQ(config.connect_timeout, c.connect);
    }
    ScopedEnv scale("BROVIK_TEST_DEADLINE_SCALE", "0.1");
    EXPECT_EQ(c.make().total_timeout, c.total / 10);
  }
}

}  // namespace
}  // namespace brovik::platform
