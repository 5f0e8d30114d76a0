// File services with the program-wide last-error code.
//
// Every operation clears the code as it begins and leaves it non-zero when
// it fails: DOS errors 1-6 become 54, 53, 76, 67, 75, 52, error 15 becomes
// 68, others keep their number; a short read gives 62, a short write 61. A
// critical error caught by the program's INT 24h handler stores 71 while the
// call runs; since the operation never clears the code after its DOS call,
// that 71 survives to the caller.
#pragma once

#include <stdint.h>

#include "platform/pc.h"
#include "platform/pc_numbers.h"

extern volatile uint16_t lastError;

namespace last_error {
constexpr uint16_t kShortRead = 62;
constexpr uint16_t kShortWrite = 61;
constexpr uint16_t kCriticalError = CRITICAL_ERROR_CODE;  // stored by the INT 24h handler
}  // namespace last_error

// Stores the mapped code of a DOS error (None stores nothing).
void SetDosError(pc::DosError dosError);

// The handle value that no open file has; closing it does nothing.
constexpr uint16_t kNoHandle = 0xFFFF;

uint16_t FileOpenRead(const char* path);  // handle or kNoHandle
uint16_t FileCreate(const char* path);    // archive attribute
void FileClose(uint16_t& handle);         // sets handle to kNoHandle
uint32_t FileSeek(uint16_t handle, uint8_t whence, uint32_t offset);
uint16_t FileRead(uint16_t handle, void* buffer, uint16_t count);
uint16_t FileReadFar(uint16_t handle, uint16_t seg, uint16_t off, uint16_t count);
uint16_t FileWrite(uint16_t handle, const void* buffer, uint16_t count);
