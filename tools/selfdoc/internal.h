// Helpers shared by the builder's source files; not part of its interface.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder.h"

namespace selfdoc {

void AppendUtf8(std::string& out, char32_t ch);

// Reads one UTF-8 sequence at text[pos]. Gives the character and advances
// pos, or gives -1 for a malformed sequence (pos then advances by one).
int32_t DecodeUtf8(std::string_view text, size_t& pos);

// Why an encoded line breaks the code rules (a code cut off at the line's
// end, a count of 0, more than 154 characters), or nullptr when it is sound.
const char* EncodedLineFault(std::span<const uint8_t> line);

// Checks the option values shared by every build and writes the trailer
// from them; titles are code page 437 bytes here.
DocumentTrailer MakeTrailer(const PackOptions& options, std::string_view title1Cp437,
                            std::string_view title2Cp437);

// Lays out stub, blocks, index and trailer, checking the page and block
// limits first.
std::vector<uint8_t> AssembleDocument(const std::vector<EncodedPage>& pages,
                                      DocumentTrailer trailer, std::span<const uint8_t> stub);

// A title in the input's encoding, converted to code page 437 and checked
// against the field's width (or cut with truncateTitles).
std::string TitleToCp437(std::string_view title, const PackOptions& options, const char* what);

}  // namespace selfdoc
