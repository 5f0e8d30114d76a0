// mzexe: puts an MZ header in front of the flat image of the DOS viewer stub.
//
//   mzexe <linked.elf> <flat.bin> <out.exe>
//
// The layout comes from the linker's symbols in the ELF file: _start (IP),
// __data_paragraph (SS), __stack_top (SP) and __image_bytes, which must match
// the flat image's size. Prints the stub's size and the memory it asks DOS
// for.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "elf_symbols.h"
#include "mz_header.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "mzexe: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf("usage: mzexe <linked.elf> <flat.bin> <out.exe>\n");
    return 0;
  }
  if (argc != 4) return Fail("usage: mzexe <linked.elf> <flat.bin> <out.exe>");

  std::vector<uint8_t> elf;
  std::vector<uint8_t> image;
  if (!ReadFile(argv[1], elf)) return Fail(std::string(argv[1]) + ": cannot read");
  if (!ReadFile(argv[2], image)) return Fail(std::string(argv[2]) + ": cannot read");

  std::map<std::string, uint32_t> symbols;
  std::string error;
  if (!mzexe::ReadElfSymbols(elf, symbols, error)) return Fail(std::string(argv[1]) + ": " + error);
  for (const char* name : {"_start", "__data_paragraph", "__stack_top", "__image_bytes"}) {
    if (symbols.count(name) == 0) return Fail(std::string(argv[1]) + ": no symbol " + name);
  }
  if (symbols["__image_bytes"] != image.size()) {
    return Fail(std::string(argv[2]) + ": " + std::to_string(image.size()) +
                " bytes, but the linker placed " + std::to_string(symbols["__image_bytes"]));
  }
  if (symbols["_start"] > 0xFFFF || symbols["__data_paragraph"] > 0xFFFF) {
    return Fail(std::string(argv[1]) + ": entry or data segment out of range");
  }

  mzexe::ImageLayout layout;
  layout.imageBytes = static_cast<uint32_t>(image.size());
  layout.entryOffset = static_cast<uint16_t>(symbols["_start"]);
  layout.stackParagraph = static_cast<uint16_t>(symbols["__data_paragraph"]);
  layout.stackTop = symbols["__stack_top"];
  mzexe::MzHeader header;
  if (!mzexe::BuildMzHeader(layout, header, error))
    return Fail(std::string(argv[1]) + ": " + error);

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.bytes.data()),
            static_cast<std::streamsize>(header.bytes.size()));
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) return Fail(std::string(argv[3]) + ": cannot write");

  uint32_t fileBytes = static_cast<uint32_t>(header.bytes.size() + image.size());
  std::printf(
      "%s: %u bytes; asks DOS for %u paragraphs (%u bytes: PSP, image, %u paragraphs of .bss and "
      "stack)\n",
      argv[3], fileBytes, header.programParagraphs, header.programParagraphs * 16u,
      static_cast<unsigned>(header.extraParagraphs));
  return 0;
}
