// Several inputs and the contents page: headings from Markdown, manual
// pages, a pattern and each input's start, with the pages the page prompt
// takes.
#include <gtest/gtest.h>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

std::string Filler(int lines, const std::string& word = "text") {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += word + " " + std::to_string(i) + "\n";
  return s;
}

// The contents lines of a document (page 1 onwards, up to the first page
// that does not start with "Contents").
std::vector<std::string> ContentsLines(const Pages& pages) {
  std::vector<std::string> out;
  for (const Cp437Page& page : pages) {
    for (const std::string& line : page) out.push_back(line);
    if (page.size() < 20) break;
  }
  return out;
}

std::string Entry(const std::string& text, int page) {
  std::string number = std::to_string(page);
  return text + " " + std::string(76 - text.size() - number.size() - 2, '.') + " " + number;
}

TEST(Contents, PaginateInputs_SeveralInputs_EachStartsAPage) {
  PackOptions o;
  o.linesPerPage = 20;
  Pages pages = PaginateInputs({{"a.txt", "one\ntwo"}, {"b.md", "three"}, {"c.txt", "\ffour\f"}}, o);
  EXPECT_EQ(pages, (Pages{{"one", "two"}, {"three"}, {"four"}}));
}

TEST(Contents, PaginateInputs_HeadingsOfEachKind_ListedWithTheirPages) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string pattern;
    std::vector<std::string> contents;
  };
  // A Markdown file: three levels of headings, a heading in a code block
  // that is none, an underlined heading; 30 lines between headings.
  const std::string markdown = "# Guide\n" + Filler(30) + "## Install\n" + Filler(5) + "```\n# not a heading\n```\n" +
                               "### From source\n" + Filler(30) + "\nUsage\n-----\n" + Filler(3);
  // A rendered manual page: sections at column 1, text indented.
  const std::string manual = "LS(1)        User Commands        LS(1)\n\nNAME\n       ls - list\n\nSYNOPSIS\n"
                             "       ls [OPTION]...\n\nDESCRIPTION\n" + Filler(40, "       text") +
                             "NOT A HEADING\nbecause the next line is not indented\n";
  const std::vector<Case> cases = {
      {"Markdown", {{"guide.md", markdown}}, "",
       {"Contents", "", Entry("Guide", 2), Entry("  Install", 3), Entry("    From source", 3), Entry("  Usage", 4)}},
      {"manual page", {{"ls.1.txt", manual}}, "",
       {"Contents", "", Entry("LS(1) User Commands LS(1)", 2), Entry("NAME", 2), Entry("SYNOPSIS", 2),
        Entry("DESCRIPTION", 2)}},
      {"several inputs: each input's start", {{"a.txt", "alpha\n" + Filler(70)}, {"b.txt", "\n\n  beta\n"}}, "",
       {"Contents", "", Entry("alpha", 2), Entry("beta", 4)}},
      {"--heading pattern", {{"n.txt", "Chapter 1\n" + Filler(25) + "Chapter 2\n" + Filler(3)}}, "^Chapter",
       {"Contents", "", Entry("Chapter 1", 2), Entry("Chapter 2", 3)}},
  };
  for (const Case& c : cases) {
    PackOptions o;
    o.linesPerPage = 60;
    o.contents = true;
    o.headingPattern = c.pattern;
    std::vector<InputText> inputs;
    for (const auto& [name, text] : c.inputs) inputs.push_back({name, text});
    Pages pages = PaginateInputs(inputs, o);
    EXPECT_EQ(ContentsLines(pages), c.contents) << c.name;
  }
}

TEST(Contents, PaginateInputs_EntriesThatAreNoHeadings_LeftOutOrUnescaped) {
  struct Case {
    const char* name;
    std::string input, text, pattern;
    std::vector<std::string> contents;
  };
  const std::vector<Case> cases = {
      {"a box border at the start: the text inside it", "manual.txt",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91  User's  manual  \xE2\x95\x91\n"
       "\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x90\xE2\x95\x9D\ntext\n",
       "", {"Contents", "", Entry("User's manual", 2)}},
      {"Markdown: rules and punctuation out, escapes and code marks undone", "guide.md",
       "# Guide\n# ----\n## * * *\n## Install \\<nodejs.org>\n## CHANGELOG\\_\\*.md\n## The `make` targets\n", "",
       {"Contents", "", Entry("Guide", 2), Entry("  Install <nodejs.org>", 2), Entry("  CHANGELOG_*.md", 2),
        Entry("  The make targets", 2)}},
      {"a plain text keeps its backslashes", "notes.txt", "C:\\DOS\\`X`\n", "",
       {"Contents", "", Entry("C:\\DOS\\`X`", 2)}},
      {"--heading: matching rules left out", "n.txt", "=====\nChapter 1\n-----\ntext\n", "^[=C-]",
       {"Contents", "", Entry("Chapter 1", 2)}},
  };
  for (const Case& c : cases) {
    PackOptions o;
    o.linesPerPage = 60;
    o.contents = true;
    o.headingPattern = c.pattern;
    EXPECT_EQ(ContentsLines(PaginateInputs({{c.input, c.text}}, o)), c.contents) << c.name;
  }
}

TEST(Contents, PaginateInputs_ManyHeadings_ContentsTakesSeveralPagesAndNumbersCountThem) {
  // Given 30 Markdown headings, each followed by 25 lines, at 20 lines a page
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "# H" + std::to_string(i) + "\n" + Filler(25);
  PackOptions o;
  o.linesPerPage = 20;
  o.contents = true;
  Pages pages = PaginateInputs({{"m.md", text}}, o);
  // Then the 32 contents lines fill pages 1 and 2, and each entry's page
  // (counting the contents pages) shows its heading
  ASSERT_EQ(pages.size(), 41u);
  EXPECT_EQ(pages[0].size(), 20u);
  EXPECT_EQ(pages[0][0], "Contents");
  EXPECT_EQ(pages[1].size(), 12u);
  for (size_t k = 0; k < 30; ++k) {
    const std::string& entry = k < 18 ? pages[0][k + 2] : pages[1][k - 18];
    const std::string heading = "H" + std::to_string(k + 1);
    ASSERT_EQ(entry.substr(0, heading.size() + 1), heading + " ") << entry;
    const size_t page = std::stoul(entry.substr(entry.rfind(' ') + 1));
    ASSERT_LE(page, pages.size());
    const Cp437Page& shown = pages[page - 1];
    const size_t at = std::find(shown.begin(), shown.end(), "# " + heading) - shown.begin();
    EXPECT_LT(at, 20u) << heading << " on page " << page;
  }
}

TEST(Contents, PaginateInputs_HeadingLowOnAPage_StartsTheNextPage) {
  // Given a heading that would stand on line 25 of its page
  PackOptions o;
  o.linesPerPage = 60;
  o.contents = true;
  Pages pages = PaginateInputs({{"t.md", "# Top\n" + Filler(23) + "## Low\n" + Filler(3)}}, o);
  // Then it starts page 3 (page 1 is the contents), where the page prompt shows it
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].size(), 24u);
  EXPECT_EQ(pages[2][0], "## Low");
  EXPECT_EQ(pages[0][3], Entry("  Low", 3));
}

TEST(Contents, PaginateInputs_LineLength_ContentsLinesKeepToIt) {
  // Given headings of three levels, the first longer than any line
  std::string markdown = "# " + std::string(90, 'H') + "\n" + Filler(5) + "## Second heading here\n" + Filler(5) +
                         "### Third and deepest heading\n" + Filler(5);
  for (uint16_t lineLength : {uint16_t{20}, uint16_t{40}, uint16_t{76}, uint16_t{109}}) {
    PackOptions o;
    o.linesPerPage = 20;
    o.contents = true;
    o.lineLength = lineLength;
    // When the contents page is made
    std::vector<std::string> lines = ContentsLines(PaginateInputs({{"guide.md", markdown}}, o));
    ASSERT_EQ(lines.size(), 5u) << lineLength;
    // Then every entry is as long as the line length allows (at most the
    // 76 columns the viewer shows unshifted), its heading cut to fit
    const size_t width = std::min<size_t>(lineLength, 76);
    for (size_t k = 2; k < lines.size(); ++k) {
      EXPECT_EQ(lines[k].size(), width) << lineLength << ": " << lines[k];
      EXPECT_EQ(lines[k].substr(lines[k].size() - 2), " 2") << lineLength << ": " << lines[k];
    }
    EXPECT_EQ(lines[4].substr(0, 5), "    T") << lineLength;
  }
}

TEST(Contents, PaginateInputs_BadPattern_Refused) {
  PackOptions o;
  o.contents = true;
  o.headingPattern = "(unclosed";
  try {
    PaginateInputs({{"t.txt", "x"}}, o);
    ADD_FAILURE() << "no error";
  } catch (const BuildError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 39), "--heading: \"(unclosed\" is not a regular");
  }
}

}  // namespace
}  // namespace selfdoc
