// The title pack gives a text of its own: manual page names, headings that
// are titles, and the file's name when nothing else fits.
#include <gtest/gtest.h>

#include "builder.h"

namespace selfdoc {
namespace {

// Each row runs DefaultTitle on a text and an input name and compares the whole result. File names
// are chosen to differ from the headings, so the expected title shows which path was taken: "# --
// * --" in in.txt must give "in", the name without its extension.
TEST(DefaultTitle, DefaultTitle_Texts_TheTitleAPersonWouldChoose) {
  struct Case {
    // Used only in the failure message, where it tells the rows apart, as they all share one
    // assertion.
    const char* name;
    // A std::string, because one row builds its text with operator+; a plain pointer into that
    // temporary would dangle once the table is built.
    std::string text;
    // Names the source of the text; the test creates no such file. "-" stands for standard input,
    // which has no name to fall back on, so "Document" is expected.
    std::string input;
    std::string title;
  };
  // The "#" line after the entry is also a sentence with a full stop, which another row rejects by
  // itself. The row with "## Notes" has no full stop and so tests the changelog rule alone.
  const std::string debianChangelog =
      "apt (2.6.1) bookworm; urgency=medium\n\n  * Fix things\n\n"
      " -- Julian Klode <jak@debian.org>  Wed, 10 May 2023 19:37:38 +0200\n\n"
      "# Older entries have been removed from this changelog.\n";
  // The title is expected from the indented line under NAME, without its indent, and not from the
  // LS(1) header above it.
  const std::string manualPage =
      "LS(1)                     User Commands                    LS(1)\n\nNAME\n"
      "       ls - list directory contents\n\nSYNOPSIS\n       ls [OPTION]... [FILE]...\n";
  // The rows bound the title's length. "A heading that runs on for longer" has 33 characters and
  // is kept, while " massage" would bring the git-rev-parse line from 28 to 36 and is dropped. A
  // changed limit therefore needs new expected titles here. A rejected heading need not end the
  // search: after a line of box drawing or an overlong word, the next heading is taken.
  const std::vector<Case> cases = {
      // Good headings (the plain ATX and underlined ones are in the command's tests)
      {"transliterated", "# \xD0\xA0\xD1\x83\xD1\x81\xD0\xBB\xD0\xB0\xD0\xBD\n", "in.txt",
       "Ruslan"},
      {"rendered manual page", manualPage, "ls.txt", "ls - list directory contents"},
      {"rendered manual page with overstrike, from standard input",
       "N\bNA\bAM\bME\bE\n       g\bgi\bit\bt - the stupid content tracker\n", "-",
       "git - the stupid content tracker"},
      {"a manual page's long NAME line, cut between words",
       "NAME\n       git-rev-parse - Pick out and massage parameters\n", "-",
       "git-rev-parse - Pick out and"},
      // Headings that are no title
      {"after a changelog's entries", debianChangelog, "/usr/share/doc/apt/changelog.Debian.gz",
       "changelog"},
      {"after a Debian changelog's first entry",
       "pkg (1.0-1) unstable; urgency=low\n\n  * New.\n\n## Notes\n", "changelog", "changelog"},
      {"after a GNU ChangeLog's first entry",
       "2024-01-02  Ann Author  <ann@example.org>\n\n\t* a.c: Fix.\n\n# Later\n", "ChangeLog",
       "ChangeLog"},
      {"after a git log's first commit",
       "commit a919700fbde28c29ccdb1d2a8bceba80ade19e73\nAuthor: A <a@b.org>\n\n a.c | 1 +\n "
       "----------\n",
       "ChangeLog", "ChangeLog"},
      {"an indented line over a rule is code", "    int main() {\n    ---\n", "main.txt", "main"},
      {"after a git log's first author", "Author: A <a@b.org>\nDate: now\n\n# Title\n", "ChangeLog",
       "ChangeLog"},
      {"the last line of a paragraph over a rule",
       "This is released under the licence\nin the file COPYING\n-----\n", "bzip2.txt", "bzip2"},
      {"an underlined sentence", "See the file LICENSE.\n-----\n", "bzip2.txt", "bzip2"},
      {"a version number alone", "# 5.4\n\n * add-shell: fixed\n", "changelog", "changelog"},
      {"only box drawing", "# \xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\n\n## Real\n", "in.txt", "Real"},
      {"only punctuation", "# -- * --\n", "in.txt", "in"},
      {"a sentence is a comment", "# This file was made by a tool.\n", "in.txt", "in"},
      {"lines of a comment block", "# Copyright 2024\n# Licence: MIT\n\nbody\n", "setup.cfg",
       "setup"},
      {"a \"#\" line inside a paragraph", "Comments are introduced with\n# sign and go on\n",
       "NEWS", "NEWS"},
      {"inside a fenced block", "```\n# not a title\n```\n# Title\n", "in.txt", "Title"},
      // Markdown marks undone
      {"badges: images in links",
       "# rustfmt [![linux](https://ci.example/x.svg)](https://ci.example/x)\n", "README.md",
       "rustfmt"},
      {"links, emphasis and code", "# The [Guide](http://x.org) to **bold** _things_ and `code`\n",
       "in.md", "The Guide to bold things and code"},
      {"backslash escapes, snake_case kept", "# CHANGELOG\\_\\*.md and snake_case\n", "in.md",
       "CHANGELOG_*.md and snake_case"},
      {"an HTML tag goes, an autolink stays", "# <img src=\"x.png\"> Tool <https://tool.org>\n",
       "in.md", "Tool https://tool.org"},
      {"a byte order mark in front", "\xEF\xBB\xBF# Title\n", "in.md", "Title"},
      // Length
      {"cut between words", "# A heading that runs on for longer than the field\n", "in.txt",
       "A heading that runs on for longer"},
      {"a word longer than the field is never cut", "# " + std::string(40, 'x') + "\n## Next\n",
       "in.txt", "Next"},
      // Nothing fits: the file's name
      {"no heading: name without extension, in its own case", "plain text\n", "docs/My-Guide.txt",
       "My-Guide"},
      {"a compression suffix goes too", "plain\n", "NEWS.gz", "NEWS"},
      {"standard input", "plain\n", "-", "Document"},
      {"process substitution", "plain\n", "/dev/fd/63", "Document"},
      {"a long name, cut after a separator", "plain\n",
       "a-very-long-file-name-of-many-parts-here.txt", "a-very-long-file-name-of-many"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    EXPECT_EQ(DefaultTitle(c.text, c.input, PackOptions{}), c.title) << c.name;
  }
}

TEST(DefaultTitle, DefaultTitle_CodePage437Input_TitleInCodePage437) {
  PackOptions o;
  o.inputCp437 = true;
  // The title must keep the input's single bytes, with no conversion to UTF-8. The line above the
  // heading has no "#" and is passed over. Keep the space after \x82: a hex escape takes in all
  // hex digits that follow it.
  EXPECT_EQ(DefaultTitle("\xC9\xCD\xBB\n# Caf\x82 \xCD\n", "in.txt", o), "Caf\x82 \xCD");
}

}  // namespace
}  // namespace selfdoc
