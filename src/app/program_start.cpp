#include "app/program_start.h"

#include "app/activation.h"
#include "app/hot_keys.h"
#include "base/bytes.h"
#include "base/text.h"
#include "document/document_file.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "platform/pc.h"
#include "platform/pc_numbers.h"
#include "resident/popup_kernel.h"

namespace {

constexpr uint16_t kPspEnvironment = PSP_ENVIRONMENT;
constexpr uint16_t kPspTailLength = PSP_TAIL_LENGTH;
constexpr uint16_t kPspTail = PSP_TAIL;
constexpr uint16_t kPathRoom = sizeof(documentPath);

// What the command line asks for: whether "TSR:" appears in the tail, in any
// letter case, and the hot key whose digit follows its colon (0 for anything
// else).
struct TsrSwitch {
  bool found = false;
  uint16_t hotKey = 0;
};

// Character i of the command tail, in upper case.
uint8_t TailChar(uint16_t psp, uint16_t i) {
  return UpperCase(pc::PeekByte(psp, static_cast<uint16_t>(kPspTail + i)));
}

TsrSwitch ReadCommandTail() {
  TsrSwitch result;
  uint16_t psp = pc::DosOwnPsp();
  uint16_t length = pc::PeekByte(psp, kPspTailLength);
  if (length > 127) length = 127;
  static const char kSwitch[] = "TSR:";
  for (uint16_t at = 0; at + 4 <= length; ++at) {
    uint16_t k = 0;
    while (k < 4 && TailChar(psp, static_cast<uint16_t>(at + k)) == kSwitch[k]) ++k;
    if (k < 4) continue;
    result.found = true;
    if (at + 4 < length)
      result.hotKey = HotKeyOfDigit(TailChar(psp, static_cast<uint16_t>(at + 4)));
    break;
  }
  return result;
}

[[noreturn]] void EndProgram() { pc::DosExit(0); }

}  // namespace

bool FindOwnPath(char* out) {
  out[0] = 0;
  uint8_t major = static_cast<uint8_t>(pc::DosVersion());
  if (major < 3) return false;
  uint16_t env = pc::PeekWord(pc::DosOwnPsp(), kPspEnvironment);
  // The NAME=value strings end with an empty string: two NULs in a row. A
  // damaged block without them is not scanned past its 32 KB limit.
  uint16_t off = 0;
  for (;;) {
    if (off >= 0x7FFE) return false;
    if (pc::PeekByte(env, off) == 0 && pc::PeekByte(env, static_cast<uint16_t>(off + 1)) == 0)
      break;
    ++off;
  }
  off = static_cast<uint16_t>(off + 4);  // the two NULs and the string count
  uint16_t n = 0;
  for (;;) {
    char c = static_cast<char>(pc::PeekByte(env, static_cast<uint16_t>(off + n)));
    if (c == 0) break;
    if (n + 1 >= kPathRoom) {  // longer than DOS allows: no usable path
      out[0] = 0;
      return false;
    }
    out[n++] = c;
  }
  out[n] = 0;
  return n != 0;
}

void ProgramStart() {
  StartOpenDocument();
  LocateDosFlags();
  // Ctrl+C and Ctrl+Break must not end the program behind the reader's
  // back: from here to the end of the run they do nothing of their own.
  pc::HookBreak();
  FindOwnPath(documentPath);
  WriteStdoutLine(ResidentId);

  TsrSwitch tsr = ReadCommandTail();
  program.residentRequest = tsr.hotKey;

  if (!OpenDocument()) EndProgram();

  if (tsr.found && document.trailer.ResidentAllowed == 0) {
    CloseDocumentFile();
    WriteStdout("\r\n");
    EndWithLine("TSR option has been disabled.", 0);
  }

  CloseDocumentFile();

  if (!AllocatePageIndex(document.trailer.PageCount)) {
    EndWithLine(NotEnoughMemory, 0);
  }

  // The activation (screen, menu and viewer) follows here.
  ActivationStart();
}
