#include "media/media_worker.hpp"

#include <algorithm>
#include <cassert>
#include <system_error>
#include <thread>

#include "media/photo_cache.hpp"

namespace brovik::media {
namespace {

struct Snapshot {
  std::uint64_t revision = 0;
  std::uint64_t generation = 0;
  std::optional<PhotoCache> cache;
};

class Worker {
 public:
  explicit Worker(MediaWorkerEnds ends) : ends_(std::move(ends)) {}

  // Each turn does one thing: a request, a queued item, or, with nothing to do, a sleep until
  // a channel rings the bell (a request, a list, or a sender gone). The bell's count is read
  // before the channels are looked into, so a message that comes after the look still wakes it.
  void run() {
    for (;;) {
      const std::uint64_t seen = ends_.doorbell->rings();
      take_preload_list();
      auto request = ends_.requests.try_receive();
      if (request.value) {
        if (!process(request.value->url, request.value->product_id, request.value->generation, false)) return;
        continue;
      }
      if (queue_) {
        if (!queue_current()) {
          queue_.reset();  // the cache changed under it: the window starts anew if it wants
          continue;
        }
        const PreloadItem item = std::move(queue_->items[queue_->cursor++]);
        if (!process(item.url, item.product_id, item.generation, true)) return;
        continue;
      }
      if (request.closed) return;
      if (ends_.on_sleep) ends_.on_sleep();
      ends_.doorbell->wait_past(seen);
    }
  }

 private:
  struct Queue {
    PreloadList items;
    std::size_t cursor = 0;
    std::uint64_t done = 0;
    std::uint64_t failures = 0;
    std::uint64_t revision = 0;
    void check() const {
      assert(cursor <= items.size());
      assert(done <= cursor && failures <= done);
    }
  };

  Snapshot snapshot() {
    std::lock_guard lock(ends_.shared->mutex);
    return {ends_.shared->revision, ends_.shared->generation, ends_.shared->cache};
  }

  void take_preload_list() {
    auto list = ends_.preload.try_receive();
    if (!list.value) return;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    {
      std::lock_guard lock(ends_.shared->mutex);
      generation = ends_.shared->generation;
      revision = ends_.shared->revision;
    }
    PreloadList& items = *list.value;
    const bool current = std::all_of(items.begin(), items.end(), [&](const PreloadItem& i) { return i.generation == generation; });
    if (items.empty() || items.size() > kMaxPreloadItems || !current) return;
    queue_ = Queue{std::move(items), 0, 0, 0, revision};
  }

  bool queue_current() {
    std::lock_guard lock(ends_.shared->mutex);
    return ends_.shared->cache.has_value() && ends_.shared->revision == queue_->revision;
  }

  // The scanned cache of the current revision, rebuilt after every change; a failed scan is
  // tried again at the next item.
  void follow_cache(const Snapshot& now, std::optional<std::string>& cache_failure) {
    if (!now.cache) {
      scanned_.reset();
      return;
    }
    if (scanned_ && scanned_revision_ == now.revision) return;
    scanned_.reset();
    auto scanned = scan_photo_cache(*now.cache);
    if (scanned) {
      scanned_.emplace(std::move(*scanned));
      scanned_revision_ = now.revision;
    } else {
      cache_failure = std::move(scanned.error());
    }
  }

  std::optional<PhotoImage> from_cache(std::uint64_t product_id, const std::string& url,
                                       std::optional<std::string>& cache_failure) {
    if (!scanned_) return std::nullopt;
    auto bytes = read_cached_photo(*scanned_, product_id, url);
    if (!bytes) {
      cache_failure = std::move(bytes.error());
      return std::nullopt;
    }
    if (!*bytes) return std::nullopt;
    // A damaged file is passed over: the photo is downloaded again, the file stays.
    auto image = decode_photo(**bytes);
    if (!image) return std::nullopt;
    return std::move(*image);
  }

  // Written outside the lock; under it only the revision check and the rename.
  void save(std::uint64_t product_id, const std::string& url, const PhotoImage& image,
            std::optional<std::string>& cache_failure) {
    const auto png = encode_png(image);
    if (!png) return;
    auto pending = prepare_cached_photo(*scanned_, product_id, url, *png);
    if (!pending) {
      cache_failure = std::move(pending.error());
      return;
    }
    if (!*pending) return;  // already stored
    {
      std::lock_guard lock(ends_.shared->mutex);
      if (!ends_.shared->cache || ends_.shared->revision != scanned_revision_) return;  // settings changed meanwhile
      if (auto done = finish_cached_photo(*scanned_, std::move(**pending)); !done) {
        cache_failure = std::move(done.error());
        return;
      }
    }
    flush_photo_folder(*scanned_);
  }

  // One request or queued item; false when the window is gone.
  bool process(const std::string& url, std::uint64_t product_id, std::uint64_t generation, bool queued) {
    const Snapshot now = snapshot();
    if (generation != now.generation) return true;  // stale: dropped without a word

    std::optional<std::string> cache_failure;
    follow_cache(now, cache_failure);
    std::optional<Result<PhotoImage, std::string>> result;
    if (auto cached = from_cache(product_id, url, cache_failure)) result.emplace(std::move(*cached));
    if (!result) {
      result.emplace(download_photo(url, ends_.resolve));
      if (result->has_value() && scanned_) save(product_id, url, **result, cache_failure);
    }

    bool sent = false;
    if (!queued) {
      sent = ends_.events.send(PhotoEvent{product_id, generation, std::move(*result)});
    } else {
      Queue& q = *queue_;
      ++q.done;
      if (!result->has_value()) ++q.failures;
      q.check();
      const bool finished = q.done == q.items.size() || cache_failure.has_value();
      PreloadEvent event{cache_failure.value_or(""), generation, q.done, q.items.size(), q.failures, finished};
      if (finished) queue_.reset();
      sent = ends_.events.send(std::move(event));
    }
    if (!sent) return false;
    if (ends_.gui) ends_.gui->request_redraw();
    return true;
  }

  MediaWorkerEnds ends_;
  std::optional<Queue> queue_;
  std::optional<ScannedPhotoCache> scanned_;
  std::uint64_t scanned_revision_ = 0;
};

}  // namespace

void set_photo_cache(MediaShared& shared, std::optional<PhotoCache> cache, std::uint64_t generation) {
  std::lock_guard lock(shared.mutex);
  [[maybe_unused]] const std::uint64_t before = shared.revision;
  shared.cache = std::move(cache);
  ++shared.revision;
  shared.generation = generation;
  assert(shared.revision > before);  // a revision is never seen twice, or a stale save could land
}

std::pair<MediaHandle, MediaWorkerEnds> make_media_channels(GuiContext gui, HostResolver resolve) {
  auto doorbell = std::make_shared<Doorbell>();
  auto [request_tx, request_rx] = make_channel<PhotoRequest>(worker_capacity::photo_requests, doorbell);
  auto [preload_tx, preload_rx] = make_channel<PreloadList>(worker_capacity::photo_preloads, doorbell);
  auto [event_tx, event_rx] = make_channel<MediaEvent>(worker_capacity::media_events);
  auto shared = std::make_shared<MediaShared>();
  return {MediaHandle{std::move(request_tx), std::move(preload_tx), std::move(event_rx), shared},
          MediaWorkerEnds{std::move(request_rx), std::move(preload_rx), std::move(event_tx), shared, std::move(gui),
                          std::move(resolve), std::move(doorbell), {}}};
}

void media_worker_loop(MediaWorkerEnds ends) { Worker(std::move(ends)).run(); }

std::optional<MediaHandle> spawn_media_worker(GuiContext gui) {
  auto [handle, ends] = make_media_channels(std::move(gui), system_resolver());
  try {
    std::thread(media_worker_loop, std::move(ends)).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  return std::move(handle);
}

}  // namespace brovik::media
