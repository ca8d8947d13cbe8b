// The window over the state: the logo it uploads, and what a frame asks of the window.
#include "app/window/retail_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/cart/texts.hpp"
#include "app/core/texts.hpp"
#include "app/headless_ui.hpp"
#include "app/labels/labels.hpp"
#include "app/labels/texts.hpp"
#include "app/photos/photos.hpp"
#include "app/photos/texts.hpp"
#include "app/sales/sales.hpp"
#include "app/sales/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/texts.hpp"

namespace brovik::app {
namespace {

using namespace std::chrono_literals;

// The window over a signed-in state, drawn headless through its own frame, and what its frames
// asked of the window.
struct SignedInRetailWindow {
  // `prepare` sets the state up before the window takes it.
  explicit SignedInRetailWindow(const std::function<void(RetailApp&)>& prepare = {}) {
    window.sign_in();
    if (prepare) prepare(window.app());
    retail = std::make_unique<RetailWindow>(std::move(window.app_), ui);
    headless.draw_with([this] { retail->update(ui); });
  }
  RetailApp& state() { return retail->state(); }
  long next_frames_asked() const { return std::count(ui.redraw_after.begin(), ui.redraw_after.end(), 0ms); }

  SignedInWindow window;
  testing::RecordingUi ui;
  std::unique_ptr<RetailWindow> retail;
  HeadlessUi headless;
};

TEST(RetailWindow, UploadsTheLogoOnce) {
  SignedInWindow window;
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  ASSERT_EQ(ui.uploads.size(), 1u);
  EXPECT_EQ(ui.uploads[0].name, "brovik-logo");
  EXPECT_EQ(ui.uploads[0].width, 64);
  EXPECT_EQ(ui.uploads[0].height, 64);
  EXPECT_EQ(ui.uploads[0].bytes, 16384u);
  EXPECT_NE(retail.state().logo, nullptr);
}

TEST(RetailWindow, AFrameWaitingForTheWorkerKeepsItsSpinnerTurning) {
  SignedInWindow window;
  testing::RecordingUi ui;
  RetailWindow retail(std::move(window.app_), ui);
  HeadlessUi headless;
  headless.draw_with([&] { retail.update(ui); });
  // At start the main worker restores the saved session: the form waits with a spinner.
  headless.frame();
  EXPECT_NE(std::find(ui.redraw_after.begin(), ui.redraw_after.end(), 100ms), ui.redraw_after.end());
  EXPECT_NE(std::find(ui.redraw_after.begin(), ui.redraw_after.end(), 1000ms), ui.redraw_after.end());
  // Once it has answered, the idle window asks only for its once-a-second frame.
  ASSERT_EQ(window.peers().main_events.try_send(worker::event::SessionRestored{std::optional<api::SaleScope>()}),
            TrySend::Sent);
  ui.redraw_after.clear();
  headless.frame();
  EXPECT_FALSE(main_busy(retail.state()));
  EXPECT_EQ(ui.redraw_after, std::vector<std::chrono::milliseconds>{1000ms});
}

TEST(RetailWindow, AFrameInWhichTheCashierChoseASectionAsksForTheNextOne) {
  SignedInRetailWindow w;
  w.headless.frame();
  const ImRect shift =
      w.headless.item("navigation/navigation-scroll", static_cast<int>(Section::Shift), text::section_shift);
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "nothing changed yet";
  w.headless.click(shift);
  ASSERT_EQ(w.state().section, Section::Shift);
  EXPECT_EQ(w.next_frames_asked(), 1);
}

TEST(RetailWindow, AFrameInWhichAWindowClosedAsksForTheNextOne) {
  SignedInRetailWindow w([](RetailApp& app) { payment_of(app).prepared_intent = brovik::testing::valid_intent(); });
  w.headless.frame();
  w.headless.frame();
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "nothing changed yet";
  // The close button takes effect after the window was drawn; what is on screen still shows it.
  ASSERT_NE(w.headless.window("Оплата наличными"), nullptr);
  w.headless.click(w.headless.close_button("Оплата наличными"));
  ASSERT_FALSE(payment_of(w.state()).prepared_intent);
  EXPECT_EQ(w.next_frames_asked(), 1);
}

// A floating window is hidden in the frame it opens in while its content is measured: that frame
// asks for the next one, in which it shows, whether it opens for the first time or again. The
// hover of that frame was found before the window showed: it asks for one more, and then nothing.
TEST(RetailWindow, AFrameInWhichAFloatingWindowWasMeasuredAsksForTheNextOne) {
  SignedInRetailWindow w;
  w.headless.frame();
  w.headless.frame();
  for (const char* opening : {"the first opening", "opened again"}) {
    SCOPED_TRACE(opening);
    sales_of(w.state()).sales_window_open = true;
    w.ui.redraw_after.clear();
    w.headless.frame();
    const ImGuiWindow* sales = w.headless.window(text::sales_window_title);
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->Hidden);
    EXPECT_EQ(w.next_frames_asked(), 1);
    w.ui.redraw_after.clear();
    w.headless.frame();
    EXPECT_FALSE(sales->Hidden);
    EXPECT_EQ(w.next_frames_asked(), 1) << "the hover found again with the window shown";
    w.ui.redraw_after.clear();
    w.headless.frame();
    EXPECT_EQ(w.next_frames_asked(), 0) << "shown, nothing changed";
    sales_of(w.state()).sales_window_open = false;
    w.headless.frame();
    w.headless.frame();
  }
}

// The label dialog's height follows what it shows: the frame in which a status first shows asks
// for the next one, fitted to it, which asks for nothing more; a frame that changes nothing asks
// for nothing.
TEST(RetailWindow, AFrameInWhichTheLabelDialogGotAStatusAsksForTheNextOne) {
  SignedInRetailWindow w([](RetailApp& app) {
    labels::LabelTemplate price_tag;
    price_tag.id = 9101;
    price_tag.name = "Ценник";
    price_tag.width = 58;
    price_tag.height = 40;
    labels_of(app).templates = {std::move(price_tag)};
    labels_of(app).print_settings.template_id = 9101;
    print_product_label(app, brovik::testing::sellable_product(30, "Носки", 500));
  });
  for (int i = 0; i < 4; ++i) w.headless.frame();
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "nothing changed yet";
  labels_of(w.state()).status = text::label_queued;
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 1);
  w.ui.redraw_after.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 0) << "fitted to the status";
  labels_of(w.state()).status.clear();
  w.headless.frame();
  EXPECT_EQ(w.next_frames_asked(), 1) << "the status gone";
}

// The frames the window draws after the input of the last frame: a second one for the event, as
// the window does after every event, then one more as long as the last asked for the next at
// once; `each` sees each of them. What the last drew stays on screen until the next event.
void settle(SignedInRetailWindow& w, const std::function<void()>& each = [] {}) {
  w.ui.redraw_after.clear();
  w.headless.frame();
  each();
  for (int frames = 0; frames < 10 && w.next_frames_asked() > 0; ++frames) {
    w.ui.redraw_after.clear();
    w.headless.frame();
    each();
  }
  EXPECT_EQ(w.next_frames_asked(), 0) << "the window never settled";
}

// How many tooltips the last frame put on screen.
int tooltips_drawn() {
  const ImDrawData* data = ImGui::GetDrawData();
  int drawn = 0;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if ((window->Flags & ImGuiWindowFlags_Tooltip) == 0) continue;
    for (int i = 0; i < data->CmdListsCount; ++i) drawn += data->CmdLists[i] == window->DrawList ? 1 : 0;
  }
  return drawn;
}

// A floating window opened by a click on something with a tooltip covers it, and no frame that
// shows the window draws that tooltip over it, whether it opens for the first time or again.
TEST(RetailWindow, AFloatingWindowOpenedByAClickShowsWithoutATooltipOfWhatIsBeneathIt) {
  struct Case {
    const char* name;
    Section section;
    const char* panel;
    std::optional<int> row;  // the pushed id of the item's row
    const char* item;
    std::string_view window;
  };
  const Case cases[] = {
      {"a catalogue row's photo, the photo window", Section::Products, "central/catalog-product-list", 0, "##photo",
       text::photo_window_title},
      {"the sale screen's plus, the products' window", Section::Selling, "central", std::nullopt, "##add-products",
       text::add_products_title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignedInRetailWindow w([&](RetailApp& app) {
      app.section = c.section;
      Product socks = brovik::testing::sellable_product(30, "Носки", 500);
      socks.image_url = "https://img.example/30.jpg";
      catalogue_of(app).catalog = Catalog::build({socks});
      photos_of(app).entries[30] =
          photo_entry::Loaded{std::make_shared<testing::RecordingUi::Plain>(640, 640), 640, 640};
    });
    w.headless.frame();
    w.headless.frame();
    const ImRect item = c.row ? w.headless.item(c.panel, *c.row, c.item) : w.headless.item(c.panel, c.item);
    ASSERT_GT(item.GetArea(), 0.0f);
    for (const char* opening : {"the first opening", "opened again"}) {
      SCOPED_TRACE(opening);
      w.headless.click(item);
      int shown = 0;
      settle(w, [&] {
        const ImGuiWindow* window = w.headless.window(c.window);
        if (window == nullptr || window->Hidden) return;
        ++shown;
        EXPECT_TRUE(window->Rect().Contains(item.GetCenter())) << "the window does not cover the item";
        EXPECT_EQ(tooltips_drawn(), 0) << "a frame that shows the window";
      });
      ASSERT_GT(shown, 0) << "the window never showed";
      w.headless.click(w.headless.close_button(c.window));
      settle(w);
      ASSERT_EQ(w.headless.window(c.window), nullptr) << "the window did not close";
    }
  }
}

}  // namespace
}  // namespace brovik::app
