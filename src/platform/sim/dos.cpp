// The simulated PC's DOS dispatcher (INT 21h): one switch on AH, the break
// check DOS makes at the start of a call, and the end of the program. The
// functions themselves live by service: dos_files.cpp, dos_memory.cpp,
// dos_names.cpp.

#include "platform/sim/bios_data.h"
#include "platform/sim/machine.h"

namespace sim {

using pc::DosError;

// ---- The end of the program ------------------------------------------------

[[noreturn]] void Machine::DosExit(uint8_t code) {
  exitCode_ = code;
  // DOS closes every handle of the ending program.
  for (Handle& h : handles_) h = Handle{};
  throw ProgramExit{code};
}

// ---- The dispatcher (INT 21h) ----------------------------------------------

namespace {

// Ends a call as DOS does: carry and the error code in AX on failure.
void Finish(Registers& r, DosError err) {
  r.carry = err != DosError::None;
  if (r.carry) r.ax = static_cast<uint16_t>(err);
}

const char* NearName(const Registers& r) { return static_cast<const char*>(r.nearIn); }
char* NearOut(Registers& r) { return static_cast<char*>(r.nearOut); }

}  // namespace

void Machine::CheckBreak(uint8_t function, const Registers& r) {
  const bool fileCall = function >= 0x3C && function <= 0x42;
  const bool console = (function == 0x3F || function == 0x40) && IsConsole(r.bx);
  if (!console && !(breakChecking_ && fileCall)) return;
  const uint8_t flag = Peek(kBiosSeg, kBdaBreakFlag);
  if ((flag & 0x80) != 0) {
    Poke(kBiosSeg, kBdaBreakFlag, static_cast<uint8_t>(flag & 0x7F));
  } else if (!BufferEmpty() && (BufferPeek() & 0xFF) == 3) {
    BufferTake();
  } else {
    return;
  }
  for (char c : {'^', 'C', '\r', '\n'}) Teletype(static_cast<uint8_t>(c), ActivePage());
  Registers b;
  Interrupt(0x23, b);  // DOS's own handler does not come back
}

void Machine::DosService(Registers& r) {
  const uint8_t function = r.ah();
  ++counters_.dosCalls[function];
  CheckBreak(function, r);
  uint16_t value = 0;
  switch (function) {
    case 0x08: {  // a key into AL, read as DOS reads the console: INT 16h 00h
      Registers key;
      Interrupt(0x16, key);
      r.SetAl(key.al());
      break;
    }
    case 0x19:  // current drive in AL, 0 = A
      r.SetAl(static_cast<uint8_t>(names_.CurrentDrive() - 'A'));
      break;
    case 0x25:  // set vector AL to DS:DX
      SetVector(r.al(), r.ds, r.dx);
      break;
    case 0x33:  // break checking: AL 0 reads it into DL, AL 1 sets it from DL
      if (r.al() == 0) r.dx = static_cast<uint16_t>((r.dx & 0xFF00) | (breakChecking_ ? 1 : 0));
      if (r.al() == 1) breakChecking_ = (r.dx & 0xFF) != 0;
      break;
    case 0x30:  // version: AL major, AH minor
      r.ax = dosVersion_;
      break;
    case 0x35:  // vector AL in ES:BX
      r.es = static_cast<uint16_t>(Vector(r.al()) >> 16);
      r.bx = static_cast<uint16_t>(Vector(r.al()));
      break;
    case 0x3C:  // create DS:DX with attribute CX: handle in AX
      Finish(r, DosCreate(NearName(r), r.cx, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x3D:  // open DS:DX with access mode AL: handle in AX
      Finish(r, DosOpen(NearName(r), r.al(), value));
      if (!r.carry) r.ax = value;
      break;
    case 0x3E:  // close BX
      Finish(r, DosClose(r.bx));
      break;
    case 0x3F:  // read CX bytes of BX into DS:DX: count in AX
      Finish(r, DosRead(r.bx, r, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x40:  // write CX bytes of DS:DX to BX: count in AX
      Finish(r, DosWrite(r.bx, r.nearIn, r.cx, value));
      if (!r.carry) r.ax = value;
      break;
    case 0x42: {  // move BX's position by CX:DX from AL's origin: DX:AX
      uint32_t pos = 0;
      Finish(r, DosSeek(r.bx, r.al(), static_cast<uint32_t>(r.cx) << 16 | r.dx, pos));
      if (!r.carry) {
        r.dx = static_cast<uint16_t>(pos >> 16);
        r.ax = static_cast<uint16_t>(pos);
      }
      break;
    }
    case 0x47:  // current directory of drive DL into DS:SI
      Finish(r, names_.CurrentDirectory(static_cast<uint8_t>(r.dx), NearOut(r)));
      break;
    case 0x48: {  // allocate BX paragraphs: segment in AX, else largest in BX
      uint16_t seg = 0;
      Finish(r, DosAllocate(r.bx, seg, r.bx));
      if (!r.carry) r.ax = seg;
      break;
    }
    case 0x49:  // free the block at ES
      Finish(r, DosFree(r.es));
      break;
    case 0x4A:  // resize the block at ES to BX paragraphs, else largest in BX
      Finish(r, DosResize(r.es, r.bx, r.bx));
      break;
    case 0x4C:  // end the program with code AL
      DosExit(r.al());
    case 0x60:  // canonical form of DS:SI into ES:DI
      Finish(r, names_.TrueName(NearName(r), NearOut(r)));
      break;
    case 0x62:  // PSP segment in BX
      r.bx = kPsp;
      break;
    case 0x1A:  // the resident life's functions: resident.cpp
    case 0x2F:
    case 0x31:
    case 0x34:
    case 0x50:
    case 0x51:
    case 0x52: ResidentDosService(r); break;
    default:  // not offered: the function number is invalid
      Finish(r, DosError::InvalidFunction);
      break;
  }
}

}  // namespace sim
