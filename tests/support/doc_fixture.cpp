#include "tests/support/doc_fixture.h"

#include <stdexcept>

namespace fixture {

std::string EncodeLine(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x80) out.push_back(static_cast<char>(format::kLiteral));
    out.push_back(static_cast<char>(c));
  }
  if (out.size() > format::kMaxEncodedLine) throw std::runtime_error("fixture line too long");
  return out;
}

std::string BuildDocument(const DocumentPlan& plan) {
  std::string file(plan.imageBytes, '\x90');
  std::vector<PageIndexEntry> index;
  for (const auto& page : plan.pages) {
    PageIndexEntry entry;
    entry.BlockPosition = static_cast<uint32_t>(file.size() + 1);
    entry.LineCount = static_cast<uint16_t>(page.size());
    std::string lengths;
    std::string codes;
    for (const auto& line : page) {
      std::string encoded = EncodeLine(line);
      lengths.push_back(static_cast<char>(encoded.size()));
      codes += encoded;
    }
    entry.BlockLength = static_cast<uint16_t>(lengths.size() + codes.size());
    file += lengths + codes;
    index.push_back(entry);
  }
  DocumentTrailer t;
  t.Signature = format::kSignature;
  auto pad = [](char* field, size_t size, const std::string& text, char filler) {
    for (size_t i = 0; i < size; ++i) field[i] = i < text.size() ? text[i] : filler;
  };
  pad(t.FileName, format::kFileNameSize, plan.fileName, '\0');
  pad(t.Title1, format::kTitleSize, plan.title1, ' ');
  pad(t.Title2, format::kTitleSize, plan.title2, ' ');
  t.IndexPosition = static_cast<uint32_t>(file.size() + 1);
  t.PageCount = static_cast<uint16_t>(plan.pages.size());
  t.LinesPerPage = plan.linesPerPage;
  t.PrintMargin = plan.printMargin;
  t.MonoAttr = plan.monoAttr;
  t.ColorAttr = plan.colorAttr;
  t.BackgroundAttr = plan.backgroundAttr;
  t.StartInViewer = plan.startInViewer ? format::kFlagTrue : 0;
  t.PrintAllowed = plan.printAllowed ? format::kFlagTrue : 0;
  t.ResidentAllowed = plan.residentAllowed ? format::kFlagTrue : 0;
  t.SeparatorRule = plan.separatorRule ? format::kFlagTrue : 0;
  for (const auto& entry : index) {
    uint8_t raw[format::kIndexEntrySize];
    EncodeIndexEntry(entry, raw);
    file.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  uint8_t raw[format::kTrailerSize];
  EncodeTrailer(t, raw);
  file.append(reinterpret_cast<const char*>(raw), sizeof raw);
  return file;
}

std::string NumberedLine(uint16_t page, uint16_t line) {
  return "P" + std::to_string(page) + " L" + std::to_string(line);
}

DocumentPlan NumberedDocument(uint16_t pages, uint16_t linesPerPage) {
  DocumentPlan plan;
  plan.linesPerPage = linesPerPage;
  for (uint16_t p = 1; p <= pages; ++p) {
    std::vector<std::string> lines;
    for (uint16_t k = 1; k <= linesPerPage; ++k) lines.push_back(NumberedLine(p, k));
    plan.pages.push_back(lines);
  }
  return plan;
}

size_t TrailerOffset(const std::string& document) {
  return document.size() - format::kTrailerSize;
}

uint32_t IndexOffset(const std::string& document) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(document.data()) + TrailerOffset(document);
  uint32_t position = static_cast<uint32_t>(t[84]) | (static_cast<uint32_t>(t[85]) << 8) |
                      (static_cast<uint32_t>(t[86]) << 16) | (static_cast<uint32_t>(t[87]) << 24);
  return position - 1;
}

}  // namespace fixture
