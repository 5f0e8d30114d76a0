// Reads the values of named symbols from a 32-bit little-endian ELF file
// (the linked DOS stub), enough to take the linker's layout symbols.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mzexe {

// Fills values with every named symbol of the symbol table; false with a
// reason when the bytes are not a 32-bit ELF file with a symbol table.
bool ReadElfSymbols(const std::vector<uint8_t>& elf, std::map<std::string, uint32_t>& values,
                    std::string& error);

}  // namespace mzexe
