// File handling shared by the subcommands: whole-file reads, all-or-nothing
// writes, and number options.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace selfdoc {

// The whole file, or standard input for "-". Throws BuildError
// ("NAME: cannot read: reason").
std::string ReadWholeFile(const std::string& path);

// Writes the bytes to a temporary file beside path and renames it over path
// only once everything is written and closed, so a failure leaves no output
// and no partial file; "-" writes to standard output. Throws BuildError.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// A byte value written as decimal ("31"), C hexadecimal ("0x1F") or
// assembler hexadecimal ("1Fh"). Throws BuildError naming the option.
uint16_t ParseByteValue(const std::string& option, const std::string& text);

// The last part of a path ("out/MANUAL.EXE" gives "MANUAL.EXE").
std::string BaseName(const std::string& path);

}  // namespace selfdoc
