// Input in the form it comes: gzip, xz and bzip2, UTF-16 with a byte order mark, named
// encodings, terminal codes taken out, old line ends; binary data and
// control characters refused; the --cp437 hint only for code page 437 bytes.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <tuple>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

// Gives one complete gzip member, so two results joined end to end make the multi-member input
// that a case below needs.
std::string Gzip(const std::string& text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // zlib wrapper.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The single deflate call must find room for everything: with too little it would return Z_OK
  // rather than Z_STREAM_END. The 64 spare bytes cover the header and trailer, which outweigh any
  // saving on very short texts.
  std::string out(text.size() + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Gives one complete xz stream; like Gzip, its results can be joined or cut to make further
// inputs.
std::string Xz(const std::string& text) {
  std::string out(text.size() + 256, '\0');
  // The encoder writes from this offset and moves it to the end of its output, so it must start at
  // 0 and afterwards holds the length.
  size_t size = 0;
  EXPECT_EQ(lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                                    text.size(), reinterpret_cast<uint8_t*>(out.data()), &size, out.size()),
            LZMA_OK);
  out.resize(size);
  return out;
}

// Gives one complete bzip2 stream. The buffer leaves room for data that grows: 5000 bytes of text
// get 5000 + 100 + 700 = 5800.
std::string Bzip2(const std::string& text) {
  std::string out(text.size() + text.size() / 50 + 700, '\0');
  // Carries the buffer's capacity into the call and the compressed length out of it.
  unsigned size = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                     static_cast<unsigned>(text.size()), 9, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

// A tar file's first header: the name, then "ustar" at offset 257.
std::string TarHeader() {
  std::string header(512, '\0');
  header.replace(0, 8, "note.txt");
  // The explicit length keeps the NUL behind "ustar". Built from the bare literal, the string
  // would have five characters, and replacing six by five would shorten the header to 511 bytes.
  header.replace(257, 6, std::string("ustar\0", 6));
  return header;
}

// The settings most tests here start from. No accepted input in them has more than four lines, so
// five lines a page keeps each on a single page, and the source name is what error messages begin
// with.
PackOptions Options() {
  PackOptions o;
  o.linesPerPage = 5;
  o.allowShortPages = true;
  o.sourceName = "in.txt";
  return o;
}

// Sends each input through the whole path of unpacking, decoding and line splitting. The expected
// lines are code page 437 bytes, so an e with acute is 82h whether it came in as C3h A9h in UTF-8
// or as E9h in Latin-1.
TEST(InputForms, PaginateText_InputForms_GiveTheseLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    Cp437Page lines;
  };
  using namespace std::string_literals;
  // The s suffix on the UTF-16 literals keeps their NUL bytes; a plain literal would end at the
  // first one when made into a string.
  const std::vector<Case> cases = {
      {"gzip", Gzip("caf\xC3\xA9\nline two\n"), "", {"caf\x82", "line two"}},
      {"two gzip members one after the other", Gzip("one\n") + Gzip("two\n"), "", {"one", "two"}},
      {"UTF-16 LE with byte order mark", "\xFF\xFEh\0i\0 \0\x19\x20\n\0"s, "", {"hi '"}},
      {"UTF-16 BE with byte order mark", "\xFE\xFF\0h\0\xE9\0\n\0x"s, "", {"h\x82", "x"}},
      {"UTF-8 byte order mark", "\xEF\xBB\xBFhi", "", {"hi"}},
      {"--encoding latin1", "caf\xE9 na\xEFve", "latin1", {"caf\x82 na\x8Bve"}},
      {"--encoding windows-1252", "\x93q\x94 \x96 \x85", "windows-1252", {"\"q\" - ..."}},
      {"--encoding koi8-r", "\xE6\xC1\xCA\xCC", "koi8-r", {"Fajl"}},
      {"gzip of latin1", Gzip("\xE9t\xE9"), "latin1", {"\x82t\x82"}},
      {"xz", Xz("caf\xC3\xA9\nline two\n"), "", {"caf\x82", "line two"}},
      {"two xz streams one after the other", Xz("one\n") + Xz("two\n"), "", {"one", "two"}},
      {"bzip2", Bzip2("caf\xC3\xA9\nline two\n"), "", {"caf\x82", "line two"}},
      {"two bzip2 streams one after the other", Bzip2("one\n") + Bzip2("two\n"), "", {"one", "two"}},
      {"text that starts like bzip2", "BZh91 is a name\n", "", {"BZh91 is a name"}},
      {"bold and underline by overstrike", "N\bNA\bAM\bME\bE\n_\bu_\bs_\be\n", "", {"NAME", "use"}},
      {"overstrike of a UTF-8 character", "\xE2\x80\x90\b\xE2\x80\x90x", "", {"-x"}},
      {"ANSI colours, cursor moves and a window title",
       "\x1B[1;31mred\x1B[0m \x1B[2K\x1B]0;title\x07text\x1B(B!", "", {"red text!"}},
      {"CR-only line ends", "old\rmac\r\rfile", "", {"old", "mac", "", "file"}},
      {"CR LF, LF and CR mixed", "a\r\nb\nc\rd", "", {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    PackOptions o = Options();
    o.encoding = c.encoding;
    // A character without any form then becomes "?" and shows up as a difference in the lines,
    // instead of being listed as an error.
    o.replaceUnmappable = true;
    Pages pages = PaginateText(c.bytes, o);
    // Must be an ASSERT, because the next line reads pages[0]; a failure ends the test with the
    // remaining cases unread.
    ASSERT_EQ(pages.size(), 1u) << c.name;
    EXPECT_EQ(pages[0], c.lines) << c.name;
  }
}

// Each message names the most telling reason. The tar header and the unmarked UTF-16 both hold NUL
// bytes, yet they must be reported as what they are and not as plain binary data.
TEST(InputForms, PaginateText_InputThatIsNotText_RefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    std::string message;
  };
  using namespace std::string_literals;
  std::string controls;
  // 40 rounds of three control bytes give the 120 in the expected message. A single stray one is
  // reported by line and column instead.
  for (int i = 0; i < 40; ++i) controls += "ab\x01\x02\x03";
  std::string utf16NoMark;
  // A NUL after each ASCII character makes UTF-16LE without its mark.
  for (char c : std::string("plain text\n")) utf16NoMark += std::string{c, '\0'};
  // Positions count decoded characters: in "x" followed by C2h 85h the control stands at column 2.
  // The encoding error counts bytes from the start of the input instead, so 80h after "ok" and a
  // line end is byte 4. "\x7F" stands apart from "ELF" because E is a hex digit and would be read
  // into the escape.
  const std::vector<Case> cases = {
      {"NUL bytes", "text\0more"s, "", "in.txt: holds NUL bytes: binary data, not text"},
      {"control bytes in bulk", controls, "", "in.txt: 120 control bytes: binary data, not text"},
      {"UTF-16 without byte order mark", utf16NoMark, "",
       "in.txt: looks like UTF-16 without a byte order mark (use --encoding UTF-16LE)"},
      {"gzip of binary data", Gzip("\x7F" "ELF\0\0\0"s), "", "in.txt: holds NUL bytes"},
      {"damaged gzip", Gzip("some text\n").substr(0, 12), "", "in.txt: the gzip data is cut off"},
      {"cut-off xz", Xz("some text\n").substr(0, 30), "", "in.txt: the xz data is cut off"},
      {"damaged xz", Xz("some text\n").replace(20, 4, "\xFF\xFF\xFF\xFF"), "", "in.txt: the xz data is damaged"},
      {"cut-off bzip2", Bzip2("some text\n").substr(0, 20), "", "in.txt: the bzip2 data is cut off"},
      {"xz of binary data", Xz("\x7F" "ELF\0\0\0"s), "", "in.txt: holds NUL bytes"},
      {"ZIP archive", "PK\x03\x04\x14\0\0\0\x08\0"s, "", "in.txt: is a ZIP archive, not a text"},
      {"empty ZIP archive", "PK\x05\x06"s + std::string(18, '\0'), "", "in.txt: is a ZIP archive, not a text"},
      {"tar archive", TarHeader() + "text\n", "", "in.txt: is a tar archive, not a text"},
      {"tar archive in gzip", Gzip(TarHeader() + "text\n"), "", "in.txt: is a tar archive inside gzip, not a text"},
      {"tar archive in xz", Xz(TarHeader()), "", "in.txt: is a tar archive inside xz, not a text"},
      {"DEL in the text", "a\x7F" "b", "", "in.txt:1:2: control character U+007F in the text"},
      {"operating system commands never ended", "ok \x1B]one \x1B]two \x1B]", "",
       "in.txt:1:4: control character U+001B in the text"},
      {"stray control character", "ok\nx\x01y", "", "in.txt:2:2: control character U+0001 in the text"},
      {"C1 control", "x\xC2\x85", "", "in.txt:1:2: control character U+0085 in the text"},
      {"unknown encoding", "x", "no-such-code", "in.txt: unknown encoding \"no-such-code\""},
      {"byte outside the encoding", "ok\n\x80", "ascii", "in.txt: line 2: byte 4 is not ascii"},
  };
  for (const Case& c : cases) {
    PackOptions o = Options();
    o.encoding = c.encoding;
    try {
      PaginateText(c.bytes, o);
      // Reached only when nothing was thrown; without it, an input wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      // Compares only the beginning, so a case may leave out details that follow in the message.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.name << ": " << e.what();
    }
  }
}

// Tries both sides of the boundary: a text exactly as long as the limit is accepted, and one byte
// more is refused.
TEST(InputForms, UnpackInput_PastTheLimit_StopsThereNamingIt) {
  // Given 5000 bytes of text in each compressed form (a small file can
  // unpack to gigabytes: the limit, which is kMaxTextBytes for pack, stops
  // it where the text passes what a document can come from)
  const std::string text = std::string(4999, 'a') + "\n";
  struct Case {
    const char* form;
    std::string bytes;
  };
  const std::vector<Case> cases = {{"gzip", Gzip(text)}, {"xz", Xz(text)}, {"bzip2", Bzip2(text)}};
  for (const Case& c : cases) {
    std::string out;
    // Then 5000 bytes are unpacked whole
    EXPECT_TRUE(UnpackInput(c.bytes, Options(), out, 5000)) << c.form;
    EXPECT_EQ(out, text) << c.form;
    // and with a limit of 4999 refused with the limit and the form named
    try {
      UnpackInput(c.bytes, Options(), out, 4999);
      ADD_FAILURE() << c.form << ": no error";
    } catch (const BuildError& e) {
      // Here the whole message is compared, not just its beginning.
      EXPECT_EQ(std::string(e.what()), std::string("in.txt: more text than a document can hold once unpacked from ") +
                                           c.form + " (at most 4999 bytes)");
    }
  }
  // Plain text is no compressed form: nothing unpacked.
  std::string out;
  // The text is far longer than the limit of 10, yet there is no error: the limit concerns only
  // what is unpacked, and false tells the caller to go on with the original bytes.
  EXPECT_FALSE(UnpackInput(text, Options(), out, 10));
  EXPECT_EQ(out, "");
}

// An input counts as Markdown by its name's ending, also with .gz, .xz or .bz2 behind .md, or by
// text that begins with "# ". Starting with "Notes" rules out the second way, so the name alone
// decides.
TEST(InputForms, PaginateInputs_CompressedMarkdownByName_ItsHeadingsListed) {
  // Given Markdown whose first line is no heading, compressed, named as
  // Markdown or as plain text
  const std::string markdown = "Notes\n\n## Part two\ntext\n";
  for (const auto& [name, bytes, listed] : std::vector<std::tuple<std::string, std::string, bool>>{
           {"notes.md.gz", Gzip(markdown), true},
           {"notes.md.xz", Xz(markdown), true},
           {"notes.md.bz2", Bzip2(markdown), true},
           {"notes.txt.xz", Xz(markdown), false}}) {
    PackOptions o;
    o.linesPerPage = 20;
    o.contents = true;
    // Then the contents page lists its "##" heading only when the name says Markdown
    Pages pages = PaginateInputs({{name, bytes}}, o);
    ASSERT_FALSE(pages.empty()) << name;
    // Contents pages come first, so the list is on pages[0]. The entry has two blanks in front and
    // no "##", so the heading's own line in the text, "## Part two", could not match.
    const bool found = std::any_of(pages[0].begin(), pages[0].end(),
                                   [](const std::string& line) { return line.rfind("  Part two ", 0) == 0; });
    EXPECT_EQ(found, listed) << name;
  }
}

// Decoding stops at the first malformed sequence, and the advice is then chosen by looking at the
// whole text, not just the bytes at fault.
TEST(InputForms, PaginateText_NotUtf8_HintsAtCp437OnlyForCodePage437Bytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool cp437;
  };
  // In the last case D8h announces a two-byte sequence, but the "y" after it is no continuation
  // byte, so decoding fails there. The valid quotes around it must not make the text pass for code
  // page 437.
  const std::vector<Case> cases = {
      {"box drawing", "\xC9\xCD\xCD\xBB\n\xBA ok \xBA\n\xC8\xCD\xCD\xBC", true},
      {"German in code page 437", "Gr\x94\xE1" "e und M\x81ller", true},
      {"French in code page 437", "caf\x82 cr\x8Ame", true},
      {"Latin-1", "caf\xE9 na\xEFve M\xFCller", false},
      {"Latin-1 capitals", "\xC9t\xE9 \xC0 la", false},
      {"Windows-1252 quotes", "\x93quoted\x94 and don\x92t", false},
      {"UTF-8 with a few Latin-1 bytes", "\xE2\x80\x98" "Create\xE2\x80\x99 \xE2\x80\x98x\xE2\x80\x99 by \xD8yvind", false},
  };
  for (const Case& c : cases) {
    try {
      PaginateText(c.bytes, Options());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("malformed UTF-8"), std::string::npos) << c.name;
      // Together with the next check this demands exactly one of the two hints: --cp437 or
      // --encoding, never both or neither.
      EXPECT_EQ(what.find("--cp437") != std::string::npos, c.cp437) << c.name << ": " << what;
      EXPECT_EQ(what.find("--encoding") != std::string::npos, !c.cp437) << c.name << ": " << what;
    }
  }
}

// With the option set, bytes are taken as code page 437 without UTF-8 decoding, so Latin-1 text
// cannot fail as malformed; a warning is the only sign of a likely wrong option.
TEST(InputForms, PaginateText_Cp437OptionOnLatin1_WarnsButPacks) {
  struct Case {
    const char* name;
    std::string bytes;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"Latin-1", "caf\xE9 na\xEFve", true},
      {"code page 437", "\xC9\xCD\xBB caf\x82", false},
      {"ASCII", "plain", false},
  };
  for (const Case& c : cases) {
    PackOptions o = Options();
    o.inputCp437 = true;
    // A new report for each case, so that warnings do not add up across them.
    PackReport report;
    Pages pages = PaginateText(c.bytes, o, &report);
    // The bytes must come out unchanged as one line on one page, also where a warning is given.
    EXPECT_EQ(pages, (Pages{{c.bytes}})) << c.name;
    EXPECT_EQ(report.warnings.size(), c.warned ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
