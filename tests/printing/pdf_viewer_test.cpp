// The desktop's viewer is a stand-in here: an "xdg-open" of the test's own on PATH that copies
// the file it was given, notes its path, as a viewer would open it, and ends with the code the
// test gives it (xdg-open ends with 3 when no program on the system can show the file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "printing/pdf_viewer.hpp"
#include "printing/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::printing {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PdfViewer : public ::testing::Test {
 protected:
  // The stand-in opener: it notes the file, then runs `then` (its exit code is the opener's).
  void opener_that(const std::string& then) {
    const auto opener = bin_.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\ncp \"$1\" \"" << (seen_.path() / "copy.pdf").string()
                          << "\"\nprintf %s \"$1\" > \"" << (seen_.path() / "path.txt").string() << "\"\n"
                          << then << "\n";
    ::chmod(opener.c_str(), 0755);
  }

  // What the stand-in viewer saw, once it has run (it runs apart from us, never waited for).
  std::string opened_path() {
    const auto done = seen_.path() / "path.txt";
    for (int i = 0; i < 1000 && read_file(done).empty(); ++i) std::this_thread::sleep_for(10ms);
    return read_file(done);
  }

  // The outcome as the window would read it frame after frame, the opener counted as just
  // started, until it tells.
  Result<void, SignInError> outcome_once_ended(PdfInViewer& opened) {
    for (int i = 0; i < 3000; ++i) {
      if (auto outcome = viewer_outcome(opened, 0s)) return std::move(*outcome);
      std::this_thread::sleep_for(10ms);
    }
    ADD_FAILURE() << "the opener never ended";
    return fail(SignInError::message("never"));
  }

  testing::TempFolder bin_;
  testing::TempFolder seen_;
  testing::TempFolder tmp_;
  testing::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
  testing::ScopedEnv path_{"PATH", bin_.path().string() + ":/usr/bin:/bin"};
};

TEST_F(PdfViewer, OpensATemporaryCopyThatLastsAsLongAsItsOwnerKeepsIt) {
  opener_that("exit 0");
  const std::string pdf = "%PDF-1.4 label";
  std::filesystem::path file;
  {
    auto opened = open_pdf_in_viewer(pdf);
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    file = opened->file.path();
    EXPECT_EQ(file.parent_path(), tmp_.path());
    EXPECT_TRUE(file.filename().string().starts_with("brovik-retail-label-"));
    EXPECT_EQ(file.extension(), ".pdf");
    EXPECT_EQ(file.filename().string().size(), std::string("brovik-retail-label-XXXXXX.pdf").size());
    EXPECT_EQ(opened_path(), file.string());
    EXPECT_EQ(read_file(seen_.path() / "copy.pdf"), pdf);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(outcome_once_ended(*opened).has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PdfViewer, AnOpenerThatFindsNoViewerIsAFailureNotASuccess) {
  for (const std::string end : {"exit 3", "exit 4", "kill -KILL $$"}) {
    SCOPED_TRACE(end);
    opener_that(end);
    auto opened = open_pdf_in_viewer("%PDF-1.4 label");
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    const auto outcome = outcome_once_ended(*opened);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error(), SignInError::message(text::pdf_viewer_not_started));
    // However long it is asked afterwards: an opener that has failed stays failed.
    EXPECT_FALSE(viewer_outcome(*opened, 1h)->has_value());
  }
}

TEST_F(PdfViewer, AnOpenerStillRunningItsViewerCountsAsShownOnlyOnceSettled) {
  // Without a desktop session xdg-open runs the viewer itself until it is closed.
  const auto viewer_pid = seen_.path() / "viewer.pid";
  opener_that("echo $$ > \"" + viewer_pid.string() + "\"; exec sleep 60");
  auto opened = open_pdf_in_viewer("%PDF-1.4 label");
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  EXPECT_EQ(opened_path(), opened->file.path().string());
  // The stand-in viewer is closed when the test ends, as the cashier would close it.
  struct CloseViewer {
    std::filesystem::path pid_file;
    ~CloseViewer() {
      for (int i = 0; i < 1000 && read_file(pid_file).empty(); ++i) std::this_thread::sleep_for(10ms);
      if (const auto pid = read_file(pid_file); !pid.empty()) ::kill(std::stoi(pid), SIGTERM);
    }
  } close_viewer{viewer_pid};
  EXPECT_FALSE(viewer_outcome(*opened, 0s).has_value());
  EXPECT_FALSE(viewer_outcome(*opened, kViewerSettle - 1ms).has_value());
  const auto settled = viewer_outcome(*opened, kViewerSettle);
  ASSERT_TRUE(settled.has_value());
  EXPECT_TRUE(settled->has_value());
}

TEST_F(PdfViewer, WithoutAViewerTheFileIsGoneAndTheCashierIsTold) {
  testing::ScopedEnv path("PATH", seen_.path().string());  // no xdg-open there
  auto opened = open_pdf_in_viewer("%PDF-1.4 label");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), SignInError::message(text::pdf_viewer_not_started));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

TEST_F(PdfViewer, RefusesWhatIsNoPdf) {
  opener_that("exit 0");
  for (const std::string& pdf : {std::string("%PDF"), std::string("<html>"), "%PDF-" + std::string(6'291'456, 'x')}) {
    auto opened = open_pdf_in_viewer(pdf);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::message(text::printer_not_confirmed));
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

}  // namespace
}  // namespace brovik::printing
