// Text normalisation and paging: line ends, tabs, trailing blanks, form
// feeds, code page 437 mapping, long lines, and the errors that name the
// place in the input.
#include <gtest/gtest.h>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

PackOptions ShortPages(uint16_t lines) {
  PackOptions o;
  o.linesPerPage = lines;
  o.allowShortPages = true;
  return o;
}

TEST(PaginateText, PaginateText_LayoutCases_GiveThesePages) {
  struct Case {
    const char* name;
    std::string text;
    PackOptions options;
    Pages pages;
  };
  PackOptions tab4 = ShortPages(3);
  tab4.tabWidth = 4;
  const std::vector<Case> cases = {
      {"empty text", "", ShortPages(3), {{}}},
      {"one empty line", "\n", ShortPages(3), {{""}}},
      {"last line without LF", "a\nb", ShortPages(3), {{"a", "b"}}},
      {"CR LF and LF", "a\r\nb\nc\r\n", ShortPages(3), {{"a", "b", "c"}}},
      {"trailing blanks", "a  \n   \nb \t\n", ShortPages(3), {{"a", "", "b"}}},
      {"tabs of 8", "a\tb\n12345678\tc\n\tx", ShortPages(3),
       {{"a       b", "12345678        c", "        x"}}},
      {"tabs of 4", "ab\tc\n\t\td", tab4, {{"ab  c", "        d"}}},
      {"full pages", "1\n2\n3\n4\n", ShortPages(3), {{"1", "2", "3"}, {"4"}}},
      {"form feed on its own line", "a\n\f\nb\n", ShortPages(3), {{"a"}, {"b"}}},
      {"form feed at a line's start", "a\n\fb\n", ShortPages(3), {{"a"}, {"b"}}},
      {"form feed inside a line", "a\fb\n", ShortPages(3), {{"a"}, {"b"}}},
      {"blank lines before a form feed stay", "a\n\n\fb", ShortPages(3), {{"a", ""}, {"b"}}},
      {"form feed after a full page", "1\n2\n3\n\f4", ShortPages(3), {{"1", "2", "3"}, {"4"}}},
      {"form feeds in a row", "a\n\f\f\n\fb", ShortPages(3), {{"a"}, {"b"}}},
      {"form feed first", "\fa", ShortPages(3), {{"a"}}},
      {"byte order mark", "\xEF\xBB\xBFhi", ShortPages(3), {{"hi"}}},
      {"code page 437 mapping", "\xC3\xA9\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x98\xBA \xC2\xB5\xCE\xBC",
       ShortPages(3), {{"\x82\xC9\xCD\xBB\x01 \xE6\xE6"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaginateText(c.text, c.options), c.pages) << c.name;
  }
}

TEST(PaginateText, PaginateText_Cp437Input_KeepsBytesAndStillNormalises) {
  // Given code page 437 text with box drawing, a tab and CR LF
  PackOptions o = ShortPages(3);
  o.inputCp437 = true;
  // When paged
  Pages pages = PaginateText("\xC9\xCD\xBB\t|\r\n\x82  \r\n", o);
  // Then the bytes stand for themselves and the text is normalised
  EXPECT_EQ(pages, (Pages{{"\xC9\xCD\xBB     |", "\x82"}}));
}

TEST(PaginateText, PaginateText_LongLines_WrapCutOrFail) {
  // Words of 9 letters and a blank: 200 characters, wrapping at a blank.
  std::string words;
  for (int i = 0; i < 20; ++i) words += "abcdefghi ";
  words.pop_back();
  // 154 box characters in two kinds alternate: 308 bytes, no blank.
  std::string boxes;
  for (int i = 0; i < 77; ++i) boxes += "\xE2\x94\x82\xE2\x94\x80";  // vertical, horizontal
  std::string boxesCp437;
  for (int i = 0; i < 77; ++i) boxesCp437 += "\xB3\xC4";

  PackOptions wrap = ShortPages(10);
  wrap.lineLength = 154;  // the longest a line can be stored
  Pages wrapped = PaginateText(words + "\n" + boxes, wrap);
  ASSERT_EQ(wrapped.size(), 1u);
  ASSERT_EQ(wrapped[0].size(), 4u);
  // Then the first piece is 15 words (149 characters), the blank at the
  // break is gone, and the box line breaks hard where 255 bytes end (127
  // characters of two bytes).
  EXPECT_EQ(wrapped[0][0], words.substr(0, 149));
  EXPECT_EQ(wrapped[0][1], words.substr(150));
  EXPECT_EQ(wrapped[0][2], boxesCp437.substr(0, 127));
  EXPECT_EQ(wrapped[0][3], boxesCp437.substr(127));

  PackOptions cut = wrap;
  cut.longLines = LongLines::Cut;
  Pages cutPages = PaginateText(words + "\n" + boxes, cut);
  EXPECT_EQ(cutPages, (Pages{{words.substr(0, 154), boxesCp437.substr(0, 127)}}));
}

TEST(PaginateText, PaginateText_LongLineWithLeadingBlanksOnly_BreaksHard) {
  // Given a line of blanks and then 200 letters with no blank among them
  std::string line = "   " + std::string(200, 'x');
  PackOptions o = ShortPages(10);
  o.lineLength = 154;
  // When wrapped
  Pages pages = PaginateText(line, o);
  // Then it is cut at 154 characters and the rest follows, indented as the line
  EXPECT_EQ(pages, (Pages{{"   " + std::string(151, 'x'), "   " + std::string(49, 'x')}}));
}

TEST(PaginateText, PaginateText_BadInput_ErrorNamesFileLineColumn) {
  struct Case {
    const char* name;
    std::string text;
    LongLines longLines;
    std::string message;
  };
  std::string boxes;
  for (int i = 0; i < 77; ++i) boxes += "\xE2\x94\x82\xE2\x94\x80";
  const std::vector<Case> cases = {
      {"unmappable", "ok\nab\xE2\x98\x83", LongLines::Wrap,
       "in.txt:2:3: character U+2603 \"\xE2\x98\x83\" has no code page 437 form (use --replace to write \"?\")"},
      {"column counts characters, not bytes or tab stops", "\xC3\xA9\t\xE4\xB8\xAD", LongLines::Wrap,
       "in.txt:1:3: character U+4E2D"},
      {"malformed UTF-8", "a\xC3(", LongLines::Wrap, "in.txt:1:2: malformed UTF-8"},
      {"UTF-16 surrogate", "\xED\xA0\x80", LongLines::Wrap, "in.txt:1:1: malformed UTF-8"},
      {"overlong form", "\xC0\xAF", LongLines::Wrap, "in.txt:1:1: malformed UTF-8"},
      {"too many characters", "x\n" + std::string(160, 'y'), LongLines::Error,
       "in.txt:2:155: line is 160 characters long; at most 154 can be stored"},
      {"too many bytes", boxes, LongLines::Error, "in.txt:1:128: line needs 308 bytes when stored"},
  };
  for (const Case& c : cases) {
    PackOptions o = ShortPages(10);
    o.sourceName = "in.txt";
    o.longLines = c.longLines;
    o.lineLength = 154;  // the longest a line can be stored
    try {
      PaginateText(c.text, o);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.name;
    }
  }
}

TEST(PaginateText, PaginateText_ReplaceUnmappable_WritesQuestionMark) {
  PackOptions o = ShortPages(10);
  o.replaceUnmappable = true;
  EXPECT_EQ(PaginateText("snow \xE2\x98\x83 \xE2\x80\x94 end", o), (Pages{{"snow ? -- end"}}));
}

TEST(Cp437, UnicodeToCp437_EveryByte_RoundTrips) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << "byte " << b;
  }
  EXPECT_EQ(UnicodeToCp437(0x2603), -1);
  EXPECT_EQ(UnicodeToCp437(0x1F600), -1);
}

}  // namespace
}  // namespace selfdoc
