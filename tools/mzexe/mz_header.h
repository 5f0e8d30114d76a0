// The MZ executable header for a flat real-mode image that needs no
// relocations: the image is loaded at PSP + 10h, code first, with the data
// segment and stack at a paragraph behind it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mzexe {

// Where things are in the flat image, as the linker placed them.
struct ImageLayout {
  uint32_t imageBytes = 0;      // code, padding and initialised data
  uint16_t entryOffset = 0;     // IP, in the code segment (CS = 0)
  uint16_t stackParagraph = 0;  // SS relative to the load segment
  uint32_t stackTop = 0;        // SP, offset in SS
};

// The header's 28 bytes padded to two paragraphs.
constexpr unsigned kHeaderBytes = 32;
using HeaderBytes = std::array<uint8_t, kHeaderBytes>;

struct MzHeader {
  HeaderBytes bytes{};
  // Paragraphs beyond the loaded image (.bss and stack): min = max alloc.
  uint16_t extraParagraphs = 0;
  // What DOS gives the program: PSP, image and extra, in paragraphs.
  uint32_t programParagraphs = 0;
};

// Builds the header, or returns false with a reason in error when the
// layout cannot be described (image over 640 KB or past the stack's top, a
// stack segment outside the image, an SP beyond 64 KB).
bool BuildMzHeader(const ImageLayout& layout, MzHeader& out, std::string& error);

}  // namespace mzexe
