// Documents for host tests, laid out by the builder's library from a plan
// that sets every trailer field. Lines are code page 437 bytes; each is
// stored in the plainest valid code form (one code per character, FC before
// characters 80h..FFh), which the viewer must read like any other. Broken
// documents start from a built one and damage its bytes (TrailerOffset,
// IndexOffset).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "document/format.h"
#include "tools/selfdoc/builder.h"

namespace fixture {

struct DocumentPlan {
  std::vector<std::vector<std::string>> pages;  // lines of each page
  uint16_t linesPerPage = 60;
  std::string title1 = "Test Document";
  std::string title2 = "";
  uint16_t printMargin = 0;
  uint16_t monoAttr = 0x07;
  uint16_t colorAttr = 0x1F;
  uint16_t backgroundAttr = 0x17;
  bool startInViewer = false;
  bool printAllowed = true;
  bool residentAllowed = true;
  bool separatorRule = false;
  std::string fileName = "DOC.EXE";
  size_t imageBytes = 512;  // stands in for the viewer's program image
  // The trailer's PageRoom: -1 records the room pack computes; any other
  // value is stored as it stands (0: none recorded).
  int32_t pageRoom = -1;
  // The lines are already in the stored codes and are stored byte for byte.
  bool linesAreCodes = false;
};

// The encoded form of one line (at most 255 bytes for the lines tests use).
std::string EncodeLine(const std::string& line);

// The whole file: image filler, blocks, index, trailer. A plan the builder
// refuses (a title over 35 characters, more lines on a page than the page
// length...) throws its BuildError.
std::string BuildDocument(const DocumentPlan& plan);

// The document `selfdoc pack` makes of tests/data/texts/<name> with the
// options, as the DOS end-to-end cases pack it, so that a host test can
// show the same screens of the same document.
std::string PackText(const std::string& name, const selfdoc::PackOptions& options);

// A document of `pages` pages whose line k of page p reads "P<p> L<k>",
// every page holding all L lines.
DocumentPlan NumberedDocument(uint16_t pages, uint16_t linesPerPage);

// Where the trailer and index of a built document lie, for tests that damage
// them.
size_t TrailerOffset(const std::string& document);
uint32_t IndexOffset(const std::string& document);  // 0-based

// The text of line k (1-based) of page p in a NumberedDocument.
std::string NumberedLine(uint16_t page, uint16_t line);

}  // namespace fixture
