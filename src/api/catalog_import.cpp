#include "api/catalog_import.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "api/account.hpp"
#include "api/cabinet_url.hpp"
#include "api/reply.hpp"
#include "api/texts.hpp"
#include "platform/test_seams.hpp"

namespace brovik::api {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kProductPath = "api/product/find";
constexpr std::chrono::seconds kImportTimeLimit{300};

std::string page_query(std::uint64_t page) {
  return "?page=" + std::to_string(page) +
         "&limit=200&count=false&deleted=false&ignoreParams=false&sortBy=ID&ascending=true";
}

bool own_store(const SaleScope& scope, std::uint64_t warehouse_id) {
  return scope_store(scope, warehouse_id) != nullptr;
}

SignInError failure(std::string_view text) { return SignInError::message(text); }

// What decides whether another page is needed, kept once the page's rows are taken.
struct PageShape {
  std::size_t rows = 0;
  std::optional<bool> has_more_pages;
  std::optional<std::uint64_t> total;
};

// What one import has taken in so far, and the checks that keep it whole.
class Intake {
 public:
  explicit Intake(const ProgressSink& progress) : progress_(progress) {}

  // The page's own bounds and its total against the pages before.
  Result<void, SignInError> check_page(const ProductPage& page, std::uint64_t number) {
    if (page.rows.size() > kImportPageSize || (page.page && *page.page != number) ||
        (page.total && *page.total > kMaxImportProducts))
      return fail(failure(text::catalog_page_out_of_bounds));
    if (page.total && total_ && *page.total != *total_) return fail(failure(text::catalog_changed));
    if (page.total) {
      total_ = page.total;
      // Known from the first page on: the list never grows by reallocation after it.
      if (products_.capacity() < *total_) {
        products_.reserve(*total_);
        ids_.reserve(*total_);
      }
    }
    return {};
  }

  Result<void, SignInError> take(ProductPage page, std::string_view base_url) {
    media::CatalogPhotos photos(base_url);
    for (CatalogProduct& row : page.rows) {
      auto product = convert_catalog_product(std::move(row), photos);
      if (!product) return fail(product.error());
      if (!ids_.insert(product->id).second) return fail(failure(text::catalog_changed));
      if (!budget_.add(*product)) return fail(failure(text::catalog_over_budget));
      products_.push_back(std::move(product).value());
    }
    if (products_.size() > kMaxImportProducts) return fail(failure(text::catalog_over_product_limit));
    return {};
  }

  // With a total, exactly while the list is shorter than it; without one, while pages come
  // full or the service says more follow.
  bool more_needed(const PageShape& page) const {
    if (page.total) return products_.size() < *page.total;
    return page.rows == kImportPageSize || page.has_more_pages.value_or(false);
  }

  void notify(std::uint64_t page, ImportStage stage) const {
    progress_(ImportProgress{total_, products_.size(), page, stage});
  }

  std::vector<Product> take_products() { return std::move(products_); }

 private:
  const ProgressSink& progress_;
  std::vector<Product> products_;
  std::unordered_set<std::uint64_t> ids_;
  CatalogSizeBudget budget_;
  std::optional<std::uint64_t> total_;
};

Result<CatalogImport, SignInError> import_pages(WorkerState& state, AuthSession& session, std::uint64_t warehouse_id,
                                                const ProgressSink& progress) {
  Intake intake(progress);
  intake.notify(0, ImportStage::Connecting);
  if (auto renewed = refresh_session(state, session); !renewed) return fail(renewed.error());
  if (!session.scope) return fail(SignInError::session_invalid());
  if (!state.client) return fail(state.client.error());
  ApiClient& client = *state.client;
  const SaleScope previous = *session.scope;
  auto user = fetch_user(client, session);
  if (!user) return fail(user.error());
  // Another account's user is refused before its cabinet is asked anything, so the session
  // never points at that cabinet.
  if (!scope_covers_account(previous, user->client.client_id, user->user_id))
    return fail(SignInError::session_invalid());
  auto data = fetch_account_data(client, session, *user);
  if (!data) return fail(data.error());
  // An import refreshes what the account may sell, not how long the session lasts: the time
  // at which the window ends the session stays that of the scope before.
  SaleScope scope = build_sale_scope(*data, previous.expires_at);
  if (!own_store(scope, warehouse_id)) return fail(SignInError::session_invalid());
  session.scope = scope;

  const auto limit = platform::test_deadline(platform::deadline_name::catalog_import, kImportTimeLimit);
  const Clock::time_point started = Clock::now();
  for (std::uint64_t number = 1; number <= kMaxImportPages; ++number) {
    if (Clock::now() - started > limit) return fail(failure(text::import_timed_out));
    if (auto renewed = refresh_session(state, session); !renewed) return fail(renewed.error());
    intake.notify(number, ImportStage::Fetching);
    auto url = resolve_api_path(session.base_url, kProductPath);
    if (!url) return fail(url.error());
    platform::HttpRequest request;
    request.url = *url + page_query(number);
    auto page = fetch_product_page(client, std::move(request), session);
    if (!page) return fail(page.error());
    if (auto checked = intake.check_page(*page, number); !checked) return fail(checked.error());
    const PageShape shape{page->rows.size(), page->has_more_pages, page->total};
    if (auto taken = intake.take(std::move(page).value(), session.base_url); !taken) return fail(taken.error());
    intake.notify(number, ImportStage::Fetching);
    if (!intake.more_needed(shape)) return CatalogImport{std::move(scope), intake.take_products()};
    if (shape.rows == 0) break;
  }
  return fail(failure(text::catalog_incomplete));
}

}  // namespace

Result<ProductPage, SignInError> fetch_product_page(ApiClient& client, platform::HttpRequest request,
                                                    const AuthSession& session) {
  auto reply = map_operation_status(client, std::move(request), session, RightsOn403::SessionInvalid);
  if (!reply) return fail(reply.error());
  auto body = read_response_capped(std::move(reply).value());
  if (!body) return fail(body.error());
  return read_reply<ProductPage>(body->view());
}

Result<CatalogImport, SignInError> import_catalog(WorkerState& state, std::uint64_t warehouse_id,
                                                  const ProgressSink& progress) {
  return with_session(state, [&](AuthSession& session) { return import_pages(state, session, warehouse_id, progress); });
}

}  // namespace brovik::api
