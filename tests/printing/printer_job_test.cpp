/*
 * Tests the printer job from both sides. It checks the name and request limits, the parent's
 * checks on a reply read from a file, the real child against a private CUPS server, and listing
 * when no server can be reached. Each refusal expected here is the printer-not-confirmed message.
 * The one exception is a reply the parent cannot read in the expected shape, which gives the
 * unsupported-format error.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/base64.hpp"
#include "base/texts.hpp"
#include "printing/printer_job.hpp"
#include "printing/texts.hpp"
#include "support/pdf_check.hpp"
#include "platform/child_kinds.hpp"
#include "support/private_cups.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace brovik::printing {
namespace {

const SignInError kPrinterNotConfirmed = SignInError::message(text::printer_not_confirmed);

TEST(PrinterName, Rules) {
  // Each "П" is two UTF-8 bytes, so the loop stops at exactly 512 bytes, which is 256 letters. The
  // limit counts bytes, as the 512- and 513-byte ASCII cases also show.
  std::string cyrillic_512;
  while (cyrillic_512.size() < 512) cyrillic_512 += "П";  // two bytes each
  struct Case {
    std::string name;
    bool valid;
  };
  // Empty names, a leading hyphen, tab, newline, DEL, the control U+0085 and invalid UTF-8 are
  // refused. A hyphen inside a name, the no-break space and the multiplication sign are accepted.
  const Case cases[] = {
      {"Этикетки 58×40", true},   {cyrillic_512, true},          {std::string(512, 'a'), true},
      {std::string(513, 'a'), false}, {"", false},               {"-P", false},
      {"a-b", true},              {"Zebra\tGK420", false},       {"Zebra\u0085GK420", false},
      {"Zebra\x7fGK420", false},  {"Zebra\u00a0GK420", true},    {"Zebra\nGK420", false},
      {"\xff\xfe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(valid_printer_name(c.name), c.valid);
  }
}

TEST(PrintRequest, Bounds) {
  // 6,291,456 bytes is 6 MiB. The five header bytes are subtracted so the whole PDF is exactly
  // that size, and the last case adds one byte.
  const std::string largest = "%PDF-" + std::string(6'291'456 - 5, 'x');
  struct Case {
    std::string name;
    std::string pdf;
    std::uint64_t copies;
    bool ok;
  };
  // Copies must lie in 1..100. "%PDF-" alone passes, but four bytes or a space in place of the
  // hyphen fail.
  const Case cases[] = {
      {"one copy", "%PDF-1.7", 1, true},          {"a hundred", "%PDF-1.7", 100, true},
      {"no copy", "%PDF-1.7", 0, false},          {"101 copies", "%PDF-1.7", 101, false},
      {"the header alone", "%PDF-", 1, true},     {"four bytes", "%PDF", 1, false},
      {"hyphen missing", "%PDF 1.7", 1, false},   {"the largest", largest, 1, true},
      {"one byte more", largest + "x", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = validate_print_request(c.pdf, c.copies);
    EXPECT_EQ(checked.has_value(), c.ok);
    if (!checked) {
      EXPECT_EQ(checked.error(), kPrinterNotConfirmed);
    }
  }
}

// A stand-in child answers with exactly the given bytes (tests/printing/main.cpp).
class PrinterReply : public ::testing::Test {
 protected:
  // Writes the bytes to a file and sets the variable only for the length of this call. It returns
  // the parent's verdict on a list job answered with those bytes.
  Result<DeviceReply, SignInError> reply_of(const std::string& bytes) {
    const auto file = folder_.path() / "reply.json";
    std::ofstream(file, std::ios::binary) << bytes;
    testing::ScopedEnv env("BROVIK_TEST_PRINTER_REPLY", file.string());
    return run_printer_job(DeviceJob{device_job::List{}});
  }

  testing::TempFolder folder_;
};

TEST_F(PrinterReply, TheParentChecksWhatTheChildSays) {
  std::string names = R"({"printers":[)";
  // Builds 1,001 quoted names, "P0" to "P1000", with no comma before the first one.
  for (int i = 0; i < 1'001; ++i) names += (i ? ",\"P" : "\"P") + std::to_string(i) + "\"";
  struct Case {
    std::string name, reply;
    std::optional<SignInError> failure;
  };
  // Unknown keys and an empty list are accepted. A missing success is a format error, while a
  // readable reply that breaks a rule gives the printer message.
  const Case cases[] = {
      {"names", R"({"printers":["Этикетки","Office"],"success":true,"extra":1})", std::nullopt},
      {"no printer", R"({"printers":[],"success":true})", std::nullopt},
      {"success false", R"({"printers":[],"success":false})", kPrinterNotConfirmed},
      {"a name starting with a hyphen", R"({"printers":["Office","-P"],"success":true})", kPrinterNotConfirmed},
      {"1,001 printers", names + R"(],"success":true})", kPrinterNotConfirmed},
      {"success missing", R"({"printers":[]})", SignInError::unsupported_format()},
      {"not JSON", "Printed.", SignInError::unsupported_format()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = reply_of(c.reply);
    if (c.failure) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), *c.failure);
    } else {
      EXPECT_TRUE(got.has_value());
    }
  }
}

// A listing of valid names of at most 400 bytes, exactly `size` bytes of JSON.
std::string listing_of_size(std::size_t size) {
  // For 65,536 bytes, the head (13 bytes) and tail (17 bytes) leave 65,506. That space holds 162
  // names of 400 bytes, each taking 402 with its quotes and all but the first led by a comma. A
  // last comma then leaves 220 bytes for a final 218-byte name. For 65,537 the final name is 219
  // bytes.
  const std::string head = R"({"printers":[)";
  const std::string tail = R"(],"success":true})";
  std::string body;
  std::size_t left = size - head.size() - tail.size();
  while (left > 0) {
    if (!body.empty()) {
      body += ',';
      --left;
    }
    // A whole entry when what is left fits one name, else 400 bytes and the rest for later.
    const std::size_t name = left - 2 > 500 ? 400 : left - 2;
    body += '"' + std::string(name, 'n') + '"';
    left -= name + 2;
  }
  return head + body + tail;
}

TEST_F(PrinterReply, IsReadUpTo65536Bytes) {
  const std::string fits = listing_of_size(65'536);
  const std::string over = listing_of_size(65'537);
  ASSERT_EQ(fits.size(), 65'536u);
  ASSERT_EQ(over.size(), 65'537u);
  EXPECT_TRUE(reply_of(fits).has_value());
  EXPECT_EQ(reply_of(over).error(), kPrinterNotConfirmed);
}

// The real child against a CUPS server of the test's own.
class PrinterJobWithCups : public ::testing::Test {
 protected:
  // A one-page PDF the size of a 58 × 40 mm label, with the cross-reference table a printer's
  // filters expect.
  static std::string label_pdf() {
    // The MediaBox is 58 × 40 mm in points: 58 / 25.4 × 72 is 164.41 and 40 / 25.4 × 72 is 113.39.
    // Length 17 is the byte count of the stream's one line.
    const std::string objects[] = {
        "<</Type/Catalog/Pages 2 0 R>>",
        "<</Type/Pages/Kids[3 0 R]/Count 1>>",
        "<</Type/Page/Parent 2 0 R/MediaBox[0 0 164.41 113.39]/Contents 4 0 R>>",
        "<</Length 17>>\nstream\n0 0 m 100 100 l S\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::string xref = "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < std::size(objects); ++i) {
      char entry[24];
      // Each entry holds the object's offset, taken before the object is appended. It is 20 bytes,
      // as the table format needs, and fits the 24-byte buffer with its terminator.
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
      xref += entry;
      pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table starts right after the last object, so this length is the offset that startxref
    // names.
    const std::size_t start = pdf.size();
    return pdf + xref + "trailer\n<</Size 5/Root 1 0 R>>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  }

  testing::PrivateCups cups_;
};

TEST_F(PrinterJobWithCups, ListsThePrintersInstalled) {
  ASSERT_TRUE(cups_.running());
  auto none = run_printer_job(DeviceJob{device_job::List{}});
  ASSERT_TRUE(none.has_value()) << none.error().display();
  EXPECT_TRUE(none->printers.empty());

  cups_.add_pdf_printer("Этикетки");
  cups_.add_pdf_printer("Office");
  auto listed = run_printer_job(DeviceJob{device_job::List{}});
  ASSERT_TRUE(listed.has_value()) << listed.error().display();
  std::vector<std::string> names = listed->printers;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Office", "Этикетки"}));
}

TEST_F(PrinterJobWithCups, PrintsThePdfWithItsCopiesOnTheNamedPrinterOnly) {
  ASSERT_TRUE(cups_.running());
  const auto labels = cups_.add_pdf_printer("Этикетки");
  const auto office = cups_.add_pdf_printer("Office");
  const Secret pdf(base64_encode(label_pdf()));

  // A print job answers with an empty list. The three copies appear as three pages on the labels
  // printer, and Office's output path must not exist.
  auto sent = run_printer_job(DeviceJob{device_job::Print{"Этикетки", 3, pdf}});
  ASSERT_TRUE(sent.has_value()) << sent.error().display();
  EXPECT_TRUE(sent->printers.empty());
  const std::string printed = cups_.printed(labels);
  ASSERT_FALSE(printed.empty());
  EXPECT_EQ(testing::pdf_facts(printed).pages, 3);
  EXPECT_FALSE(std::filesystem::exists(office));

  struct Case {
    std::string name;
    device_job::Print job;
  };
  // The printer names are matched exactly, letter case included. After every refusal, Office has
  // still printed nothing.
  const Case refused[] = {
      {"an unknown printer", {"Склад", 1, pdf}},
      {"another letter case", {"этикетки", 1, pdf}},
      {"no copy", {"Office", 0, pdf}},
      {"101 copies", {"Office", 101, pdf}},
      {"base64 without padding", {"Office", 1, Secret(std::string_view("JVBERi0xLjM"))}},
      {"not a PDF", {"Office", 1, Secret(base64_encode("%PDX-1.3 hello"))}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_printer_job(DeviceJob{c.job}).error(), kPrinterNotConfirmed);
  }
  EXPECT_FALSE(std::filesystem::exists(office));
}

// The child reads its whole job before acting and takes at most 12 MiB of it (a PDF of 6 MiB
// is 8 MiB of base64): a byte more ends it with a failure and no reply.
TEST_F(PrinterJobWithCups, TheChildTakesAJobOfUpTo12MiB) {
  ASSERT_TRUE(cups_.running());
  cups_.add_pdf_printer("Office");
  auto child = platform::own_child_command(platform::ChildKind::PrinterJob);
  ASSERT_TRUE(child.has_value());
  std::string job = R"({"action":"List"})";
  // Trailing spaces keep the JSON valid while padding it to exactly 12,582,912 bytes. The second
  // run adds one more space.
  job.resize(12'582'912, ' ');

  const auto fits = testing::run_program(child->program, child->args, job);
  EXPECT_EQ(fits.exit.code, 0);
  EXPECT_EQ(fits.output, R"({"printers":["Office"],"success":true})");

  const auto over = testing::run_program(child->program, child->args, job + " ");
  EXPECT_EQ(over.exit.code, 1);
  EXPECT_EQ(over.output, "");
}

TEST(PrinterJobWithoutCups, AnUnreachableServerIsThePrinterMessage) {
  testing::TempFolder nowhere;
  // CUPS_SERVER names a socket in an empty folder, so nothing answers and listing ends with the
  // printer message.
  testing::ScopedEnv env("CUPS_SERVER", (nowhere.path() / "no.sock").string());
  EXPECT_EQ(run_printer_job(DeviceJob{device_job::List{}}).error(), kPrinterNotConfirmed);
}

}  // namespace
}  // namespace brovik::printing
