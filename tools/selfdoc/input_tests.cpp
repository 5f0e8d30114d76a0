// Input in the form it comes: gzip, UTF-16 with a byte order mark, named
// encodings, terminal codes taken out, old line ends; binary data and
// control characters refused; the --cp437 hint only for code page 437 bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

std::string Gzip(const std::string& text) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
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

PackOptions Options() {
  PackOptions o;
  o.linesPerPage = 5;
  o.allowShortPages = true;
  o.sourceName = "in.txt";
  return o;
}

TEST(InputForms, PaginateText_InputForms_GiveTheseLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    Cp437Page lines;
  };
  using namespace std::string_literals;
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
    o.replaceUnmappable = true;
    Pages pages = PaginateText(c.bytes, o);
    ASSERT_EQ(pages.size(), 1u) << c.name;
    EXPECT_EQ(pages[0], c.lines) << c.name;
  }
}

TEST(InputForms, PaginateText_InputThatIsNotText_RefusedWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    std::string message;
  };
  using namespace std::string_literals;
  std::string controls;
  for (int i = 0; i < 40; ++i) controls += "ab\x01\x02\x03";
  std::string utf16NoMark;
  for (char c : std::string("plain text\n")) utf16NoMark += std::string{c, '\0'};
  const std::vector<Case> cases = {
      {"NUL bytes", "text\0more"s, "", "in.txt: holds NUL bytes: binary data, not text"},
      {"control bytes in bulk", controls, "", "in.txt: 120 control bytes: binary data, not text"},
      {"UTF-16 without byte order mark", utf16NoMark, "",
       "in.txt: looks like UTF-16 without a byte order mark (use --encoding UTF-16LE)"},
      {"gzip of binary data", Gzip("\x7F" "ELF\0\0\0"s), "", "in.txt: holds NUL bytes"},
      {"damaged gzip", Gzip("some text\n").substr(0, 12), "", "in.txt: the gzip data is cut off"},
      {"DEL in the text", "a\x7F" "b", "", "in.txt:1:2: control character U+007F in the text"},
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
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.name << ": " << e.what();
    }
  }
}

TEST(InputForms, PaginateText_NotUtf8_HintsAtCp437OnlyForCodePage437Bytes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool cp437;
  };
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
      EXPECT_EQ(what.find("--cp437") != std::string::npos, c.cp437) << c.name << ": " << what;
      EXPECT_EQ(what.find("--encoding") != std::string::npos, !c.cp437) << c.name << ": " << what;
    }
  }
}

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
    PackReport report;
    Pages pages = PaginateText(c.bytes, o, &report);
    EXPECT_EQ(pages, (Pages{{c.bytes}})) << c.name;
    EXPECT_EQ(report.warnings.size(), c.warned ? 1u : 0u) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
