// What the label screens tell the cashier: each of the two label screens shows its own line,
// and "Открыть PDF" reports a shown label only once the desktop's opener has shown it. The opener is a
// stand-in "xdg-open" on PATH ending as the test says (xdg-open ends with 3 without a viewer).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "app/app_fixture.hpp"
#include "app/labels/texts.hpp"
#include "printing/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::app::testing {
namespace {

using namespace std::chrono_literals;

class LabelAnswers : public AppTest {
 protected:
  void SetUp() override {
    start_session();
    main_commands();
  }

  LabelsState& labels() { return labels_of(app()); }
  std::optional<printing::PrintPair> sent() { return peers().print.commands().try_receive().value; }
  void answer(printing::PrintKind kind, Result<printing::PrintOutcome, SignInError> outcome) {
    ASSERT_TRUE(peers().print.answer({app().session_generation, kind, std::move(outcome)}));
    poll_worker_events(app());
  }
  static Result<printing::PrintOutcome, SignInError> job_failed() {
    return fail(SignInError::message(text::printer_not_confirmed));
  }

  // The dialog opened on a rendered label, the printers known.
  void open_rendered() {
    labels().printers = {"Этикетки"};
    print_product_label(app(), sellable_product(10, "Футболка", 1500));
    labels().rendered_pdf = "%PDF-1.7 label";
  }

  // The stand-in opener: it runs `then`, whose end is the opener's.
  void opener_that(const std::string& then) {
    const auto opener = bin_.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n" << then << "\n";
    ::chmod(opener.c_str(), 0755);
  }

  // Frames of the pump until the dialog's line changes from `before`, the opener's time frozen.
  std::string status_once_told(const std::string& before) {
    for (int i = 0; i < 3000 && labels().status == before; ++i) {
      std::this_thread::sleep_for(10ms);
      poll_worker_events(app());
    }
    return labels().status;
  }

  brovik::testing::TempFolder bin_;
  brovik::testing::TempFolder tmp_;
  brovik::testing::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  brovik::testing::ScopedEnv path_{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
};

TEST_F(LabelAnswers, EachLabelScreenShowsItsOwnLine) {
  // The dialog renders; its answer is the dialog's alone.
  open_rendered();
  sent();
  labels_of(app()).print_busy = false;
  render_label(app());
  sent();
  answer(printing::PrintKind::RenderLabel, printing::PrintOutcome{printing::LabelRendered{"%PDF-1.7 label"}});
  EXPECT_EQ(labels().status, text::label_rendered);
  EXPECT_EQ(labels().card_status, "");

  // The printer card refreshes the list and saves the default: its answers are its own.
  ASSERT_TRUE(send_print_command(app(), printing::print_command::ListPrinters{}, LabelScreen::PrinterCard));
  sent();
  answer(printing::PrintKind::ListPrinters, job_failed());
  EXPECT_EQ(labels().card_status, text::printers_not_listed);
  EXPECT_EQ(labels().status, text::label_rendered);
  save_print_settings_ui(app(), LabelScreen::PrinterCard);
  EXPECT_EQ(labels().card_status, text::print_settings_saved);
  EXPECT_EQ(labels().status, text::label_rendered);

  // And the dialog's refusal stays in the dialog.
  labels_of(app()).print_busy = false;
  ASSERT_TRUE(send_print_command(app(), printing::print_command::ListPrinters{}, LabelScreen::PrinterCard));
  EXPECT_FALSE(send_print_command(app(), printing::print_command::ListPrinters{}));
  EXPECT_EQ(labels().status, text::print_worker_busy);
  EXPECT_EQ(labels().card_status, "");
}

TEST_F(LabelAnswers, OpeningThePdfReportsWhatTheOpenerDid) {
  struct Case {
    const char* opener;
    std::string_view told;
    bool file_kept;
  };
  const Case cases[] = {
      {"exit 0", text::label_pdf_opened, true},
      {"exit 3", text::pdf_viewer_not_started, false},
      {"kill -KILL $$", text::pdf_viewer_not_started, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    opener_that(c.opener);
    open_rendered();
    const std::string before = labels().status;
    open_rendered_pdf(app());
    // Nothing is claimed before the opener has told.
    EXPECT_EQ(labels().status, before);
    EXPECT_TRUE(pdf_opening_pending(labels()));
    EXPECT_EQ(status_once_told(before), c.told);
    EXPECT_FALSE(pdf_opening_pending(labels()));
    EXPECT_EQ(labels().opened_pdf.has_value(), c.file_kept);
    close_label_dialog(app());
  }
}

TEST_F(LabelAnswers, AnOpenerShowingTheViewerItselfCountsAsShownOnceSettled) {
  // Without a desktop session xdg-open runs the viewer and ends when it is closed.
  const auto pid_file = tmp_.path() / "viewer.pid";
  opener_that("echo $$ > \"" + pid_file.string() + "\"; exec sleep 60");
  open_rendered();
  const std::string before = labels().status;
  open_rendered_pdf(app());
  for (int i = 0; i < 20; ++i) poll_worker_events(app());
  EXPECT_EQ(labels().status, before);
  monotonic_ += printing::kViewerSettle;
  poll_worker_events(app());
  EXPECT_EQ(labels().status, text::label_pdf_opened);
  EXPECT_TRUE(labels().opened_pdf.has_value());
  std::ifstream pid(pid_file);
  int viewer = 0;
  if (pid >> viewer) ::kill(viewer, SIGTERM);
}

}  // namespace
}  // namespace brovik::app::testing
