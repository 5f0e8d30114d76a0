// The DOS memory the viewer holds while it shows a document of 100 pages of
// 60 lines: the program block the stub's MZ header asks for (PSP, image,
// .bss and stack) plus the blocks the core allocates at start (screen save
// buffer, page index, page window; a block buffer only for documents that
// record no room), counted on the simulated PC. Two documents: the
// benchmark document of 40-75-column lines, and the same number of lines of
// exactly 80 columns, where the page window is largest.
//
//   viewer_memory_bench [path/to/viewer.exe [ceiling-bytes [manual.txt]]]
//
// With a ceiling it fails (exit status 1) when the memory held for the
// 100-page document passes it: the build's check that the footprint does
// not grow unseen (the ctest viewer_memory_ceiling). With the bundled
// manual's text it shows that document's figure too.
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/program_start.h"
#include "app/program_state.h"
#include "platform/sim/machine.h"
#include "platform/sim/run.h"
#include "tests/support/doc_fixture.h"
#include "tools/selfdoc/builder.h"

namespace {

// A realistic page: lines of 40 to 75 characters of prose, some blank.
fixture::DocumentPlan HundredPages() {
  fixture::DocumentPlan plan;
  plan.linesPerPage = 60;
  const std::string words =
      "the reader scrolls through pages of text with the cursor keys and jumps to a page by "
      "number ";
  for (int p = 1; p <= 100; ++p) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 60; ++k) {
      if (k % 9 == 0) {
        lines.push_back("");
        continue;
      }
      size_t length = 40 + static_cast<size_t>((p * 7 + k * 13) % 36);
      std::string line;
      while (line.size() < length) line += words;
      lines.push_back(line.substr(0, length));
    }
    plan.pages.push_back(lines);
  }
  return plan;
}

// 100 pages of 60 lines of exactly 80 columns of prose.
fixture::DocumentPlan HundredWidePages() {
  fixture::DocumentPlan plan;
  plan.linesPerPage = 60;
  const std::string words =
      "every line of this page is exactly eighty columns wide, as wide as the screen ";
  for (int p = 1; p <= 100; ++p) {
    std::vector<std::string> lines;
    for (int k = 1; k <= 60; ++k) {
      std::string line;
      while (line.size() < 80 + static_cast<size_t>(k)) line += words;
      lines.push_back(line.substr(static_cast<size_t>(k), 80));
    }
    plan.pages.push_back(lines);
  }
  return plan;
}

uint32_t StubParagraphs(const std::string& path, size_t& fileBytes) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  fileBytes = b.size();
  if (b.size() < 28 || b[0] != 'M' || b[1] != 'Z') return 0;
  auto w = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
  uint32_t lastPage = w(2), pages = w(4), headerParas = w(8), minAlloc = w(10);
  uint32_t imageBytes = (pages - (lastPage ? 1 : 0)) * 512 + lastPage - headerParas * 16;
  return 16 + (imageBytes + 15) / 16 + minAlloc;
}

// The paragraphs of the DOS blocks the viewer allocated while it shows the
// document (after "1" and one page down).
uint32_t ViewerBlocks(const std::string& document) {
  sim::Machine machine;
  ResetProgramState();
  machine.AddFile("C:\\DOC.EXE", document);
  machine.AddKeys({'1', -81});  // view the document, one page down
  sim::RunResult run = sim::Run(machine, ProgramStart);
  if (run.ended) {
    fprintf(stderr, "the program ended (exit code %d) before viewing\n", run.exitCode);
    return 0;
  }
  uint32_t allocated = 0;
  for (const auto& block : machine.MemoryBlocks()) {
    if (block.owner != 0 && block.mcbSegment + 1 != sim::Machine::kPsp &&
        block.mcbSegment + 1 != sim::Machine::kEnvironment) {
      allocated += block.paragraphs;
    }
  }
  return allocated;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t allocated = ViewerBlocks(fixture::BuildDocument(HundredPages()));
  if (allocated == 0) return 1;
  printf("blocks allocated by the viewer: %u paragraphs (%u bytes)\n", allocated, allocated * 16);
  if (argc <= 1) return 0;

  size_t fileBytes = 0;
  uint32_t stub = StubParagraphs(argv[1], fileBytes);
  uint32_t held = (stub + allocated) * 16;
  printf("stub file: %zu bytes; program block: %u paragraphs (%u bytes)\n", fileBytes, stub,
         stub * 16);
  printf("DOS memory held while viewing 100 pages of 60 lines: %u bytes\n", held);
  uint32_t wideBlocks = ViewerBlocks(fixture::BuildDocument(HundredWidePages()));
  printf(
      "DOS memory held while viewing 100 pages of 60 lines of 80 columns: %u bytes (blocks %u "
      "bytes)\n",
      (stub + wideBlocks) * 16, wideBlocks * 16);
  if (argc > 3) {
    std::ifstream in(argv[3], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    selfdoc::PackOptions options;
    std::vector<uint8_t> manual = selfdoc::BuildDocument(text, options, {});
    uint32_t manualBlocks = ViewerBlocks(std::string(manual.begin(), manual.end()));
    printf("DOS memory held while viewing %s: %u bytes (blocks %u bytes)\n", argv[3],
           (stub + manualBlocks) * 16, manualBlocks * 16);
  }
  if (argc > 2) {
    uint32_t ceiling = static_cast<uint32_t>(std::stoul(argv[2]));
    if (held > ceiling) {
      fprintf(stderr, "viewer_memory_bench: %u bytes held, above the ceiling of %u\n", held,
              ceiling);
      return 1;
    }
  }
  return 0;
}
