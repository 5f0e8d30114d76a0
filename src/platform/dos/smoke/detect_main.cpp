// A DOS program of its own that runs the viewer's display detection on the
// real machine and prints what it found, the adapter code and the video
// segment of the quick probe, on one line:
//
//   ADAPTER nn PROBE xxxx
//
// The DOS end-to-end tests run it on each machine DOSBox emulates.
#include "app/program_start.h"
#include "platform/pc.h"
#include "screen/text_screen.h"

namespace {

void Print(const char* t) {
  uint16_t n = 0;
  while (t[n] != 0) ++n;
  uint16_t written = 0;
  pc::DosWrite(1, t, n, written);
}

void PrintNumber(uint16_t v, uint16_t base, uint16_t digits) {
  char out[6];
  for (uint16_t i = 0; i < digits; ++i) {
    uint16_t d = static_cast<uint16_t>(v % base);
    out[digits - 1 - i] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    v = static_cast<uint16_t>(v / base);
  }
  out[digits] = 0;
  Print(out);
}

}  // namespace

void ProgramStart() {
  AdapterCode code = DetectAdapter();
  Print("ADAPTER ");
  PrintNumber(code, 10, 2);
  Print(" PROBE ");
  PrintNumber(ProbeVideo(), 16, 4);
  Print("\r\n");
  pc::DosExit(0);
}
