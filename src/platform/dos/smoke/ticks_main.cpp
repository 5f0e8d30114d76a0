// A DOS program of its own that prints the BIOS tick count (0040:006C, 18.2
// ticks a second) as a decimal number on one line. Benchmarks run it before
// and after the program they measure.
#include "app/program_start.h"
#include "platform/pc.h"

void ProgramStart() {
  uint32_t ticks = pc::PeekWord(0x40, 0x6C) | (static_cast<uint32_t>(pc::PeekWord(0x40, 0x6E)) << 16);
  char out[14];
  int n = 12;
  out[12] = '\r';
  out[13] = '\n';
  do {
    out[--n] = static_cast<char>('0' + ticks % 10);
    ticks /= 10;
  } while (ticks != 0);
  uint16_t written = 0;
  pc::DosWrite(1, out + n, static_cast<uint16_t>(14 - n), written);
  pc::DosExit(0);
}
