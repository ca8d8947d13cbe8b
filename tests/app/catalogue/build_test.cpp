/*
 * Tests CatalogBuild, which is given a product list and a completion callback and hands over the
 * finished catalogue through take(). A mutex-guarded counter lets each test block until the
 * callback has run before checking the result.
 */
#include "app/catalogue/build.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/sample_products.hpp"

namespace brovik::app {
namespace {

// Counts the build's `done` calls and lets the test wait for one.
struct Signal {
  // Guards calls, which the callback may change from another thread while wait_for reads it.
  std::mutex lock;
  std::condition_variable changed;
  int calls = 0;
  bool wait_for(int n) {
    std::unique_lock<std::mutex> hold(lock);
    // Gives up after 120 seconds and returns false, so a build that never calls back fails the
    // assertion instead of hanging the test.
    return changed.wait_for(hold, std::chrono::seconds(120), [&] { return calls >= n; });
  }
  // The callback captures this, so the Signal must outlive the build; each test declares it first
  // so it is destroyed last.
  std::function<void()> callback() {
    return [this] {
      const std::lock_guard<std::mutex> hold(lock);
      ++calls;
      changed.notify_all();
    };
  }
};

TEST(CatalogBuild, TheCatalogueIsHandedOverOnceWhenBuilt) {
  Signal signal;
  CatalogBuild build(brovik::testing::sample_catalog(2000), signal.callback());
  ASSERT_TRUE(signal.wait_for(1));
  const auto catalog = build.take();
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->size(), 2000u);
  EXPECT_EQ(catalog->find(1500)->id, 1500u);
  // A second take() finds nothing, which shows the catalogue is handed over only once.
  EXPECT_EQ(build.take(), nullptr);
}

TEST(CatalogBuild, ADroppedBuildFinishesOnItsOwn) {
  Signal signal;
  { CatalogBuild dropped(brovik::testing::sample_catalog(2000), signal.callback()); }
  EXPECT_TRUE(signal.wait_for(1));
}

}  // namespace
}  // namespace brovik::app
