#include "api/catalog_import.hpp"

#include <gtest/gtest.h>

#include "api/stand_in_fixture.hpp"
#include "api/texts.hpp"
#include "base/texts.hpp"
#include "media/photo_download.hpp"

namespace brovik::api {
namespace {

using Progress = std::vector<ImportProgress>;

class CatalogImportTest : public SignedInTest {
 protected:
  // The demo account's catalogue: `count` products and the modes of the stand-in.
  void catalogue(int count, std::string_view modes = "") {
    service_.post("catalog", R"({"client_id":5001,"count":)" + std::to_string(count) +
                                 (modes.empty() ? "" : "," + std::string(modes)) + "}");
  }
  Result<CatalogImport, SignInError> import(std::uint64_t store = 11) {
    progress_.clear();
    return import_catalog(*state_, store, [this](const ImportProgress& p) { progress_.push_back(p); });
  }
  std::vector<std::string> page_queries() {
    std::vector<std::string> out;
    for (const auto& r : service_.log())
      if (r.path == "/sb01/api/product/find") out.push_back(r.query);
    return out;
  }
  Progress progress_;
};

std::vector<std::uint64_t> ids_of(const std::vector<Product>& products) {
  std::vector<std::uint64_t> out;
  for (const Product& p : products) out.push_back(p.id);
  return out;
}

std::vector<std::uint64_t> id_range(std::uint64_t first, std::size_t count) {
  std::vector<std::uint64_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = first + i;
  return out;
}

TEST_F(CatalogImportTest, PagesWithAndWithoutTotalsMakeTheWholeCatalogue) {
  struct Case {
    std::string_view modes;
    int count;
    std::size_t pages;
  };
  const Case cases[] = {
      {R"("total":"always")", 450, 3},
      {R"("total":"first")", 450, 3},  // later pages without a total go on by their fullness
      {R"("total":"last")", 450, 3},
      {R"("total":"never","has_more_pages":"never")", 450, 3},
      {R"("total":"never","has_more_pages":"never")", 400, 3},  // a full page asks for one more
      {R"("total":"never","has_more_pages":"never")", 399, 2},  // 199 rows end it
      {R"("total":"always")", 400, 2},  // the total is reached whatever hasMorePages says
      {R"("total":"always")", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.modes) + " " + std::to_string(c.count));
    catalogue(c.count, c.modes);
    service_.forget_log();
    const auto imported = import();
    ASSERT_TRUE(imported) << imported.error().display();
    EXPECT_EQ(ids_of(imported->products), id_range(100001, static_cast<std::size_t>(c.count)));
    EXPECT_EQ(imported->scope, scope_);
    const auto queries = page_queries();
    ASSERT_EQ(queries.size(), c.pages);
    EXPECT_EQ(queries[0], "page=1&limit=200&count=false&deleted=false&ignoreParams=false&sortBy=ID&ascending=true");
  }
}

TEST_F(CatalogImportTest, ProgressIsReportedBeforeAndAfterEveryPage) {
  catalogue(450, R"("total":"last")");
  ASSERT_TRUE(import());
  using S = ImportStage;
  const std::optional<std::uint64_t> none;
  EXPECT_EQ(progress_, (Progress{{none, 0, 0, S::Connecting},
                                 {none, 0, 1, S::Fetching},
                                 {none, 200, 1, S::Fetching},
                                 {none, 200, 2, S::Fetching},
                                 {none, 400, 2, S::Fetching},
                                 {none, 400, 3, S::Fetching},
                                 {450, 450, 3, S::Fetching}}));
}

TEST_F(CatalogImportTest, APageThatBreaksTheRulesFailsTheWholeImport) {
  struct Case {
    std::string_view name;
    std::string modes;  // catalogue modes; empty: none
    std::string knob;   // on the second page; empty: none
    SignInError error;
  };
  const std::string page2 = R"({"match":{"path":"/api/product/find","query":{"page":"2"}},)";
  const auto message = [](std::string_view t) { return SignInError::message(t); };
  const Case cases[] = {
      {"a malformed page", "", page2 + R"("malformed":true})", message(text::unsupported_format)},
      {"a page over 8 MiB", "", page2 + R"("pad_to":8388609})", message(text::reply_too_large)},
      {"201 rows", R"("page_overrides":{"2":{"extra_rows":1}})", "", message(text::catalog_page_out_of_bounds)},
      {"another page number", R"("page_overrides":{"2":{"page":3}})", "", message(text::catalog_page_out_of_bounds)},
      {"a total above 50,000", R"("page_overrides":{"2":{"total":50001}})", "",
       message(text::catalog_page_out_of_bounds)},
      {"a smaller total", R"("page_overrides":{"2":{"total":449}})", "", message(text::catalog_changed)},
      {"a product seen on the page before", R"("page_overrides":{"2":{"repeat_previous":true}})", "",
       message(text::catalog_changed)},
      {"an empty page while more are announced", R"("page_overrides":{"2":{"rows":0}})", "",
       message(text::catalog_incomplete)},
      {"a refusal", "", page2 + R"("status":500})", message(text::operation_not_confirmed)},
      {"no answer", "", page2 + R"("action":"drop","times":2})", message(text::no_connection_data_kept)},
      {"a rejected token", "", page2 + R"("status":401})", SignInError::session_invalid()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!state_->session) {
      ASSERT_TRUE(login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), ""));
    }
    catalogue(450, c.modes.empty() ? R"("page_overrides":{})" : c.modes);
    service_.clear_knobs();
    if (!c.knob.empty()) service_.knob(c.knob);
    const auto imported = import();
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), c.error);
    // Only a rejected session ends it; after any other failure it is there, renewed or not.
    EXPECT_EQ(state_->session.has_value(), !c.error.is<SignInError::SessionInvalid>());
  }
}

TEST_F(CatalogImportTest, APageWithoutATotalAfterOneWithATotalGoesOn) {
  catalogue(450, R"("page_overrides":{"2":{"total":null}})");
  const auto imported = import();
  ASSERT_TRUE(imported) << imported.error().display();
  EXPECT_EQ(imported->products.size(), 450u);
}

TEST_F(CatalogImportTest, OnlyTheAccountsOwnStoresAreImported) {
  for (const std::uint64_t store : {13u, 21u}) {
    SCOPED_TRACE(store);
    ASSERT_TRUE(login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), ""));
    service_.forget_log();
    const auto imported = import(store);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), SignInError::session_invalid());
    EXPECT_TRUE(page_queries().empty());
    EXPECT_FALSE(state_->session.has_value());
  }
  EXPECT_EQ(import().error(), SignInError::session_invalid());
  EXPECT_TRUE(progress_.empty());  // without a session nothing starts
}

TEST_F(CatalogImportTest, AnImportPastItsTimeLimitStopsBeforeTheNextPage) {
  // The first page must come within the limit whatever the machine's load: 5 s for it; the
  // second page's answer is held past the limit.
  testing::ScopedEnv limit("BROVIK_TEST_DEADLINES", "catalog-import=5000");
  catalogue(450);
  service_.knob(R"({"match":{"path":"/api/product/find","query":{"page":"2"}},"delay_ms":5500})");
  service_.forget_log();
  const auto imported = import();
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error(), SignInError::message(text::import_timed_out));
  EXPECT_EQ(page_queries().size(), 2u);
  EXPECT_TRUE(state_->session.has_value());
}

// An import that has to renew the tokens still leaves the scope's expiry where it was: the
// window ends the session at the time the sign-in gave it.
TEST_F(CatalogImportTest, AnImportThatRenewsTheTokensKeepsTheSessionsExpiry) {
  catalogue(10);
  const std::uint64_t access_before = state_->session->access_expires;
  g_fixed_now = access_before - 60;  // inside the renewal margin
  service_.forget_log();
  const auto imported = import();
  ASSERT_TRUE(imported) << imported.error().display();
  ASSERT_FALSE(requests().empty());
  EXPECT_EQ(requests().front(), "POST /auth/jwt/refresh");
  EXPECT_GT(state_->session->access_expires, access_before);
  EXPECT_EQ(imported->scope.expires_at, scope_.expires_at);
  EXPECT_EQ(imported->scope, scope_);
  EXPECT_EQ(state_->session->scope, scope_);
}

// The user the service names must be the session's before the account's own address is
// taken or asked anything; until then the session points where it pointed.
TEST_F(CatalogImportTest, AnotherUserIsRefusedBeforeTheAccountsAddressIsAsked) {
  struct Case {
    std::string_view name;
    std::uint64_t client_id, user_id;  // the session's scope; the token is the demo cashier's
  };
  const Case cases[] = {
      {"another account", 5002, 7005},
      {"another user of the same account", 5001, 7003},
  };
  catalogue(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!state_->session) {
      ASSERT_TRUE(login_password(*state_, "demo@brovik.test", Secret(std::string_view("brovik-demo")), ""));
    }
    state_->session->scope->client_id = c.client_id;
    state_->session->scope->user_id = c.user_id;
    service_.forget_log();
    const auto imported = import();
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), SignInError::session_invalid());
    EXPECT_EQ(requests(), std::vector<std::string>{"GET /auth/user"});
    EXPECT_FALSE(state_->session.has_value());
  }
}

// The service's own photos of an import are addresses of the service the build talks to, here
// the stand-in, at 640 x 640 whether the row gave a photo path or an address of another size,
// and the stand-in serves them.
TEST_F(CatalogImportTest, TheServicesPhotosAreAddressesOfTheServiceInUse) {
  catalogue(60);
  const auto imported = import();
  ASSERT_TRUE(imported) << imported.error().display();
  const std::string endpoint = service_.origin() + "/sb01/files/image?path=";
  std::vector<std::string> served;
  for (const Product& product : imported->products) {
    SCOPED_TRACE(product.id);
    // The row's photo as the stand-in made it: a path, or an address of its own endpoint.
    const json::JsonValue row =
        service_.control(platform::HttpMethod::Get, "catalog?client_id=5001&product_id=" + std::to_string(product.id));
    const json::JsonValue& view = row.object()->at("product").object()->at("view");
    const json::JsonValue& image = view.object()->at("mainImage");
    std::optional<std::string> path;  // form-encoded, as the stored address carries it
    if (const auto* fields = image.object()) {
      if (const auto* p = fields->at("path").string()) {
        path = *p;
        for (std::size_t at = path->find('/'); at != std::string::npos; at = path->find('/', at))
          path->replace(at, 1, "%2F");
      } else if (const auto* url = fields->at("url").string(); url && url->starts_with(endpoint)) {
        path = url->substr(endpoint.size(), url->find('&') - endpoint.size());
      }
    }
    if (!path) {
      EXPECT_FALSE(product.image_url && product.image_url->starts_with(service_.origin()));
      continue;
    }
    EXPECT_EQ(product.image_url, endpoint + *path + "&width=640&height=640");
    if (product.image_url) served.push_back(*product.image_url);
  }
  ASSERT_GE(served.size(), 10u);

  // The photo download lets only the stand-in's loopback address through, and trusts its
  // authority; "localhost" is answered from a table, never looked up.
  testing::ScopedEnv photos("BROVIK_TEST_PHOTO_SERVER",
                            "127.0.0.1:" + std::to_string(service_.port()) + " " + service_.ca_file().string());
  const media::HostResolver loopback = [](const std::string& host, std::uint16_t) {
    using Found = Result<std::vector<platform::IpAddress>, int>;
    if (host != "localhost") return Found(fail(-1));
    return Found(std::vector<platform::IpAddress>{platform::IpAddress::v4(127, 0, 0, 1)});
  };
  service_.forget_log();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(served[i]);
    const auto photo = media::download_photo(served[i], loopback);
    ASSERT_TRUE(photo) << photo.error();
    EXPECT_EQ(photo->width, 640u);
    EXPECT_EQ(photo->height, 640u);
  }
  EXPECT_EQ(requests().size(), 3u);
}

}  // namespace
}  // namespace brovik::api
