// Characters code page 437 lacks: composed forms, nearest forms, the
// characters with none listed together, --replace and --strict.
#include <gtest/gtest.h>

#include "builder.h"

namespace selfdoc {
namespace {

using Pages = std::vector<Cp437Page>;

PackOptions Options() {
  PackOptions o;
  o.linesPerPage = 5;
  o.allowShortPages = true;
  o.sourceName = "in.txt";
  return o;
}

std::string Stored(const std::string& text, const PackOptions& o = Options(), PackReport* report = nullptr) {
  Pages pages = PaginateText(text, o, report);
  return pages.at(0).at(0);
}

TEST(Cp437Mapping, PaginateText_CharactersTheCodePageLacks_GetTheirNearestForm) {
  struct Case {
    const char* name;
    std::string text;
    std::string stored;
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
      {"small theta as the code page's theta, capital sharp s", "\xCE\xB8 STRA\xE1\xBA\x9E" "E", "\xE9 STRASSE", 2},
  };
  for (const Case& c : cases) {
    PackReport report;
    EXPECT_EQ(Stored(c.text, Options(), &report), c.stored) << c.name;
    EXPECT_EQ(report.mappedChars, c.mapped) << c.name;
  }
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
  EXPECT_EQ(report.replacedChars, 4u);
  EXPECT_EQ(report.mappedChars, 0u);
  // and without it packing fails
  replace.replaceUnmappable = false;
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
    o.transliterate = false;
    try {
      PaginateText(c.text, o);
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
  o.strictMapping = true;
  // Then it packs as without --strict
  EXPECT_EQ(Stored("cafe\xCC\x81 \xE2\x95\x94\xC2\xBD", o), "caf\x82 \xC9\xAB");
}

TEST(Cp437Mapping, BuildDocument_Title_TakesTheNearestForm) {
  PackOptions o;
  o.title = "Notes \xE2\x80\x94 caf\x65\xCC\x81 \xC2\xA9";
  DocumentContents doc = ReadDocument(BuildDocument("x", o, std::vector<uint8_t>{'M', 'Z'}));
  EXPECT_EQ(std::string(doc.trailer.Title1, 18), "Notes -- caf\x82 (c) ");
}

}  // namespace
}  // namespace selfdoc
