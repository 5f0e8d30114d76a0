/*
 * Builds self-contained documents in memory for host tests and finds the places in them that tests
 * damage. A plan's lines become stored codes, are grouped into pages and go with the plan's
 * settings to the builder library, which returns the file's bytes. A second route packs a text
 * file from the test data through the builder's own encoder instead. The offset helpers count back
 * from the end of a finished document, so they must be given the whole file.
 */
#include "tests/support/doc_fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/selfdoc/builder.h"

namespace fixture {

std::string EncodeLine(const std::string& line) {
  std::string out;
  // The unsigned type matters: where char is signed, bytes from 80h up would be negative and miss
  // the test below.
  for (unsigned char c : line) {
    if (c >= 0x80) out.push_back(static_cast<char>(format::kLiteral));
    out.push_back(static_cast<char>(c));
  }
  // The limit applies to the encoded size, prefixes included: 130 characters from 80h up take 260
  // bytes.
  if (out.size() > format::kMaxEncodedLine) throw std::runtime_error("fixture line too long");
  return out;
}

std::string BuildDocument(const DocumentPlan& plan) {
  // The builder lays out the file; the plan only chooses the code form of
  // the lines, so that the viewer's reading of plain codes is what is tested.
  std::vector<selfdoc::EncodedPage> pages;
  for (const auto& page : plan.pages) {
    selfdoc::EncodedPage& encoded = pages.emplace_back();
    for (const auto& line : page) {
      // Lines already in codes skip EncodeLine, and with it the length check there.
      std::string codes = plan.linesAreCodes ? line : EncodeLine(line);
      encoded.emplace_back(codes.begin(), codes.end());
    }
  }
  selfdoc::PackOptions options;
  options.title = plan.title1;
  options.subtitle = plan.title2;
  options.linesPerPage = plan.linesPerPage;
  options.margin = plan.printMargin;
  options.monoAttr = plan.monoAttr;
  options.colorAttr = plan.colorAttr;
  options.backgroundAttr = plan.backgroundAttr;
  options.startInViewer = plan.startInViewer;
  options.printAllowed = plan.printAllowed;
  options.residentAllowed = plan.residentAllowed;
  options.separatorRule = plan.separatorRule;
  options.fileName = plan.fileName;
  options.allowShortPages = true;
  const std::vector<uint8_t> image(plan.imageBytes, 0x90);
  std::vector<uint8_t> file = selfdoc::BuildDocumentFromEncoded(pages, options, image);
  // Zero is written too; only a negative value keeps what the builder stored. The low byte goes
  // first, so 300 (012Ch) becomes 2Ch, 01h.
  if (plan.pageRoom >= 0) {
    const size_t at = file.size() - format::kTrailerSize + format::trailer::PageRoom;
    file[at] = static_cast<uint8_t>(plan.pageRoom & 0xFF);
    file[at + 1] = static_cast<uint8_t>(plan.pageRoom >> 8);
  }
  return std::string(file.begin(), file.end());
}

std::string PackText(const std::string& name, const selfdoc::PackOptions& options) {
  const std::string path = std::string(SELFDOC_TEST_DATA) + "/texts/" + name;
  // Binary mode keeps line ends and control bytes as they are in the file on every host.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::vector<uint8_t> image(512, 0x90);
  std::vector<uint8_t> file = selfdoc::BuildDocument(text.str(), options, image);
  return std::string(file.begin(), file.end());
}

// Built by appending: GCC 12 at -O3 warns (-Wrestrict, a false positive)
// about the insertion at the front that "P" + std::string makes.
std::string NumberedLine(uint16_t page, uint16_t line) {
  std::string text = "P";
  text += std::to_string(page);
  text += " L";
  text += std::to_string(line);
  return text;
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

size_t TrailerOffset(const std::string& document) { return document.size() - format::kTrailerSize; }

uint32_t IndexOffset(const std::string& document) {
  const uint8_t* t = reinterpret_cast<const uint8_t*>(document.data()) + TrailerOffset(document);
  // Each byte is widened before its shift, because a top byte of 80h or more would overflow a
  // signed int.
  uint32_t position = static_cast<uint32_t>(t[84]) | (static_cast<uint32_t>(t[85]) << 8) |
                      (static_cast<uint32_t>(t[86]) << 16) | (static_cast<uint32_t>(t[87]) << 24);
  // The stored position counts from 1: 513 means offset 512.
  return position - 1;
}

}  // namespace fixture
