// The document builder: turns an author's text into the stored document
// (stub bytes, page blocks, page index, trailer) and reads documents back.
// Used by the `selfdoc` command and by the host tests to make fixtures.
//
// Every failure throws BuildError carrying one line of text, ready for
// standard error ("manual.txt:12:7: ..." where a place in the input applies),
// and sometimes lines of detail below it (the characters a text holds that
// the code page lacks, one a line).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/format.h"

namespace selfdoc {

class BuildError : public std::runtime_error {
 public:
  // what() gives the headline and the details, one a line.
  explicit BuildError(const std::string& headline, std::vector<std::string> details = {});
  const std::string& Headline() const { return headline_; }
  const std::vector<std::string>& Details() const { return details_; }
  // The same error with a text in front of its headline.
  BuildError Prefixed(const std::string& prefix) const { return BuildError(prefix + headline_, details_); }

 private:
  std::string headline_;
  std::vector<std::string> details_;
};

enum class LongLines { Wrap, Cut, Error };

// Lines per page that the builder accepts. The viewer is laid out for pages
// of at least 20 lines; at most 200 lines (a PageRoom of at most 51,000:
// 255 bytes or 154 characters a line) keep each half of the viewer's page
// window inside one 64 KB segment, also for a document that records nothing
// and gets room for 154 characters a line.
constexpr uint16_t kMinLinesPerPage = 20;
constexpr uint16_t kMaxLinesPerPage = 200;
// Line numbers (PageCount x (L + 1)) the viewer needs to fill its 23 rows
// and keep a top line of 1 or more.
constexpr uint32_t kMinViewerLines = 24;
constexpr uint16_t kMaxPrintMargin = 99;  // the print dialog's field holds 2 digits
constexpr uint16_t kMaxTabWidth = 32;
constexpr uint32_t kMaxBlockBytes = 65535;
// Longest line the viewer can show whole: 80 columns at its largest
// horizontal offset of 30 (columns 30..109).
constexpr uint16_t kMaxVisibleLineChars = 109;
// Pages the viewer's page prompt and the print dialog can name (three digits).
constexpr uint16_t kMaxNamedPages = 999;
constexpr uint16_t kMinReflowWidth = 20;

struct PackOptions {
  // Title lines, at most 35 characters each. In BuildDocument they are in
  // the input's encoding (UTF-8, or code page 437 with inputCp437); in
  // BuildDocumentFromPages/FromEncoded they are code page 437 bytes.
  std::string title;
  std::string subtitle;
  uint16_t linesPerPage = 60;
  uint16_t margin = 1;
  uint16_t monoAttr = 0x07;        // light grey on black: plain text on every monochrome adapter
  uint16_t colorAttr = 0x1F;       // bright white on blue
  uint16_t backgroundAttr = 0x17;  // light grey on blue: the menu pattern recedes behind the box
  bool startInViewer = false;
  bool printAllowed = true;
  bool residentAllowed = true;
  bool separatorRule = false;
  // The FileName field: an 8.3 DOS name, upper-cased when stored, padded with
  // NUL bytes. Empty stores 12 NUL bytes.
  std::string fileName;
  uint16_t tabWidth = 8;
  LongLines longLines = LongLines::Wrap;
  // "?" for a character code page 437 has no form for, without an error
  // or a listing of them.
  bool replaceUnmappable = false;
  // Every character without its own code page 437 glyph is an error (no
  // nearest forms such as "-" for a hyphen or "(c)" for the copyright sign).
  bool strictMapping = false;
  // Other scripts written in Latin letters ("Ruslan" for Руслан); without
  // it their characters are an error, as any without a form.
  bool transliterate = true;
  // The input's encoding as iconv names it ("latin1", "windows-1252"...);
  // empty: UTF-8, or UTF-16/32 when the text starts with a byte order mark.
  std::string encoding;
  // Longest line stored; longer ones are wrapped, cut or refused
  // (longLines). Lines over kMaxVisibleLineChars cannot be fully seen on
  // screen, so more is only for documents meant for printing.
  uint16_t lineLength = kMaxVisibleLineChars;
  // Paragraphs of prose reflowed to this many columns; 0 leaves lines as
  // they are.
  uint16_t reflowWidth = 0;
  // More than kMaxNamedPages pages are refused unless this is set.
  bool allowManyPages = false;
  // A contents page at the front, listing the headings with their pages.
  bool contents = false;
  // Lines matching this regular expression are the headings (instead of
  // the Markdown and manual page headings found by themselves).
  std::string headingPattern;
  bool truncateTitles = false;     // cut long titles instead of failing
  bool inputCp437 = false;         // input text is code page 437, not UTF-8
  // Lets fixtures use pages of fewer than kMinLinesPerPage lines (at least 1).
  bool allowShortPages = false;
  // Name of the input, for messages ("-" for standard input).
  std::string sourceName = "-";
};

// A line of an input.
struct TextPlace {
  std::string source;
  uint32_t line = 0;
};

// What packing did to the text, for the messages of the command.
struct PackReport {
  size_t mappedChars = 0;           // characters given their nearest code page 437 form
  size_t transliteratedChars = 0;   // characters written in Latin letters
  size_t replacedChars = 0;         // characters written as "?"
  TextPlace firstMapped, firstTransliterated, firstReplaced;
  // The scripts transliterated, with their characters, most first.
  std::vector<std::pair<std::string, size_t>> scripts;
  // The characters written as "?" without --replace, one a line (as the
  // refusal of --no-transliterate lists them).
  std::vector<std::string> unmapped;
  size_t hiddenLines = 0;  // stored lines longer than kMaxVisibleLineChars
  std::vector<std::string> warnings;
};

// One input of several: its name for messages and contents, and its bytes.
struct InputText {
  std::string name;
  std::string_view bytes;
  bool unpacked = false;  // taken out of gzip, xz or bzip2 already (UnpackInput)
};

// The most text a document can come from: every page full, every line of
// the longest storable length in the widest UTF-8 form a code page 437
// character has (3 bytes), with CR LF. A larger input cannot fit (short of
// trailing blanks or cut lines), and is refused before it is read into
// memory, or as soon as unpacking it passes this size.
constexpr uint64_t kMaxTextBytes =
    uint64_t{format::kMaxPages} * kMaxLinesPerPage * (3u * format::kMaxLineChars + 2u);

// A gzip, xz or bzip2 input (known by its magic bytes) unpacked into `out`:
// true; false for bytes in none of these forms. Refuses an archive (ZIP,
// tar, also inside gzip...: "is a ZIP archive, not a text"), damaged or
// cut-off data, and unpacked text of more than `limit` bytes as soon as it
// passes them; messages start with options.sourceName.
bool UnpackInput(std::string_view bytes, const PackOptions& options, std::string& out,
                 uint64_t limit = kMaxTextBytes);

using Cp437Page = std::vector<std::string>;        // lines of code page 437 bytes
using EncodedLine = std::vector<uint8_t>;          // one line in the stored codes
using EncodedPage = std::vector<EncodedLine>;

// Checks the option values and titles that go into the trailer (what
// BuildDocument checks before it reads the text).
void CheckPackOptions(const PackOptions& options);

// Builds the whole document file: stub bytes + page blocks + index + trailer.
// The text is read as it comes first (gzip, UTF-16 with a byte order mark,
// options.encoding; binary data refused), terminal codes (overstrike, ANSI
// escapes) taken out, then normalised: line ends CR LF, LF or CR, tabs
// expanded, trailing blanks dropped, characters mapped to code page 437, a
// form feed ends the page (one that would start an empty page is ignored),
// long lines wrapped, cut or refused. A one-page document of fewer than 23
// lines a page gets an empty second page (see kMinViewerLines).
std::vector<uint8_t> BuildDocument(std::string_view text, const PackOptions& options,
                                   std::span<const uint8_t> stub, PackReport* report = nullptr);

// The same for several inputs packed in order, each starting a new page
// (options.sourceName is replaced by each input's name).
std::vector<uint8_t> BuildDocumentFromInputs(const std::vector<InputText>& inputs,
                                             const PackOptions& options,
                                             std::span<const uint8_t> stub,
                                             PackReport* report = nullptr);

// Builds from pages of lines already in code page 437 (for fixtures that need
// exact bytes). Lines are stored as given (no trimming); a line over 154
// characters or 255 encoded bytes is an error. An empty list makes one empty
// page. Padded like BuildDocument unless allowShortPages is set.
std::vector<uint8_t> BuildDocumentFromPages(const std::vector<Cp437Page>& cp437Pages,
                                            const PackOptions& options,
                                            std::span<const uint8_t> stub);

// Builds from lines already in the stored codes, byte for byte (for fixtures
// that need a particular code form). Nothing in the lines is checked except
// their length (at most 255 bytes).
std::vector<uint8_t> BuildDocumentFromEncoded(const std::vector<EncodedPage>& encodedPages,
                                              const PackOptions& options,
                                              std::span<const uint8_t> stub);

// Text normalisation alone: the pages of code page 437 lines that
// BuildDocument stores for this text.
std::vector<Cp437Page> PaginateText(std::string_view text, const PackOptions& options,
                                    PackReport* report = nullptr);
std::vector<Cp437Page> PaginateInputs(const std::vector<InputText>& inputs, const PackOptions& options,
                                      PackReport* report = nullptr);

// The shortest code sequence that expands to the line (at most 154
// characters; throws otherwise).
EncodedLine EncodeLine(std::string_view cp437Line);
// Size of that sequence, without building it.
size_t EncodedSize(std::string_view cp437Line);

// What one stored line takes of the viewer's page window while its page is
// loaded: its codes before expansion, its characters after.
struct StoredLineSize {
  uint32_t encodedBytes = 0;
  uint32_t chars = 0;
};
// The room a half of the viewer's page window needs to load the page in
// place: the block is read so that its codes end at the half's end, and the
// lines are expanded from the half's start, each line's codes taken out
// before its text is written. No code still to be read is overwritten when
// the room is at least, for every k, the characters of lines 1..k plus the
// encoded bytes of lines k+1.. (k = 0: all the codes; k = every line: the
// whole text). The trailer's PageRoom records the largest over the pages.
uint32_t InPlaceRoom(std::span<const StoredLineSize> lines);

// A document read back. Every position and length has been checked against
// the file, so the pages are complete.
struct DocumentContents {
  DocumentTrailer trailer;
  std::vector<PageIndexEntry> index;
  std::vector<Cp437Page> pages;  // the stored lines of each page, expanded
  std::vector<uint32_t> rooms;   // each page's InPlaceRoom
  uint32_t imageBytes = 0;       // bytes in front of the first page block
  // The bytes a page can take of a half of the viewer's page window
  // (format::PageTextRoom), and the first page that needs more (1-based, 0
  // when none does) and what it needs (its room when the trailer records
  // one, else its characters): the viewer cuts that page's text.
  uint32_t pageRoom = 0;
  size_t cutPage = 0;
  size_t cutPageNeeds = 0;
};

// Reads and checks a document: the trailer at the end first, then only the
// index and the blocks it names, each checked against the file before it is
// read. Throws BuildError naming what is wrong ("not a document: ...",
// "damaged document: ..."). `readAt` reads `size` bytes at the 0-based
// `offset` into `out` (or throws).
using ReadAt = std::function<void(uint64_t offset, size_t size, uint8_t* out)>;
DocumentContents ReadDocument(uint64_t fileBytes, const ReadAt& readAt);
// The same over a whole file held in memory; never reads outside it.
DocumentContents ReadDocument(std::span<const uint8_t> file);
// Throws "damaged document: ..." when the viewer would cut a page's text
// (doc.cutPage). info shows such a document with the figures; unpack and
// the viewer's commands refuse it.
void CheckViewerShowsAll(const DocumentContents& doc);

// The largest file a document can be: a program image of up to 1 MiB, 8191
// blocks of 65535 bytes, their index and the trailer.
constexpr uint64_t kMaxDocumentBytes =
    (uint64_t{1} << 20) + uint64_t{format::kMaxPages} * (65535u + format::kIndexEntrySize) + format::kTrailerSize;

// A document file read as ReadDocument does, so that its memory is bounded
// by what the trailer names, whatever the file's size. Refuses what is not
// a regular file (a device such as /dev/zero, a folder, a FIFO); "-" reads
// standard input, up to kMaxDocumentBytes. Messages start with the path.
struct DocumentFile {
  DocumentContents contents;
  uint64_t fileBytes = 0;
};
DocumentFile ReadDocumentFile(const std::string& path);
// The whole file, for running it: checked as above and by
// CheckViewerShowsAll first, and refused when larger than kMaxDocumentBytes. What the check read goes to `contents`
// when given.
std::vector<uint8_t> ReadDocumentBytes(const std::string& path, DocumentContents* contents = nullptr);

// "1 byte", "2 bytes".
std::string ByteCount(uint64_t n);

// The document's text as unpack writes it: lines ended by LF; a form feed in
// front of the first line of a page that follows a page holding fewer than
// LinesPerPage lines, on a line of its own when the page's first line is
// empty (so packing the result gives the same pages again).
// Pages without lines write nothing, as packing never makes them (beyond
// the padding page, which packing adds again).
// In UTF-8 unless cp437 is set; code page 437 output refuses lines that
// hold the bytes 09h, 0Ah, 0Ch or 0Dh (which UTF-8 writes as their glyphs).
std::string DocumentText(const DocumentContents& doc, bool cp437);

// The 8.3 DOS name for a host file: the last part of the path, its stem and
// extension (after the last dot) upper-cased and cut to 8 and 3 characters,
// characters DOS refuses replaced by "_" ("lic-GPL-3.0.exe" gives
// "LIC-GPL-.EXE", "my manual.exe" "MY_MANUA.EXE"); "DOC" when no stem is left.
std::string DosNameFromPath(std::string_view path);

// The title pack gives a text when none is named, at most 35 characters,
// in the text's encoding (UTF-8, or code page 437 with inputCp437): a
// rendered manual page's NAME line ("ls - list directory contents"); else
// the first Markdown heading ("# Title", or a line underlined with "===" or
// "---") that is a title: not inside a fenced block, not after a
// changelog's first entry, not a comment, not only punctuation or box
// drawing, with Markdown's links, images, emphasis, code marks and
// backslash escapes undone; else the input's file name without its
// extension, or "Document" for standard input or a device such as
// /dev/fd/63. Text longer than 35 is cut between words, never inside one.
std::string DefaultTitle(std::string_view text, const std::string& inputName, const PackOptions& options);

// Code page 437 <-> Unicode.
char32_t Cp437ToUnicode(uint8_t byte);
// The byte for a character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t ch);
std::string Cp437ToUtf8(std::string_view cp437);

// An input's text as pack reads it before making lines of it: unpacked
// (UnpackInput), decoded to UTF-8 (code page 437 bytes with inputCp437). Throws
// BuildError as packing would.
std::string ReadableText(std::string_view bytes, const PackOptions& options);

// Whether bytes that are not UTF-8 read as code page 437 text (box drawing
// in runs, the code page's accented letters inside words) rather than as
// Latin-1 or Windows-1252.
bool LooksLikeCp437(std::string_view bytes);

}  // namespace selfdoc
