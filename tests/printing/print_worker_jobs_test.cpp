// The worker running real child jobs: a printer job against a CUPS server of the test's own
// and a label rendered on the test's own display.
#include <gtest/gtest.h>

#include <chrono>

#include "labels/template_checks.hpp"
#include "printing/print_worker.hpp"
#include "support/pdf_check.hpp"
#include "support/private_cups.hpp"

namespace brovik::printing {
namespace {

using namespace std::chrono_literals;

// Waits up to 60 s, long enough for a child job on a loaded machine, and gives nothing when no
// event came in that time.
std::optional<PrintEvent> next_event(Receiver<PrintEvent>& events) {
  auto got = events.receive_for(60s);
  return std::move(got.value);
}

TEST(PrintWorkerJobs, ListsRendersAndPrintsALabel) {
  testing::PrivateCups cups;
  ASSERT_TRUE(cups.running());
  const auto out = cups.add_pdf_printer("Этикетки");
  PrintHandle worker = spawn_print_worker(nullptr);
  // Every command below is sent under generation 3, the cell's value, so the worker runs it rather
  // than dropping it.
  set_print_generation(*worker.generation, 3);

  ASSERT_EQ(worker.commands.try_send({3, print_command::ListPrinters{}}), TrySend::Sent);
  auto listed = next_event(worker.events);
  ASSERT_TRUE(listed.has_value());
  ASSERT_TRUE(listed->result.has_value()) << listed->result.error().display();
  EXPECT_EQ(std::get<PrintersListed>(*listed->result).names, std::vector<std::string>{"Этикетки"});

  Product product;
  product.id = 7;
  product.name = "Шапка вязаная";
  product.article = "SH-7";
  product.barcodes = {"4607001234562"};
  product.reference_price_minor = 89900;
  // The product's fields fill the default template; the event carries the rendered PDF itself,
  // which is reused as the print job below.
  ASSERT_EQ(worker.commands.try_send({3, print_command::RenderLabel{labels::default_label_template(), product}}),
            TrySend::Sent);
  auto rendered = next_event(worker.events);
  ASSERT_TRUE(rendered.has_value());
  ASSERT_TRUE(rendered->result.has_value()) << rendered->result.error().display();
  EXPECT_EQ(rendered->kind, PrintKind::RenderLabel);
  std::string pdf = std::get<LabelRendered>(*rendered->result).pdf;
  ASSERT_TRUE(pdf.starts_with("%PDF-"));

  // Asks for 2 copies; the file the private server's PDF printer wrote is then checked for 2
  // pages.
  ASSERT_EQ(worker.commands.try_send({3, print_command::PrintPdf{"Этикетки", 2, pdf}}), TrySend::Sent);
  auto sent = next_event(worker.events);
  ASSERT_TRUE(sent.has_value());
  ASSERT_TRUE(sent->result.has_value()) << sent->result.error().display();
  EXPECT_TRUE(std::holds_alternative<PdfSent>(*sent->result));
  const std::string printed = cups.printed(out);
  EXPECT_EQ(testing::pdf_facts(printed).pages, 2);
}

}  // namespace
}  // namespace brovik::printing
