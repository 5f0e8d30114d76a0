// What the simulated PC's BIOS services share inside the simulator: the
// layout of the BIOS data area, the text screen's geometry, the status
// ports.
#pragma once

#include <stdint.h>


namespace sim {

inline constexpr uint32_t kMemoryBytes = 0x100000;
inline constexpr uint16_t kBiosSeg = 0x0040;
inline constexpr uint16_t kBdaEquipment = 0x10;
inline constexpr uint16_t kBdaMemoryKb = 0x13;
inline constexpr uint16_t kBdaShiftFlags = 0x17;
inline constexpr uint16_t kBdaBreakFlag = 0x71;
inline constexpr uint16_t kBdaKeyHead = 0x1A;
inline constexpr uint16_t kBdaKeyTail = 0x1C;
inline constexpr uint16_t kBdaKeyBufferStart = 0x1E;
inline constexpr uint16_t kBdaKeyBufferEnd = 0x3E;
inline constexpr uint16_t kBdaMode = 0x49;
inline constexpr uint16_t kBdaColumns = 0x4A;
inline constexpr uint16_t kBdaPageLength = 0x4C;
inline constexpr uint16_t kBdaPageOffset = 0x4E;
inline constexpr uint16_t kBdaCursorPositions = 0x50;
inline constexpr uint16_t kBdaCursorShape = 0x60;
inline constexpr uint16_t kBdaActivePage = 0x62;
inline constexpr uint16_t kBdaCrtPort = 0x63;
inline constexpr uint16_t kBdaRows = 0x84;
inline constexpr uint16_t kBdaCharHeight = 0x85;
inline constexpr uint16_t kBdaKeyStartPtr = 0x80;
inline constexpr uint16_t kBdaKeyEndPtr = 0x82;
inline constexpr uint16_t kPageBytes = 4096;
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

inline constexpr uint16_t kMonoStatusPort = 0x3BA;
inline constexpr uint16_t kColourStatusPort = 0x3DA;

inline uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

}  // namespace sim
