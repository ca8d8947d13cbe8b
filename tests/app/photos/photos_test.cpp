// The photos' rules without drawing: the photo map keeps the photos of the products on screen,
// the preload's states and its mark, which every new photo generation clears, and the photo
// settings' save, which alone puts edits into effect.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_fixture.hpp"
#include "store/settings.hpp"

namespace brovik::app::testing {
namespace {

class Photos : public AppTest {
 protected:
  Photos() { start_session(); main_commands(); }

  static Product with_photo(std::uint64_t id) {
    Product product = sellable_product(id, "Товар " + std::to_string(id), 100);
    product.image_url = "https://img.example/" + std::to_string(id) + ".jpg";
    return product;
  }

  // One frame that draws `first` .. `last` with their photos, the photo worker taking each
  // request as it comes; the ids it was asked for.
  std::vector<std::uint64_t> draw_rows(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> asked;
    begin_photo_frame(photos_of(app()));
    for (std::uint64_t id = first; id <= last; ++id) {
      request_product_photo(app(), with_photo(id));
      while (auto request = peers().media.requests.try_receive().value) asked.push_back(request->product_id);
    }
    return asked;
  }

  PhotosState& photos() { return photos_of(app()); }

  void saved_settings(bool enabled, bool preload) {
    photos().settings.enabled = photos().form.enabled = enabled;
    photos().settings.preload = photos().form.preload = preload;
  }
};

TEST_F(Photos, TheMapKeepsThePhotosOfEveryProductOnScreen) {
  // Thirty rows on screen, more than the map's usual 24: each photo is asked for once and
  // stays, frame after frame, instead of the map emptying itself under its own rows.
  EXPECT_EQ(draw_rows(1, 30).size(), 30u);
  for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(draw_rows(1, 30).empty());
  EXPECT_EQ(photos().entries.size(), 30u);
}

TEST_F(Photos, PhotosScrolledAwayAreLetGoAndAskedForAgainWhenDrawnAgain) {
  draw_rows(1, 10);
  draw_rows(11, 20);
  draw_rows(21, 30);  // 1..10 were drawn two frames ago: the first new request lets them go
  EXPECT_FALSE(photos().entries.contains(1));
  EXPECT_TRUE(photos().entries.contains(11));
  EXPECT_TRUE(photos().entries.contains(30));
  const auto again = draw_rows(1, 10);
  EXPECT_EQ(again.size(), 10u);
  EXPECT_EQ(again.front(), 1u);
  // The rows just scrolled past stay until a request needs room.
  EXPECT_TRUE(photos().entries.contains(21));
}

TEST_F(Photos, EveryNewPhotoGenerationClearsThePreloadMark) {
  struct Case {
    const char* name;
    std::function<void(RetailApp&)> raise;
  };
  const Case cases[] = {
      {"settings saved", [](RetailApp& a) { save_photo_settings_ui(a); }},
      {"preload stopped", [](RetailApp& a) { stop_preload(a); }},
      {"catalogue imported", [](RetailApp& a) { restart_photos(a, 1, 2); }},
      {"session reset", [](RetailApp& a) { reset_session_state(a); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!app().sale_scope) start_session();
    // A list the worker took and will drop unanswered once the generation moves on.
    photos().preload_running = true;
    photos().entries[5] = photo_entry::Pending{};
    const std::uint64_t before = app().photo_generation;
    c.raise(app());
    EXPECT_GT(app().photo_generation, before);
    EXPECT_FALSE(photos_of(app()).preload_running);
    EXPECT_TRUE(photos_of(app()).entries.empty());
  }
}

TEST_F(Photos, ThePreloadsStates) {
  set_catalogue({with_photo(1), sellable_product(2, "Без фото", 10), with_photo(3)});
  struct Case {
    const char* name;
    bool enabled, preload, running;
    bool now_allowed;           // "Предзагрузить фотографии сейчас"
    bool sent_after_import;     // start_photo_preload
  };
  const Case cases[] = {
      {"caching off", false, true, false, false, false},
      {"caching on, after import off", true, false, false, true, false},
      {"caching and after import on", true, true, false, true, true},
      {"a preload running", true, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saved_settings(c.enabled, c.preload);
    photos().preload_running = c.running;
    EXPECT_EQ(preload_now_allowed(photos()), c.now_allowed);
    start_photo_preload(app());
    auto list = peers().media.preload.try_receive().value;
    EXPECT_EQ(list.has_value(), c.sent_after_import);
    if (list) {
      EXPECT_EQ(list->size(), 2u);
    }
  }
}

TEST_F(Photos, AListNeverHoldsMoreThanTheWorkerTakes) {
  // The worker drops a longer list unanswered, which would leave the preload marked running.
  std::vector<Product> catalogue(50'001, with_photo(1));
  for (std::uint64_t i = 0; i < catalogue.size(); ++i) catalogue[i].id = i + 1;
  set_catalogue(std::move(catalogue));
  saved_settings(true, false);
  preload_now(app());
  auto list = peers().media.preload.try_receive().value;
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 50'000u);
  EXPECT_EQ(list->back().product_id, 50'000u);
}

TEST_F(Photos, PreloadNowSendsTheListWithoutTurningPreloadOn) {
  set_catalogue({with_photo(1), with_photo(2)});
  saved_settings(true, false);
  preload_now(app());
  EXPECT_TRUE(photos().preload_running);
  EXPECT_EQ(photos().status, "Предзагрузка: 0 из 2");
  EXPECT_FALSE(photos().settings.preload);
  EXPECT_FALSE(photos().form.preload);

  // A second list while the first still waits in the channel: the status line says so, the
  // preload's own line stays.
  photos().preload_running = false;
  preload_now(app());
  EXPECT_EQ(app().status_text, "Предыдущая предзагрузка ещё завершается. Повторите через несколько секунд.");
  EXPECT_EQ(photos().status, "Предзагрузка: 0 из 2");
  ASSERT_TRUE(peers().media.preload.try_receive().value.has_value());

  // The worker's reports move the line on; the last one clears the mark.
  photos().preload_running = true;
  const std::uint64_t g = app().photo_generation;
  ASSERT_TRUE(peers().media.events.send(media::PreloadEvent{"", g, 1, 2, 0, false}));
  ASSERT_TRUE(peers().media.events.send(media::PreloadEvent{"", g, 2, 2, 1, true}));
  RecordingUi ui;
  poll_photo_events(app(), ui);
  EXPECT_FALSE(photos().preload_running);
  EXPECT_EQ(photos().status, "Предзагрузка завершена: 2 из 2 · недоступно: 1");
}

TEST_F(Photos, ThePreloadButtonsFollowTheSavedSettingsNotTheEdits) {
  set_catalogue({with_photo(1)});
  photos().form.enabled = true;
  photos().form.preload = true;
  EXPECT_FALSE(preload_now_allowed(photos()));
  preload_now(app());
  start_photo_preload(app());
  EXPECT_FALSE(peers().media.preload.try_receive().value.has_value());

  // Once saved, the same edits preload.
  save_photo_settings_ui(app());
  EXPECT_EQ(app().status_text, "Настройки фотографий сохранены.");
  EXPECT_TRUE(photos().preload_running);
  EXPECT_TRUE(peers().media.preload.try_receive().value.has_value());
}

TEST_F(Photos, StopAbandonsTheListAndSaysSo) {
  saved_settings(true, true);
  photos().preload_running = true;
  const std::uint64_t before = app().photo_generation;
  stop_preload(app());
  EXPECT_EQ(photos().status, "Предзагрузка остановлена.");
  EXPECT_GT(app().photo_generation, before);
  // A late report of the abandoned list changes nothing.
  ASSERT_TRUE(peers().media.events.send(media::PreloadEvent{"", before, 1, 5, 0, false}));
  RecordingUi ui;
  poll_photo_events(app(), ui);
  EXPECT_FALSE(photos().preload_running);
  EXPECT_EQ(photos().status, "Предзагрузка остановлена.");
}

TEST_F(Photos, SavingTheSettings) {
  struct Case {
    const char* name;
    media::PhotoSettings form;
    std::string_view status;
    bool saved;
  };
  const Case cases[] = {
      {"a relative folder", {true, false, "photos", 1024}, "Укажите полный путь к папке фотографий.", false},
      {"a limit below 128", {true, false, "", 127}, "Некорректные настройки кэша фотографий.", false},
      {"a limit above 8192", {true, false, "", 8193}, "Некорректные настройки кэша фотографий.", false},
      {"caching off", {false, false, "", 1024}, "Настройки фотографий сохранены.", true},
      {"a folder of its own", {true, true, (tmp_.path() / "photos").string(), 128}, "Настройки фотографий сохранены.",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const media::PhotoSettings before = photos().settings;
    photos().form = c.form;
    save_photo_settings_ui(app());
    EXPECT_EQ(app().status_text, c.status);
    EXPECT_EQ(photos().settings, c.saved ? c.form : before);
    auto stored = load_photo_settings(*app().local_store, kPhotoSettingsKey);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored == c.form, c.saved);
  }
  // The worker's cache follows what was saved last.
  std::lock_guard lock(app().workers->media.shared->mutex);
  ASSERT_TRUE(app().workers->media.shared->cache.has_value());
  EXPECT_EQ(app().workers->media.shared->cache->quota, 128u * 1024 * 1024);
  EXPECT_EQ(app().workers->media.shared->generation, app().photo_generation);
}

// The card asks for its product's photo whenever it is drawn; after a saved setting that ask
// goes to the worker again, in the new generation, instead of finding the old photo.
TEST_F(Photos, ASavedSettingLetsTheCardsPhotoBeAskedForAgain) {
  const Product shown = with_photo(42);
  request_product_photo(app(), shown);
  ASSERT_TRUE(peers().media.requests.try_receive().value.has_value());
  request_product_photo(app(), shown);
  ASSERT_FALSE(peers().media.requests.try_receive().value.has_value()) << "asked once per generation";
  save_photo_settings_ui(app());
  request_product_photo(app(), shown);
  auto request = peers().media.requests.try_receive().value;
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->product_id, 42u);
  EXPECT_EQ(request->generation, app().photo_generation);
}

TEST_F(Photos, WithoutASessionNothingIsSaved) {
  reset_session_state(app());
  save_photo_settings_ui(app());
  EXPECT_EQ(app().status_text, "Сессия недействительна. Войдите в Brovik снова.");
}

TEST(FitPhoto, ProportionsKeptEnlargedOnlyWhereAsked) {
  struct Case {
    const char* name;
    int width, height;
    float box;
    PhotoFit fit;
    PhotoSize shown;
  };
  constexpr auto never = PhotoFit::NeverEnlarge;
  constexpr auto enlarge = PhotoFit::Enlarge;
  const Case cases[] = {
      // The photo window's 600 points.
      {"landscape", 640, 480, 600, never, {600, 450}},
      {"smaller, kept", 300, 200, 600, never, {300, 200}},
      {"the box's size", 600, 600, 600, never, {600, 600}},
      {"wide", 1200, 600, 600, never, {600, 300}},
      {"portrait", 480, 640, 600, never, {450, 600}},
      {"no width", 0, 10, 600, never, {0, 0}},
      // The thumbnails' 96 and 88 points.
      {"landscape thumbnail", 192, 144, 96, enlarge, {96, 72}},
      {"portrait thumbnail", 176, 352, 88, enlarge, {44, 88}},
      {"smaller, enlarged", 48, 24, 96, enlarge, {96, 48}},
      {"smaller, kept", 48, 24, 96, never, {48, 24}},
      {"no height", 10, 0, 96, enlarge, {0, 0}},
      {"a negative width", -48, 24, 96, enlarge, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_photo(c.width, c.height, c.box, c.fit), c.shown);
  }
}

}  // namespace
}  // namespace brovik::app::testing
