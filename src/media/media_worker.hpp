#pragma once
// The photo worker: the one thread that downloads, caches and decodes product photos, so
// that the window never waits on the network or the disk. The window asks for the photo of
// the product on screen (`PhotoRequest`) and, when the cashier wants it, hands over the whole
// catalogue's photo addresses to fetch in advance (`PreloadList`). A request always goes
// before the next item of a preload. Every message carries the photo generation it was sent
// under; the worker drops work of another generation, and the window drops late answers.
//
// Shared outside the channels: `MediaShared`, behind its one lock: the cache the window chose,
// its revision (raised by every `set_photo_cache`) and the current generation. The worker
// holds the lock only for short reads and, when it saves a downloaded photo, for the final
// check of the revision and the rename of the already written file: the window's
// `set_photo_cache` never waits on the disk, the folder never changes under a save, and a save
// begun under old settings is dropped.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/doorbell.hpp"
#include "base/result.hpp"
#include "base/worker_channel.hpp"
#include "media/photo_cache_dir.hpp"
#include "media/photo_download.hpp"
#include "media/photo_image.hpp"

namespace brovik::media {

struct PhotoRequest {
  std::string url;
  std::uint64_t product_id = 0;
  std::uint64_t generation = 0;  // the photo generation when the window sent it
};

struct PreloadItem {
  std::string url;
  std::uint64_t product_id = 0;
  std::uint64_t generation = 0;
};
using PreloadList = std::vector<PreloadItem>;
// The most items a preload list may hold; a longer one, like an empty one, is dropped unread.
inline constexpr std::size_t kMaxPreloadItems = 50'000;

// The answer to a request: the photo, or the text of why there is none.
struct PhotoEvent {
  std::uint64_t product_id = 0;
  std::uint64_t generation = 0;
  Result<PhotoImage, std::string> image;
};

// The progress of the running preload, one per item.
struct PreloadEvent {
  std::string message;  // empty, or the cache failure that ended the preload
  std::uint64_t generation = 0;
  std::uint64_t done = 0;      // items processed
  std::uint64_t total = 0;     // items in the list
  std::uint64_t failures = 0;  // items whose photo could not be had
  bool finished = false;       // the last item, or a cache failure ended the preload
  friend bool operator==(const PreloadEvent&, const PreloadEvent&) = default;
};

using MediaEvent = std::variant<PhotoEvent, PreloadEvent>;

struct MediaShared {
  std::mutex mutex;
  std::optional<PhotoCache> cache;  // none: caching is off, or there is no session
  std::uint64_t revision = 0;       // raised by every set_photo_cache
  std::uint64_t generation = 0;     // the current photo generation
};

// The window's ends, with the capacities of worker_capacity.
struct MediaHandle {
  Sender<PhotoRequest> requests;
  Sender<PreloadList> preload;
  Receiver<MediaEvent> events;
  std::shared_ptr<MediaShared> shared;
};

// The worker's ends and what it calls out to.
struct MediaWorkerEnds {
  Receiver<PhotoRequest> requests;
  Receiver<PreloadList> preload;
  Sender<MediaEvent> events;
  std::shared_ptr<MediaShared> shared;
  GuiContext gui;  // asked for a frame after each event, from the worker's thread
  HostResolver resolve;
  std::shared_ptr<Doorbell> doorbell;  // rung by both receivers' channels; the worker sleeps on it
  // Called on the worker's thread each time it finds nothing to do, just before it sleeps: how
  // a test counts the worker's turns. None in the program.
  std::function<void()> on_sleep;
};

// Replaces the cache, raises the revision and stores the generation, all under the lock.
void set_photo_cache(MediaShared& shared, std::optional<PhotoCache> cache, std::uint64_t generation);

// The channels and the shared state, not yet served.
std::pair<MediaHandle, MediaWorkerEnds> make_media_channels(GuiContext gui, HostResolver resolve);

// The worker's body: returns when the window's request sender is gone (noticed while idle) or
// an event finds the window's receiver gone. It sleeps until a request, a preload list or the
// end of a channel comes, never on a timer.
void media_worker_loop(MediaWorkerEnds ends);

// Starts the worker on a detached thread with the system's resolver; none when the system
// cannot start a thread (the window then has no photos).
std::optional<MediaHandle> spawn_media_worker(GuiContext gui);

}  // namespace brovik::media
