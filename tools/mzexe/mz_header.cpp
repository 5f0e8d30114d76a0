#include "mz_header.h"

namespace mzexe {

namespace {

constexpr uint32_t kParagraph = 16;
constexpr uint32_t kPage = 512;
constexpr uint32_t kPspParagraphs = 16;
constexpr uint32_t kConventionalBytes = 640u * 1024u;

void Put16(HeaderBytes& b, unsigned at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

uint32_t Paragraphs(uint32_t bytes) { return (bytes + kParagraph - 1) / kParagraph; }

}  // namespace

bool BuildMzHeader(const ImageLayout& layout, MzHeader& out, std::string& error) {
  if (layout.imageBytes == 0 || layout.imageBytes > kConventionalBytes) {
    error = "image size " + std::to_string(layout.imageBytes) + " is not between 1 byte and 640 KB";
    return false;
  }
  if (layout.stackTop == 0 || layout.stackTop > 0xFFFE || (layout.stackTop & 1) != 0) {
    error = "stack top " + std::to_string(layout.stackTop) + " is not an even offset below 64 KB";
    return false;
  }
  uint32_t stackBase = static_cast<uint32_t>(layout.stackParagraph) * kParagraph;
  if (stackBase > layout.imageBytes) {
    error = "stack segment lies behind the image";
    return false;
  }
  uint32_t endBytes = stackBase + layout.stackTop;
  if (endBytes < layout.imageBytes) {
    error = "stack top lies inside the initialised image";
    return false;
  }
  uint32_t imageParagraphs = Paragraphs(layout.imageBytes);
  uint32_t extra = Paragraphs(endBytes) - imageParagraphs;
  // A maximum of 0 asks DOS to load the program high, at the top of memory:
  // ask for one paragraph at least.
  if (extra == 0) extra = 1;
  if (extra > 0xFFFF) {
    error = "memory beyond the image exceeds 65535 paragraphs";
    return false;
  }

  uint32_t fileBytes = kHeaderBytes + layout.imageBytes;
  uint32_t pages = (fileBytes + kPage - 1) / kPage;
  uint32_t lastPageBytes = fileBytes % kPage;  // 0: the last page is full

  HeaderBytes& b = out.bytes;
  b.fill(0);
  b[0] = 'M';
  b[1] = 'Z';
  Put16(b, 0x02, lastPageBytes);
  Put16(b, 0x04, pages);
  Put16(b, 0x06, 0);                          // relocations
  Put16(b, 0x08, kHeaderBytes / kParagraph);  // header paragraphs
  Put16(b, 0x0A, extra);                      // min alloc
  Put16(b, 0x0C, extra);                      // max alloc: exactly what is needed
  Put16(b, 0x0E, layout.stackParagraph);      // SS
  Put16(b, 0x10, layout.stackTop);            // SP
  Put16(b, 0x12, 0);                          // checksum, unused by DOS
  Put16(b, 0x14, layout.entryOffset);         // IP
  Put16(b, 0x16, 0);                          // CS
  Put16(b, 0x18, 0x1C);                       // relocation table offset
  Put16(b, 0x1A, 0);                          // overlay number

  out.extraParagraphs = static_cast<uint16_t>(extra);
  out.programParagraphs = kPspParagraphs + imageParagraphs + extra;
  return true;
}

}  // namespace mzexe
