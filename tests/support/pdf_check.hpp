#pragma once
// What a PDF holds, read back with poppler-utils, zbar-tools and dmtx-utils: its pages and
// page size, the barcodes on its first page decoded from a 300 dpi rendering, its text, and
// its first page in grey levels.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace brovik::testing {

struct PdfFacts {
  int pages = 0;
  double width = 0;   // points
  double height = 0;  // points
};

inline PdfFacts pdf_facts(const std::string& pdf) {
  TempFolder dir;
  const auto file = dir.path() / "label.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  const ProgramRun info = run_tool("pdfinfo", {file.string()});
  PdfFacts facts;
  std::istringstream lines(info.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Pages:")) facts.pages = std::stoi(line.substr(6));
    if (line.starts_with("Page size:")) std::sscanf(line.c_str(), "Page size: %lf x %lf", &facts.width, &facts.height);
  }
  return facts;
}

// Every barcode zbarimg finds (EAN, Code 128, QR), and when asked every Data Matrix dmtxread
// finds (a slow search over the whole page), one text each.
inline std::vector<std::string> decoded_barcodes(const std::string& pdf, bool data_matrix = false) {
  TempFolder dir;
  const auto file = dir.path() / "label.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  const auto image = dir.path() / "label";
  run_tool("pdftoppm", {"-r", "300", "-gray", "-png", "-singlefile", file.string(), image.string()});
  const std::string png = image.string() + ".png";
  std::vector<std::string> found;
  const auto collect = [&](const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) found.push_back(line);
  };
  collect(run_tool("zbarimg", {"--raw", "-q", png}).output);
  if (data_matrix) collect(run_tool("dmtxread", {"-n", "-N", "2", png}).output);
  return found;
}

// The text of a PDF as pdftotext lays it out, one text per line, blanks around it trimmed.
inline std::vector<std::string> pdf_text_lines(const std::string& pdf) {
  TempFolder dir;
  const auto file = dir.path() / "label.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  std::istringstream text(run_tool("pdftotext", {"-layout", file.string(), "-"}).output);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    lines.push_back(line.substr(first, line.find_last_not_of(' ') - first + 1));
  }
  return lines;
}

// The first page rendered in grey at `dpi`, one row of levels (0 black, 255 white) per pixel
// row; empty when it cannot be read.
inline std::vector<std::vector<unsigned char>> grey_page(const std::string& pdf, int dpi) {
  TempFolder dir;
  const auto file = dir.path() / "label.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  const auto image = dir.path() / "label";
  run_tool("pdftoppm", {"-r", std::to_string(dpi), "-gray", "-singlefile", file.string(), image.string()});
  std::ifstream in(image.string() + ".pgm", std::ios::binary);
  std::string kind;
  std::size_t width = 0, height = 0, levels = 0;
  in >> kind >> width >> height >> levels;
  in.get();
  std::vector<std::vector<unsigned char>> rows;
  if (kind != "P5" || levels != 255) return rows;
  for (std::size_t y = 0; y < height; ++y) {
    std::vector<unsigned char> row(width);
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(width))) return {};
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace brovik::testing
