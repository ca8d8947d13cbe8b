#pragma once
// The store's catalogue, fetched from the web service page by page and turned into the
// workstation's own products. An import yields the complete catalogue or one failure, never a
// part of it, so the catalogue already stored stays as it was whenever an import fails.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "api/catalog_records.hpp"
#include "api/import_progress.hpp"
#include "api/session.hpp"
#include "media/photo_address.hpp"
#include "model/product.hpp"

namespace brovik::api {

// Takes every progress notice; it must not block (the main worker drops what does not fit).
using ProgressSink = std::function<void(const ImportProgress&)>;

struct CatalogImport {
  SaleScope scope;                // refreshed from the account's application data
  std::vector<Product> products;  // in the server's order
};

// Limits of one import.
inline constexpr std::size_t kImportPageSize = 200;
inline constexpr std::uint64_t kMaxImportPages = 251;
inline constexpr std::size_t kMaxImportProducts = 50'000;
inline constexpr std::size_t kMaxParamsTextBytes = 131'072;

// On the session in the slot, for one of the account's own stores (another store, or another
// account signed in meanwhile, is SessionInvalid).
Result<CatalogImport, SignInError> import_catalog(WorkerState& state, std::uint64_t warehouse_id,
                                                  const ProgressSink& progress);

// One page of "api/product/find"; a body that is not a page is the format text.
Result<ProductPage, SignInError> fetch_product_page(ApiClient& client, platform::HttpRequest request,
                                                    const AuthSession& session);

// The local card of one server product, its texts taken over from the row; `base_url` is the
// account's address, below which the service's own photo paths resolve. Fails with the text
// of a characteristic limit, of a `params` text that is too long or no JSON, or of the card's
// own check.
Result<Product, SignInError> convert_catalog_product(CatalogProduct&& row, std::string_view base_url);
// The same with the page's photo addresses prepared below the account's address.
Result<Product, SignInError> convert_catalog_product(CatalogProduct&& row, media::CatalogPhotos& photos);

}  // namespace brovik::api
