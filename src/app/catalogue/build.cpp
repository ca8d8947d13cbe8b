#include "app/catalogue/build.hpp"

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/heap.hpp"

namespace brovik::app {

namespace {

// The catalogue freed on a thread of its own, and what it held handed back to the system: its
// last holder is mostly the window's thread, where freeing some hundreds of thousands of
// blocks would cost a frame, and the memory of the catalogue an import replaced would
// otherwise stay with the process until the next import.
void free_off_thread(std::shared_ptr<const Catalog> catalog) {
  try {
    std::thread([catalog = std::move(catalog)]() mutable {
      catalog.reset();
      platform::release_free_heap();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the catalogue goes with the lambda, on this thread.
  }
}

// The catalogue as the window holds it: the same object, freed as above.
std::shared_ptr<const Catalog> freed_off_thread(std::shared_ptr<const Catalog> built) {
  const Catalog* held = built.get();
  return std::shared_ptr<const Catalog>(
      held, [built = std::move(built)](const Catalog*) mutable { free_off_thread(std::move(built)); });
}

}  // namespace

struct CatalogBuild::Shared {
  std::mutex lock;
  std::shared_ptr<const Catalog> built;  // under `lock`
};

CatalogBuild::CatalogBuild(std::vector<Product> products, std::function<void()> done)
    : shared_(std::make_shared<Shared>()) {
  std::thread([shared = shared_, products = std::move(products), done = std::move(done)]() mutable {
    auto built = freed_off_thread(Catalog::build(std::move(products)));
    // What the products were read and indexed through is free by now, and most of it is never
    // needed again: handed back before the window takes the catalogue.
    platform::release_free_heap();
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
