// Turns a DOSTEST snapshot (4,000 bytes of text video memory and the BIOS
// cursor words, tools/dostest/README.md) into the golden-screen text that the
// host tests use (tests/support/screen_golden.h), so that a screen taken in
// DOSBox and one taken on the simulated PC read, and compare, the same.
//
//   dos_snapshot_text SNAP01.BIN > screen.txt
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "tests/support/screen_golden.h"

namespace {

constexpr std::size_t kVideoBytes = 4000;
constexpr std::size_t kSnapshotBytes = kVideoBytes + 6;

sim::Screen ScreenOf(const std::vector<uint8_t>& snap) {
  sim::Screen screen;
  for (std::size_t i = 0; i < kVideoBytes; ++i) screen.bytes[i] = snap[i];
  // 0040:0050 holds the column, then the row; 0040:0060 the end line, then
  // the start line: the same words as INT 10h function 03h gives in DX, CX.
  uint8_t column = snap[kVideoBytes];
  uint8_t row = snap[kVideoBytes + 1];
  uint8_t endLine = snap[kVideoBytes + 2];
  uint8_t startLine = snap[kVideoBytes + 3];
  screen.cursorPosition = static_cast<uint16_t>(row << 8 | column);
  screen.cursorShape = static_cast<uint16_t>(startLine << 8 | endLine);
  return screen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dos_snapshot_text SNAPnn.BIN\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> snap((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (snap.size() != kSnapshotBytes) {
    std::fprintf(stderr, "%s: %zu bytes, a snapshot has %zu\n", argv[1], snap.size(),
                 kSnapshotBytes);
    return 1;
  }
  std::string text = golden::Render(ScreenOf(snap));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
