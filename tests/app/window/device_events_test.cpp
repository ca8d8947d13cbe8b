// The print, register and checkout events and the two follow-ups, as the pump applies them:
// each event row, the rules that drop late events, and the busy flags.
#include <gtest/gtest.h>

#include "app/app_fixture.hpp"
#include "store/checkout/checkouts.hpp"
#include "store/drafts.hpp"
#include "store/settings.hpp"

namespace brovik::app::testing {
namespace {

using fiscal::FiscalOperation;
using printing::PrintKind;

class DeviceEvents : public AppTest {
 protected:
  // Each test starts signed in, with the commands the session start sent already read off the main
  // channel.
  DeviceEvents() { start_session(); main_commands(); }

  // Each helper puts one answer on the worker's channel, then runs one pump so that the app
  // applies it.
  void print_event(printing::PrintEvent event) {
    ASSERT_TRUE(peers().print.answer(std::move(event)));
    poll_worker_events(app());
  }
  void fiscal_event(fiscal::FiscalEvent event) {
    ASSERT_TRUE(peers().fiscal.answer(std::move(event)));
    poll_worker_events(app());
  }
  void checkout_event(checkout::CheckoutEvent event) {
    ASSERT_TRUE(peers().checkout.answer(std::move(event)));
    poll_worker_events(app());
  }
  // The next command the print worker would receive, or none if its channel is empty.
  std::optional<printing::PrintPair> print_command() { return peers().print.commands().try_receive().value; }
  std::optional<checkout::CheckoutCommand> checkout_command() { return peers().checkout.commands().try_receive().value; }
};

TEST_F(DeviceEvents, PrintAnswers) {
  struct Case {
    const char* name;
    PrintKind kind;
    Result<printing::PrintOutcome, SignInError> result;
    std::string_view status;
    std::size_t printers;
    bool pdf;
  };
  // One failure text serves both the failed listing and the failed print.
  const auto failure = SignInError::message("Принтер не подтвердил задание.");
  const Case cases[] = {
      {"printers", PrintKind::ListPrinters, printing::PrintOutcome{printing::PrintersListed{{"Этикетки"}}},
       "Принтеры обновлены.", 1, false},
      // The printer job's one failure text is that of an unconfirmed print; nothing was printed.
      {"printers not listed", PrintKind::ListPrinters, fail(failure),
       "Не удалось получить список принтеров. Проверьте, что служба печати (CUPS) запущена, и обновите список.", 1,
       false},
      {"no printer", PrintKind::ListPrinters, printing::PrintOutcome{printing::PrintersListed{}},
       "Принтеры не найдены. Добавьте принтер в настройках ОС и обновите список.", 0, false},
      {"rendered", PrintKind::RenderLabel, printing::PrintOutcome{printing::LabelRendered{"%PDF-1.7"}},
       "Этикетка сформирована. Можно открыть PDF или отправить на принтер.", 0, true},
      {"printed", PrintKind::PrintPdf, printing::PrintOutcome{printing::PdfSent{}},
       "Этикетка отправлена в очередь принтера. Физическую печать контролирует принтер.", 0, true},
      {"print failed", PrintKind::PrintPdf, fail(failure), "Принтер не подтвердил задание.", 0, true},
  };
  // All cases run in order on one app, so state carries over: the failed listing keeps the printer
  // listed in the row before, the empty listing brings the count to 0, and the PDF rendered in the
  // fourth row is still there in the last two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every answer, whatever its result, must clear the busy flag set here.
    labels_of(app()).print_busy = true;
    print_event({app().session_generation, c.kind, c.result});
    EXPECT_FALSE(labels_of(app()).print_busy);
    EXPECT_EQ(labels_of(app()).status, c.status);
    EXPECT_EQ(labels_of(app()).printers.size(), c.printers);
    EXPECT_EQ(labels_of(app()).rendered_pdf.has_value(), c.pdf);
  }
}

TEST_F(DeviceEvents, ARenderForThePrinterPrintsWhenThePdfArrives) {
  labels_of(app()).templates = build_label_template_list(*app().sale_scope);
  labels_of(app()).print_settings.printer = "Этикетки";
  labels_of(app()).copies = 2;
  labels_of(app()).print_after_render = true;
  // With print_after_render set, a rendered PDF leads straight to a PrintPdf command built from
  // the chosen printer, the copies and the PDF's bytes.
  print_event({app().session_generation, PrintKind::RenderLabel, printing::PrintOutcome{printing::LabelRendered{"%PDF-1.7"}}});
  EXPECT_FALSE(labels_of(app()).print_after_render);
  EXPECT_TRUE(labels_of(app()).print_busy);  // the print it sent
  auto sent = print_command();
  ASSERT_TRUE(sent.has_value());
  const auto& pdf = std::get<printing::print_command::PrintPdf>(sent->second);
  EXPECT_EQ(pdf.printer, "Этикетки");
  EXPECT_EQ(pdf.copies, 2);
  EXPECT_EQ(pdf.pdf, "%PDF-1.7");
  // The choice was stored first.
  LocalStore store = account_store();
  EXPECT_EQ(load_print_settings(store, kPrintSettingsKey)->printer, "Этикетки");

  labels_of(app()).print_busy = true;
  labels_of(app()).print_after_render = true;
  // A failed render clears the follow-up print and sends nothing to the printer.
  print_event({app().session_generation, PrintKind::RenderLabel, fail(SignInError::message("Нет шрифта."))});
  EXPECT_FALSE(labels_of(app()).print_after_render);
  EXPECT_FALSE(print_command().has_value());
}

TEST_F(DeviceEvents, LatePrintAnswersAreDropped) {
  struct Case {
    const char* name;
    std::function<void(RetailApp&)> change;
    std::uint64_t generation_offset;
  };
  const Case cases[] = {
      {"older session", [](RetailApp&) {}, 1},
      {"no session", [](RetailApp& a) { a.sale_scope.reset(); }, 0},
      {"session expired", [](RetailApp& a) { a.sale_scope->expires_at = 1'700'000'000; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session per case, so each case changes only its own app.
    start_session();
    main_commands();
    c.change(app());
    labels_of(app()).print_busy = true;
    print_event({app().session_generation - c.generation_offset, PrintKind::ListPrinters,
                 printing::PrintOutcome{printing::PrintersListed{{"Этикетки"}}}});
    // A dropped answer leaves the busy flag set and the printer list empty.
    EXPECT_TRUE(labels_of(app()).print_busy);
    EXPECT_TRUE(labels_of(app()).printers.empty());
  }
}

// The store defaults to 3, which the other cases treat as the selected one.
fiscal::FiscalEvent register_answer(std::uint64_t generation, FiscalOperation operation, fiscal::FiscalResult result,
                                    std::uint64_t store = 3) {
  return {generation, store, operation, std::move(result)};
}

TEST_F(DeviceEvents, RegisterAnswers) {
  const fiscal::State open{"42", fiscal::ShiftState::Open, false};
  const fiscal::State pending{"42", fiscal::ShiftState::Open, true};
  const fiscal::FiscalFailure no_answer{"Касса не ответила корректно. Проверьте драйвер, подключение и заводской номер.", false};
  struct Case {
    const char* name;
    FiscalOperation operation;
    fiscal::FiscalResult result;
    bool unconfirmed_before;
    bool unconfirmed_after;
    std::string_view status;
    bool state;
  };
  // The mark follows the answer: a state reporting a pending operation sets it, a plain successful
  // status clears it, a failed status keeps what was there, and a failed shift close sets it; for
  // example, "close failed" goes from unmarked to marked.
  const Case cases[] = {
      {"status", FiscalOperation::Status, open, true, false, "Связь с кассой проверена, заводской номер совпадает.", true},
      {"shift opened", FiscalOperation::OpenShift, open, false, false, "Состояние смены подтверждено кассой.", true},
      {"pending", FiscalOperation::CloseShift, pending, false, true,
       "На кассе есть операция с неизвестным результатом. Проверьте её на кассе; повторная отправка заблокирована.", true},
      {"status failed, mark kept", FiscalOperation::Status, fail(no_answer), true, true, no_answer.text, false},
      {"status failed, no mark", FiscalOperation::Status, fail(no_answer), false, false, no_answer.text, false},
      {"close failed", FiscalOperation::CloseShift, fail(no_answer), false, true, no_answer.text, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    poll_worker_events(app());  // the follow-up loads the store's register first
    register_of(app()).fiscal_busy = true;
    register_of(app()).unconfirmed = c.unconfirmed_before;
    register_of(app()).state = open;
    // Every answer, good or failed, must zero the operator password set here; a state is kept only
    // on success.
    register_of(app()).operator_password = Secret(std::string_view("30"));
    fiscal_event(register_answer(app().session_generation, c.operation, c.result));
    EXPECT_FALSE(register_of(app()).fiscal_busy);
    EXPECT_TRUE(register_of(app()).operator_password.zeroed());
    EXPECT_EQ(register_of(app()).unconfirmed, c.unconfirmed_after);
    EXPECT_EQ(register_of(app()).status, c.status);
    EXPECT_EQ(register_of(app()).state.has_value(), c.state);
  }
}

TEST_F(DeviceEvents, RegisterAnswersOfAnotherSessionOrStoreAreDropped) {
  struct Case {
    const char* name;
    std::uint64_t generation;
    std::uint64_t store;
    bool store_selected;
  };
  const Case cases[] = {
      {"older session", 0, 3, true},
      {"another store", 1, 8, true},
      {"no store", 1, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Generation 1 makes the first case's 0 an older session.
    app().session_generation = 1;
    if (!c.store_selected) app().selected_store.reset();
    // The pump loads the selected store's register panel before the answer comes.
    poll_worker_events(app());
    register_of(app()).fiscal_busy = true;
    register_of(app()).status = "Проверяем…";
    fiscal_event(register_answer(c.generation, FiscalOperation::Status, fiscal::State{"42", fiscal::ShiftState::Open, false},
                                 c.store));
    EXPECT_TRUE(register_of(app()).fiscal_busy);
    EXPECT_EQ(register_of(app()).status, "Проверяем…");
    // The store is restored for the next case, since the last one removes it.
    app().selected_store = 3;
  }
}

TEST_F(DeviceEvents, EnteringAStoreGivesAFreshRegisterPanelWithThatStoresConnection) {
  fiscal::Config saved = valid_intent().config;
  saved.kind = fiscal::FiscalKind::Dreamkas;
  {
    LocalStore store = account_store();
    // Only store 8 gets a saved connection; store 3 keeps the defaults.
    ASSERT_TRUE(save_fiscal_config(store, fiscal_config_key(8), saved));
  }
  ASSERT_TRUE(enter_store(app(), 3));
  EXPECT_EQ(register_of(app()).config_store, 3u);
  EXPECT_EQ(register_of(app()).config.host, "192.168.1.100");  // never configured: the defaults

  register_of(app()).status = "Состояние смены подтверждено кассой.";
  register_of(app()).state = fiscal::State{"42", fiscal::ShiftState::Open, false};
  register_of(app()).operator_password = Secret(std::string_view("30"));
  // Entering another store loads that store's saved connection and starts a blank panel: no
  // status, no shift state and an empty operator password.
  ASSERT_TRUE(enter_store(app(), 8));
  EXPECT_EQ(register_of(app()).config_store, 8u);
  EXPECT_EQ(register_of(app()).config, saved);
  EXPECT_EQ(register_of(app()).status, "");
  EXPECT_FALSE(register_of(app()).state.has_value());
  EXPECT_TRUE(register_of(app()).operator_password.empty());

  // A shift command under way holds the store, and so the panel, until its answer.
  register_of(app()).fiscal_busy = true;
  choose_store(app(), 3);
  EXPECT_EQ(app().selected_store, 8u);
  EXPECT_EQ(register_of(app()).config_store, 8u);
}

TEST_F(DeviceEvents, CheckoutAnswers) {
  Sale sale;
  sale.number = "42-7";
  struct Case {
    const char* name;
    bool preflight;
    Result<std::optional<Sale>, SignInError> result;
    std::string_view status;
    bool cart_kept;
    bool preflight_passed;
  };
  const Case cases[] = {
      {"preflight passed", true, std::optional<Sale>(),
       "Касса проверена. Введите полученную сумму и подтвердите оплату.", true, true},
      {"preflight failed", true, fail(SignInError::message("Смена закрыта.")), "Смена закрыта.", true, false},
      {"cancelled", false, std::optional<Sale>(),
       "Подготовка оплаты отменена. Если наличные уже получены, верните их покупателю.", true, false},
      {"failed", false, fail(SignInError::message("Касса занята.")), "Касса занята.", true, false},
      {"sold", false, std::optional<Sale>(sale), "Чек 42-7 напечатан. Продажа автоматически передаётся в Brovik.",
       false, false},
  };
  // Each case begins from a busy checkout and a full cart; only the sale empties the cart and
  // sends the sale.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cart as the store's draft holds it (a recorded sale has deleted it): an answer that
    // leaves no checkout reloads it.
    const std::vector<CartLine> stored = c.cart_kept ? valid_intent().draft.lines : std::vector<CartLine>{};
    // A recorded sale has deleted the draft, so "sold" stores an empty one; an answer that leaves
    // no checkout reloads the cart from it.
    ASSERT_TRUE(save_draft(*app().local_store, 3, stored, std::nullopt));
    cart_of(app()).lines = valid_intent().draft.lines;
    payment_of(app()).checkout_busy = true;
    // Set to the opposite of the expected value, so a preflight answer must visibly change it.
    payment_of(app()).preflight_passed = !c.preflight_passed;
    app().main_commands_out = 1;  // the sale is sent to the service even so
    checkout_event({c.result, app().session_generation, c.preflight});
    EXPECT_FALSE(payment_of(app()).checkout_busy);
    EXPECT_EQ(payment_of(app()).status, c.status);
    EXPECT_EQ(!cart_of(app()).lines.empty(), c.cart_kept);
    if (c.preflight) {
      EXPECT_EQ(payment_of(app()).preflight_passed, c.preflight_passed);
    }
    const auto sent = main_commands();
    // The sale goes out as the first command on the main channel only when a receipt was printed.
    EXPECT_EQ(holds<worker::command::SendSales>(sent, 0), !c.cart_kept);
    if (!c.cart_kept) {
      // A sale also reports on the main status line, since the payment panel closes.
      EXPECT_EQ(app().status_text, c.status);
    }
  }
}

TEST_F(DeviceEvents, ASaleIsRecordedEvenWhenTheMainChannelIsFull) {
  Sale sale;
  sale.number = "42-8";
  // Two sends fill the main channel, so the sale cannot be queued behind them.
  ASSERT_EQ(app().workers->main.commands.try_send(worker::command::RefreshAccount{}), TrySend::Sent);
  ASSERT_EQ(app().workers->main.commands.try_send(worker::command::RefreshAccount{}), TrySend::Sent);
  app().status_text = "";
  payment_of(app()).checkout_busy = true;
  checkout_event({std::optional<Sale>(sale), app().session_generation, false});
  EXPECT_TRUE(cart_of(app()).lines.empty());
  EXPECT_EQ(app().status_text, "Чек 42-8 напечатан. Продажа автоматически передаётся в Brovik.");
  EXPECT_EQ(main_commands().size(), 2u);  // the worker's own pass sends it
}

TEST_F(DeviceEvents, ACheckoutAnswerOfAnEndedSessionIsDropped) {
  cart_of(app()).lines = valid_intent().draft.lines;
  payment_of(app()).checkout_busy = true;
  // A generation past the current one belongs to no live session, so the answer changes nothing.
  checkout_event({std::optional<Sale>(Sale{}), app().session_generation + 1, false});
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  EXPECT_FALSE(cart_of(app()).lines.empty());
  EXPECT_EQ(payment_of(app()).status, "");
}

class Resumption : public AppTest {};

TEST_F(Resumption, AnInterruptedSaleIsResumedAtSignIn) {
  const Intent intent = valid_intent();
  {
    LocalStore store = account_store();
    ASSERT_TRUE(save_checkout_settings(store, checkout_settings_key(3), intent.settings));
    ASSERT_TRUE(save_draft(store, 3, intent.draft.lines, std::nullopt));
    ASSERT_TRUE(begin_checkout(store, intent));
    // The checkout is moved from Prepared to Paid, so at sign-in it must be resumed with a pay
    // command rather than prepared again.
    ASSERT_TRUE(set_checkout_phase(store, intent.operation_id, CheckoutPhase::Prepared, CheckoutPhase::Paid));
  }
  start_session();
  // The session start selected the store; the follow-ups ran in the same pump.
  poll_worker_events(app());
  EXPECT_EQ(app().section, Section::Selling);
  EXPECT_EQ(payment_of(app()).sale_settings, intent.settings);
  ASSERT_TRUE(payment_of(app()).active_checkout.has_value());
  EXPECT_EQ(payment_of(app()).active_checkout->phase, CheckoutPhase::Paid);
  auto sent = peers().checkout.commands().try_receive().value;
  ASSERT_TRUE(sent.has_value());
  EXPECT_TRUE(std::holds_alternative<checkout::PayCommand>(*sent));
  EXPECT_TRUE(payment_of(app()).checkout_busy);
  EXPECT_EQ(payment_of(app()).status, "Проверяем кассу и оформляем чек…");
  // The resumed checkout's scope is taken from the sign-in; the test expects these three values.
  EXPECT_EQ(payment_of(app()).checkout_scope, (CheckoutScope{1, 2, 3}));
}

}  // namespace
}  // namespace brovik::app::testing
