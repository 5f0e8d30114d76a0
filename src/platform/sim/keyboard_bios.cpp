// The simulated PC's keyboard BIOS (INT 16h): the buffer in the BIOS data
// area, the test's script of keys, the break key, and the one rule by
// which a poll of an empty keyboard is waiting or busy (run.h).
#include "platform/sim/machine.h"

#include "platform/sim/bios_data.h"
#include "platform/sim/key_feed.h"

namespace sim {

// ---- Key codes -------------------------------------------------------------

uint8_t ScanCodeOf(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  static const char top[] = "1234567890-=";
  static const char topShift[] = "!@#$%^&*()_+";
  static const char q[] = "qwertyuiop[]";
  static const char qShift[] = "QWERTYUIOP{}";
  static const char a[] = "asdfghjkl;'`";
  static const char aShift[] = "ASDFGHJKL:\"~";
  static const char z[] = "zxcvbnm,./";
  static const char zShift[] = "ZXCVBNM<>?";
  for (int i = 0; i < 12; ++i) {
    if (c == top[i] || c == topShift[i]) return static_cast<uint8_t>(0x02 + i);
    if (c == q[i] || c == qShift[i]) return static_cast<uint8_t>(0x10 + i);
    if (c == a[i] || c == aShift[i]) return static_cast<uint8_t>(0x1E + i);
  }
  for (int i = 0; i < 10; ++i) {
    if (c == z[i] || c == zShift[i]) return static_cast<uint8_t>(0x2C + i);
  }
  switch (c) {
    case 8: return 0x0E;   // Backspace
    case 9: return 0x0F;   // Tab
    case 13: return 0x1C;  // Enter
    case 10: return 0x1C;  // Ctrl+Enter
    case 27: return 0x01;  // Esc
    case 32: return 0x39;  // Space
    case '\\':
    case '|': return 0x2B;
    case 127: return 0x0E;  // Ctrl+Backspace
    default: break;
  }
  // Ctrl+A .. Ctrl+Z give 1..26 with the letter's scan code.
  if (c >= 1 && c <= 26) return ScanCodeOf(static_cast<uint8_t>('a' + c - 1));
  return 0;
}

namespace {
void KeyBytes(int16_t keyCode, uint8_t& character, uint8_t& scan) {
  if (keyCode > 0) {
    character = static_cast<uint8_t>(keyCode);
    scan = ScanCodeOf(character);
  } else {
    character = 0;
    scan = static_cast<uint8_t>(-keyCode);
  }
}
}  // namespace

// ---- The buffer ------------------------------------------------------------

bool Machine::BufferEmpty() const {
  return PeekWord(kBiosSeg, kBdaKeyHead) == PeekWord(kBiosSeg, kBdaKeyTail);
}

uint16_t Machine::BufferPeek() const { return PeekWord(kBiosSeg, PeekWord(kBiosSeg, kBdaKeyHead)); }

uint16_t Machine::BufferTake() {
  uint16_t head = PeekWord(kBiosSeg, kBdaKeyHead);
  uint16_t key = PeekWord(kBiosSeg, head);
  head = static_cast<uint16_t>(head + 2);
  if (head >= PeekWord(kBiosSeg, kBdaKeyEndPtr)) head = PeekWord(kBiosSeg, kBdaKeyStartPtr);
  PokeWord(kBiosSeg, kBdaKeyHead, head);
  return key;
}

bool Machine::BufferPut(uint16_t key) {
  uint16_t tail = PeekWord(kBiosSeg, kBdaKeyTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= PeekWord(kBiosSeg, kBdaKeyEndPtr)) next = PeekWord(kBiosSeg, kBdaKeyStartPtr);
  if (next == PeekWord(kBiosSeg, kBdaKeyHead)) return false;  // one slot stays free: 15 keys
  PokeWord(kBiosSeg, tail, key);
  PokeWord(kBiosSeg, kBdaKeyTail, next);
  return true;
}

size_t Machine::BufferedKeys() const {
  uint16_t head = PeekWord(kBiosSeg, kBdaKeyHead);
  uint16_t tail = PeekWord(kBiosSeg, kBdaKeyTail);
  uint16_t size = static_cast<uint16_t>(PeekWord(kBiosSeg, kBdaKeyEndPtr) -
                                        PeekWord(kBiosSeg, kBdaKeyStartPtr));
  return static_cast<size_t>((tail + size - head) % size) / 2;
}

bool Machine::StoreKey(uint8_t character, uint8_t scan) {
  return BufferPut(static_cast<uint16_t>(scan << 8 | character));
}

bool Machine::StoreKeyCode(int16_t keyCode) {
  uint8_t c = 0;
  uint8_t s = 0;
  KeyBytes(keyCode, c, s);
  return StoreKey(c, s);
}

// ---- The script ------------------------------------------------------------

void Machine::AddKey(int16_t keyCode) {
  ScriptItem item;
  KeyBytes(keyCode, item.character, item.scan);
  script_.push_back(item);
}

void Machine::AddKeys(std::initializer_list<int16_t> keyCodes) {
  for (int16_t k : keyCodes) AddKey(k);
}

void Machine::AddRawKey(uint8_t character, uint8_t scan) {
  script_.push_back(ScriptItem{false, character, scan});
}

void Machine::AddSnapshot() { script_.push_back(ScriptItem{true, 0, 0}); }

void Machine::PressCtrlBreak() {
  PokeWord(kBiosSeg, kBdaKeyHead, PeekWord(kBiosSeg, kBdaKeyTail));
  Poke(kBiosSeg, kBdaBreakFlag, static_cast<uint8_t>(Peek(kBiosSeg, kBdaBreakFlag) | 0x80));
  Registers r;
  Interrupt(0x1B, r);
  BufferPut(0x0000);
}

// ---- Waiting or busy -------------------------------------------------------

bool Machine::FeedEmptyBuffer(uint8_t ah, bool reading) {
  // The one rule of run.h: a second empty poll with nothing done since
  // the first, or a read from an empty buffer, is the program waiting.
  ++emptyPolls_;
  const bool waiting = reading || emptyPolls_ >= kPollsThatShowAWait;
  if (emptyPolls_ > 1) ++pollsShowingTheWait_[static_cast<uint16_t>(0x16 << 8 | ah)];
  FeedAnswer answer = FeedAnswer::Nothing();
  if (!script_.empty()) {
    ScriptItem item = script_.front();
    script_.pop_front();
    if (item.snapshot) {
      snapshots_.push_back(CaptureScreen());
      return false;
    }
    answer = FeedAnswer::Key(0);
    BufferPut(static_cast<uint16_t>(item.scan << 8 | item.character));
  } else if (feed_ != nullptr) {
    answer = waiting ? feed_->WhenWaiting(*this) : feed_->WhenBusy(*this);
    if (answer.kind == FeedAnswer::Kind::Key) StoreKeyCode(answer.key);
  } else if (waiting) {
    answer = FeedAnswer::Stop();
  }
  switch (answer.kind) {
    case FeedAnswer::Kind::Key:
      NoteIo();  // a key starts the program's next piece of work
      return true;
    case FeedAnswer::Kind::Nothing: return false;
    case FeedAnswer::Kind::Stop: break;
  }
  throw RunStopped{};
}

Counters Machine::CountersAtWaitStart() const {
  Counters c = counters_;
  for (const auto& [key, count] : pollsShowingTheWait_) c.biosCalls[key] -= count;
  return c;
}

// ---- The service (INT 16h) -------------------------------------------------

void Machine::KeyboardService(Registers& r) {
  const uint8_t ah = High(r.ax);
  ++counters_.biosCalls[static_cast<uint16_t>(0x16 << 8 | ah)];
  switch (ah) {
    case 0x00:  // read a key, waiting for one
    case 0x10:
      while (BufferEmpty()) FeedEmptyBuffer(ah, true);
      r.ax = BufferTake();
      break;
    case 0x01:  // key status: ZF set when none, else AX = the next key
    case 0x11:
      if (BufferEmpty()) FeedEmptyBuffer(ah, false);
      r.zero = BufferEmpty();
      if (!r.zero) r.ax = BufferPeek();
      break;
    case 0x02:  // shift flags in AL
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | Peek(kBiosSeg, kBdaShiftFlags));
      break;
    case 0x05:  // store CX in the buffer: AL 0 stored, 1 buffer full
      r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | (BufferPut(r.cx) ? 0 : 1));
      break;
    default: break;
  }
}

}  // namespace sim
