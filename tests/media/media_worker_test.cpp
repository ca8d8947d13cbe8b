#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "media/image_samples.hpp"
#include "media/media_worker.hpp"
#include "media/photo_cache.hpp"
#include "media/photo_stand_in.hpp"
#include "media/texts.hpp"
#include "support/counted_redraws.hpp"
#include "support/temp_folder.hpp"

namespace brovik::media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScopedEnv;

// One line per event, so that a run compares as a list.
std::string describe(const MediaEvent& event) {
  if (const auto* photo = std::get_if<PhotoEvent>(&event)) {
    const std::string what = photo->image ? std::to_string(photo->image->width) + "x" + std::to_string(photo->image->height)
                                          : photo->image.error();
    return "photo " + std::to_string(photo->product_id) + " gen " + std::to_string(photo->generation) + ": " + what;
  }
  const auto& p = std::get<PreloadEvent>(event);
  return "preload gen " + std::to_string(p.generation) + ": " + std::to_string(p.done) + "/" + std::to_string(p.total) +
         " failures " + std::to_string(p.failures) + (p.finished ? " finished" : "") +
         (p.message.empty() ? "" : " — " + p.message);
}

// The worker on a thread of the test's own, so that a test can end it and join it.
class WorkerRun {
 public:
  WorkerRun() {
    auto [handle, ends] = make_media_channels(redraws_, testing::loopback_resolver());
    handle_ = std::move(handle);
    ends.on_sleep = [this] {
      {
        std::lock_guard lock(sleeps_mutex_);
        ++sleeps_;
      }
      slept_.notify_all();
    };
    thread_ = std::thread([this, ends = std::move(ends)]() mutable {
      media_worker_loop(std::move(ends));
      ended_ = true;
    });
  }
  ~WorkerRun() {
    if (thread_.joinable()) (void)finish();
  }

  void set_cache(std::optional<PhotoCache> cache, std::uint64_t generation) {
    set_photo_cache(*handle_.shared, std::move(cache), generation);
  }
  void request(std::string url, std::uint64_t product, std::uint64_t generation) {
    ASSERT_TRUE(handle_.requests.send(PhotoRequest{std::move(url), product, generation}));
  }
  void preload(PreloadList list) { ASSERT_TRUE(handle_.preload.send(std::move(list))); }
  void window_gone() { handle_.events = Receiver<MediaEvent>(); }

  // The next `n` events, each within a generous bound.
  std::vector<std::string> next(std::size_t n) {
    std::vector<std::string> got;
    while (got.size() < n) {
      auto event = handle_.events.receive_for(30s);
      if (!event.value) break;
      got.push_back(describe(*event.value));
    }
    seen_.insert(seen_.end(), got.begin(), got.end());
    return got;
  }
  // Every event taken so far, after waiting for as many as make `n`.
  std::vector<std::string> seen(std::size_t n) {
    if (seen_.size() < n) next(n - seen_.size());
    return seen_;
  }

  // Closes the window's senders and waits for the thread; the events it still sent.
  std::vector<std::string> finish() {
    handle_.requests = Sender<PhotoRequest>();
    handle_.preload = Sender<PreloadList>();
    std::vector<std::string> late;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (!ended_ && std::chrono::steady_clock::now() < give_up) {
      if (auto event = handle_.events.receive_for(10ms); event.value) late.push_back(describe(*event.value));
    }
    thread_.join();
    while (auto event = handle_.events.try_receive().value) late.push_back(describe(*event));
    return late;
  }
  int redraws() const { return redraws_->count.load(); }

  // How many times the worker has gone to sleep, once it has done so `n` times (or after a
  // generous bound, which fails the test's count).
  int sleeps_once(int n) {
    std::unique_lock lock(sleeps_mutex_);
    slept_.wait_for(lock, 30s, [&] { return sleeps_ >= n; });
    return sleeps_;
  }

 private:
  std::mutex sleeps_mutex_;
  std::condition_variable slept_;
  int sleeps_ = 0;
  MediaHandle handle_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::shared_ptr<testing::CountedRedraws> redraws_ = std::make_shared<testing::CountedRedraws>();
  std::vector<std::string> seen_;
};

class MediaWorkerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite_ = std::make_unique<testing::PhotoServerSuite>();
    server_ = &suite_->server();
    for (const char* name : {"a", "b", "c", "d"}) server_->put(std::string(name) + ".png", testing::png_of(testing::pattern(64, 32)));
    server_->put("wide.png", testing::png_of(testing::pattern(1000, 500)));
  }
  static void TearDownTestSuite() {
    server_ = nullptr;
    suite_.reset();
  }
  void SetUp() override { ASSERT_TRUE(server_->ok()); }

  // A photo address served as /file/NAME, or held at a gate of its own.
  static std::string photo(std::string_view name) { return "https://ir.ozone.ru/file/" + std::string(name) + ".png"; }
  static std::string held(std::string_view name, std::string_view gate) {
    return "https://ir.ozone.ru/held/" + std::string(name) + ".png?gate=" + std::string(gate);
  }
  PhotoCache cache(std::string_view account = "12-34", std::uint64_t quota = 128 * 1'048'576) const {
    return {base_.path() / "Brovik.retail-photos" / std::string(account), quota};
  }
  std::size_t files_in(const PhotoCache& c) const {
    if (!fs::exists(c.folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(c.folder), fs::directory_iterator()));
  }

  static std::unique_ptr<testing::PhotoServerSuite> suite_;
  static const testing::PhotoStandIn* server_;
  testing::TempFolder base_;
};

std::unique_ptr<testing::PhotoServerSuite> MediaWorkerTest::suite_;
const testing::PhotoStandIn* MediaWorkerTest::server_ = nullptr;

TEST_F(MediaWorkerTest, APhotoComesFromTheNetworkOnceAndThenFromTheDisk) {
  WorkerRun worker;
  worker.set_cache(cache(), 1);
  worker.request(photo("wide"), 7, 1);
  EXPECT_EQ(worker.next(1), std::vector<std::string>{"photo 7 gen 1: 640x320"});
  EXPECT_EQ(files_in(cache()), 1u);
  EXPECT_TRUE(fs::exists(photo_file_name(cache().folder, 7, photo("wide"))));
  const int downloads = server_->requests_for("wide.png");
  worker.request(photo("wide"), 7, 1);
  EXPECT_EQ(worker.next(1), std::vector<std::string>{"photo 7 gen 1: 640x320"});
  EXPECT_EQ(server_->requests_for("wide.png"), downloads);
  EXPECT_TRUE(worker.finish().empty());
  EXPECT_EQ(worker.redraws(), 2);
}

// The worker's edge cases: what the window sends, and every event that comes back.
TEST_F(MediaWorkerTest, EdgeCases) {
  const PhotoCache unreachable{base_.path() / "file" / "Brovik.retail-photos" / "1-2", 1'048'576};
  std::ofstream(base_.path() / "file") << "a file where a folder should be";
  struct Case {
    std::string_view name;
    std::function<void(WorkerRun&)> run;
    std::vector<std::string> events;
    std::function<void()> check = [] {};
  };
  const std::string limit(text::photo_folder_full);
  const std::string no_folder(text::photo_folder_not_created);
  const Case cases[] = {
      {"a request of an older generation is dropped",
       [&](WorkerRun& w) {
         w.set_cache(cache(), 2);
         w.request(photo("a"), 1, 1);
         w.request(photo("b"), 2, 2);
       },
       {"photo 2 gen 2: 64x32"}},
      {"lists of an older generation, empty or of 50,001 items are dropped",
       [&](WorkerRun& w) {
         w.set_cache(cache(), 2);
         w.preload({{photo("a"), 1, 2}, {photo("b"), 2, 1}});
         w.preload({});
         w.preload(PreloadList(50'001, PreloadItem{photo("c"), 3, 2}));
         w.request(photo("d"), 4, 2);
       },
       {"photo 4 gen 2: 64x32"}},
      {"three items, the second failing",
       [&](WorkerRun& w) {
         w.set_cache(cache(), 1);
         w.preload({{photo("a"), 1, 1}, {photo("missing"), 2, 1}, {photo("c"), 3, 1}});
       },
       {"preload gen 1: 1/3 failures 0", "preload gen 1: 2/3 failures 1",
        "preload gen 1: 3/3 failures 1 finished"}},
      {"a request goes before the next item of a preload",
       [&](WorkerRun& w) {
         w.set_cache(cache(), 1);
         w.preload({{held("a", "pre-empt"), 1, 1}, {photo("b"), 2, 1}, {photo("c"), 3, 1}});
         ASSERT_TRUE(server_->wait_for_held("pre-empt"));
         w.request(photo("d"), 4, 1);
         server_->open_gate("pre-empt");
       },
       {"preload gen 1: 1/3 failures 0", "photo 4 gen 1: 64x32", "preload gen 1: 2/3 failures 0",
        "preload gen 1: 3/3 failures 0 finished"}},
      {"a change of settings stops a preload without a last event",
       [&](WorkerRun& w) {
         w.set_cache(cache("12-34"), 1);
         w.preload({{held("a", "settings"), 1, 1}, {photo("b"), 2, 1}, {photo("c"), 3, 1}});
         ASSERT_TRUE(server_->wait_for_held("settings"));
         w.set_cache(cache("12-35"), 2);  // does not wait for the download under way
         w.request(photo("d"), 4, 2);
         server_->open_gate("settings");
       },
       {"preload gen 1: 1/3 failures 0", "photo 4 gen 2: 64x32"},
       [&] {
         EXPECT_EQ(files_in(cache("12-34")), 0u);  // the photo fetched under the old settings is not saved
         EXPECT_EQ(files_in(cache("12-35")), 1u);  // the new folder was scanned for the request
       }},
      {"with caching off requests are answered and a list ends at its first item",
       [&](WorkerRun& w) {
         w.set_cache(std::nullopt, 1);
         w.preload({{photo("a"), 1, 1}, {photo("b"), 2, 1}});
         w.request(photo("c"), 3, 1);
       },
       {"photo 3 gen 1: 64x32"}},
      {"a folder that cannot be made ends a preload but not the photos",
       [&](WorkerRun& w) {
         w.set_cache(unreachable, 1);
         w.preload({{photo("a"), 1, 1}, {photo("b"), 2, 1}});
         w.next(1);
         w.request(photo("c"), 3, 1);
       },
       {"preload gen 1: 1/2 failures 0 finished — " + no_folder, "photo 3 gen 1: 64x32"}},
      {"a full folder ends a preload with the limit, and photos are still shown",
       [&](WorkerRun& w) {
         w.set_cache(cache("12-34", 100), 1);
         w.preload({{photo("a"), 1, 1}, {photo("b"), 2, 1}});
         w.next(1);
         w.request(photo("c"), 3, 1);
       },
       {"preload gen 1: 1/2 failures 0 finished — " + limit, "photo 3 gen 1: 64x32"},
       [&] { EXPECT_EQ(files_in(cache("12-34", 100)), 0u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(base_.path() / "Brovik.retail-photos");
    WorkerRun worker;
    c.run(worker);
    EXPECT_EQ(worker.seen(c.events.size()), c.events);
    EXPECT_EQ(worker.finish(), std::vector<std::string>{});
    EXPECT_EQ(worker.redraws(), static_cast<int>(c.events.size()));
    c.check();
  }
}

TEST_F(MediaWorkerTest, WhatIsNotOurPhotoInTheFolderIsPassedOverAndLeftAlone) {
  const PhotoCache c = cache();
  ASSERT_TRUE(scan_photo_cache(c).has_value());
  const fs::path damaged = photo_file_name(c.folder, 1, photo("a"));
  const fs::path linked = photo_file_name(c.folder, 2, photo("b"));
  const fs::path target = base_.path() / "target.png";
  std::ofstream(damaged) << "not a picture";
  std::ofstream(target, std::ios::binary) << testing::png_of(testing::plain(5, 5, 1, 2, 3));
  fs::create_symlink(target, linked);

  WorkerRun worker;
  worker.set_cache(c, 1);
  worker.request(photo("a"), 1, 1);
  worker.request(photo("b"), 2, 1);
  // Both come from the server, not from the damaged file or the link's target (5x5).
  EXPECT_EQ(worker.next(2), (std::vector<std::string>{"photo 1 gen 1: 64x32", "photo 2 gen 1: 64x32"}));
  EXPECT_TRUE(worker.finish().empty());
  std::ifstream in(damaged);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a picture");
  EXPECT_TRUE(fs::is_symlink(linked));
  EXPECT_EQ(files_in(c), 2u);
}

TEST_F(MediaWorkerTest, SettingsChangedDuringSavesLeaveOnlyWholePhotos) {
  // The window switches between two folders while the worker saves: every save lands whole
  // in the folder that was current at its rename, or not at all.
  WorkerRun worker;
  worker.set_cache(cache("12-34"), 1);
  std::atomic<bool> stop{false};
  std::thread window([&] {
    for (int i = 0; !stop; ++i) {
      worker.set_cache(cache(i % 2 ? "12-34" : "12-35"), 1);
      std::this_thread::sleep_for(2ms);
    }
  });
  for (std::uint64_t id = 1; id <= 8; ++id) {
    worker.request(photo(std::string(1, static_cast<char>('a' + id % 4))), id, 1);
    EXPECT_EQ(worker.next(1), std::vector<std::string>{"photo " + std::to_string(id) + " gen 1: 64x32"});
  }
  stop = true;
  window.join();
  EXPECT_TRUE(worker.finish().empty());
  for (const char* account : {"12-34", "12-35"}) {
    if (!fs::exists(cache(account).folder)) continue;
    for (const auto& entry : fs::directory_iterator(cache(account).folder)) {
      SCOPED_TRACE(entry.path().string());
      EXPECT_FALSE(entry.path().filename().string().starts_with(".tmp"));
      std::ifstream in(entry.path(), std::ios::binary);
      const auto image = decode_photo(std::string(std::istreambuf_iterator<char>(in), {}));
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width, 64u);
    }
  }
}

// The worker sleeps until it has something to do: each request and each preload list wakes it
// for exactly one more sleep, and nothing else does, not the passing of time nor a change of
// settings (which matters only to the next item). The quiet spell below would hold several
// turns of a worker that polled every 100 ms, each one counted; a worker that sleeps cannot
// fail it however loaded the machine is.
TEST_F(MediaWorkerTest, SleepsUntilARequestOrAListComes) {
  WorkerRun worker;
  worker.set_cache(cache(), 1);
  EXPECT_EQ(worker.sleeps_once(1), 1);  // nothing to do from the start
  worker.request(photo("a"), 1, 1);
  EXPECT_EQ(worker.next(1), std::vector<std::string>{"photo 1 gen 1: 64x32"});
  EXPECT_EQ(worker.sleeps_once(2), 2);
  worker.preload({{photo("b"), 2, 1}, {photo("c"), 3, 1}});
  EXPECT_EQ(worker.next(2), (std::vector<std::string>{"preload gen 1: 1/2 failures 0", "preload gen 1: 2/2 failures 0 finished"}));
  EXPECT_EQ(worker.sleeps_once(3), 3);
  worker.set_cache(cache("12-35"), 2);
  worker.preload({{photo("a"), 1, 1}});  // of an older generation: dropped, back to sleep
  EXPECT_EQ(worker.sleeps_once(4), 4);

  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(worker.sleeps_once(4), 4);

  worker.request(photo("d"), 4, 2);
  EXPECT_EQ(worker.next(1), std::vector<std::string>{"photo 4 gen 2: 64x32"});
  EXPECT_EQ(worker.sleeps_once(5), 5);
  EXPECT_TRUE(worker.finish().empty());  // the end of the request channel wakes it to end
  EXPECT_EQ(worker.sleeps_once(5), 5);
}

TEST_F(MediaWorkerTest, EndsWhenTheWindowIsGone) {
  WorkerRun worker;
  worker.set_cache(std::nullopt, 1);
  worker.window_gone();
  worker.request(photo("a"), 1, 1);
  EXPECT_TRUE(worker.finish().empty());  // the thread ended after the event found nobody
}

}  // namespace
}  // namespace brovik::media
