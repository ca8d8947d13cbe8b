// Each action keeps its own guard, whatever its widget shows: called in the state in which its
// widget is greyed (a command out, a payment in progress, a size out of range), it sends nothing
// on any worker's channel, changes no busy mark, saves nothing and leaves the form and the card
// as they were; it says only what its refusal says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_fixture.hpp"
#include "store/settings.hpp"

namespace brovik::app::testing {
namespace {

// What a refused action must leave as it was: the forms and choices the guarded actions write,
// the product the card shows and the print settings the account's store holds.
struct Form {
  std::string login, password, code;
  bool yandex_pending = false;
  std::vector<labels::LabelTemplate> templates;
  std::optional<TemplateChoice> chosen;
  printing::PrintSettings print_settings;
  std::optional<std::string> rendered_pdf;
  bool print_after_render = false;
  std::vector<CartLine> lines;
  std::optional<Customer> customer;
  std::string scan_input;
  std::size_t customers = 0;
  fiscal::FiscalKind register_kind{};
  bool importing = false;
  std::optional<Product> in_card;
  std::optional<printing::PrintSettings> saved_print_settings;
  friend bool operator==(const Form&, const Form&) = default;
};

std::optional<printing::PrintSettings> saved_print_settings_of(RetailApp& app) {
  if (!app.local_store) return std::nullopt;
  auto saved = load_print_settings(*app.local_store, kPrintSettingsKey);
  if (!saved) return std::nullopt;
  return std::move(saved).value();
}

Form form_of(RetailApp& app) {
  const SignInForm& sign_in = sign_in_of(app);
  const LabelsState& labels = labels_of(app);
  const CartState& cart = cart_of(app);
  return Form{std::string(sign_in.login), std::string(sign_in.password.view()), std::string(sign_in.code.view()),
              sign_in.yandex_challenge.has_value(), labels.templates, labels.chosen, labels.print_settings,
              labels.rendered_pdf, labels.print_after_render, cart.lines, cart.customer, cart.scan_input,
              cart.customers.size(), register_of(app).config.kind,
              catalogue_of(app).import_started.has_value(), card_of(app).product, saved_print_settings_of(app)};
}

// A product of the catalogue whose photo the window would ask the photo worker for.
Product guarded_product() {
  Product product = sellable_product(10, "Футболка", 15000);
  product.image_url = "https://img.example/10.jpg";
  return product;
}

struct Marks {
  unsigned main = 0;
  bool print = false, fiscal = false, checkout = false;
  friend bool operator==(const Marks&, const Marks&) = default;
};

Marks marks_of(RetailApp& app) {
  return {app.main_commands_out, labels_of(app).print_busy, register_of(app).fiscal_busy, payment_of(app).checkout_busy};
}

// The status lines a refusal may write, each set to a mark beforehand.
enum class Line { None, Status, Label, PrinterCard, Register };
constexpr std::string_view kUntouched = "—";

void mark_lines(RetailApp& app) {
  app.status_text = kUntouched;
  labels_of(app).status = kUntouched;
  labels_of(app).card_status = kUntouched;
  register_of(app).status = kUntouched;
  payment_of(app).status = kUntouched;
}

class ActionGuards : public AppTest {
 protected:
  // A session on the test's store with a product in the label dialog, a rendered label for a
  // listed printer, a line in the cart and nothing out.
  void signed_in() {
    start_session();
    main_commands();
    app().main_commands_out = 0;
    set_catalogue({guarded_product()});
    print_product_label(app(), guarded_product());
    (void)peers().print.commands().try_receive();
    labels_of(app()).print_busy = false;
    labels_of(app()).printers = {"Brovik-Labels"};
    labels_of(app()).print_settings.printer = "Brovik-Labels";
    labels_of(app()).rendered_pdf = "%PDF";
    save_cart_draft(app(), valid_intent().draft.lines);
  }

  // Signed out, the saved session's restore out, a login and a password typed.
  void restoring() {
    sign_in_of(app()).login = "cashier@brovik.test";
    sign_in_of(app()).password = Secret(std::string_view("secret"));
  }

  // Every command channel of the five workers, each read.
  bool nothing_sent() {
    const bool main = main_commands().empty();
    const bool photo = !peers().media.requests.try_receive().value.has_value();
    const bool preload = !peers().media.preload.try_receive().value.has_value();
    const bool print = !peers().print.commands().try_receive().value.has_value();
    const bool fiscal = !peers().fiscal.commands().try_receive().value.has_value();
    const bool checkout = !peers().checkout.commands().try_receive().value.has_value();
    return main && photo && preload && print && fiscal && checkout;
  }
};

TEST_F(ActionGuards, AnActionRefusedByItsGuardSendsNothingAndChangesNothing) {
  constexpr std::string_view kPrintBusy = "Модуль печати занят. Повторите после завершения операции.";
  constexpr std::string_view kFrozen = "Текущая оплата ещё не завершена. Состав чека изменять нельзя.";
  constexpr std::string_view kRegisterBusy = "Дождитесь завершения и сверки предыдущей операции с кассой.";
  const auto main_out = [](RetailApp& a) { a.main_commands_out = 1; };
  const auto print_out = [](RetailApp& a) { labels_of(a).print_busy = true; };
  const auto paying = [](RetailApp& a) { payment_of(a).prepared_intent = valid_intent(); };
  const auto register_out = [](RetailApp& a) {
    register_of(a).fiscal_busy = true;
    register_of(a).config_store = a.selected_store;
  };
  const auto nothing = [](RetailApp&) {};
  struct Case {
    const char* name;
    bool session;
    std::function<void(RetailApp&)> state;
    std::function<void(RetailApp&)> action;
    Line line = Line::None;
    std::string_view said = {};
  };
  const Case cases[] = {
      {"sign-out while a main command is out", true, main_out, [](RetailApp& a) { sign_out(a); }},
      {"sign-out during a payment", true, paying, [](RetailApp& a) { sign_out(a); }},
      {"sign-in while the restore is out", false, nothing, [](RetailApp& a) { submit_sign_in(a); }},
      {"Yandex sign-in while the restore is out", false, nothing, [](RetailApp& a) { start_yandex_sign_in(a); }},
      {"render while printing", true, print_out, [](RetailApp& a) { render_label(a); }, Line::Label, kPrintBusy},
      {"print while printing", true, print_out, [](RetailApp& a) { print_label(a); }, Line::Label, kPrintBusy},
      {"printers listed while printing", true, print_out,
       [](RetailApp& a) { send_print_command(a, printing::print_command::ListPrinters{}, LabelScreen::PrinterCard); },
       Line::PrinterCard, kPrintBusy},
      {"template chosen while printing", true, print_out,
       [](RetailApp& a) { choose_label_template(labels_of(a), TemplateChoice{1}); }},
      {"resized while printing", true, print_out, [](RetailApp& a) { resize_label_template(labels_of(a), 50.0, 40.0); }},
      {"narrower than 10 mm", true, nothing, [](RetailApp& a) { resize_label_template(labels_of(a), 9.9, 40.0); }},
      {"wider than 210 mm", true, nothing, [](RetailApp& a) { resize_label_template(labels_of(a), 210.1, 40.0); }},
      {"lower than 10 mm", true, nothing, [](RetailApp& a) { resize_label_template(labels_of(a), 50.0, 9.9); }},
      {"higher than 297 mm", true, nothing, [](RetailApp& a) { resize_label_template(labels_of(a), 50.0, 297.1); }},
      {"catalogue refresh while a main command is out", true, main_out, [](RetailApp& a) { request_catalog_refresh(a); }},
      {"product added during a payment", true, paying,
       [](RetailApp& a) { add_product_to_cart(a, guarded_product()); }, Line::Status, kFrozen},
      {"code scanned during a payment", true, paying, [](RetailApp& a) { scan_barcode(a); }, Line::Status, kFrozen},
      {"lines edited during a payment", true, paying, [](RetailApp& a) { save_cart_draft(a, {}); }, Line::Status, kFrozen},
      {"cart cleared during a payment", true, paying, [](RetailApp& a) { clear_cart(a); }, Line::Status, kFrozen},
      {"customer chosen during a payment", true, paying,
       [](RetailApp& a) { choose_customer(a, Customer{1, "Анна", "", ""}); }, Line::Status, kFrozen},
      {"customer added during a payment", true, paying,
       [](RetailApp& a) {
         cart_of(a).new_customer.name = "Анна";
         add_new_customer(a);
       },
       Line::Status, kFrozen},
      {"register connection saved while a register command is out", true, register_out,
       [](RetailApp& a) { save_register_connection(a); }, Line::Register, kRegisterBusy},
      {"register family changed while a register command is out", true, register_out,
       [](RetailApp& a) { change_register_kind(register_of(a), fiscal::FiscalKind::Evotor); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [links, peers] = test_links();
    *peers_ = std::move(peers);
    app_ = std::make_unique<RetailApp>(std::move(links), clock());
    if (c.session) signed_in(); else restoring();
    c.state(app());
    mark_lines(app());
    cart_of(app()).scan_input = "4600000000107";
    const Form form = form_of(app());
    const Marks marks = marks_of(app());
    c.action(app());
    EXPECT_TRUE(nothing_sent());
    EXPECT_EQ(marks_of(app()), marks);
    EXPECT_TRUE(form_of(app()) == form);
    EXPECT_EQ(app().status_text, c.line == Line::Status ? c.said : kUntouched);
    EXPECT_EQ(labels_of(app()).status, c.line == Line::Label ? c.said : kUntouched);
    EXPECT_EQ(labels_of(app()).card_status, c.line == Line::PrinterCard ? c.said : kUntouched);
    EXPECT_EQ(register_of(app()).status, c.line == Line::Register ? c.said : kUntouched);
    EXPECT_EQ(payment_of(app()).status, kUntouched);
  }
}

}  // namespace
}  // namespace brovik::app::testing
