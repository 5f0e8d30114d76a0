// Helpers shared by the builder's source files; not part of its interface.
#pragma once

#include <cstdint>
#include <functional>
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
// Text whose UTF-8 bytes were once read as Latin-1 holds C1 control
// characters, which no text means: a UTF-8 sequence spelled out in such
// characters (Ã and U+0093 for Ó) becomes its character again, and a C1
// character left of a sequence cut short (after a letter of Latin-1's
// upper half or any character beyond it) the replacement character U+FFFD.
// Other C1 characters (after ASCII) stay, and are refused as controls.
// Gives how many characters it mended; lines without C1 characters stay.
// columns (one for each character) keep step with the characters.
size_t RepairMisdecoded(std::vector<char32_t>& cps, std::vector<uint32_t>& columns);

// True for the C0 and C1 control characters and DEL.
bool IsControlCharacter(char32_t ch);

// Appends the nearest code page 437 form of a character the code page
// lacks ("-" for a hyphen, "(c)" for the copyright sign, "o" for o with
// stroke, nothing for a zero-width character); false when it has none.
bool NearestCp437(char32_t ch, std::string& out);

// True for the marks that combine with the character before them (accents
// written apart, as some systems store them).
bool IsCombiningMark(char32_t ch);

// The text in composed form (e and a combining acute become one character).
std::string ComposeUtf8(std::string_view utf8);

// Which characters of a line go to transliteration (1) and which not (0):
// those above ASCII for which hasForm is false, and the letters and marks
// of their own script next to them, so that a Greek word goes whole rather
// than around the letters the code page has. Empty when none goes.
void TransliterationRuns(std::span<const char32_t> cps, const std::function<bool(char32_t)>& hasForm,
                         std::vector<uint8_t>& runs);

// The run of characters in Latin letters (ICU's Any-Latin), as UTF-8;
// characters it has no Latin for come back as they are.
std::string TransliterateToLatin(std::span<const char32_t> run);

// Whether a transliterated run needs a blank between its end character and
// the letter or digit beside it: scripts written without blanks between
// words come out a syllable a word ("Zhang Dan张丹" gives "Zhang Dan zhang
// dan").
bool BlankBeside(char32_t runEnd, char32_t neighbour);

// Appends a transliteration in code page 437: the code page's own
// characters, then nearest forms (accents the code page has stay, the
// others come off), "?" for the rest, which go to leftovers.
void MapLatin(std::string_view latinUtf8, std::string& out, std::vector<char32_t>* leftovers);

// The name of the character's script ("Cyrillic", "Han"), or nullptr for
// the characters every script shares (punctuation, digits, marks).
const char* ScriptName(char32_t ch);

// The input, unpacked already (UnpackInput), as UTF-8 (or as code page 437
// bytes, *cp437 then set): a byte order mark's UTF-16/32 decoded or options.encoding
// converted, binary data refused. Warnings go to the report.
std::string DecodeInput(std::string_view bytes, const PackOptions& options, PackReport* report,
                        bool* cp437);

// Refuses an encoding name that iconv does not know (BuildError), before
// any text is read.
void CheckEncoding(const std::string& encoding);

// The text's stored lines before they are laid out on pages.
struct TextLine {
  std::string text;          // code page 437
  bool breakBefore = false;  // a form feed or the start of an input stands in front
};
struct InputSpan {
  std::string name;
  size_t firstLine = 0;  // index into the lines
  size_t endLine = 0;
  bool markdown = false;
};
struct TextLines {
  std::vector<TextLine> lines;
  std::vector<InputSpan> inputs;
};

// Checks the options of the text's layout (tab width, line length, reflow
// width, the heading pattern) before any text is read.
void CheckTextOptions(const PackOptions& options);

// Line shapes that reflow and the contents page both read: the blanks in
// front, a line of blanks only, a Markdown code fence (``` or ~~~).
size_t Indentation(std::string_view s);
// The text with blanks at its ends gone, tabs made blanks and runs of
// blanks made one.
std::string Squeezed(std::string_view s);
bool IsBlankLine(std::string_view s);
bool IsFence(std::string_view s);

// A line that the contents page lists.
struct Heading {
  size_t line = 0;     // index into the lines
  uint16_t level = 1;  // 1 for a top heading, 2 and more for those below it
  std::string text;    // code page 437, as the contents page shows it
};

// The headings of the text: lines matching options.headingPattern if it is
// set, otherwise Markdown headings in Markdown inputs and manual page
// section headings in the others; and each input's start, unless a
// heading stands on its first line.
std::vector<Heading> FindHeadings(const TextLines& text, const PackOptions& options);

// Throws BuildError when the pattern is not an extended regular expression.
void CheckHeadingPattern(const std::string& pattern);

// How many pages the contents page takes for that many headings.
uint32_t ContentsPageCount(size_t headings, uint16_t linesPerPage);

// The contents pages: a title, then one line per heading with the page
// number the reader types into the page prompt (pages[k] for heading k),
// each line at most lineLength characters.
std::vector<Cp437Page> ContentsPages(const std::vector<Heading>& headings,
                                     const std::vector<uint32_t>& pages, uint16_t linesPerPage,
                                     uint16_t lineLength);

std::string TitleToCp437(std::string_view title, const PackOptions& options, const char* what);
// The same without the check of its width.
std::string TitleCp437Form(std::string_view title, const PackOptions& options, const char* what);

// True for letters and digits of every script.
bool IsLetterOrDigit(char32_t ch);

}  // namespace selfdoc
