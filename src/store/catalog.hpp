#pragma once
// The catalogue of the current account: replaced whole after each import, loaded whole by the
// window. Each product is one row of JSON text under its id.
#include <cstdint>
#include <vector>

#include "model/product.hpp"
#include "store/local_store.hpp"

namespace brovik {

inline constexpr std::size_t kMaxCatalogProducts = 50'000;
// A catalogue row longer than this (in characters) is not read back.
inline constexpr std::size_t kMaxCatalogPayloadChars = 131'072;

// All or nothing: afterwards the table holds exactly `products` and "catalog_updated" holds
// `imported_at`, or both are as before. The list is checked whole before anything is
// written, so a catalogue that could not be loaded again is never stored.
StoreResult<void> replace_catalog(LocalStore& store, const std::vector<Product>& products, std::uint64_t imported_at);

// Every stored product in ascending id order, or a failure; never a part of the catalogue.
StoreResult<std::vector<Product>> load_catalog(LocalStore& store);

}  // namespace brovik
