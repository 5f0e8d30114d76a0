#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "elf_symbols.h"
#include "mz_header.h"

namespace {

uint32_t Field(const mzexe::HeaderBytes& b, unsigned at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}

struct HeaderCase {
  const char* name;
  mzexe::ImageLayout layout;
  uint32_t lastPageBytes;
  uint32_t pages;
  uint32_t extraParagraphs;
  uint32_t programParagraphs;
};

// File size = 32 header bytes + image; extra = paragraphs to the stack's top
// minus the image's paragraphs; program = PSP (16) + image + extra.
// clang-format off
const HeaderCase kHeaderCases[] = {
    // 480 + 32 = 512: one full page, last-page count 0.
    {"OnePageExactly", {480, 0x80, 20, 0x1000}, 0, 1, (320 + 0x1000) / 16 - 30, 16 + 30 + (4416 / 16 - 30)},
    // 481 + 32 = 513: a second page with one byte.
    {"OneByteIntoSecondPage", {481, 0x80, 20, 0x1000}, 1, 2, (320 + 0x1000) / 16 - 31, 16 + 31 + (4416 / 16 - 31)},
    // The stack's top sits right at the end of the image: one paragraph all
    // the same, since a maximum of 0 would make DOS load the program high.
    {"StackEndsAtImageEnd", {0x2000, 0x80, 0x100, 0x1000}, (0x2000 + 32) % 512, (0x2000 + 32 + 511) / 512, 1,
     16 + 0x200 + 1},
};
// clang-format on

TEST(MzHeader, BuildMzHeader_Layouts_FieldsDescribeImageAndMemory) {
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    // Given a layout, When the header is built
    mzexe::MzHeader h;
    std::string error;
    ASSERT_TRUE(mzexe::BuildMzHeader(c.layout, h, error)) << error;
    // Then every field says what DOS needs to load and start it
    EXPECT_EQ(h.bytes[0], 'M');
    EXPECT_EQ(h.bytes[1], 'Z');
    EXPECT_EQ(Field(h.bytes, 0x02), c.lastPageBytes);
    EXPECT_EQ(Field(h.bytes, 0x04), c.pages);
    EXPECT_EQ(Field(h.bytes, 0x06), 0u);
    EXPECT_EQ(Field(h.bytes, 0x08), 2u);
    EXPECT_EQ(Field(h.bytes, 0x0A), c.extraParagraphs);
    EXPECT_EQ(Field(h.bytes, 0x0C), c.extraParagraphs);
    EXPECT_EQ(Field(h.bytes, 0x0E), c.layout.stackParagraph);
    EXPECT_EQ(Field(h.bytes, 0x10), c.layout.stackTop);
    EXPECT_EQ(Field(h.bytes, 0x14), c.layout.entryOffset);
    EXPECT_EQ(Field(h.bytes, 0x16), 0u);
    EXPECT_EQ(Field(h.bytes, 0x18), 0x1Cu);
    EXPECT_EQ(h.extraParagraphs, c.extraParagraphs);
    EXPECT_EQ(h.programParagraphs, c.programParagraphs);
  }
}

TEST(MzHeader, BuildMzHeader_ImpossibleLayouts_Refused) {
  // clang-format off
  const mzexe::ImageLayout kBad[] = {
      {0, 0x80, 0, 0x100},              // empty image
      {641 * 1024, 0x80, 0, 0x100},     // larger than conventional memory
      {0x1000, 0x80, 0x10, 0},          // no stack
      {0x1000, 0x80, 0x10, 0x1001},     // odd stack top
      {0x1000, 0x80, 0x10, 0xFFFF},     // stack top past 64 KB
      {0x1000, 0x80, 0x200, 0x1000},    // stack segment behind the image
      {0x1000, 0x80, 0x10, 0x0100},     // stack top inside the initialised data
  };
  // clang-format on
  for (const mzexe::ImageLayout& layout : kBad) {
    SCOPED_TRACE(layout.stackTop);
    mzexe::MzHeader h;
    std::string error;
    EXPECT_FALSE(mzexe::BuildMzHeader(layout, h, error));
    EXPECT_FALSE(error.empty());
  }
}

// A minimal ELF32 file: header, a string table, a symbol table with two
// named symbols and the section headers.
std::vector<uint8_t> TinyElf() {
  std::vector<uint8_t> f(52, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  std::memcpy(f.data(),
              "\x7F"
              "ELF\x01\x01\x01",
              7);
  const char strtab[] = "\0_start\0__stack_top";
  size_t strOff = f.size();
  f.resize(strOff + sizeof(strtab));
  std::memcpy(f.data() + strOff, strtab, sizeof(strtab));
  size_t symOff = f.size();
  f.resize(symOff + 3 * 16, 0);  // null symbol, then two
  put32(symOff + 16, 1);
  put32(symOff + 20, 0x80);
  put32(symOff + 32, 8);
  put32(symOff + 36, 0x3A00);
  size_t shOff = f.size();
  f.resize(shOff + 3 * 40, 0);  // null, .strtab, .symtab
  put32(shOff + 40 + 4, 3);
  put32(shOff + 40 + 16, static_cast<uint32_t>(strOff));
  put32(shOff + 40 + 20, sizeof(strtab));
  put32(shOff + 80 + 4, 2);
  put32(shOff + 80 + 16, static_cast<uint32_t>(symOff));
  put32(shOff + 80 + 20, 48);
  put32(shOff + 80 + 24, 1);
  put32(0x20, static_cast<uint32_t>(shOff));
  put16(0x2E, 40);
  put16(0x30, 3);
  return f;
}

TEST(ElfSymbols, ReadElfSymbols_SymbolTable_NamesGiveValues) {
  // Given an ELF file with two symbols
  std::vector<uint8_t> elf = TinyElf();
  // When its symbols are read
  std::map<std::string, uint32_t> values;
  std::string error;
  ASSERT_TRUE(mzexe::ReadElfSymbols(elf, values, error)) << error;
  // Then both names carry their values
  EXPECT_EQ(values.at("_start"), 0x80u);
  EXPECT_EQ(values.at("__stack_top"), 0x3A00u);
}

TEST(ElfSymbols, ReadElfSymbols_DamagedFiles_Refused) {
  std::vector<uint8_t> notElf = TinyElf();
  notElf[1] = 'X';
  std::vector<uint8_t> truncated = TinyElf();
  truncated.resize(truncated.size() - 10);  // section headers cut off
  std::vector<uint8_t> badLink = TinyElf();
  badLink[badLink.size() - 40 + 24] = 9;  // symbol table names a missing string table
  for (const auto& elf : {notElf, truncated, badLink}) {
    std::map<std::string, uint32_t> values;
    std::string error;
    EXPECT_FALSE(mzexe::ReadElfSymbols(elf, values, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
