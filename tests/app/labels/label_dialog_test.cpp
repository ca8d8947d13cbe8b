// The label dialog: the template it proposes, when it may print, its opening, the template
// picked in it kept through the imports that rebuild the list, and the guards of its fields and
// buttons, as actions and through the dialog drawn in headless frames.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "app/headless_ui.hpp"
#include "app/labels/texts.hpp"
#include "base/texts.hpp"
#include "labels/template_checks.hpp"
#include "store/settings.hpp"

namespace brovik::app::testing {
namespace {

using printing::print_command::ListPrinters;
using printing::print_command::PrintPdf;
using printing::print_command::RenderLabel;

json::JsonValue category(std::uint64_t id) {
  return json::JsonValue(json::JsonValue::Object{
      {"categoryId", json::JsonValue(json::JsonNumber{json::JsonNumber::Class::Unsigned, id, 0, 0})}});
}

// An account's template for products of `in_category` (every product when none).
labels::LabelTemplate account_template(std::uint64_t id, std::string name, std::optional<std::uint64_t> in_category) {
  labels::LabelTemplate t;
  t.id = id;
  t.name = std::move(name);
  t.width = 40;
  t.height = 30;
  if (in_category) t.categories = {category(*in_category)};
  return t;
}

// The same, `width` × `height` millimetres; `id` may be none.
labels::LabelTemplate account_template(std::optional<std::uint64_t> id, std::string name, double width, double height) {
  labels::LabelTemplate t = account_template(0, std::move(name), 2);
  t.id = id;
  t.width = width;
  t.height = height;
  return t;
}

// A template as its JSON text, so that a failure shows which one came.
std::string json_of(const std::optional<labels::LabelTemplate>& label) {
  if (!label) return "no template";
  auto text = labels::serialize_label_template(*label);
  return text ? std::move(text).value() : "a template that cannot be written";
}

Product in_category(std::uint64_t category_id) {
  Product product = sellable_product(10, "Футболка", 1500);
  product.details.category_id = category_id;
  return product;
}

TEST(LabelTemplatePreselection, SavedThenBuiltInThenFirst) {
  const auto built_in = labels::default_label_template();
  const std::vector<labels::LabelTemplate> list{built_in, account_template(5, "A", 1), account_template(7, "B", 2)};
  struct Case {
    const char* name;
    std::vector<labels::LabelTemplate> templates;
    std::optional<std::uint64_t> saved;
    std::uint64_t product_category;
    std::optional<TemplateChoice> proposed;
  };
  const Case cases[] = {
      {"the saved template fits", list, 7, 2, TemplateChoice{2}},
      {"the saved template no longer fits", list, 7, 1, TemplateChoice{}},
      {"nothing saved", list, std::nullopt, 2, TemplateChoice{}},
      {"the saved template is gone", list, 99, 2, TemplateChoice{}},
      {"no category covers the product", list, 5, 3, TemplateChoice{}},
      {"no built-in template, none fits", {account_template(5, "A", 1)}, std::nullopt, 2, TemplateChoice{0}},
      {"no templates", {}, 7, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(preselected_template(c.templates, printing::PrintSettings{"", c.saved}, in_category(c.product_category)),
              c.proposed);
  }
}

TEST(LabelPrintButton, OnlyForAPrinterOfTheList) {
  struct Case {
    const char* name;
    std::string printer;
    std::vector<std::string> printers;
    bool allowed;
  };
  const Case cases[] = {
      {"listed", "Этикетки", {"Офис", "Этикетки"}, true},
      {"no printer chosen", "", {"Этикетки"}, false},
      {"the list not asked for yet", "Этикетки", {}, false},
      {"a saved printer since removed", "Этикетки", {"Офис"}, false},
      {"a name that differs in case", "этикетки", {"Этикетки"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LabelsState labels;
    labels.print_settings.printer = c.printer;
    labels.printers = c.printers;
    EXPECT_EQ(print_allowed(labels), c.allowed);
  }
}

class LabelDialog : public AppTest {
 protected:
  void SetUp() override {
    api::SaleScope scope = test_scope();
    scope.label_templates = {account_template(5, "A", 2), account_template(7, "B", 2)};
    start_session(scope);
    main_commands();
  }

  LabelsState& labels() { return labels_of(app()); }
  std::optional<printing::PrintPair> sent() { return peers().print.commands().try_receive().value; }

  // The print worker's answer to the command sent last, applied as the frame's pump applies it.
  void answer(printing::PrintKind kind, printing::PrintOutcome outcome) {
    ASSERT_TRUE(peers().print.answer({app().session_generation, kind, std::move(outcome)}));
    poll_worker_events(app());
  }

  void import_templates(std::vector<labels::LabelTemplate> templates) {
    api::SaleScope scope = test_scope();
    scope.label_templates = std::move(templates);
    main_event(worker::event::CatalogImported{worker::ImportedCatalog{scope, {in_category(2)}, 1'700'000'500}});
    main_commands();
  }

  // The label the worker was asked to render.
  std::optional<labels::LabelTemplate> rendered_template() {
    render_label(app());
    auto pair = sent();
    if (!pair) return std::nullopt;
    labels_of(app()).print_busy = false;
    return std::get<RenderLabel>(pair->second).label;
  }

  // The dialog opened for a product of category 2 and drawn as the window draws it, the label
  // printer listed and chosen.
  void open_dialog() {
    print_product_label(app(), in_category(2));
    if (auto asked = sent()) answer(printing::PrintKind::ListPrinters, printing::PrintersListed{{"Этикетки"}});
    labels().print_settings.printer = "Этикетки";
    ui_.draw_with(app(), [this] { draw_label_dialog(app(), ImVec2(254.0f, 104.0f)); });
    ui_.frame();
  }
  void click(std::string_view label) { ui_.click(ui_.item(text::label_dialog_title, label)); }
  // The drop-down's entry of the template at `place` of the dialog's list.
  void pick(std::size_t place, std::string_view name) {
    click("##label-template");
    ui_.click(ui_.item("##Combo_00", static_cast<int>(place), name));
  }
  // "Сформировать этикетку" clicked and the label rendered: the template the worker was given.
  std::optional<labels::LabelTemplate> render_clicked() {
    click(text::label_render);
    auto pair = sent();
    if (!pair) return std::nullopt;
    answer(printing::PrintKind::RenderLabel, printing::LabelRendered{"%PDF-1.7"});
    ui_.frame();
    return std::get<RenderLabel>(pair->second).label;
  }

  HeadlessUi ui_;
};

TEST_F(LabelDialog, OpeningAsksForThePrintersOnlyWhenNoneAreKnown) {
  print_product_label(app(), in_category(2));
  ASSERT_TRUE(labels().product.has_value());
  EXPECT_EQ(labels().chosen, TemplateChoice{});
  EXPECT_EQ(labels().copies, 1);
  auto asked = sent();
  ASSERT_TRUE(asked.has_value());
  EXPECT_TRUE(std::holds_alternative<ListPrinters>(asked->second));
  answer(printing::PrintKind::ListPrinters, printing::PrintersListed{{"Этикетки"}});

  close_label_dialog(app());
  labels().copies = 5;
  print_product_label(app(), in_category(2));
  EXPECT_FALSE(sent().has_value());
  EXPECT_EQ(labels().copies, 1);
}

TEST_F(LabelDialog, NotOpenedWhileALabelCommandIsOut) {
  labels_of(app()).print_busy = true;
  print_product_label(app(), in_category(2));
  EXPECT_FALSE(labels().product.has_value());
  EXPECT_EQ(app().status_text, "Дождитесь завершения текущей операции с этикеткой.");
}

TEST_F(LabelDialog, AnImportKeepsTheChosenTemplateByIdentity) {
  print_product_label(app(), in_category(2));
  sent();
  labels_of(app()).print_busy = false;
  choose_label_template(labels(), TemplateChoice{2});  // B
  resize_label_template(labels(), 70, chosen_template(labels())->height);  // set in the dialog
  labels().rendered_pdf = "%PDF-1.7";

  // B moves from third place to second: the dialog still renders B, at the size it was given,
  // and the label already rendered still shows it.
  import_templates({account_template(7, "B", 2), account_template(9, "C", 2)});
  EXPECT_EQ(labels().chosen, TemplateChoice{1});
  EXPECT_TRUE(labels().rendered_pdf.has_value());
  auto rendered = rendered_template();
  ASSERT_TRUE(rendered.has_value());
  EXPECT_EQ(rendered->id, 7u);
  EXPECT_EQ(rendered->width, 70);

  // B changed on the service: the next render shows the change, the old PDF is dropped.
  labels().rendered_pdf = "%PDF-1.7";
  import_templates({account_template(7, "B, новый", 2), account_template(9, "C", 2)});
  EXPECT_EQ(labels().chosen, TemplateChoice{1});
  EXPECT_FALSE(labels().rendered_pdf.has_value());

  // B is gone: nothing is chosen, so nothing is rendered or printed in its place.
  labels().rendered_pdf = "%PDF-1.7";
  labels().printers = {"Этикетки"};
  labels().print_settings.printer = "Этикетки";
  import_templates({account_template(9, "C", 2)});
  EXPECT_FALSE(labels().chosen.has_value());
  EXPECT_FALSE(labels().rendered_pdf.has_value());
  EXPECT_FALSE(rendered_template().has_value());
  print_label(app());
  EXPECT_FALSE(sent().has_value());
}

// Account templates may come without an identifier, or two with one: the template rendered and
// printed is the one clicked, an import that keeps it keeps it chosen with the size it was
// given, and an import without it leaves nothing chosen rather than another template.
TEST_F(LabelDialog, TheTemplatePickedIsTheOneRenderedThroughImports) {
  struct Case {
    const char* name;
    std::vector<labels::LabelTemplate> offered;  // the account's, after the built-in one
    std::size_t picked;                          // place in the dialog's list
    std::vector<labels::LabelTemplate> kept;     // an import that keeps it ...
    std::size_t kept_at;                         // ... here
    std::vector<labels::LabelTemplate> without;  // an import that does not
  };
  const auto price_tag = account_template(7, "Ценник", 40, 30);
  const auto unnumbered = account_template(std::nullopt, "Без номера", 58, 40);
  const auto small = account_template(7, "Ценник малый", 40, 30);
  const auto large = account_template(7, "Ценник большой", 58, 40);
  const auto wide = account_template(7, "Ценник", 58, 40);  // the price tag, another size
  const auto newer = account_template(9, "Новый", 40, 30);
  auto unnumbered_edited = unnumbered;
  unnumbered_edited.name = "Без номера, другой";
  const Case cases[] = {
      {"without an identifier", {price_tag, unnumbered}, 2, {newer, price_tag, unnumbered}, 3,
       {price_tag, unnumbered_edited}},
      {"the second of two with one identifier", {small, large}, 2, {large, small}, 1, {small}},
      {"the second of two alike but for the size", {price_tag, wide}, 2, {newer, price_tag, wide}, 3, {price_tag}},
      // The identifier names the template only while it names one in both lists.
      {"unique in the old list, twice in the new", {small, newer}, 1, {large, small}, 2, {large, wide}},
      {"twice in the old list, unique in the new", {small, large}, 2, {large, small}, 1, {newer, small}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    close_label_dialog(app());
    import_templates(c.offered);
    open_dialog();
    pick(c.picked, c.offered[c.picked - 1].name);
    EXPECT_EQ(json_of(render_clicked()), json_of(c.offered[c.picked - 1]));

    ui_.type_value(ui_.item(text::label_dialog_title, "##label-width"), "70");
    import_templates(c.kept);
    EXPECT_EQ(labels().chosen, TemplateChoice{c.kept_at});
    auto expected = c.kept[c.kept_at - 1];
    expected.width = 70;
    EXPECT_EQ(json_of(render_clicked()), json_of(expected));

    import_templates(c.without);
    ui_.frame();
    EXPECT_FALSE(labels().chosen.has_value());
    EXPECT_FALSE(labels().rendered_pdf.has_value());
    click(text::label_render);
    click(text::label_print);
    EXPECT_FALSE(sent().has_value());
  }
}

// A value typed into one of the size row's fields, and the template's size it is to become.
struct TypedLabelSize {
  const char* field;
  const char* typed;
  double labels::LabelTemplate::*size;
  double value;
};

// A label rendered at one size is never printed after the size changed: the next print renders
// again, at the new size.
TEST_F(LabelDialog, ASizeChangeDropsTheRenderedLabel) {
  const TypedLabelSize cases[] = {{"##label-width", "70", &labels::LabelTemplate::width, 70},
                                  {"##label-height", "50", &labels::LabelTemplate::height, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    close_label_dialog(app());
    open_dialog();  // the built-in template
    auto rendered = render_clicked();
    ASSERT_TRUE(rendered.has_value());
    ui_.type_value(ui_.item(text::label_dialog_title, c.field), c.typed);
    EXPECT_FALSE(labels().rendered_pdf.has_value());

    click(text::label_print);
    auto pair = sent();
    ASSERT_TRUE(pair.has_value());
    ASSERT_TRUE(std::holds_alternative<RenderLabel>(pair->second));
    (*rendered).*c.size = c.value;
    EXPECT_EQ(json_of(std::get<RenderLabel>(pair->second).label), json_of(rendered));
    EXPECT_TRUE(labels().print_after_render);
    labels_of(app()).print_busy = false;
    labels().print_after_render = false;
  }
}

// The size row takes every size from 10 × 10 to 210 × 297 mm, both ends included: a size typed
// at an end is the template's, and one typed beyond it is held to that end.
TEST_F(LabelDialog, TheSizeTakesBothEndsOfItsRange) {
  constexpr auto kWidth = &labels::LabelTemplate::width;
  constexpr auto kHeight = &labels::LabelTemplate::height;
  const TypedLabelSize cases[] = {
      {"##label-width", "10", kWidth, 10},     {"##label-width", "9.9", kWidth, 10},
      {"##label-width", "210", kWidth, 210},   {"##label-width", "210.1", kWidth, 210},
      {"##label-height", "10", kHeight, 10},   {"##label-height", "9.9", kHeight, 10},
      {"##label-height", "297", kHeight, 297}, {"##label-height", "297.1", kHeight, 297},
  };
  open_dialog();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    resize_label_template(labels(), 50, 40);  // away from every end
    ui_.frame();
    ui_.type_value(ui_.item(text::label_dialog_title, c.field), c.typed);
    const labels::LabelTemplate* chosen = chosen_template(labels());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->*c.size, c.value);
  }
}

// The copies typed are held to 1 to 100, and the print carries what the field shows.
TEST_F(LabelDialog, TheCopiesAreHeldToOneToAHundred) {
  struct Case {
    const char* typed;
    std::uint16_t held;
  };
  const Case cases[] = {{"7", 7}, {"100", 100}, {"101", 100}, {"500", 100}, {"1", 1}, {"0", 1}};
  open_dialog();
  ASSERT_TRUE(render_clicked().has_value());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ui_.type_value(ui_.item(text::label_dialog_title, "##label-copies"), c.typed);
    EXPECT_EQ(labels().copies, c.held);
    click(text::label_print);
    auto pair = sent();
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(std::get<PrintPdf>(pair->second).copies, c.held);
    answer(printing::PrintKind::PrintPdf, printing::PdfSent{});
    ui_.frame();
  }
}

// From the second the session ends, or once it is gone, no button of the dialog reaches the
// print worker: each says why instead.
TEST_F(LabelDialog, NoLabelCommandLeavesOnceTheSessionEnded) {
  struct Command {
    const char* name;
    std::function<void()> act;
  };
  const Command commands[] = {
      {"render", [this] { click(text::label_render); }},
      {"print, rendering first", [this] { click(text::label_print); }},
      {"print the rendered label",
       [this] {
         labels().rendered_pdf = "%PDF-1.7";
         ui_.frame();
         click(text::label_print);
       }},
      {"refresh the printers", [this] { click(text::label_refresh_printers); }},
      {"open the dialog with no printer known",
       [this] {
         close_label_dialog(app());
         labels().printers.clear();
         print_product_label(app(), in_category(2));
       }},
  };
  struct Moment {
    const char* name;
    std::function<void(RetailApp&)> set;
    bool sends;
  };
  const std::uint64_t end = app().sale_scope->expires_at;
  const Moment moments[] = {
      {"a second before the end", [&](RetailApp&) { unix_now_ = end - 1; }, true},
      {"the second of the end", [&](RetailApp&) { unix_now_ = end; }, false},
      // What the session's end leaves outside the slices, with the dialog still drawn.
      {"signed out",
       [](RetailApp& a) {
         a.sale_scope.reset();
         a.local_store.reset();
         a.selected_store.reset();
         a.section = Section::Account;
       },
       false},
  };
  const api::SaleScope scope = *app().sale_scope;
  for (const auto& command : commands)
    for (const auto& moment : moments) {
      SCOPED_TRACE(std::string(command.name) + ", " + moment.name);
      close_label_dialog(app());
      open_dialog();
      moment.set(app());
      command.act();
      auto pair = sent();
      EXPECT_EQ(pair.has_value(), moment.sends);
      EXPECT_EQ(labels_of(app()).print_busy, moment.sends);
      if (!moment.sends) {
        EXPECT_EQ(labels().status, text::session_invalid);
        EXPECT_FALSE(labels().print_after_render);
      }
      unix_now_ = kNow;
      if (!app().sale_scope) {
        app().local_store.emplace(account_store());
        app().selected_store = scope.warehouses.front().id;
        app().section = Section::Selling;
      }
      app().sale_scope = scope;
      labels_of(app()).print_busy = false;
      labels().print_after_render = false;
      labels().printers = {"Этикетки"};
    }
}

TEST_F(LabelDialog, PrintingWithoutARenderRendersFirstAndPrintsOnArrival) {
  labels().printers = {"Этикетки"};
  labels().print_settings = {"Этикетки", 7u};
  print_product_label(app(), in_category(2));
  choose_label_template(labels(), TemplateChoice{});  // the built-in one
  labels().copies = 3;
  print_label(app());
  auto render = sent();
  ASSERT_TRUE(render.has_value());
  EXPECT_FALSE(std::get<RenderLabel>(render->second).label.id.has_value());
  EXPECT_TRUE(labels().print_after_render);

  answer(printing::PrintKind::RenderLabel, printing::LabelRendered{"%PDF-1.7"});
  auto print = sent();
  ASSERT_TRUE(print.has_value());
  const auto& pdf = std::get<PrintPdf>(print->second);
  EXPECT_EQ(pdf.printer, "Этикетки");
  EXPECT_EQ(pdf.copies, 3);
  // Printed with the built-in template: the setting keeps no template identifier.
  auto stored = load_print_settings(*app().local_store, kPrintSettingsKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, (printing::PrintSettings{"Этикетки", std::nullopt}));
}

TEST_F(LabelDialog, ARefusedRenderLeavesNoPrintPending) {
  labels().printers = {"Этикетки"};
  labels().print_settings.printer = "Этикетки";
  print_product_label(app(), in_category(2));
  // Another command still waits in the print channel.
  ASSERT_TRUE(send_print_command(app(), ListPrinters{}));
  labels_of(app()).print_busy = false;
  print_label(app());
  EXPECT_FALSE(labels().print_after_render);
  EXPECT_EQ(labels().status, "Модуль печати занят. Повторите после завершения операции.");
  // The render asked for later by "Сформировать этикетку" is not printed.
  sent();
  render_label(app());
  ASSERT_TRUE(sent().has_value());
  answer(printing::PrintKind::RenderLabel, printing::LabelRendered{"%PDF-1.7"});
  EXPECT_FALSE(sent().has_value());
}

}  // namespace
}  // namespace brovik::app::testing
