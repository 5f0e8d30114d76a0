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

TEST(PaginateText, PaginateText_WrappedLines_NeverEndInBlanksAndKeepEveryWord) {
  struct Case {
    const char* name;
    std::string line;
    Cp437Page lines;  // empty: only the properties are checked
  };
  // A line of 300,000 characters of words, each piece a line of its own.
  std::string words;
  for (int i = 0; words.size() < 300000; ++i) words += "word" + std::to_string(i % 1000) + (i % 7 ? " " : "   ");
  const std::vector<Case> cases = {
      {"more blanks than a line holds, then a word", std::string(130, ' ') + "abc", {"abc"}},
      {"blanks to the line's end, then words", std::string(109, ' ') + "abc def", {"abc def"}},
      {"blanks past two lines, then a long word", std::string(250, ' ') + std::string(120, 'x'),
       {std::string(109, 'x'), std::string(11, 'x')}},
      {"a third of a megabyte of words on one line", words, {}},
  };
  for (const Case& c : cases) {
    Pages pages = PaginateText(c.line, ShortPages(200));
    Cp437Page lines;
    for (const Cp437Page& page : pages) lines.insert(lines.end(), page.begin(), page.end());
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines) << c.name;
    }
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 109u) << c.name;
      EXPECT_FALSE(line.empty() || line.back() == ' ' || line.front() == ' ') << c.name << ": \"" << line << "\"";
      joined += line + " ";
    }
    // The words in order, only the blanks between them changed.
    auto squeezed = [](const std::string& s) {
      std::string out;
      for (char ch : s) {
        if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return out;
    };
    if (c.lines.empty()) {
      EXPECT_EQ(squeezed(joined), squeezed(c.line)) << c.name;
    }
  }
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
    o.transliterate = false;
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

namespace selfdoc {
namespace {

// Words from a manual page's description, to make lines of a given width.
std::string Words(size_t width, size_t indent) {
  static const char* kWords[] = {"List", "information", "about", "the", "FILEs", "(the", "current",
                                 "directory", "by", "default).", "Sort", "entries", "alphabetically"};
  std::string line(indent, ' ');
  for (size_t k = 0; line.size() < width; ++k) {
    if (line.size() > indent) line += ' ';
    line += kWords[k % 13];
  }
  return line.substr(0, width);
}

TEST(VisibleWidth, PaginateText_ManualPageAt132Columns_NoLineOver109AndIndentationKept) {
  // Given a manual page rendered 132 columns wide: a heading, paragraphs
  // indented 7 and an option's text indented 14
  const std::string text = "LS(1)" + std::string(57, ' ') + "User Commands" + std::string(57, ' ') + "LS(1)\n" +
                           "\nDESCRIPTION\n" + Words(132, 7) + "\n" + Words(90, 7) + "\n\n" +
                           "       -a, --all\n" + Words(132, 14) + "\n";
  PackOptions o = ShortPages(60);
  // When packed with the defaults
  Pages pages = PaginateText(text, o);
  ASSERT_EQ(pages.size(), 1u);
  const Cp437Page& lines = pages[0];
  // Then no line is longer than the viewer can show, the wide header broke
  // at a blank, and each continuation line starts at its paragraph's indent.
  for (const std::string& line : lines) EXPECT_LE(line.size(), kMaxVisibleLineChars) << line;
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "LS(1)" + std::string(57, ' ') + "User Commands");
  EXPECT_EQ(lines[1], "LS(1)");
  EXPECT_EQ(lines[3], "DESCRIPTION");
  std::string joined;
  for (size_t k : {4u, 5u}) {
    EXPECT_EQ(lines[k].substr(0, 8), "       " + lines[k].substr(7, 1)) << k;
    EXPECT_NE(lines[k][7], ' ') << k;
  }
  EXPECT_EQ(lines[4] + " " + lines[5].substr(7), Words(132, 7));
  EXPECT_EQ(lines[6], Words(90, 7));
  EXPECT_EQ(lines[9].substr(0, 15), std::string(14, ' ') + lines[9][14]);
  EXPECT_EQ(lines[10].substr(0, 15), std::string(14, ' ') + lines[10][14]);
  EXPECT_NE(lines[10][14], ' ');
  EXPECT_EQ(lines[9] + " " + lines[10].substr(14), Words(132, 14));
}

TEST(VisibleWidth, PaginateText_LineLengthOver109_StoresItAndCountsHiddenLines) {
  struct Case {
    const char* name;
    uint16_t lineLength;
    LongLines longLines;
    Cp437Page lines;
    size_t hidden;
  };
  const std::string line120 = std::string(100, 'a') + " " + std::string(19, 'b');
  const std::vector<Case> cases = {
      {"default wraps at 109", kMaxVisibleLineChars, LongLines::Wrap, {std::string(100, 'a'), std::string(19, 'b')}, 0},
      {"default cuts at 109", kMaxVisibleLineChars, LongLines::Cut, {line120.substr(0, 109)}, 0},
      {"154 allowed keeps it whole", 154, LongLines::Wrap, {line120}, 1},
      {"120 allowed keeps it whole", 120, LongLines::Wrap, {line120}, 1},
  };
  for (const Case& c : cases) {
    PackOptions o = ShortPages(10);
    o.lineLength = c.lineLength;
    o.longLines = c.longLines;
    PackReport report;
    EXPECT_EQ(PaginateText(line120 + "\nshort", o, &report), (Pages{[&] {
                Cp437Page p = c.lines;
                p.push_back("short");
                return p;
              }()}))
        << c.name;
    EXPECT_EQ(report.hiddenLines, c.hidden) << c.name;
  }
}

TEST(Reflow, PaginateText_Width72OnMarkdown_ReflowsParagraphsOnly) {
  // Given Markdown with two paragraphs (one of short lines, one of a long
  // line), a heading with its underline, a list, a fenced and an indented
  // code block, and a table
  const std::string longLine = Words(100, 0);
  const std::string text =
      "Title\n=====\n\n"
      "This paragraph has\nshort lines that\nthe reflow joins.\n\n" +
      longLine + "\n\n"
      "- a list item whose line is left as the author wrote it, even past seventy-two columns\n"
      "  and its continuation\n"
      "- second item\n\n"
      "```\ncode   stays    as     it is, however long the line of code happens to be in the block\n```\n\n"
      "    indented code  stays\n\n"
      "| a | b |\n|---|---|\n";
  PackOptions o = ShortPages(60);
  o.reflowWidth = 72;
  // When packed with --width 72
  Pages pages = PaginateText(text, o);
  ASSERT_EQ(pages.size(), 1u);
  // Then only the two paragraphs changed: filled to at most 72 columns
  std::string reflowed;
  Cp437Page expected = {"Title", "=====", "", "This paragraph has short lines that the reflow joins.", ""};
  std::string rest = longLine;
  size_t cut = rest.rfind(' ', 72);
  expected.push_back(rest.substr(0, cut));
  expected.push_back(rest.substr(cut + 1));
  for (const char* line : {"",
                           "- a list item whose line is left as the author wrote it, even past seventy-two columns",
                           "  and its continuation", "- second item", "", "```",
                           "code   stays    as     it is, however long the line of code happens to be in the block",
                           "```", "", "    indented code  stays", "", "| a | b |", "|---|---|"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(pages[0], expected);
}

TEST(PageCount, PaginateText_Over999Pages_RefusedWithLinesPerPageThatFit) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  std::string lines60000;
  for (int i = 0; i < 60000; ++i) lines60000 += "x\n";
  std::string pages1000;
  for (int i = 0; i < 1000; ++i) pages1000 += "p\f";
  const std::vector<Case> cases = {
      {"1000 full pages", lines60000,
       "the document has 1000 pages; the viewer's page prompt and print dialog can name at most 999"
       " (--lines-per-page 61 brings it to 984, or --allow-many-pages packs it as it is)"},
      {"1000 pages of one line", pages1000,
       "the document has 1000 pages; the viewer's page prompt and print dialog can name at most 999"
       " (even --lines-per-page 200 leaves 1000; split the text, or --allow-many-pages packs it as it is)"},
  };
  for (const Case& c : cases) {
    PackOptions o;
    try {
      PaginateText(c.text, o);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      EXPECT_EQ(e.what(), c.message) << c.name;
    }
    // With --allow-many-pages the same text packs
    o.allowManyPages = true;
    EXPECT_EQ(PaginateText(c.text, o).size(), 1000u) << c.name;
    // and 999 pages pack without it
    o.allowManyPages = false;
    EXPECT_EQ(PaginateText(c.text.substr(0, c.text.size() * 999 / 1000), o).size(), 999u) << c.name;
  }
}

}  // namespace
}  // namespace selfdoc
