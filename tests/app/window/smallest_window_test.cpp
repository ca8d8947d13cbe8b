// The window at its smallest, 960 × 640, in headless frames with the demo catalogue's longest
// texts: every screen and floating window shows each text whole, wrapped, or ending with an
// ellipsis (app/cut_texts.hpp watches them), every floating window stays inside the main window,
// the largest photo is shown whole and the product card's buttons stay within the card.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/cart/texts.hpp"
#include "app/cut_texts.hpp"
#include "app/headless_ui.hpp"
#include "app/labels/labels.hpp"
#include "app/labels/texts.hpp"
#include "app/look/widgets.hpp"
#include "app/payment/pending_checkout.hpp"
#include "app/photos/texts.hpp"
#include "app/sales/texts.hpp"
#include "app/screen_fixture.hpp"
#include "app/window/retail_window.hpp"
#include "base/texts.hpp"
#include "labels/texts.hpp"
#include "printing/texts.hpp"
#include "store/drafts.hpp"

namespace brovik::app {
namespace {

// Products of the demo's catalogue (tests/stand_ins/web with the demo account's seed) with its
// longest texts: the three longest names, the longest articles, sizes and colours, and the
// jacket whose article the list cut to "SVV-KR-00002-PNK-".
std::vector<Product> demo_products() {
  struct Demo {
    std::uint64_t id;
    const char* name;
    const char* article;
    const char* size;
    const char* colour;
    const char* barcode;
    std::int64_t price;
    std::uint64_t model;
  };
  const Demo demo[] = {
      {100188, "Комплект постельного белья поплин", "LNH-KPB-00039-KHK-2-спал", "2-спальный", "хаки", "4608114922421",
       1299000, 10000138},
      {100119, "Комплект постельного белья сатин", "LNH-KPB-00030-NVY-15-спа", "1,5-спальный", "тёмно-синий",
       "4608042659413", 299000, 10000129},
      {100093, "Комплект постельного белья бязь", "TPD-KPB-00020-PNK-15-спа", "1,5-спальный", "розовый",
       "4608015429876", 549000, 10000119},
      {100005, "Куртка ветровка", "SVV-KR-00002-PNK-48", "48", "розовый", "4607923268355", 699000, 10000101},
      {100007, "Куртка ветровка", "SVV-KR-00002-GRM-48", "48", "серый меланж", "4607925362938", 699000, 10000101},
  };
  std::vector<Product> products;
  for (const Demo& d : demo) {
    Product p = testing::sellable_product(d.id, d.name, d.price);
    p.article = d.article;
    p.barcodes = {d.barcode, "2000001000038"};
    p.details.size = d.size;
    p.details.color = d.colour;
    p.details.family_id = d.model;
    p.image_url = "https://img.example/" + std::to_string(d.id) + ".jpg";
    p.details.attributes.append("Бренд", "Лён и хлопок");
    p.details.attributes.append("Категория", "Постельное бельё");
    p.details.attributes.append("Страна производства", "Китай");
    p.details.attributes.append("Плотность ткани", "120 г/м²");
    products.push_back(std::move(p));
  }
  return products;
}

Intent intent_of_demo_lines() {
  Intent intent = testing::valid_intent();
  intent.draft.lines.clear();
  intent.total_minor = 0;
  for (const Product& p : demo_products()) {
    intent.draft.lines.push_back({p, 12});
    intent.total_minor += 12 * *p.reference_price_minor;
  }
  intent.received_minor = intent.total_minor;
  return intent;
}

// A photo as large as the window keeps one, as a loaded entry with a texture of its own.
void load_photo(RetailApp& app, std::uint64_t id) {
  testing::RecordingUi window;
  photos_of(app).entries[id] =
      photo_entry::Loaded{window.upload_texture("product-0-" + std::to_string(id), 640, 640,
                                                std::vector<std::uint8_t>(640 * 640 * 4)),
                          640, 640};
}

// A window state drawn at 960 × 640, one per case.
class SmallestWindow : public SignedInWindow {
 public:
  SmallestWindow() : ui_(ImVec2(960.0f, 640.0f)) {
    // As the window's frame does before drawing: the workers' answers are taken in, and the
    // photos drawn in the last frame become those drawn before.
    ui_.draw_with(app(), [this] {
      poll_worker_events(app());
      begin_photo_frame(photos_of(app()));
      draw_frame(app(), false);
      next_frame_asked_ = floating_windows_settle();
    });
  }

  // Signed in to the demo's first store, its name the longest of the demo's stores, with the
  // demo's products.
  void sign_in_with_demo() {
    sign_in();
    app().sale_scope->warehouses[0].name = "Магазин «Тверская, 12»";
    catalogue_of(app()).catalog = Catalog::build(demo_products());
  }
  void fill_cart() {
    std::vector<CartLine> lines;
    for (const Product& p : demo_products()) lines.push_back({p, 12});
    ASSERT_TRUE(save_draft(*app().local_store, static_cast<std::int64_t>(kStore), lines, std::nullopt));
    cart_of(app()).lines = lines;
  }

  // The texts cut in every view of the screen: once the windows have settled, each window that
  // the cashier scrolls is scrolled down half a view at a time to its end.
  std::vector<CutText> cut_in_every_view() {
    for (int i = 0; i < 3; ++i) ui_.frame();
    CutTextWatch watch;
    for (int view = 0; view < 60; ++view) {
      ui_.frame();
      bool scrolled = false;
      for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->Active || !window->ScrollbarY || window->Scroll.y >= window->ScrollMax.y) continue;
        const float half_a_view = 0.5f * window->InnerRect.GetHeight();
        ImGui::SetScrollY(window, std::min(window->ScrollMax.y, window->Scroll.y + half_a_view));
        scrolled = true;
      }
      if (!scrolled) break;
    }
    EXPECT_GT(watch.seen(), 0u) << "the watch saw no text at all";
    return watch.cut();
  }

  // The frames the window draws after a change: the one that shows it, then one more as long as
  // the last asked for the next at once. The texts cut in the last of them, which stays on screen
  // until the next event.
  std::vector<CutText> cut_once_settled() {
    std::optional<CutTextWatch> watch;
    for (int frames = 0; frames < 10; ++frames) {
      watch.reset();
      watch.emplace();
      ui_.frame();
      if (!next_frame_asked_) return watch->cut();
    }
    ADD_FAILURE() << "the window never settled";
    return watch->cut();
  }

  // The windows of the frame, other than the main window's panels and their children, that
  // reach past the main window's edges.
  std::string windows_outside() {
    constexpr std::string_view kPanels[] = {"header", "status", "navigation", "central", "cart_panel"};
    std::string out;
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
      if (!window->Active || (window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Tooltip)) != 0) continue;
      if (std::find(std::begin(kPanels), std::end(kPanels), window->Name) != std::end(kPanels)) continue;
      const ImRect rect = window->Rect();
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      if (rect.Min.x < 0.0f || rect.Min.y < 0.0f || rect.Max.x > display.x || rect.Max.y > display.y)
        out += "\n  " + std::string(window->Name) + " from (" + std::to_string(rect.Min.x) + ", " +
               std::to_string(rect.Min.y) + ") to (" + std::to_string(rect.Max.x) + ", " + std::to_string(rect.Max.y) +
               ")";
    }
    return out;
  }

  HeadlessUi ui_;
  // Whether the last frame's floating windows asked for the next frame at once.
  bool next_frame_asked_ = false;
};

// "960 × 640", for a case's trace.
std::string size_name(ImVec2 display) {
  return std::to_string(static_cast<int>(display.x)) + " × " + std::to_string(static_cast<int>(display.y));
}

// No text cut in any view of what the window shows, and no window past the main window's edges.
void expect_nothing_cut_or_outside(SmallestWindow& w) {
  const auto cut = w.cut_in_every_view();
  EXPECT_TRUE(cut.empty()) << listed(cut);
  const std::string outside = w.windows_outside();
  EXPECT_TRUE(outside.empty()) << "reaching past the main window:" << outside;
}

// The photo window shows its photo whole: it needs no scrolling.
void expect_the_photo_whole(const ImGuiWindow& photo) {
  EXPECT_EQ(photo.ScrollMax.x, 0.0f);
  EXPECT_EQ(photo.ScrollMax.y, 0.0f);
}

// What the window drew in the last frame ends within it, and it shows no scroll bar.
void expect_content_whole(const ImGuiWindow& window) {
  EXPECT_FALSE(window.ScrollbarY) << "a scroll bar";
  EXPECT_LE(window.DC.CursorMaxPos.y, window.InnerRect.Max.y) << "its content runs past its bottom";
}

// The floating windows, each opened over the demo's longest texts.
void open_the_photo_window(SmallestWindow& w) {
  w.app().section = Section::Products;
  load_photo(w.app(), 100188);
  open_photo_window(w.app(), *catalogue_of(w.app()).catalog->find(100188));
}
void open_the_label_dialog(SmallestWindow& w) {
  w.app().section = Section::Products;
  LabelsState& labels = labels_of(w.app());
  labels::LabelTemplate price_tag;
  price_tag.id = 9101;
  price_tag.name = "Ценник 58×40 с ценой и штрихкодом";
  price_tag.width = 58;
  price_tag.height = 40;
  labels.templates = {std::move(price_tag)};
  labels.print_settings.template_id = 9101;
  labels.printers = {"Brovik-Labels"};
  labels.print_settings.printer = "Brovik-Labels";
  print_product_label(w.app(), *catalogue_of(w.app()).catalog->find(100188));
}
void open_the_sales_window(SmallestWindow& w) {
  SalesState& sales = sales_of(w.app());
  sales.count = 12;
  sales.recent_sales = {
      {"2-1777", "155880.00 руб.", "В очереди · попыток 12", static_cast<std::int64_t>(kNow + 600)},
      {"2-1776", "155880.00 руб.", "В Brovik · заказ 4294967295", 0}};
  sales.recent_sales_stale = false;
  sales.sales_window_open = true;
}
void open_the_products_window(SmallestWindow& w) {
  w.app().section = Section::Selling;
  cart_of(w.app()).add_products_open = true;
}

TEST(SmallestWindow, EveryScreenShowsItsTextsWholeWrappedOrEndingWithAnEllipsis) {
  // Every screen but the first is drawn signed in to the demo's store, then opened as `open` says.
  struct Case {
    const char* name;
    std::function<void(SmallestWindow&)> open;
    bool signed_out = false;
  };
  const Case cases[] = {
      {"the welcome and sign-in screen", [](SmallestWindow&) {}, true},
      {"the sign-in asking for the two-factor code", [](SmallestWindow& w) {
         SignInForm& form = sign_in_of(w.app());
         form.login = "kassir.tverskaya-12@brovik-retail.ru";
         form.password = secret("Tverskaya-12!");
         sign_in_refused(w.app(), SignInError::code_required());
       }, true},
      {"the account screen, signed in, with its sign-out", [](SmallestWindow& w) {
         w.app().section = Section::Account;
       }},
      {"the catalogue row of SVV-KR-00002-PNK-48", [](SmallestWindow& w) {
         w.app().section = Section::Products;
         catalogue_kept_of(w.app()).group_catalog = false;
         catalogue_of(w.app()).picker_query = "SVV-KR-00002-PNK-48";
       }},
      {"the catalogue's groups and rows, the card of the longest name", [](SmallestWindow& w) {
         w.app().section = Section::Products;
         select_product(w.app(), *catalogue_of(w.app()).catalog->find(100188));
       }},
      {"the sale screen, empty", [](SmallestWindow& w) {
         w.app().section = Section::Selling;
       }},
      {"the sale screen with long lines and their photos, and the cart panel", [](SmallestWindow& w) {
         w.app().section = Section::Selling;
         w.fill_cart();
         for (const Product& p : demo_products()) load_photo(w.app(), p.id);
       }},
      {"the status bar's longest line", [](SmallestWindow& w) {
         set_status_line(w.app(),
                         "Для продажи нужен актуальный немаркированный товар. Обновите каталог; маркированные товары "
                         "требуют кассовой проверки кодов.");
       }},
      {"the shift screen", [](SmallestWindow& w) {
         w.app().section = Section::Shift;
       }},
      {"the settings' connection tab", [](SmallestWindow& w) {
         w.app().section = Section::SettingsPage;
         settings_of(w.app()).tab = 0;
       }},
      {"the settings' equipment tab with the demo's register and printer", [](SmallestWindow& w) {
         w.app().section = Section::SettingsPage;
         settings_of(w.app()).tab = 1;
         fiscal::Config& config = register_of(w.app()).config;
         config.serial = "00106700000001";
         config.library = "/home/kassir/brovik-retail/build/release/tests/stand_ins/atol/libfptr10.so";
         config.cashier = "Демо Кассир";
         labels_of(w.app()).printers = {"Brovik-Labels"};
         labels_of(w.app()).print_settings.printer = "Brovik-Labels";
       }},
      {"the settings' equipment tab with a Shtrih-M register and the longest realistic values", [](SmallestWindow& w) {
         w.app().section = Section::SettingsPage;
         settings_of(w.app()).tab = 1;
         RegisterState& till = register_of(w.app());
         // A serial number as long as a receipt carries one, the last COM port, the fastest line.
         till.config.kind = fiscal::FiscalKind::Shtrih;
         till.config.serial = "00000000000012345678";
         till.config.com = 256;
         till.config.baud = 115200;
         till.config.cashier = "Константинопольская Александра Вячеславовна";
         till.config.cashier_inn = "770123456789";
         till.operator_password = secret("30");
       }},
      {"the settings' photo tab", [](SmallestWindow& w) {
         w.app().section = Section::SettingsPage;
         settings_of(w.app()).tab = 2;
       }},
      {"the returns", [](SmallestWindow& w) {
         w.app().section = Section::Returns;
       }},
      {"the online orders", [](SmallestWindow& w) {
         w.app().section = Section::Orders;
       }},
      {"the photo window", open_the_photo_window},
      {"the label dialog with the demo's template and printer", open_the_label_dialog},
      {"the sales window", open_the_sales_window},
      {"the cash window", [](SmallestWindow& w) {
         w.fill_cart();
         payment_of(w.app()).prepared_intent = intent_of_demo_lines();
         payment_of(w.app()).service_unreachable = true;
         payment_of(w.app()).status = "Выберите кассу с доступным драйвером продажи в Настройки → Оборудование.";
       }},
      {"the cancel window", [](SmallestWindow& w) {
         payment_of(w.app()).cancel_dialog_open = true;
       }},
      {"the requisites window with its longest refusal", [](SmallestWindow& w) {
         record_pending_checkout(*w.app().local_store, kStore, intent_of_demo_lines());
         ASSERT_TRUE(enter_store(w.app(), kStore));
         ASSERT_TRUE(w.peers().checkout.answer(
             {fail(SignInError::requisites_required(4294967295u)), w.app().session_generation, false}));
         poll_worker_events(w.app());
         payment_of(w.app()).status =
             "Номер смены в двух полях не совпадает. Сверьте оба поля с чеком. Ничего не отправлено.";
       }},
      {"the products' window of the sale screen", open_the_products_window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallestWindow window;
    if (!c.signed_out) window.sign_in_with_demo();
    c.open(window);
    if (::testing::Test::HasFatalFailure()) return;
    expect_nothing_cut_or_outside(window);
  }
}

// The four floating windows, by their toolkit names, and how the cashier opens and closes each.
struct FloatingWindow {
  std::string_view name;
  void (*open)(SmallestWindow&);
  void (*close)(SmallestWindow&);
};
const FloatingWindow kFloatingWindows[] = {
    {text::photo_window_title, open_the_photo_window, [](SmallestWindow& w) { close_photo_window(w.app()); }},
    {text::label_dialog_title, open_the_label_dialog, [](SmallestWindow& w) { close_label_dialog(w.app()); }},
    {text::sales_window_title, open_the_sales_window,
     [](SmallestWindow& w) { sales_of(w.app()).sales_window_open = false; }},
    {text::add_products_title, open_the_products_window,
     [](SmallestWindow& w) { cart_of(w.app()).add_products_open = false; }},
};

// What a floating window shows once it has settled: no text cut, nothing past the main window's
// edges, and a photo window's photo whole (it needs no scrolling).
void expect_whole_inside(SmallestWindow& w, const FloatingWindow& floating) {
  expect_nothing_cut_or_outside(w);
  if (floating.name == text::photo_window_title) {
    const ImGuiWindow* photo = w.ui_.window(floating.name);
    ASSERT_NE(photo, nullptr);
    expect_the_photo_whole(*photo);
  }
}

// A point on the window's title bar, past its collapse button.
ImVec2 title_bar_of(const ImGuiWindow& window) {
  return ImVec2(window.Pos.x + 40.0f, window.Pos.y + window.TitleBarHeight() / 2.0f);
}

// The floating window opened over the demo's store, once it has settled.
const ImGuiWindow* opened(SmallestWindow& w, const FloatingWindow& floating) {
  w.sign_in_with_demo();
  floating.open(w);
  for (int i = 0; i < 3; ++i) w.ui_.frame();
  return w.ui_.window(floating.name);
}

// Whether the window ends at the far corner of the room floating windows keep at 960 × 640.
void expect_at_the_far_corner(const ImGuiWindow& window) {
  EXPECT_NEAR(window.Pos.x + window.Size.x, 960.0f - 16.0f, 1.0f) << "not at the right edge";
  EXPECT_NEAR(window.Pos.y + window.Size.y, 640.0f - 16.0f, 1.0f) << "not at the bottom edge";
}

// Dragged by its title bar past any corner of the main window, a floating window stops at the
// edges of the room floating windows keep, with the size its content needs, which fits at
// 960 × 640.
TEST(SmallestWindow, AFloatingWindowMovedPastAnyCornerStaysWholeInside) {
  struct Corner {
    const char* name;
    ImVec2 grip_to;  // where the title bar is dragged: the window would go past the corner
    bool right, bottom;
  };
  const Corner corners[] = {
      {"the upper left corner", ImVec2(1.0f, 1.0f), false, false},
      {"the upper right corner", ImVec2(959.0f, 1.0f), true, false},
      {"the lower left corner", ImVec2(1.0f, 639.0f), false, true},
      {"the lower right corner", ImVec2(955.0f, 635.0f), true, true},
  };
  for (const Corner& corner : corners) {
    for (const FloatingWindow& floating : kFloatingWindows) {
      SCOPED_TRACE(std::string(floating.name) + " moved past " + corner.name);
      SmallestWindow w;
      const ImGuiWindow* window = opened(w, floating);
      ASSERT_NE(window, nullptr);
      const ImVec2 size = window->Size;
      const ImVec2 grip = title_bar_of(*window);
      // First where the window's corner comes to about (300, 200), then on past the corner.
      w.ui_.drag(grip, ImVec2(grip.x + (300.0f - window->Pos.x), grip.y + (200.0f - window->Pos.y)));
      w.ui_.drag(title_bar_of(*window), corner.grip_to);
      window = w.ui_.window(floating.name);
      ASSERT_NE(window, nullptr);
      EXPECT_NEAR(window->Size.x, size.x, 1.0f) << "the window was made narrower";
      EXPECT_NEAR(window->Size.y, size.y, 1.0f) << "the window was made lower";
      if (corner.right) {
        EXPECT_NEAR(window->Pos.x + window->Size.x, 960.0f - 16.0f, 1.0f) << "not at the right edge";
      } else {
        EXPECT_NEAR(window->Pos.x, 16.0f, 1.0f) << "not at the left edge";
      }
      if (corner.bottom) {
        EXPECT_NEAR(window->Pos.y + window->Size.y, 640.0f - 16.0f, 1.0f) << "not at the bottom edge";
      } else {
        EXPECT_NEAR(window->Pos.y, 16.0f, 1.0f) << "not at the top edge";
      }
      expect_whole_inside(w, floating);
    }
  }
}

// Resized by hand past the main window's edges, a floating window that the cashier may resize
// stops growing at the edges and stays where it stands; it keeps that size, a photo fitted to it,
// until it opens again, sized then as it opened before.
TEST(SmallestWindow, AFloatingWindowResizedByHandStopsAtTheEdgesAndKeepsThatSizeUntilItOpensAgain) {
  for (const FloatingWindow& floating : kFloatingWindows) {
    if (floating.name == text::label_dialog_title) continue;  // its size is its content's
    SCOPED_TRACE(floating.name);
    SmallestWindow w;
    const ImGuiWindow* window = opened(w, floating);
    ASSERT_NE(window, nullptr);
    const ImVec2 at = window->Pos;
    const ImVec2 as_opened = window->Size;
    // The resize grip in the window's lower right corner, dragged past the main window's corner.
    w.ui_.drag(ImVec2(window->Pos.x + window->Size.x - 3.0f, window->Pos.y + window->Size.y - 3.0f),
               ImVec2(959.0f, 639.0f));
    window = w.ui_.window(floating.name);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Pos.x, at.x) << "the window moved";
    EXPECT_EQ(window->Pos.y, at.y) << "the window moved";
    expect_at_the_far_corner(*window);
    const std::string outside = w.windows_outside();
    EXPECT_TRUE(outside.empty()) << "reaching past the main window:" << outside;
    // Left alone, it keeps the size the cashier gave it.
    EXPECT_TRUE(w.cut_once_settled().empty());
    window = w.ui_.window(floating.name);
    ASSERT_NE(window, nullptr);
    expect_at_the_far_corner(*window);
    if (floating.name == text::photo_window_title) expect_the_photo_whole(*window);
    floating.close(w);
    for (int i = 0; i < 2; ++i) w.ui_.frame();
    floating.open(w);
    for (int i = 0; i < 3; ++i) w.ui_.frame();
    window = w.ui_.window(floating.name);
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Size.x, as_opened.x, 1.0f) << "opened again at the size given by hand";
    EXPECT_NEAR(window->Size.y, as_opened.y, 1.0f) << "opened again at the size given by hand";
  }
}

// A floating window whose content grows while it is open grows with it, within the room floating
// windows keep: the photo that arrives after the window opened, the sales that come in while the
// sales window is open; and a window left open while the main window is made smaller stays whole
// inside it. The frame that stays on screen shows it whole, with no scroll bar. So also after the
// window was resized by hand, closed and opened again.
TEST(SmallestWindow, AFloatingWindowShowsWholeWhatComesWhileItIsOpen) {
  struct Case {
    const char* name;
    std::string_view window;
    std::function<void(SmallestWindow&)> open, change;
  };
  std::vector<Case> cases = {
      {"the photo arriving", text::photo_window_title,
       [](SmallestWindow& w) {
         w.app().section = Section::Products;
         open_photo_window(w.app(), *catalogue_of(w.app()).catalog->find(100188));
       },
       [](SmallestWindow& w) { load_photo(w.app(), 100188); }},
      {"sales coming in", text::sales_window_title,
       [](SmallestWindow& w) {
         open_the_sales_window(w);
         sales_of(w.app()).recent_sales.resize(1);
       },
       [](SmallestWindow& w) {
         auto& sales = sales_of(w.app()).recent_sales;
         for (int i = 0; i < 4; ++i) sales.push_back(sales[0]);
       }},
  };
  for (const FloatingWindow& floating : kFloatingWindows)
    cases.push_back({"the main window made smaller", floating.name, floating.open,
                     [](SmallestWindow& w) { w.ui_.resize(ImVec2(960.0f, 640.0f)); }});
  const auto show = [](const Case& c, ImVec2 display, bool resized_before) {
    SCOPED_TRACE(std::string(c.name) + ", " + std::string(c.window) + ", from " + size_name(display) +
                 (resized_before ? ", once resized by hand" : ""));
    SmallestWindow w;
    w.ui_.resize(display);
    w.sign_in_with_demo();
    if (resized_before) {
      c.open(w);
      for (int i = 0; i < 3; ++i) w.ui_.frame();
      const ImGuiWindow* window = w.ui_.window(c.window);
      ASSERT_NE(window, nullptr);
      const ImVec2 grip(window->Pos.x + window->Size.x - 3.0f, window->Pos.y + window->Size.y - 3.0f);
      w.ui_.drag(grip, ImVec2(grip.x - 120.0f, grip.y - 40.0f));
      for (const FloatingWindow& floating : kFloatingWindows)
        if (floating.name == c.window) floating.close(w);
      for (int i = 0; i < 2; ++i) w.ui_.frame();
    }
    c.open(w);
    for (int i = 0; i < 3; ++i) w.ui_.frame();
    ASSERT_NE(w.ui_.window(c.window), nullptr);
    c.change(w);
    const auto cut = w.cut_once_settled();
    EXPECT_TRUE(cut.empty()) << listed(cut);
    const ImGuiWindow* window = w.ui_.window(c.window);
    ASSERT_NE(window, nullptr);
    expect_content_whole(*window);
    const std::string outside = w.windows_outside();
    EXPECT_TRUE(outside.empty()) << "reaching past the main window:" << outside;
  };
  for (const bool resized_before : {false, true})
    for (const ImVec2 display : {ImVec2(960.0f, 640.0f), ImVec2(1280.0f, 820.0f)})
      for (const Case& c : cases) show(c, display, resized_before);
}

// A floating window opened again after the main window changed size is sized for the main
// window as it is then, as on a first opening at that size.
TEST(SmallestWindow, AFloatingWindowOpenedAgainIsSizedForTheMainWindowAsItIsThen) {
  struct Case {
    const char* name;
    ImVec2 first, then;
  };
  const Case cases[] = {
      {"first at 960 × 640, then at 1280 × 820", ImVec2(960.0f, 640.0f), ImVec2(1280.0f, 820.0f)},
      {"first at 1280 × 820, then at 960 × 640", ImVec2(1280.0f, 820.0f), ImVec2(960.0f, 640.0f)},
  };
  for (const Case& c : cases) {
    for (const FloatingWindow& floating : kFloatingWindows) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::string(floating.name));
      // Opened, closed and opened again, the main window at the same size throughout, and with
      // the main window's size changed while the window was closed.
      const auto open_twice = [&](SmallestWindow& w, ImVec2 first) -> const ImGuiWindow* {
        w.ui_.resize(first);
        EXPECT_NE(opened(w, floating), nullptr);
        floating.close(w);
        for (int i = 0; i < 2; ++i) w.ui_.frame();
        EXPECT_EQ(w.ui_.window(floating.name), nullptr) << "the window did not close";
        w.ui_.resize(c.then);
        for (int i = 0; i < 2; ++i) w.ui_.frame();
        floating.open(w);
        for (int i = 0; i < 3; ++i) w.ui_.frame();
        return w.ui_.window(floating.name);
      };
      ImVec2 as_first;
      {
        SmallestWindow same;
        const ImGuiWindow* window = open_twice(same, c.then);
        ASSERT_NE(window, nullptr);
        as_first = window->Size;
      }
      SmallestWindow changed;
      const ImGuiWindow* again = open_twice(changed, c.first);
      ASSERT_NE(again, nullptr);
      EXPECT_NEAR(again->Size.x, as_first.x, 1.0f);
      EXPECT_NEAR(again->Size.y, as_first.y, 1.0f);
      expect_whole_inside(changed, floating);
    }
  }
}

// The label dialog opened again, its printer already chosen and no status shown, grows with each
// status a step leaves in it, at the smallest size and at the size the window opens at: the
// frame that stays on screen shows it whole, with no scroll bar.
TEST(SmallestWindow, TheLabelDialogOpenedAgainShowsEachStatusWhole) {
  struct Status {
    std::string_view text;
    bool busy = false;
  };
  const Status statuses[] = {
      {"", true},
      {text::printers_refreshed},
      {text::printers_none},
      {text::printers_not_listed},
      {text::label_rendered},
      {text::label_queued},
      {text::print_worker_busy},
      {text::print_settings_saved},
      {text::label_pdf_opened},
      {text::pdf_viewer_not_started},
      {text::printer_not_confirmed},
      {text::label_render_failed},
      {text::session_invalid},
  };
  for (const ImVec2 display : {ImVec2(960.0f, 640.0f), ImVec2(1280.0f, 820.0f)}) {
    for (const Status& status : statuses) {
      SCOPED_TRACE(size_name(display) + ", " + (status.busy ? std::string("printing") : std::string(status.text)));
      SmallestWindow w;
      w.ui_.resize(display);
      ASSERT_NE(opened(w, kFloatingWindows[1]), nullptr);
      close_label_dialog(w.app());
      for (int i = 0; i < 2; ++i) w.ui_.frame();
      open_the_label_dialog(w);
      for (int i = 0; i < 3; ++i) w.ui_.frame();
      // As the print worker's answer or the dialog's own step leaves it, at the start of a frame.
      LabelsState& labels = labels_of(w.app());
      ASSERT_TRUE(labels.status.empty());
      labels.status = status.text;
      labels.print_busy = status.busy;
      const auto cut = w.cut_once_settled();
      EXPECT_TRUE(cut.empty()) << listed(cut);
      const ImGuiWindow* dialog = w.ui_.window(text::label_dialog_title);
      ASSERT_NE(dialog, nullptr);
      expect_content_whole(*dialog);
      const std::string outside = w.windows_outside();
      EXPECT_TRUE(outside.empty()) << "reaching past the main window:" << outside;
    }
  }
}

// The sales window opened again with more sales than at its first opening is sized for them.
TEST(SmallestWindow, TheSalesWindowOpenedAgainIsSizedForTheSalesItHoldsThen) {
  // The sales window opened with `first` of the demo's sales, closed, and opened again with three.
  const auto reopened = [](SmallestWindow& w, ImVec2 display, std::size_t first) -> const ImGuiWindow* {
    w.ui_.resize(display);
    EXPECT_NE(opened(w, kFloatingWindows[2]), nullptr);
    SalesState& sales = sales_of(w.app());
    const auto demo = sales.recent_sales;
    sales.recent_sales.resize(first, demo[0]);
    for (int i = 0; i < 3; ++i) w.ui_.frame();
    sales.sales_window_open = false;
    for (int i = 0; i < 2; ++i) w.ui_.frame();
    sales.recent_sales = demo;
    sales.recent_sales.push_back(demo[0]);
    sales.sales_window_open = true;
    for (int i = 0; i < 3; ++i) w.ui_.frame();
    return w.ui_.window(text::sales_window_title);
  };
  for (const ImVec2 display : {ImVec2(960.0f, 640.0f), ImVec2(1280.0f, 820.0f)}) {
    SCOPED_TRACE(size_name(display));
    ImVec2 with_three;
    {
      SmallestWindow w;
      const ImGuiWindow* window = reopened(w, display, 3);
      ASSERT_NE(window, nullptr);
      with_three = window->Size;
    }
    SmallestWindow w;
    const ImGuiWindow* window = reopened(w, display, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Size.y, with_three.y, 1.0f) << "not sized for three sales";
    EXPECT_FALSE(window->ScrollbarY) << "a scroll bar";
    expect_nothing_cut_or_outside(w);
  }
}

// The photo, at the largest a photo is kept, is shown whole: the window needs no scrolling.
TEST(SmallestWindow, TheLargestPhotoIsShownWholeInsideTheMainWindow) {
  SmallestWindow window;
  window.sign_in_with_demo();
  open_the_photo_window(window);
  for (int i = 0; i < 3; ++i) window.ui_.frame();
  const ImGuiWindow* photo = window.ui_.window("Фотография товара");
  ASSERT_NE(photo, nullptr);
  EXPECT_LE(photo->Rect().Max.y, 640.0f);
  expect_the_photo_whole(*photo);
}

// The card's two buttons, side by side where it has room, stay within the card's view.
TEST(SmallestWindow, TheCardsButtonsStayWithinTheCard) {
  SmallestWindow window;
  window.sign_in_with_demo();
  window.app().section = Section::Products;
  select_product(window.app(), *catalogue_of(window.app()).catalog->find(100188));
  for (int i = 0; i < 3; ++i) window.ui_.frame();
  const ImGuiWindow* card = window.ui_.window("central/product-detail");
  ASSERT_NE(card, nullptr);
  for (const char* button : {"В корзину", "Печать этикетки"}) {
    SCOPED_TRACE(button);
    const ImRect rect = window.ui_.item("central/product-detail", button);
    ASSERT_GT(rect.GetArea(), 0.0f);
    EXPECT_LE(rect.Max.x, card->InnerClipRect.Max.x);
  }
}

}  // namespace
}  // namespace brovik::app
