/*
 * Collects symbol names and values from the bytes of an ELF file. The header leads to the section
 * headers, a symbol table section leads through its link field to its string table, and each entry
 * takes its name from there. Every table is checked against the file's size before it is read,
 * since the Le16 and Le32 readers do no checking themselves.
 */
#include "elf_symbols.h"

namespace mzexe {

namespace {

constexpr uint32_t kSymtab = 2;  // SHT_SYMTAB
constexpr size_t kSectionHeaderBytes = 40;
constexpr size_t kSymbolBytes = 16;

// Subtracts instead of adding at and n, so that a huge offset cannot wrap around and pass.
bool In(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return at <= b.size() && n <= b.size() - at;
}

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return Le16(b, at) | (Le16(b, at + 2) << 16);
}

}  // namespace

bool ReadElfSymbols(const std::vector<uint8_t>& elf, std::map<std::string, uint32_t>& values,
                    std::string& error) {
  if (!In(elf, 0, 52) || elf[0] != 0x7F || elf[1] != 'E' || elf[2] != 'L' || elf[3] != 'F' ||
      elf[4] != 1 || elf[5] != 1) {
    error = "not a 32-bit little-endian ELF file";
    return false;
  }
  size_t shoff = Le32(elf, 0x20);
  size_t shentsize = Le16(elf, 0x2E);
  size_t shnum = Le16(elf, 0x30);
  if (shentsize != kSectionHeaderBytes || !In(elf, shoff, shnum * shentsize)) {
    error = "damaged section header table";
    return false;
  }
  // The loop goes on after a hit, so several symbol tables are merged into one map.
  bool found = false;
  for (size_t i = 0; i < shnum; ++i) {
    size_t sh = shoff + i * shentsize;
    if (Le32(elf, sh + 4) != kSymtab) continue;
    size_t symOff = Le32(elf, sh + 16);
    size_t symSize = Le32(elf, sh + 20);
    size_t link = Le32(elf, sh + 24);
    // The link is a section index and must be below shnum before it is used to find a header.
    if (link >= shnum || !In(elf, symOff, symSize)) {
      error = "damaged symbol table";
      return false;
    }
    size_t str = shoff + link * shentsize;
    size_t strOff = Le32(elf, str + 16);
    size_t strSize = Le32(elf, str + 20);
    if (!In(elf, strOff, strSize)) {
      error = "damaged string table";
      return false;
    }
    for (size_t s = symOff; s + kSymbolBytes <= symOff + symSize; s += kSymbolBytes) {
      size_t name = Le32(elf, s);
      // Offset 0 means the symbol has no name.
      if (name == 0 || name >= strSize) continue;
      size_t end = strOff + name;
      while (end < strOff + strSize && elf[end] != 0) ++end;
      // A repeated name keeps the value read last. The name ends at its zero byte or at the end of
      // the string table.
      values[std::string(elf.begin() + static_cast<long>(strOff + name),
                         elf.begin() + static_cast<long>(end))] = Le32(elf, s + 4);
    }
    found = true;
  }
  if (!found) {
    error = "no symbol table";
    return false;
  }
  return true;
}

}  // namespace mzexe
