// The photo tab, the photo window and the label dialog drawn in headless frames: what a click
// sends, what the window shows in each photo state, and the dialog's controls that take no
// clicks while they must not act.
#include <gtest/gtest.h>

#include "app/headless_ui.hpp"
#include "app/labels/texts.hpp"
#include "app/photos/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"

namespace brovik::app {
namespace {

// Window titles the headless UI finds items by; they must match the titles the drawing code gives
// these windows.
constexpr std::string_view kPhotoWindow = "Фотография товара";
constexpr std::string_view kLabelDialog = "Печать этикетки товара";

// Each test gets a signed-in window drawn in headless frames, so clicks go through the real
// widgets and their results land in the app state and on the peers' channels.
class PhotoLabelScreens : public ::testing::Test, public SignedInWindow {
 protected:
  PhotoLabelScreens() {
    sign_in();
    // The drawing callback is registered before the first frame; every later frame and click
    // redraws the whole app through it.
    ui_.draw_with(app(), [this] { draw_frame(app(), false); });
    // One frame at once, so the items a test looks up are laid out before its first click.
    ui_.frame();
  }

  // Product 10 priced 1500; only with_photo gives it an image address, and without one the photo
  // window asks for nothing.
  static Product product(bool with_photo) {
    Product p = testing::sellable_product(10, "Футболка", 1500);
    p.article = "TS-10";
    if (with_photo) p.image_url = "https://img.example/10.jpg";
    return p;
  }

  // Drains the media request channel until try_receive comes back empty, so each call sees only
  // what was sent since the last; print_commands does the same for print commands.
  std::vector<media::PhotoRequest> photo_requests() {
    std::vector<media::PhotoRequest> out;
    while (auto r = peers().media.requests.try_receive().value) out.push_back(std::move(*r));
    return out;
  }
  std::vector<printing::PrintPair> print_commands() {
    std::vector<printing::PrintPair> out;
    while (auto c = peers().print.commands().try_receive().value) out.push_back(std::move(*c));
    return out;
  }
  // An item the last frame did not draw has no area, so zero area counts as not drawn.
  bool drawn(std::string_view window, std::string_view label) { return ui_.item(window, label).GetArea() > 0.0f; }
  void click(std::string_view window, std::string_view label) { ui_.click(ui_.item(window, label)); }
  // The close button at the right of a window's title bar, where the toolkit draws it.
  void close(std::string_view window) {
    const ImGuiWindow* found = ui_.window(window);
    ASSERT_NE(found, nullptr);
    const ImRect bar = found->TitleBarRect();
    const float button = ImGui::GetFontSize();
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    // The point clicked is the button's centre: in from the bar's right edge by the frame padding
    // and half a font-sized button, and down from its top by the same.
    ui_.click(ImVec2(bar.Max.x - padding.x - button / 2.0f, bar.Min.y + padding.y + button / 2.0f));
  }

  HeadlessUi ui_;
};

// Each photo state is drawn once with the window open on product 10, counting the requests that
// frame sends and whether the retry button appears.
TEST_F(PhotoLabelScreens, ThePhotoWindowsStates) {
  struct Case {
    const char* name;
    bool with_photo;
    std::optional<PhotoEntry> entry;
    std::size_t requests;  // sent while the window is drawn
    bool retry;            // "Повторить загрузку" offered
  };
  const Case cases[] = {
      {"not asked yet", true, std::nullopt, 1, false},
      {"asked", true, photo_entry::Pending{}, 0, false},
      {"no photo in Brovik", false, std::nullopt, 0, false},
      {"failed", true, photo_entry::Failed{"Фотография товара сейчас недоступна."}, 0, true},
      {"loaded", true, photo_entry::Loaded{nullptr, 640, 480}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Entries are cleared each case, so no state leaks from the previous one and the first case
    // finds none.
    photos_of(app()).entries.clear();
    if (c.entry) photos_of(app()).entries[10] = *c.entry;
    // A loaded entry holds a texture of the window's; a headless frame draws its id only.
    if (c.entry && std::holds_alternative<photo_entry::Loaded>(*c.entry)) {
      // The texture comes from a recording UI of its own; the frame draws only its id, so the
      // zeroed 640 × 480 × 4 byte buffer serves only to give it its size.
      testing::RecordingUi window;
      std::get<photo_entry::Loaded>(photos_of(app()).entries[10]).texture =
          window.upload_texture("product-0-10", 640, 480, std::vector<std::uint8_t>(640 * 480 * 4));
    }
    photos_of(app()).product = product(c.with_photo);
    ui_.frame();
    // Only the entry never asked for sends a request; a pending, failed or loaded entry, or a
    // product with no image, sends none.
    EXPECT_EQ(photo_requests().size(), c.requests);
    EXPECT_EQ(drawn(kPhotoWindow, text::photo_retry), c.retry);
    if (c.entry && std::holds_alternative<photo_entry::Loaded>(*c.entry)) {
      // 640 × 480 pixels are shown within the window's 600 points, about 450 high.
      EXPECT_GE(ui_.window(kPhotoWindow)->ContentSize.y, 450.0f);
      EXPECT_LT(ui_.window(kPhotoWindow)->ContentSize.y, 500.0f);
    }
  }
}

TEST_F(PhotoLabelScreens, RetryingAFailedPhotoAsksForItAgain) {
  photos_of(app()).entries[10] = photo_entry::Failed{"Фотография товара сейчас недоступна."};
  open_photo_window(app(), product(true));
  ui_.frame();
  // The retry button of a failed entry sends one new request for product 10 and marks the entry
  // pending again.
  click(kPhotoWindow, text::photo_retry);
  auto asked = photo_requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].product_id, 10u);
  EXPECT_TRUE(std::holds_alternative<photo_entry::Pending>(photos_of(app()).entries.at(10)));
}

TEST_F(PhotoLabelScreens, ClosingThePhotoWindowForgetsItsProduct) {
  // No image, so opening sends no request; closing through the title bar's button must clear the
  // product it was opened for.
  open_photo_window(app(), product(false));
  ui_.frame();
  close(kPhotoWindow);
  EXPECT_FALSE(photos_of(app()).product.has_value());
}

TEST_F(PhotoLabelScreens, ThePhotoTabEditsOnlyItsFormUntilSaved) {
  app().section = Section::SettingsPage;
  // Tab 2 of the settings page holds the photo settings these clicks reach.
  settings_of(app()).tab = 2;
  ui_.frame();
  click("central/settings-scroll", text::photo_cache_enabled);
  EXPECT_TRUE(photos_of(app()).form.enabled);
  // Form and saved settings are separate: the form's change is not saved before the save button is
  // clicked.
  EXPECT_FALSE(photos_of(app()).settings.enabled);
  // The saved settings still keep caching off: no preload now.
  catalogue_of(app()).catalog = Catalog::build({product(true)});
  click("central/settings-scroll", text::preload_now);
  // Preload follows the saved settings, where caching is still off, so nothing is sent though the
  // form has it on.
  EXPECT_FALSE(peers().media.preload.try_receive().value.has_value());

  // Saving copies the form into the settings; from then on preload is allowed.
  click("central/settings-scroll", text::photo_settings_save);
  EXPECT_TRUE(photos_of(app()).settings.enabled);
  EXPECT_EQ(app().status_text, text::photo_settings_saved);
  click("central/settings-scroll", text::preload_now);
  auto list = peers().media.preload.try_receive().value;
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->size(), 1u);
  // The status counts photos fetched out of the list sent: none of one so far.
  EXPECT_EQ(photos_of(app()).status, "Предзагрузка: 0 из 1");
  click("central/settings-scroll", text::preload_stop);
  EXPECT_FALSE(photos_of(app()).preload_running);
  EXPECT_EQ(photos_of(app()).status, text::preload_stopped);
}

// What sits under "Кэшировать фотографии на компьютере" takes no input while the box is off:
// those settings belong to a cache that is on.
TEST_F(PhotoLabelScreens, ThePhotoBlockTakesNoInputWhileCachingIsOff) {
  constexpr std::string_view kTab = "central/settings-scroll";
  app().section = Section::SettingsPage;
  settings_of(app()).tab = 2;
  struct Case {
    const char* name;
    std::function<void()> act;
    media::PhotoSettings edited;  // the form afterwards, caching on
  };
  const Case cases[] = {
      {"preload after import", [&] { click(kTab, text::photo_preload_after_import); }, {true, true, "", 1024}},
      {"folder",
       [&] {
         click(kTab, "##photo-folder");
         ui_.type("/srv/photos");
         ui_.press_enter();
       },
       {true, false, "/srv/photos", 1024}},
      {"folder limit", [&] { ui_.type_value(ui_.item(kTab, "##photo-limit"), "2048"); }, {true, false, "", 2048}},
  };
  // Every case runs in both states: with caching off the form must stay default apart from
  // enabled, with it on it must hold the case's edit.
  for (const bool caching : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (caching ? ", caching on" : ", caching off"));
      // The form is reset each run, so an earlier edit cannot pass for this one.
      photos_of(app()).form = media::PhotoSettings{};
      photos_of(app()).form.enabled = caching;
      // The frame before the act draws the block enabled or disabled to match the form; another
      // frame follows the act.
      ui_.frame();
      c.act();
      ui_.frame();
      media::PhotoSettings untouched;
      untouched.enabled = caching;
      EXPECT_EQ(photos_of(app()).form, caching ? c.edited : untouched);
    }
}

// The limit typed is held to 128 to 8192 MB, and each size it holds is one the save takes.
TEST_F(PhotoLabelScreens, ThePhotoLimitHoldsWhatTheSaveTakes) {
  constexpr std::string_view kTab = "central/settings-scroll";
  app().section = Section::SettingsPage;
  settings_of(app()).tab = 2;
  photos_of(app()).form.enabled = true;
  ui_.frame();
  struct Case {
    const char* typed;
    std::uint32_t held;
  };
  // 128 and 8192 are kept as typed, 8193 is held to 8192 and 127 to 128, and 2048 lies between.
  const Case cases[] = {{"128", 128}, {"8193", 8192}, {"127", 128}, {"8192", 8192}, {"2048", 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_.type_value(ui_.item(kTab, "##photo-limit"), c.typed);
    EXPECT_EQ(photos_of(app()).form.max_mb, c.held);
    // Each held value saves with the saved status, so the form never holds a limit the save
    // refuses.
    click(kTab, text::photo_settings_save);
    EXPECT_EQ(app().status_text, text::photo_settings_saved);
    EXPECT_EQ(photos_of(app()).settings.max_mb, c.held);
  }
}

// Opens the label dialog for product 10 with the built-in template and template 7 to choose from,
// and one printer listed but none chosen.
class LabelDialogScreen : public PhotoLabelScreens {
 protected:
  LabelDialogScreen() {
    labels::LabelTemplate other;
    other.id = 7;
    other.name = "Ценник";
    other.width = 40;
    other.height = 30;
    app().sale_scope->label_templates = {other};
    // The list is built from the scope, so template 7 must be in the scope first.
    labels_of(app()).templates = build_label_template_list(*app().sale_scope);
    labels_of(app()).printers = {"Этикетки"};
    print_product_label(app(), product(false));
    ui_.frame();
  }
};

TEST_F(LabelDialogScreen, AnotherTemplateDropsTheRenderedLabel) {
  labels_of(app()).rendered_pdf = "%PDF-1.7";
  click(kLabelDialog, "##label-template");
  // Clicking the combo opens its popup, where the item is found by index and label.
  ui_.click(ui_.item("##Combo_00", 1, "Ценник"));
  EXPECT_EQ(labels_of(app()).chosen, TemplateChoice{1});  // after the built-in one
  EXPECT_FALSE(labels_of(app()).rendered_pdf.has_value());
  // "Открыть PDF" takes no click now.
  click(kLabelDialog, text::label_open_pdf);
  // With the rendered label dropped there is nothing to open, so the button acts not and no status
  // is written.
  EXPECT_TRUE(labels_of(app()).status.empty());
}

TEST_F(LabelDialogScreen, RenderingSendsTheChosenTemplateAndProduct) {
  click(kLabelDialog, text::label_render);
  auto sent = print_commands();
  ASSERT_EQ(sent.size(), 1u);
  const auto& render = std::get<printing::print_command::RenderLabel>(sent[0].second);
  // The built-in template carries no id; the product sent is the dialog's product 10.
  EXPECT_FALSE(render.label.id.has_value());
  EXPECT_EQ(render.product.id, 10u);
  EXPECT_TRUE(labels_of(app()).print_busy);
}

TEST_F(LabelDialogScreen, WhileACommandIsOutTheFormTakesNoClicks) {
  // Set directly, with a printer chosen so the print button would otherwise act; the frame redraws
  // the form busy before the clicks.
  labels_of(app()).print_busy = true;
  labels_of(app()).print_settings.printer = "Этикетки";
  ui_.frame();
  click(kLabelDialog, text::label_render);
  click(kLabelDialog, text::label_print);
  click(kLabelDialog, text::label_refresh_printers);
  EXPECT_TRUE(print_commands().empty());
}

TEST_F(LabelDialogScreen, ThePrintButtonWaitsForAListedPrinter) {
  // No printer chosen yet, so the click sends nothing.
  click(kLabelDialog, text::label_print);
  EXPECT_TRUE(print_commands().empty());
  click(kLabelDialog, "##label-printer");
  ui_.click(ui_.item("##Combo_00", 0, "Этикетки"));
  EXPECT_EQ(labels_of(app()).print_settings.printer, "Этикетки");
  click(kLabelDialog, text::label_print);
  auto sent = print_commands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<printing::print_command::RenderLabel>(sent[0].second));
  // Printing starts with a render: the command sent is RenderLabel, and print_after_render marks
  // that render as one asked for by printing.
  EXPECT_TRUE(labels_of(app()).print_after_render);
}

TEST_F(LabelDialogScreen, ClosingKeepsTheStatusAndForgetsTheRest) {
  labels_of(app()).rendered_pdf = "%PDF-1.7";
  labels_of(app()).print_after_render = true;
  labels_of(app()).status = "Принтеры обновлены.";
  // Closed through the title bar's button: the status set before survives while product, rendered
  // PDF and print flag are cleared.
  close(kLabelDialog);
  EXPECT_FALSE(labels_of(app()).product.has_value());
  EXPECT_FALSE(labels_of(app()).rendered_pdf.has_value());
  EXPECT_FALSE(labels_of(app()).print_after_render);
  EXPECT_EQ(labels_of(app()).status, "Принтеры обновлены.");
}

}  // namespace
}  // namespace brovik::app
