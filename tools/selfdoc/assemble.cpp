// Document assembly: the trailer from the options, the limits checked, and
// stub, page blocks, page index and trailer laid out in one buffer.
#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "document/line_expand.h"
#include "internal.h"

namespace selfdoc {
namespace {

// Turns checked options and pages of lines into the bytes of one stored document. Each Build
// function first has MakeTrailer check the options and fill the trailer, then gets its pages as
// stored codes, and last hands both to AssembleDocument with the stub. AssembleDocument measures
// the pages before it writes a byte, and fills in the trailer fields that depend on the layout.
// Titles must be code page 437 by the time they reach MakeTrailer, so the text entry points
// convert them with TitleToCp437 first. Nothing is kept between calls, and input that breaks a
// limit ends in a BuildError.
bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // strchr also matches the NUL that ends its string, so without the second test a NUL byte would
  // pass as a name character.
  return std::strchr("$%'-_@~`!(){}^#&", c) != nullptr && c != '\0';
}

// The name upper-cased, or a BuildError when it is not NAME.EXT with 1-8 and
// 0-3 characters DOS accepts.
std::string DosFileName(std::string_view name) {
  std::string upper;
  for (char c : name) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  // The split is at the first dot. In "A.B.C" the extension becomes "B.C", which is short enough
  // but fails below because a dot is no name character.
  size_t dot = upper.find('.');
  std::string_view base = std::string_view(upper).substr(0, dot);
  std::string_view ext = dot == std::string::npos ? std::string_view() : std::string_view(upper).substr(dot + 1);
  // A name without a dot is fine, but "NAME." is refused for its empty extension. What passes is
  // at most 8 + 1 + 3 = 12 bytes, which MakeTrailer relies on when it copies the name.
  bool ok = !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
            (dot == std::string::npos || !ext.empty());
  for (char c : base) ok = ok && IsDosNameChar(c);
  for (char c : ext) ok = ok && IsDosNameChar(c);
  if (!ok) {
    throw BuildError("file name \"" + std::string(name) +
                     "\" is not a DOS name of up to 8 characters and an extension of up to 3"
                     " (see --file-name)");
  }
  return upper;
}

// One part of a derived name: upper case, characters DOS refuses (and each
// character outside ASCII) as "_", cut to `width`.
std::string DosNamePart(std::string_view part, size_t width) {
  std::string out;
  // `width` limits the characters written, not the bytes read; the body moves `pos`, by one byte
  // or by a whole UTF-8 character.
  for (size_t pos = 0; pos < part.size() && out.size() < width;) {
    char c = part[pos];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Called only to move `pos` past the character, so that a letter of several bytes gives one
      // "_" and not one for each byte.
      DecodeUtf8(part, pos);
      out += '_';
      continue;
    }
    ++pos;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    out += IsDosNameChar(c) ? c : '_';
  }
  return out;
}

// Both ends are allowed values.
void CheckRange(const char* what, uint32_t value, uint32_t low, uint32_t high) {
  if (value < low || value > high) {
    throw BuildError(std::string(what) + " " + std::to_string(value) + " is outside " +
                     std::to_string(low) + ".." + std::to_string(high));
  }
}

// The field is padded with blanks and has no closing NUL. The copy has no bound of its own: the
// caller must have checked that the title is at most kTitleSize bytes.
void StoreTitle(char (&field)[format::kTitleSize], std::string_view cp437) {
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, cp437.data(), cp437.size());
}

std::vector<EncodedPage> EncodePages(const std::vector<Cp437Page>& pages) {
  std::vector<EncodedPage> encoded;
  encoded.reserve(pages.size());
  for (size_t p = 0; p < pages.size(); ++p) {
    EncodedPage& out = encoded.emplace_back();
    out.reserve(pages[p].size());
    for (size_t k = 0; k < pages[p].size(); ++k) {
      const std::string& line = pages[p][k];
      // Counts pages and lines from 1, and builds the text only when an error needs it.
      auto where = [&] { return "page " + std::to_string(p + 1) + ", line " + std::to_string(k + 1); };
      // Tested before EncodeLine, which throws for such a line too but does not know the page and
      // line to name.
      if (line.size() > format::kMaxLineChars) {
        throw BuildError(where() + " is " + std::to_string(line.size()) +
                         " characters long; at most 154 can be stored");
      }
      EncodedLine e = EncodeLine(line);
      // A line within the character limit can still need too many codes. Its length is stored in a
      // single byte of the page block, hence 255.
      if (e.size() > format::kMaxEncodedLine) {
        throw BuildError(where() + " needs " + std::to_string(e.size()) +
                         " bytes when stored; at most 255 fit");
      }
      out.push_back(std::move(e));
    }
  }
  return encoded;
}

// The room the viewer needs to load the page in place (InPlaceRoom).
uint32_t PageInPlaceRoom(const EncodedPage& page) {
  std::vector<StoredLineSize> sizes;
  sizes.reserve(page.size());
  for (const EncodedLine& line : page) {
    // Fits 16 bits because AssembleDocument refuses lines over 255 bytes before it calls this.
    uint16_t n = static_cast<uint16_t>(line.size());
    sizes.push_back({n, ExpandLine(line.data(), n).length});
  }
  return InPlaceRoom(sizes);
}

// The viewer keeps its top line between 1 and PageCount x (L + 1) - 23, so
// it needs at least 24 line numbers: one page of 20 to 22 lines leaves it no
// valid top line. Such a document gets an empty second page, which shows as
// blank lines. Fixtures with short pages are left as they are.
void PadShortDocument(std::vector<EncodedPage>& pages, const PackOptions& options) {
  if (options.allowShortPages) return;
  // One page of 22 lines gives 23 line numbers and is padded; one of 23 gives 24 and is not. A
  // single extra page is enough, as two pages of the minimum 20 lines already give 42.
  if (pages.size() * (options.linesPerPage + 1u) < kMinViewerLines) pages.emplace_back();
}

}  // namespace

BuildError::BuildError(const std::string& headline, std::vector<std::string> details)
    : std::runtime_error([&] {
        // The base class is initialised before the members, so `details` is read here before
        // details_ takes its contents by move.
        std::string all = headline;
        for (const std::string& line : details) all += "\n" + line;
        return all;
      }()),
      headline_(headline),
      details_(std::move(details)) {}

// Expanding lines 1..k turns their codes into their characters; the room
// needed is the largest such running total, starting from all the codes.
uint32_t InPlaceRoom(std::span<const StoredLineSize> lines) {
  uint32_t running = 0;
  for (const StoredLineSize& line : lines) running += line.encodedBytes;
  uint32_t room = running;
  for (const StoredLineSize& line : lines) {
    // Cannot drop below zero: the total still includes this line's codes when they are subtracted.
    running = running - line.encodedBytes + line.chars;
    room = std::max(room, running);
  }
  return room;
}

std::string DosNameFromPath(std::string_view path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  // Only the last dot separates the extension; earlier ones become "_" in DosNamePart, so
  // "a.b.txt" gives "A_B.TXT".
  size_t dot = name.find_last_of('.');
  std::string base = DosNamePart(name.substr(0, dot), 8);
  std::string ext = dot == std::string_view::npos ? "" : DosNamePart(name.substr(dot + 1), 3);
  // A name such as ".profile" has nothing before its dot and becomes "DOC.PRO". The result always
  // passes DosFileName.
  if (base.empty()) base = "DOC";
  return ext.empty() ? base : base + "." + ext;
}

// Converts a title without limiting its length, which TitleToCp437 does afterwards. `what` names
// the title in error messages.
std::string TitleCp437Form(std::string_view titleText, const PackOptions& options, const char* what) {
  std::string out;
  const bool cp437 = options.inputCp437;
  const std::string title = cp437 ? std::string(titleText) : ComposeUtf8(titleText);
  std::u32string cps;
  for (size_t pos = 0; pos < title.size();) {
    // With inputCp437 the values in `cps` are code page bytes, not Unicode; the main loop then
    // writes them back unchanged.
    int32_t ch = cp437 ? static_cast<uint8_t>(title[pos++]) : DecodeUtf8(title, pos);
    if (ch < 0) throw BuildError(std::string(what) + " is not valid UTF-8");
    if (ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f') {
      throw BuildError(std::string(what) + " holds a tab or line break");
    }
    cps.push_back(static_cast<char32_t>(ch));
  }
  // Either throws or writes one "?", depending on replaceUnmappable.
  auto refuse = [&] {
    if (!options.replaceUnmappable) {
      throw BuildError(std::string(what) + " holds a character with no code page 437 form"
                       " (use --replace to write \"?\")");
    }
    out += '?';
  };
  const bool nearest = !cp437 && !options.strictMapping;
  std::string form;
  // Tells TransliterationRuns which characters need no transliteration. `form` is scratch space,
  // cleared because NearestCp437 appends to it. Control characters count as having a form so that
  // the loop below decides about them.
  auto hasForm = [&](char32_t ch) {
    form.clear();
    return IsControlCharacter(ch) || UnicodeToCp437(ch) >= 0 || NearestCp437(ch, form);
  };
  // Stays empty when transliteration is off or does not apply, which the loop tests before it
  // looks at an entry.
  std::vector<uint8_t> runs;
  if (nearest && options.transliterate) TransliterationRuns(cps, hasForm, runs);
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t ch = cps[i];
    if (!runs.empty() && runs[i]) {
      // Finds the end of the run, so that neighbouring characters are transliterated together and
      // not one by one.
      size_t end = i + 1;
      while (end < cps.size() && runs[end]) ++end;
      std::vector<char32_t> leftovers;
      // The run's Latin text may need a blank to part it from the text before it; the same is done
      // at its end.
      if (i > 0 && BlankBeside(ch, cps[i - 1])) out += ' ';
      MapLatin(TransliterateToLatin(std::span(cps).subspan(i, end - i)), out, &leftovers);
      if (end < cps.size() && BlankBeside(cps[end - 1], cps[end])) out += ' ';
      // Reached only without replaceUnmappable, so refuse throws here and never adds a "?".
      if (!leftovers.empty() && !options.replaceUnmappable) refuse();
      // The loop's own ++i then moves on to `end`, the first character after the run.
      i = end - 1;
      continue;
    }
    // A character's own glyph comes first. Failing that, its nearest form is tried, but only for
    // UTF-8 input without strictMapping and never for a control character.
    int byte = cp437 ? static_cast<int>(ch) : UnicodeToCp437(ch);
    if (byte >= 0) {
      out += static_cast<char>(byte);
    } else if (!nearest || IsControlCharacter(ch) || !NearestCp437(ch, out)) {
      refuse();
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string TitleToCp437(std::string_view titleText, const PackOptions& options, const char* what) {
  std::string out = TitleCp437Form(titleText, options, what);
  if (out.size() > format::kTitleSize) {
    if (!options.truncateTitles) {
      throw BuildError(std::string(what) + " is " + std::to_string(out.size()) +
                       " characters long; at most 35 fit (or use --truncate-titles)");
    }
    // One byte is one character in code page 437, so the cut cannot split one.
    out.resize(format::kTitleSize);
  }
  return out;
}

// Takes titles already in code page 437. IndexPosition, PageCount and PageRoom depend on the
// pages, so the result is complete only after AssembleDocument.
DocumentTrailer MakeTrailer(const PackOptions& options, std::string_view title1Cp437,
                            std::string_view title2Cp437) {
  // Even fixtures need at least one line a page; 0 is refused.
  const uint32_t minLines = options.allowShortPages ? 1 : kMinLinesPerPage;
  CheckRange("lines per page", options.linesPerPage, minLines, kMaxLinesPerPage);
  CheckRange("print margin", options.margin, 0, kMaxPrintMargin);
  // The attribute options are 16 bits wide, so a value such as 300 can arrive and has to be
  // refused here.
  CheckRange("monochrome attribute", options.monoAttr, 0, 255);
  CheckRange("colour attribute", options.colorAttr, 0, 255);
  CheckRange("background attribute", options.backgroundAttr, 0, 255);
  // TitleToCp437 has checked this for text input, but BuildDocumentFromPages and
  // BuildDocumentFromEncoded pass their titles straight in, and StoreTitle copies without a bound.
  for (std::string_view t : {title1Cp437, title2Cp437}) {
    if (t.size() > format::kTitleSize) {
      throw BuildError("title of " + std::to_string(t.size()) + " characters; at most 35 fit");
    }
  }
  DocumentTrailer t;
  t.Signature = format::kSignature;
  // Unused bytes of the name are NUL: DOS ends the name at the first NUL.
  std::memset(t.FileName, 0, sizeof t.FileName);
  if (!options.fileName.empty()) {
    std::string name = DosFileName(options.fileName);
    std::memcpy(t.FileName, name.data(), name.size());
  }
  StoreTitle(t.Title1, title1Cp437);
  StoreTitle(t.Title2, title2Cp437);
  t.LinesPerPage = options.linesPerPage;
  t.Reserved1 = 0xFFFF;
  t.PrintMargin = options.margin;
  t.MonoAttr = options.monoAttr;
  t.ColorAttr = options.colorAttr;
  t.PageRoom = 0;  // recorded from the pages by AssembleDocument
  t.BackgroundAttr = options.backgroundAttr;
  t.StartInViewer = options.startInViewer ? format::kFlagTrue : 0;
  t.PrintAllowed = options.printAllowed ? format::kFlagTrue : 0;
  t.ResidentAllowed = options.residentAllowed ? format::kFlagTrue : 0;
  t.SeparatorRule = options.separatorRule ? format::kFlagTrue : 0;
  return t;
}

// Works in two passes: the first checks every page and adds up the size, the second writes.
// `trailer` is a copy, so filling it in does not touch the caller's.
std::vector<uint8_t> AssembleDocument(const std::vector<EncodedPage>& pages, DocumentTrailer trailer,
                                      std::span<const uint8_t> stub) {
  if (pages.empty()) throw BuildError("a document needs at least one page");
  if (pages.size() > format::kMaxPages) {
    throw BuildError("the document has " + std::to_string(pages.size()) +
                     " pages; at most 8191 fit in its index");
  }
  // 64 bits wide, so the sum cannot wrap before it is compared with the 4 GB limit.
  uint64_t total = stub.size();
  uint32_t largestRoom = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].size() > trailer.LinesPerPage) {
      throw BuildError("page " + std::to_string(p + 1) + " has " + std::to_string(pages[p].size()) +
                       " lines; the page length is " + std::to_string(trailer.LinesPerPage));
    }
    // A block holds one length byte for each line and then the codes: lines of 3 and 5 bytes need
    // 2 + 8 = 10.
    uint64_t block = pages[p].size();
    for (const EncodedLine& line : pages[p]) {
      if (line.size() > format::kMaxEncodedLine) {
        throw BuildError("page " + std::to_string(p + 1) + " holds a line of " +
                         std::to_string(line.size()) + " bytes; at most 255 fit");
      }
      block += line.size();
    }
    if (block > kMaxBlockBytes) {
      throw BuildError("page " + std::to_string(p + 1) + " needs " + std::to_string(block) +
                       " bytes; a page block holds at most 65535");
    }
    largestRoom = std::max(largestRoom, PageInPlaceRoom(pages[p]));
    total += block;
  }
  total += pages.size() * format::kIndexEntrySize + format::kTrailerSize;
  // Positions in the index and trailer are 32-bit, so a larger file could not be addressed. This
  // also keeps the casts below from losing bits.
  if (total > 0xFFFFFFFFu) throw BuildError("the document is larger than 4 GB");

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(total));
  out.insert(out.end(), stub.begin(), stub.end());
  // Filled while the blocks are written but kept apart, because it is stored after the last of
  // them.
  std::vector<uint8_t> index(pages.size() * format::kIndexEntrySize);
  for (size_t p = 0; p < pages.size(); ++p) {
    PageIndexEntry entry;
    // Positions count from 1. After a stub of 100 bytes the first block is at 101; if it takes 10
    // bytes, the next is at 111.
    entry.BlockPosition = static_cast<uint32_t>(out.size() + 1);
    entry.LineCount = static_cast<uint16_t>(pages[p].size());
    // All the lengths go in front of all the codes, so this loop and the next cannot be merged.
    for (const EncodedLine& line : pages[p]) out.push_back(static_cast<uint8_t>(line.size()));
    for (const EncodedLine& line : pages[p]) out.insert(out.end(), line.begin(), line.end());
    // out.size() + 1 is the position just after the block, so the difference is its length: 111 -
    // 101 = 10.
    entry.BlockLength = static_cast<uint16_t>(out.size() + 1 - entry.BlockPosition);
    EncodeIndexEntry(entry, index.data() + p * format::kIndexEntrySize);
  }
  // Must be taken after the last block and before the index is appended.
  trailer.IndexPosition = static_cast<uint32_t>(out.size() + 1);
  trailer.PageCount = static_cast<uint16_t>(pages.size());
  // At most 200 lines of 255 bytes or 154 characters: always below 65,535.
  // A document of empty pages records 1, since 0 tells the viewer that
  // nothing was recorded.
  trailer.PageRoom = static_cast<uint16_t>(std::clamp<uint32_t>(largestRoom, 1, 0xFFFF));
  out.insert(out.end(), index.begin(), index.end());
  uint8_t raw[format::kTrailerSize];
  EncodeTrailer(trailer, raw);
  out.insert(out.end(), raw, raw + sizeof raw);
  return out;
}

void CheckPackOptions(const PackOptions& options) {
  CheckTextOptions(options);
  CheckEncoding(options.encoding);
  // The trailer is thrown away; the call is made for the errors it and the title conversion raise.
  MakeTrailer(options, TitleToCp437(options.title, options, "title"),
              TitleToCp437(options.subtitle, options, "subtitle"));
}

std::vector<uint8_t> BuildDocumentFromInputs(const std::vector<InputText>& inputs,
                                             const PackOptions& options,
                                             std::span<const uint8_t> stub, PackReport* report) {
  // Everything the trailer needs is checked before the text is read.
  DocumentTrailer trailer = MakeTrailer(options, TitleToCp437(options.title, options, "title"),
                                        TitleToCp437(options.subtitle, options, "subtitle"));
  // PaginateInputs fills in `report`; a line that cannot be stored ends the build in EncodePages.
  std::vector<EncodedPage> pages = EncodePages(PaginateInputs(inputs, options, report));
  PadShortDocument(pages, options);
  return AssembleDocument(pages, trailer, stub);
}

std::vector<uint8_t> BuildDocument(std::string_view text, const PackOptions& options,
                                   std::span<const uint8_t> stub, PackReport* report) {
  // The single input takes options.sourceName as its name, so messages show it as they would for
  // several inputs.
  return BuildDocumentFromInputs({InputText{options.sourceName, text}}, options, stub, report);
}

std::vector<uint8_t> BuildDocumentFromPages(const std::vector<Cp437Page>& cp437Pages,
                                            const PackOptions& options,
                                            std::span<const uint8_t> stub) {
  // The titles are used as they stand, as code page 437 bytes; too long a title is an error here
  // even with truncateTitles.
  DocumentTrailer trailer = MakeTrailer(options, options.title, options.subtitle);
  std::vector<EncodedPage> pages = EncodePages(cp437Pages);
  // Comes before the padding, which does nothing with allowShortPages and would leave no page for
  // AssembleDocument to accept.
  if (pages.empty()) pages.emplace_back();
  PadShortDocument(pages, options);
  return AssembleDocument(pages, trailer, stub);
}

std::vector<uint8_t> BuildDocumentFromEncoded(const std::vector<EncodedPage>& encodedPages,
                                              const PackOptions& options,
                                              std::span<const uint8_t> stub) {
  DocumentTrailer trailer = MakeTrailer(options, options.title, options.subtitle);
  // An empty list becomes one page without lines. Unlike the other builders this one never pads a
  // short document, so the pages given are exactly those stored.
  if (encodedPages.empty()) return AssembleDocument({EncodedPage{}}, trailer, stub);
  return AssembleDocument(encodedPages, trailer, stub);
}

}  // namespace selfdoc
