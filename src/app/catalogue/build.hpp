#pragma once
// A catalogue indexed on a thread of its own, so that the window keeps drawing while the
// products read at the session's start or brought by an import are indexed. The window keeps
// the build, asks it for the catalogue once a frame and swaps it in when it comes; a build of
// an ended session is simply dropped. The build keeps the products in memory of its own and
// hands back to the system what the import and the index freed on the way.
#include <functional>
#include <memory>
#include <vector>

#include "app/catalogue/index.hpp"
#include "model/product.hpp"

namespace brovik::app {

class CatalogBuild {
 public:
  // Starts the build at once. `done` runs on the build's thread when the catalogue can be
  // taken (the window's redraw request), also when the build was dropped meanwhile; what it
  // uses must live as long as that.
  explicit CatalogBuild(std::vector<Product> products, std::function<void()> done = {});
  // Never waits: a dropped build finishes on its own and frees what it made.
  ~CatalogBuild();
  CatalogBuild(CatalogBuild&&) noexcept;
  CatalogBuild& operator=(CatalogBuild&&) noexcept;

  // The built catalogue, handed out once; null before it is ready and after it was taken.
  // Whichever thread lets go of it last, it is freed on a thread of its own, and the memory
  // it held goes back to the system.
  std::shared_ptr<const Catalog> take();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace brovik::app
