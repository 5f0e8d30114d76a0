/*
 * Wraps the DOS file calls so that callers get plain values and find the cause of a failure in one
 * shared variable. Each wrapper clears lastError, makes its DOS call and hands a failure to
 * SetDosError. The code describes the latest operation alone, so read it before the next one, even
 * a FileClose.
 */
#include "document/file_io.h"

#include "platform/pc.h"

// Volatile because the INT 24h handler can store here during a DOS call, so tests after the call
// must reload it.
volatile uint16_t lastError = 0;

void SetDosError(pc::DosError dosError) {
  // The program's own numbers for DOS's first six errors and for an
  // invalid drive; every other code keeps its DOS number.
  static const uint8_t kFirstSix[6] = {54, 53, 76, 67, 75, 52};
  const auto code = static_cast<uint16_t>(dosError);
  // Success must not touch lastError, or a critical error stored during the call would be lost.
  if (dosError == pc::DosError::None) return;
  if (code <= 6) {
    // DOS error 2 takes kFirstSix[1], so lastError becomes 53.
    lastError = kFirstSix[code - 1];
  } else if (dosError == pc::DosError::InvalidDrive) {
    lastError = 68;
  } else {
    lastError = code;
  }
}

uint16_t FileOpenRead(const char* path) {
  lastError = 0;
  uint16_t handle = kNoHandle;
  pc::DosError err = pc::DosOpen(path, 0, handle);
  if (err != pc::DosError::None) {
    SetDosError(err);
    return kNoHandle;
  }
  return handle;
}

uint16_t FileCreate(const char* path) {
  lastError = 0;
  uint16_t handle = kNoHandle;
  pc::DosError err = pc::DosCreate(path, 0x20, handle);
  if (err != pc::DosError::None) {
    SetDosError(err);
    return kNoHandle;
  }
  return handle;
}

void FileClose(uint16_t& handle) {
  lastError = 0;
  if (handle == kNoHandle) return;
  SetDosError(pc::DosClose(handle));
  // The handle is dropped even when the close failed, so a repeated FileClose does nothing.
  handle = kNoHandle;
}

uint32_t FileSeek(uint16_t handle, uint8_t whence, uint32_t offset) {
  lastError = 0;
  uint32_t pos = 0;
  SetDosError(pc::DosSeek(handle, whence, offset, pos));
  // Zero is also a valid position, so only lastError tells a failed seek apart.
  return pos;
}

uint16_t FileRead(uint16_t handle, void* buffer, uint16_t count) {
  lastError = 0;
  uint16_t got = 0;
  pc::DosError err = pc::DosRead(handle, buffer, count, got);
  if (err != pc::DosError::None) {
    SetDosError(err);
    return 0;
  }
  // DOS reports no error at end of file: asking for 512 bytes and getting 100 returns 100 with
  // code 62. A code the handler already stored is kept.
  if (got < count && lastError == 0) lastError = last_error::kShortRead;
  return got;
}

uint16_t FileReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count) {
  lastError = 0;
  uint16_t got = 0;
  pc::DosError err = pc::DosReadFar(handle, seg, off, count, got);
  if (err != pc::DosError::None) {
    SetDosError(err);
    return 0;
  }
  if (got < count && lastError == 0) lastError = last_error::kShortRead;
  return got;
}

uint16_t FileWrite(uint16_t handle, const void* buffer, uint16_t count) {
  lastError = 0;
  uint16_t written = 0;
  pc::DosError err = pc::DosWrite(handle, buffer, count, written);
  if (err != pc::DosError::None) {
    SetDosError(err);
    return 0;
  }
  // A full disk shows up as a short count without a DOS error.
  if (written < count && lastError == 0) lastError = last_error::kShortWrite;
  return written;
}
