#include "document/file_io.h"

#include "platform/pc.h"

volatile uint16_t lastError = 0;

void SetDosError(uint16_t dosError) {
  static const uint8_t kFirstSix[6] = {54, 53, 76, 67, 75, 52};
  if (dosError == 0) return;
  if (dosError <= 6) {
    lastError = kFirstSix[dosError - 1];
  } else if (dosError == 15) {
    lastError = 68;
  } else {
    lastError = dosError;
  }
}

uint16_t FileOpenRead(const char* path) {
  lastError = 0;
  uint16_t handle = kNoHandle;
  uint16_t err = pc::DosOpen(path, 0, handle);
  if (err != 0) {
    SetDosError(err);
    return kNoHandle;
  }
  return handle;
}

uint16_t FileCreate(const char* path) {
  lastError = 0;
  uint16_t handle = kNoHandle;
  uint16_t err = pc::DosCreate(path, 0x20, handle);
  if (err != 0) {
    SetDosError(err);
    return kNoHandle;
  }
  return handle;
}

void FileClose(uint16_t& handle) {
  lastError = 0;
  if (handle == kNoHandle) return;
  SetDosError(pc::DosClose(handle));
  handle = kNoHandle;
}

uint32_t FileSeek(uint16_t handle, uint8_t whence, uint32_t offset) {
  lastError = 0;
  uint32_t pos = 0;
  SetDosError(pc::DosSeek(handle, whence, offset, pos));
  return pos;
}

uint16_t FileRead(uint16_t handle, void* buffer, uint16_t count) {
  lastError = 0;
  uint16_t got = 0;
  uint16_t err = pc::DosRead(handle, buffer, count, got);
  if (err != 0) {
    SetDosError(err);
    return 0;
  }
  if (got < count && lastError == 0) lastError = last_error::kShortRead;
  return got;
}

uint16_t FileReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count) {
  lastError = 0;
  uint16_t got = 0;
  uint16_t err = pc::DosReadFar(handle, seg, off, count, got);
  if (err != 0) {
    SetDosError(err);
    return 0;
  }
  if (got < count && lastError == 0) lastError = last_error::kShortRead;
  return got;
}

uint16_t FileWrite(uint16_t handle, const void* buffer, uint16_t count) {
  lastError = 0;
  uint16_t written = 0;
  uint16_t err = pc::DosWrite(handle, buffer, count, written);
  if (err != 0) {
    SetDosError(err);
    return 0;
  }
  if (written < count && lastError == 0) lastError = last_error::kShortWrite;
  return written;
}
