// The rules a frame applies before it draws: the events in their order, the photo events and
// their textures, the session's expiry while workers are busy, the automatic refresh on the
// monotonic clock, and the redraw after a second. The clocks are the test's own.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"

namespace brovik::app::testing {
namespace {

using namespace std::chrono_literals;

// Each test starts in a session whose one-product catalogue is installed at kNow, with no command
// out.
class FrameRulesTest : public AppTest {
 protected:
  FrameRulesTest() {
    start_session();
    main_commands();
    main_event(worker::event::CatalogImported{
        worker::ImportedCatalog{test_scope(), {sellable_product(10, "Футболка", 15000)}, kNow}});
    install_catalogue();
    // The fixture's own precondition: the import's answer freed the worker.
    EXPECT_FALSE(main_busy(app()));
  }

  // Runs one frame's rules; ui_ records the texture uploads and the redraw delays asked for.
  FrameRules frame() { return apply_frame_rules(app(), ui_); }

  // Queues a photo event as the media worker would send it. Product 10 is the default, the only
  // product in the catalogue.
  void photo(std::uint64_t generation, Result<media::PhotoImage, std::string> image, std::uint64_t product = 10) {
    ASSERT_TRUE(peers().media.events.send(media::PhotoEvent{product, generation, std::move(image)}));
  }

  RecordingUi ui_;
};

// Every frame asks for a redraw 1000 ms later, so the once-a-second checks run even without input.
TEST_F(FrameRulesTest, AskesToBeDrawnAgainWithinASecond) {
  frame();
  EXPECT_EQ(ui_.redraw_after, (std::vector<std::chrono::milliseconds>{1000ms}));
}

TEST_F(FrameRulesTest, TheSessionExpiresAtItsSecondOnceNoWorkerIsBusy) {
  struct Case {
    const char* name;
    std::uint64_t now_from_expiry;  // seconds after the expiry; max: a clock before 1970
    bool main_busy;
    bool checkout_busy;
    bool expired;
    bool reset;
  };
  const Case cases[] = {
      {"a second before", 0, false, false, false, false},
      {"at the second", 1, false, false, true, true},
      {"clock before 1970", 2, false, false, true, true},
      {"main worker busy", 1, true, false, true, false},
      {"checkout busy", 1, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_session();
    main_commands();
    app().main_commands_out = c.main_busy ? 1 : 0;
    payment_of(app()).checkout_busy = c.checkout_busy;
    const std::uint64_t expiry = app().sale_scope->expires_at;
    // Case 0 maps to expiry - 1, case 1 to expiry, and any other value to all ones. With an expiry
    // of 1000, for example, the cases see 999, 1000 and the largest uint64.
    unix_now_ = c.now_from_expiry == 0 ? expiry - 1 : c.now_from_expiry == 1 ? expiry : ~std::uint64_t{0};
    // Expiry is reported even while a worker is busy; the reset waits until both workers are free.
    EXPECT_EQ(frame().session_expired, c.expired);
    EXPECT_EQ(!app().sale_scope.has_value(), c.reset);
    const auto sent = main_commands();
    // The reset sends SignOut, whose mark keeps the worker busy below.
    EXPECT_EQ(holds<worker::command::SignOut>(sent, 0), c.reset);
    if (c.reset) {
      EXPECT_EQ(app().status_text, "Срок сессии истёк. Войдите снова; черновик сохранён.");
      EXPECT_TRUE(main_busy(app()));
    }
    // The clock is restored so the next case's start_session gets a session that has not expired.
    unix_now_ = kNow;
  }
}

// While the checkout is busy, each frame reports expiry without resetting. Its answer, tagged with
// the current session generation, frees it, and the next frame resets. After that there is no
// session left to expire.
TEST_F(FrameRulesTest, AnExpiredSessionWaitsForTheCheckoutThenSignsOut) {
  payment_of(app()).checkout_busy = true;
  unix_now_ = app().sale_scope->expires_at;
  EXPECT_TRUE(frame().session_expired);
  EXPECT_TRUE(frame().session_expired);
  EXPECT_TRUE(app().sale_scope.has_value());
  // The checkout's answer arrives: the next frame applies it, then resets.
  ASSERT_TRUE(peers().checkout.answer({std::optional<Sale>(), app().session_generation, true}));
  EXPECT_TRUE(frame().session_expired);
  EXPECT_FALSE(app().sale_scope.has_value());
  EXPECT_TRUE(holds<worker::command::SignOut>(main_commands(), 0));
  EXPECT_FALSE(frame().session_expired);
}

TEST_F(FrameRulesTest, AnExpiredSessionWaitingForItsResetImportsNothing) {
  settings_of(app()).auto_refresh = true;
  payment_of(app()).checkout_busy = true;
  // 301 s is past the 300 s refresh interval, so only the pending expiry can hold back the import.
  monotonic_ += 301s;
  unix_now_ = app().sale_scope->expires_at;
  frame();
  EXPECT_TRUE(main_commands().empty());
  EXPECT_FALSE(catalogue_of(app()).import_progress.has_value());
}

// The refresh interval is 300 s on the monotonic clock: at 299 s nothing happens, and at 300 s the
// import goes out with import_started set to that instant.
TEST_F(FrameRulesTest, TheAutomaticRefreshRunsEveryFiveMinutesWhileTheWorkerIsFree) {
  settings_of(app()).auto_refresh = true;
  monotonic_ += 299s;
  frame();
  EXPECT_TRUE(main_commands().empty());
  monotonic_ += 1s;
  frame();
  auto sent = main_commands();
  ASSERT_TRUE(holds<worker::command::ImportCatalog>(sent, 0));
  EXPECT_EQ(catalogue_of(app()).import_started, monotonic_);
  // The interval starts again at the request; a busy worker is never asked.
  monotonic_ += 300s;
  frame();
  EXPECT_TRUE(main_commands().empty());
  // Clearing the mark shows that switching auto_refresh off stops the request on its own.
  app().main_commands_out = 0;
  settings_of(app()).auto_refresh = false;
  frame();
  EXPECT_TRUE(main_commands().empty());
}

// Without a selected store, no import is sent and last_auto_refresh stays as it was, so the next
// frame tries again instead of waiting another 300 s.
TEST_F(FrameRulesTest, WithoutAStoreTheRefreshIsCheckedAgainEachFrame) {
  settings_of(app()).auto_refresh = true;
  app().selected_store.reset();
  const auto last = catalogue_kept_of(app()).last_auto_refresh;
  monotonic_ += 400s;
  frame();
  EXPECT_TRUE(main_commands().empty());
  EXPECT_EQ(catalogue_kept_of(app()).last_auto_refresh, last);
  EXPECT_FALSE(catalogue_of(app()).import_started.has_value());
}

TEST_F(FrameRulesTest, PhotosOfTheCurrentGenerationBecomeTextures) {
  const std::uint64_t g = app().photo_generation;
  // A 2×1 image with 8 bytes, four bytes a pixel. The texture is named
  // product-<generation>-<product id>.
  photo(g, media::PhotoImage{2, 1, std::vector<std::uint8_t>(8, 0xff)});
  frame();
  ASSERT_EQ(ui_.uploads.size(), 1u);
  EXPECT_EQ(ui_.uploads[0].name, "product-" + std::to_string(g) + "-10");
  EXPECT_EQ(ui_.uploads[0].width, 2);
  EXPECT_EQ(ui_.uploads[0].bytes, 8u);
  const auto* loaded = std::get_if<photo_entry::Loaded>(&photos_of(app()).entries.at(10));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->width, 2);

  // A failure for the same product replaces its loaded entry with the failure text.
  photo(g, fail(std::string("Фотография товара сейчас недоступна.")));
  frame();
  const auto* failed = std::get_if<photo_entry::Failed>(&photos_of(app()).entries.at(10));
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->text, "Фотография товара сейчас недоступна.");

  // Pixels that do not fill the image are not drawn.
  photo(g, media::PhotoImage{2, 2, std::vector<std::uint8_t>(8, 0xff)}, 11);
  frame();
  EXPECT_TRUE(std::holds_alternative<photo_entry::Failed>(photos_of(app()).entries.at(11)));
}

TEST_F(FrameRulesTest, LatePhotosAreDropped) {
  const std::uint64_t g = app().photo_generation;
  // A photo of an older generation is dropped without an entry.
  photo(g - 1, media::PhotoImage{1, 1, std::vector<std::uint8_t>(4, 0)});
  frame();
  EXPECT_TRUE(photos_of(app()).entries.empty());
  // Signed out: a photo of the generation now current finds no session to go to.
  reset_session_state(app());
  photo(app().photo_generation, media::PhotoImage{1, 1, std::vector<std::uint8_t>(4, 0)});
  frame();
  EXPECT_TRUE(photos_of(app()).entries.empty());
  // Neither photo produced a texture.
  EXPECT_TRUE(ui_.uploads.empty());
}

TEST_F(FrameRulesTest, AWorkerEventIsAppliedBeforeThePhotoEventsOfTheSameFrame) {
  // The photo was asked for before an import that raises the photo generation.
  photo(app().photo_generation, media::PhotoImage{1, 1, std::vector<std::uint8_t>(4, 0)});
  // The import is queued after the photo but applied first; by the time the photo is read, the
  // generation has risen and the photo is stale.
  ASSERT_EQ(peers().main_events.try_send(worker::event::CatalogImported{
                worker::ImportedCatalog{test_scope(), {sellable_product(10, "Футболка", 15000)}, kNow + 1}}),
            TrySend::Sent);
  frame();
  EXPECT_TRUE(photos_of(app()).entries.empty());
  EXPECT_TRUE(ui_.uploads.empty());
}

// PreloadEvent fields here are error text, generation, done, total, unavailable and finished. The
// status shows progress while running, a summary when finished, and the error when stopped.
TEST_F(FrameRulesTest, PreloadReports) {
  struct Case {
    const char* name;
    media::PreloadEvent report;
    bool running;
    std::string_view status;
  };
  const std::uint64_t g = app().photo_generation;
  const Case cases[] = {
      {"running", {"", g, 3, 10, 1, false}, true, "Предзагрузка: 3 из 10 · недоступно: 1"},
      {"finished", {"", g, 10, 10, 2, true}, false, "Предзагрузка завершена: 10 из 10 · недоступно: 2"},
      {"stopped", {"Достигнут лимит папки фотографий. Увеличьте его в настройках.", g, 4, 10, 0, true}, false,
       "Предзагрузка остановлена: Достигнут лимит папки фотографий. Увеличьте его в настройках."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(peers().media.events.send(c.report));
    frame();
    EXPECT_EQ(photos_of(app()).preload_running, c.running);
    EXPECT_EQ(photos_of(app()).status, c.status);
  }
  photos_of(app()).status.clear();
  // A report for another generation, g + 1, is ignored, so the cleared status stays empty.
  ASSERT_TRUE(peers().media.events.send(media::PreloadEvent{"", g + 1, 1, 1, 0, true}));
  frame();
  EXPECT_EQ(photos_of(app()).status, "");
}

}  // namespace
}  // namespace brovik::app::testing
