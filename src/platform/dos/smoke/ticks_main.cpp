// A DOS program of its own that prints the BIOS tick count (0040:006C, 18.2
// ticks a second) as a decimal number on one line. Benchmarks run it before
// and after the program they measure.
//
//   TICKS      the tick count
//   TICKS /M   sets timer channel 0 to mode 2 (rate generator) with the
//              BIOS's own divisor 65536, so that its counter runs down once
//              per tick and can be read as the fraction of the tick gone by;
//              prints nothing
//   TICKS /F   the tick count, a blank and the fraction of the current tick
//              in 1/65536 (needs /M first)
#include "app/program_start.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kPitCounter0 = 0x40;
constexpr uint16_t kPicCommand = 0x20;

uint16_t AppendDecimal(char* out, uint16_t at, uint32_t value) {
  char digits[10];
  uint16_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n != 0) out[at++] = digits[--n];
  return at;
}

uint32_t BiosTicks() {
  return pc::PeekWord(0x40, 0x6C) | (static_cast<uint32_t>(pc::PeekWord(0x40, 0x6E)) << 16);
}

// The option letter after a slash in the command tail, upper-cased, or 0.
char Option() {
  uint16_t psp = pc::DosOwnPsp();
  uint8_t n = pc::PeekByte(psp, 0x80);
  for (uint16_t i = 0; i + 1 < n; ++i) {
    if (pc::PeekByte(psp, static_cast<uint16_t>(0x81 + i)) == '/') {
      return static_cast<char>(pc::PeekByte(psp, static_cast<uint16_t>(0x82 + i)) & 0xDF);
    }
  }
  return 0;
}

}  // namespace

void ProgramStart() {
  char option = Option();
  if (option == 'M') {
    pc::DisableInterrupts();
    pc::OutPort(kPitControl, 0x34);  // channel 0, low then high byte, mode 2
    pc::OutPort(kPitCounter0, 0);
    pc::OutPort(kPitCounter0, 0);
    pc::EnableInterrupts();
    pc::DosExit(0);
  }
  pc::DisableInterrupts();
  pc::OutPort(kPitControl, 0x00);  // latch channel 0
  uint16_t low = pc::InPort(kPitCounter0);
  uint16_t count = static_cast<uint16_t>(low | (pc::InPort(kPitCounter0) << 8));
  uint32_t ticks = BiosTicks();
  pc::OutPort(kPicCommand, 0x0A);  // next read: the interrupt request register
  bool timerPending = (pc::InPort(kPicCommand) & 1) != 0;
  pc::EnableInterrupts();
  // The counter runs down from 65536 (read as 0); what has gone by of the
  // tick is 65536 minus the count. A tick that ended while interrupts were
  // off is not counted by the BIOS yet.
  uint16_t fraction = static_cast<uint16_t>(0u - count);
  if (timerPending && fraction < 0x8000u) ++ticks;

  char out[24];
  uint16_t n = AppendDecimal(out, 0, ticks);
  if (option == 'F') {
    out[n++] = ' ';
    n = AppendDecimal(out, n, fraction);
  }
  out[n++] = '\r';
  out[n++] = '\n';
  uint16_t written = 0;
  pc::DosWrite(1, out, n, written);
  pc::DosExit(0);
}
