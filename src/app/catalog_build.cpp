#include "app/catalog_build.hpp"

#include <mutex>
#include <thread>
#include <utility>

namespace brovik::app {

struct CatalogBuild::Shared {
  std::mutex lock;
  std::shared_ptr<const Catalog> built;  // under `lock`
};

CatalogBuild::CatalogBuild(std::vector<Product> products, std::function<void()> done)
    : shared_(std::make_shared<Shared>()) {
  std::thread([shared = shared_, products = std::move(products), done = std::move(done)]() mutable {
    auto built = Catalog::build(std::move(products));
    {
      const std::lock_guard<std::mutex> hold(shared->lock);
      shared->built = std::move(built);
    }
    if (done) done();
  }).detach();
}

CatalogBuild::~CatalogBuild() = default;
CatalogBuild::CatalogBuild(CatalogBuild&&) noexcept = default;
CatalogBuild& CatalogBuild::operator=(CatalogBuild&&) noexcept = default;

std::shared_ptr<const Catalog> CatalogBuild::take() {
  if (!shared_) return nullptr;
  const std::lock_guard<std::mutex> hold(shared_->lock);
  return std::exchange(shared_->built, nullptr);
}

}  // namespace brovik::app
