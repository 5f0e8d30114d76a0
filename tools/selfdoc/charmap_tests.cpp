// Characters code page 437 lacks: composed forms, nearest forms, the
// characters with none listed together, --replace and --strict.
#include <gtest/gtest.h>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

// Base options that the page-text tests start from and then change. They leave the transliterate,
// replaceUnmappable and strictMapping fields at their defaults, so a test about one of those sets
// it itself.
PackOptions Options() {
  PackOptions o;
  // The texts here come to one or two lines, so they stay on the first page and fall short of a
  // full one, hence allowShortPages below.
  o.linesPerPage = 5;
  o.allowShortPages = true;
  // The expected error messages begin their places with this name, as in "in.txt:2:3"; change both
  // together.
  o.sourceName = "in.txt";
  return o;
}

// Gives back the first line of the first page, so a text whose second line matters has to call
// PaginateText itself. An error thrown while paginating passes through to the caller, which the
// EXPECT_THROW below relies on.
std::string Stored(const std::string& text, const PackOptions& o = Options(), PackReport* report = nullptr) {
  Pages pages = PaginateText(text, o, report);
  // With at(), a missing page or line throws and fails the test instead of reading out of bounds.
  return pages.at(0).at(0);
}

TEST(Cp437Mapping, PaginateText_CharactersTheCodePageLacks_GetTheirNearestForm) {
  struct Case {
    const char* name;
    // UTF-8 going in; the stored field holds code page 437 bytes, so e with acute is C3h A9h here
    // and 82h there.
    std::string text;
    std::string stored;
    // Counts source characters, not bytes written: the ellipsis is 1 though three dots come out,
    // and the zero-width characters of "middlexy" are 3 though they leave nothing. Composing e and
    // U+0301 into a glyph the code page has counts 0.
    size_t mapped;
  };
  const std::vector<Case> cases = {
      {"composed accent", "caf\xC3\xA9", "caf\x82", 0},
      {"decomposed accent (e + U+0301)", "cafe\xCC\x81", "caf\x82", 0},
      {"decomposed capital (A + ring)", "A\xCC\x8Angstr\xC3\xB6m", "\x8Fngstr\x94m", 0},
      {"hyphen U+2010 of rendered manual pages", "ls \xE2\x80\x90l", "ls -l", 1},
      {"no-break hyphen, figure and en dash", "a\xE2\x80\x91" "b\xE2\x80\x92" "c\xE2\x80\x93" "d", "a-b-c-d", 3},
      {"em dash", "yes\xE2\x80\x94no", "yes--no", 1},
      {"single quotes", "\xE2\x80\x98it\xE2\x80\x99s\xE2\x80\x99", "'it's'", 3},
      {"double quotes", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x9Ez\xE2\x80\x9C", "\"q\" \"z\"", 4},
      {"ellipsis", "wait\xE2\x80\xA6", "wait...", 1},
      {"bullets: the code page's own, black circle, triangle, white", "\xE2\x80\xA2 \xE2\x97\x8F \xE2\x80\xA3 \xE2\x97\xA6",
       "\x07 \x07 > o", 3},
      {"copyright, registered, trade mark", "\xC2\xA9 \xC2\xAE x\xE2\x84\xA2", "(c) (R) xTM", 3},
      {"no-break space is the code page's own", "a\xC2\xA0" "b", "a\xFF" "b", 0},
      {"thin, em and ideographic spaces", "a\xE2\x80\x89" "b\xE2\x80\x83" "c\xE3\x80\x80" "d", "a b c d", 3},
      {"a byte order mark inside the text, zero width space, soft hyphen",
       "mid\xEF\xBB\xBF" "dle\xE2\x80\x8B" "x\xC2\xAD" "y", "middlexy", 3},
      {"letters whose marks come off", "\xC5\x99\xC3\xB8\xC5\xA1 \xC5\x98\xC3\x98\xC5\xA0", "ros ROS", 6},
      {"a second mark off, the first kept (u diaeresis acute)", "\xC7\x98", "\x81", 1},
      {"ligature, superscript, fraction", "\xEF\xAC\x81 x\xC2\xB9 \xC2\xBE", "fi x1 3/4", 3},
      {"ligatured letters", "\xC5\x93uvre \xC5\x81\xC3\xB3" "d\xC5\xBA", "oeuvre L\xA2" "dz", 3},
      {"euro sign", "5 \xE2\x82\xAC", "5 EUR", 1},
      {"UTF-8 once read as Latin-1 (C1 characters in it)", "DESCRIPCI\xC3\x83\xC2\x93N", "DESCRIPCION", 1},
      {"such a sequence cut short", "Mule\xC3\xA2\xC2\x99 x", "Mule\x83? x", 1},
      {"the rest of a sequence after its character", "Mule\xE2\x80\x99\xC2\x80\xC2\x99", "Mule'??", 3},
      {"small theta as the code page's theta, capital sharp s", "\xCE\xB8 STRA\xE1\xBA\x9E" "E", "\xE9 STRASSE", 2},
  };
  for (const Case& c : cases) {
    // A fresh report for each row, so that counts cannot carry over from the row before.
    PackReport report;
    EXPECT_EQ(Stored(c.text, Options(), &report), c.stored) << c.name;
    EXPECT_EQ(report.mappedChars, c.mapped) << c.name;
  }
}

TEST(Cp437Mapping, PaginateText_OtherScriptsAndSymbols_WrittenInLatin) {
  struct Case {
    const char* name;
    std::string text;
    std::string stored;
    // Source characters again, each kind apart: the Cyrillic name counts 5 + 6 = 11 without its
    // blank, and three Hangul syllables count 3 though nine characters come out.
    size_t transliterated, mapped, replaced;
  };
  // In the Greek word the alpha joins the run of its neighbours, while in the next row blanks part
  // the letters, so pi and sigma keep their glyphs and just the delta is transliterated. Han gets
  // a blank beside "Dan" but none before "!", which is no letter or digit. The last row shows that
  // with transliteration on, a character with no form becomes "?" even though replaceUnmappable is
  // not set.
  const std::vector<Case> cases = {
      {"Cyrillic", "\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81 \xD0\x95\xD0\xBB\xD1\x8C\xD1\x86\xD0\xB8\xD0\xBD",
       "Boris El'cin", 11, 0, 0},
      {"Greek word whole, its alpha too; accents the code page has kept",
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", "Ellenik\xA0", 8, 0, 0},
      {"Greek letters alone keep the code page's glyphs", "\xCE\x94 \xCF\x80 \xCE\xA3", "D \xE3 \xE4", 1, 0, 0},
      {"Armenian", "\xD5\x80\xD5\xA1\xD5\xB5\xD5\xA5\xD6\x80\xD5\xA5\xD5\xB6", "Hayeren", 7, 0, 0},
      {"Georgian", "\xE1\x83\xA5\xE1\x83\x90\xE1\x83\xA0\xE1\x83\x97\xE1\x83\xA3\xE1\x83\x9A\xE1\x83\x98",
       "kartuli", 7, 0, 0},
      {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "slwm", 4, 0, 0},
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "mrhba", 5, 0, 0},
      {"Devanagari, its vowel signs and virama", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
       "hindi", 6, 0, 0},
      {"Malayalam", "\xE0\xB4\xAE\xE0\xB4\xB2\xE0\xB4\xAF\xE0\xB4\xBE\xE0\xB4\xB3\xE0\xB4\x82",
       "malayalam", 6, 0, 0},
      {"Thai", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2", "phas'a", 4, 0, 0},
      {"Han in pinyin, a blank between syllables", "\xE5\xBC\xA0\xE4\xB8\xB9", "zhang dan", 2, 0, 0},
      {"Han beside a Latin word keeps a blank from it", "Zhang Dan\xE5\xBC\xA0\xE4\xB8\xB9!",
       "Zhang Dan zhang dan!", 2, 0, 0},
      {"Kana", "\xE3\x81\xB2\xE3\x82\x89\xE3\x81\x8C\xE3\x81\xAA \xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",
       "hiragana katakana", 8, 0, 0},
      {"Hangul", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "hangug-eo", 3, 0, 0},
      {"Chinese quotation marks and full stop", "\xE3\x80\x8C\xE5\xBC\x95\xE3\x80\x8D\xE3\x80\x82",
       "\"yin\".", 1, 3, 0},
      {"logic: there is, for all", "\xE2\x88\x83x \xE2\x88\x80y", "Ex Ay", 0, 2, 0},
      {"bracket pieces of a rendered manual page",
       "\xE2\x8E\x9B\xE2\x8E\x9E \xE2\x8E\xA1\xE2\x8E\xA4 \xE2\x8E\xA7\xE2\x8E\xAB \xE2\x8E\xAA", "() [] () |", 0, 7, 0},
      {"mathematical letters", "\xF0\x9D\x90\x80\xF0\x9D\x90\x81 \xF0\x9D\x94\xB8 \xE2\x84\x9D", "AB A R", 0, 4, 0},
      {"arrows the code page lacks, and one it has", "\xE2\x9F\xB6 \xE2\x9F\xB5 \xE2\x87\x92 \xE2\x86\xA6 \xE2\x86\x92",
       "-> <- => |-> \x1A", 0, 4, 0},
      {"schwa", "\xC9\x99\xC6\x8F", "eE", 0, 2, 0},
      {"no Latin and no form: \"?\"", "\xE2\x98\x83 \xE1\x9A\xA0", "? ?", 0, 0, 2},
  };
  for (const Case& c : cases) {
    PackReport report;
    EXPECT_EQ(Stored(c.text, Options(), &report), c.stored) << c.name;
    EXPECT_EQ(report.transliteratedChars, c.transliterated) << c.name;
    EXPECT_EQ(report.mappedChars, c.mapped) << c.name;
    EXPECT_EQ(report.replacedChars, c.replaced) << c.name;
  }
}

TEST(Cp437Mapping, PaginateText_TransliteratedRun_WrappedAsAnyText) {
  // Given a line of six Han characters, short in characters but 35 long in
  // pinyin, and lines of at most 20
  std::string line;
  // The source has no blanks at all; those the wrapping needs come from the transliteration.
  for (int k = 0; k < 6; ++k) line += "\xE5\xBC\xA0";
  PackOptions o = Options();
  // Three syllables with their blanks take 17 columns and a fourth would make 23, so each line
  // holds three. Wrapping by source length would leave all six on one line.
  o.lineLength = 20;
  // Then the pinyin is wrapped at its blanks like any other line
  EXPECT_EQ(PaginateText(line, o).at(0), (Cp437Page{"zhang zhang zhang", "zhang zhang zhang"}));
}

TEST(Cp437Mapping, PaginateText_NoTransliterate_QuestionMarkOnlyWithReplace) {
  // Given Cyrillic and a Chinese character, which have no code page 437
  // form, packed without transliteration
  const std::string text = "\xD0\x96\xD0\xB8\xD0\xB2 \xE4\xB8\xAD";
  PackOptions replace = Options();
  replace.transliterate = false;
  replace.replaceUnmappable = true;
  PackReport report;
  // When packed with --replace they become "?" and are counted
  EXPECT_EQ(Stored(text, replace, &report), "??? ?");
  // Three Cyrillic letters and one Chinese character; the blank is not counted.
  EXPECT_EQ(report.replacedChars, 4u);
  EXPECT_EQ(report.mappedChars, 0u);
  // and without it packing fails
  replace.replaceUnmappable = false;
  // The options differ from those above in this one flag, so the flag alone decides between "?"
  // and an error.
  EXPECT_THROW(Stored(text, replace), BuildError);
}

TEST(Cp437Mapping, PaginateText_Unmappable_ErrorListsEveryCharacterWithFirstPlaceAndCount) {
  struct Case {
    const char* name;
    std::string text;
    bool strict;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"one character, once", "ok\nab\xE2\x98\x83", false,
       "in.txt:2:3: character U+2603 \"\xE2\x98\x83\" has no code page 437 form (use --replace to write \"?\")"},
      {"one character, three times", "\xE2\x98\x83\n\xE2\x98\x83\xE2\x98\x83", false,
       "in.txt:1:1: character U+2603 \"\xE2\x98\x83\" has no code page 437 form (use --replace to write \"?\"),"
       " 3 times"},
      {"Cyrillic: every letter, in order of first place", "\xD0\x96\xD0\xB0\n\xD0\xB0 \xD0\x96\xD0\x96", false,
       "2 characters have no code page 437 form (use --replace to write \"?\"):\n"
       "  in.txt:1:1: U+0416 \"\xD0\x96\", 3 times\n"
       "  in.txt:1:2: U+0430 \"\xD0\xB0\", 2 times"},
      {"strict: nearest forms are refused too", "\xC2\xA9 x \xE2\x80\x90\n\xC2\xA9", true,
       "2 characters have no code page 437 form (use --replace to write \"?\"):\n"
       "  in.txt:1:1: U+00A9 \"\xC2\xA9\", 2 times\n"
       "  in.txt:1:5: U+2010 \"\xE2\x80\x90\""},
  };
  for (const Case& c : cases) {
    PackOptions o = Options();
    o.strictMapping = c.strict;
    // With transliteration on, the Cyrillic row would be written in Latin letters and there would
    // be no error to compare.
    o.transliterate = false;
    try {
      PaginateText(c.text, o);
      // Reached when nothing was thrown; without it such a row would pass unnoticed.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      EXPECT_EQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(Cp437Mapping, PaginateText_Strict_KeepsTheCodePagesOwnCharacters) {
  // Given text whose characters all have code page 437 glyphs (composed
  // first), packed with --strict
  PackOptions o = Options();
  // Strict mapping refuses nearest forms, but composing is not one: e and U+0301 become 82h, a
  // glyph of the code page.
  o.strictMapping = true;
  // Then it packs as without --strict
  EXPECT_EQ(Stored("cafe\xCC\x81 \xE2\x95\x94\xC2\xBD", o), "caf\x82 \xC9\xAB");
}

TEST(Cp437Mapping, BuildDocument_Title_TakesTheNearestForm) {
  PackOptions o;
  o.title = "Notes \xE2\x80\x94 caf\x65\xCC\x81 \xC2\xA9";
  // The document is built and then read back, so the title is checked as stored in the trailer.
  // The two bytes are the signature that DOS executables begin with.
  DocumentContents doc = ReadDocument(BuildDocument("x", o, std::vector<uint8_t>{'M', 'Z'}));
  // The mapped title is 17 bytes long; the 18th shows that a blank follows it, not a zero byte.
  // The explicit length means no terminator is needed.
  EXPECT_EQ(std::string(doc.trailer.Title1, 18), "Notes -- caf\x82 (c) ");
}

}  // namespace
}  // namespace selfdoc
