// The desktop's viewer is a stand-in here: an "xdg-open" of the test's own on PATH that copies
// the file it was given and notes its path, as a viewer would open it.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
  void SetUp() override {
    const auto opener = bin_.path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\ncp \"$1\" \"" << (seen_.path() / "copy.pdf").string() << "\"\nprintf %s \"$1\" > \""
                          << (seen_.path() / "path.txt").string() << "\"\n";
    ::chmod(opener.c_str(), 0755);
  }

  // What the stand-in viewer saw, once it has run (it runs apart from us, never waited for).
  std::string opened_path() {
    const auto done = seen_.path() / "path.txt";
    for (int i = 0; i < 1000 && read_file(done).empty(); ++i) std::this_thread::sleep_for(10ms);
    return read_file(done);
  }

  testing::TempFolder bin_;
  testing::TempFolder seen_;
  testing::TempFolder tmp_;
  testing::ScopedEnv tmpdir_{"TMPDIR", tmp_.path().string()};
};

TEST_F(PdfViewer, OpensATemporaryCopyThatLastsAsLongAsItsOwnerKeepsIt) {
  testing::ScopedEnv path("PATH", bin_.path().string() + ":/usr/bin:/bin");
  const std::string pdf = "%PDF-1.4 label";
  std::filesystem::path file;
  {
    auto opened = open_pdf_in_viewer(pdf);
    ASSERT_TRUE(opened.has_value()) << opened.error().display();
    file = opened->path();
    EXPECT_EQ(file.parent_path(), tmp_.path());
    EXPECT_TRUE(file.filename().string().starts_with("brovik-retail-label-"));
    EXPECT_EQ(file.extension(), ".pdf");
    EXPECT_EQ(file.filename().string().size(), std::string("brovik-retail-label-XXXXXX.pdf").size());
    EXPECT_EQ(opened_path(), file.string());
    EXPECT_EQ(read_file(seen_.path() / "copy.pdf"), pdf);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PdfViewer, WithoutAViewerTheFileIsGoneAndTheCashierIsTold) {
  testing::ScopedEnv path("PATH", seen_.path().string());  // no xdg-open there
  auto opened = open_pdf_in_viewer("%PDF-1.4 label");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), SignInError::message(text::pdf_viewer_not_started));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

TEST_F(PdfViewer, RefusesWhatIsNoPdf) {
  testing::ScopedEnv path("PATH", bin_.path().string() + ":/usr/bin:/bin");
  for (const std::string& pdf : {std::string("%PDF"), std::string("<html>"), "%PDF-" + std::string(6'291'456, 'x')}) {
    auto opened = open_pdf_in_viewer(pdf);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error(), SignInError::message(text::printer_not_confirmed));
  }
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
}

}  // namespace
}  // namespace brovik::printing
