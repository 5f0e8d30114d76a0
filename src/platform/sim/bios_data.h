// What the simulated PC's BIOS services share inside the simulator: the
// BIOS data area's fields and the status ports (their numbers from
// platform/pc_numbers.h), the text screen's geometry.
#pragma once

#include <stdint.h>

#include "platform/pc_numbers.h"

namespace sim {

// Gives the simulator typed, namespaced constants for the macros of pc_numbers.h, and adds the
// memory size, the text geometry and two helpers that split a word. The kBda values are offsets,
// not addresses: they go with kBiosSeg, as in CheckBreak's Peek(kBiosSeg, kBdaBreakFlag).
inline constexpr uint32_t kMemoryBytes = 0x100000;
inline constexpr uint16_t kBiosSeg = BDA_SEGMENT;
inline constexpr uint16_t kBdaEquipment = BDA_EQUIPMENT;
inline constexpr uint16_t kBdaMemoryKb = BDA_MEMORY_KB;
inline constexpr uint16_t kBdaShiftFlags = BDA_SHIFT_FLAGS;
inline constexpr uint16_t kBdaBreakFlag = BDA_BREAK_FLAG;
inline constexpr uint16_t kBdaKeyHead = BDA_KEY_HEAD;
inline constexpr uint16_t kBdaKeyTail = BDA_KEY_TAIL;
inline constexpr uint16_t kBdaKeyBufferStart = BDA_KEY_BUFFER_START;
// The end is exclusive: 3Eh - 1Eh = 20h bytes, which is 16 words.
inline constexpr uint16_t kBdaKeyBufferEnd = BDA_KEY_BUFFER_END;
inline constexpr uint16_t kBdaMode = BDA_VIDEO_MODE;
inline constexpr uint16_t kBdaColumns = BDA_COLUMNS;
inline constexpr uint16_t kBdaPageLength = BDA_PAGE_LENGTH;
inline constexpr uint16_t kBdaPageOffset = BDA_PAGE_OFFSET;
inline constexpr uint16_t kBdaCursorPositions = BDA_CURSOR_POSITIONS;
inline constexpr uint16_t kBdaCursorShape = BDA_CURSOR_SHAPE;
inline constexpr uint16_t kBdaActivePage = BDA_ACTIVE_PAGE;
inline constexpr uint16_t kBdaCrtPort = BDA_CRT_PORT;
inline constexpr uint16_t kBdaRows = BDA_ROWS;
inline constexpr uint16_t kBdaCharHeight = BDA_CHAR_HEIGHT;
inline constexpr uint16_t kBdaKeyStartPtr = BDA_KEY_START_PTR;
inline constexpr uint16_t kBdaKeyEndPtr = BDA_KEY_END_PTR;
// A page of 80 by 25 cells, each a character and an attribute byte, fills 4000 bytes; pages start
// 4096 bytes apart.
inline constexpr uint16_t kPageBytes = 4096;
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

inline constexpr uint16_t kMonoStatusPort = MONO_STATUS_PORT;
inline constexpr uint16_t kColourStatusPort = COLOUR_STATUS_PORT;

// For 1234h, Low gives 34h and High gives 12h.
inline uint8_t Low(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
inline uint8_t High(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

}  // namespace sim
