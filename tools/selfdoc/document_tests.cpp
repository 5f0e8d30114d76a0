// Whole documents: the byte layout behind the stub, the round trip through
// the reader, every limit, and damaged files read without a step outside
// the buffer (this program runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>

#include "base/bytes.h"
#include "builder.h"

namespace selfdoc {
namespace {

const std::vector<uint8_t> kStub = {'M', 'Z', 1, 2, 3, 4, 5, 6, 7};

std::vector<uint8_t> Pack(std::string_view text, const PackOptions& o = {}) {
  return BuildDocument(text, o, kStub);
}

std::string Unpack(const std::vector<uint8_t>& file) {
  return DocumentText(ReadDocument(file), false);
}

std::string Field(const std::vector<uint8_t>& file, size_t offset, size_t size) {
  const size_t t = file.size() - 112;
  return std::string(reinterpret_cast<const char*>(file.data() + t + offset), size);
}

uint16_t Word(const std::vector<uint8_t>& file, size_t offset) {
  return LoadLe16(file.data() + file.size() - 112 + offset);
}

TEST(Document, BuildDocument_TwoPages_LaysOutStubBlocksIndexTrailer) {
  // Given a text of 21 lines at 20 lines a page
  PackOptions o;
  o.linesPerPage = 20;
  o.title = "Caf\xC3\xA9 manual";
  o.subtitle = "\xE2\x95\x90 v1";
  o.fileName = "manual.exe";
  o.margin = 5;
  o.startInViewer = true;
  o.residentAllowed = false;
  std::string text;
  for (int i = 1; i <= 21; ++i) text += "line " + std::to_string(i) + "\n";
  // When packed
  std::vector<uint8_t> f = Pack(text, o);
  // Then the stub comes first, unchanged
  ASSERT_GT(f.size(), kStub.size() + 112);
  EXPECT_TRUE(std::equal(kStub.begin(), kStub.end(), f.begin()));
  // and the trailer ends the file with every field in place
  EXPECT_EQ(Word(f, 0), 0xFFEE);
  EXPECT_EQ(Field(f, 2, 12), std::string("MANUAL.EXE\0\0", 12));
  EXPECT_EQ(Field(f, 14, 35), "Caf\x82 manual" + std::string(24, ' '));
  EXPECT_EQ(Field(f, 49, 35), "\xCD v1" + std::string(31, ' '));
  EXPECT_EQ(Word(f, 88), 2);   // PageCount
  EXPECT_EQ(Word(f, 90), 20);  // LinesPerPage
  EXPECT_EQ(Word(f, 92), 0xFFFF);
  EXPECT_EQ(Word(f, 94), 5);  // PrintMargin
  EXPECT_EQ(Word(f, 96), 0x07);
  EXPECT_EQ(Word(f, 98), 0x1F);
  EXPECT_EQ(
      Word(f, 100),
      9 * 6 + 11 * 7);  // PageRoom: page 1's text, "line 1" .. "line 20", longer than its codes
  EXPECT_EQ(Word(f, 102), 0x17);
  EXPECT_EQ(Word(f, 104), 0xFFFF);  // StartInViewer
  EXPECT_EQ(Word(f, 106), 0xFFFF);  // PrintAllowed
  EXPECT_EQ(Word(f, 108), 0);       // ResidentAllowed
  EXPECT_EQ(Word(f, 110), 0);       // SeparatorRule
  // and the index sits right in front of the trailer, its first block
  // right behind the stub, the second right behind the first.
  const uint32_t indexPos = LoadLe32(f.data() + f.size() - 112 + 84);
  EXPECT_EQ(indexPos - 1 + 2 * 8, f.size() - 112);
  const uint8_t* index = f.data() + indexPos - 1;
  EXPECT_EQ(LoadLe32(index), kStub.size() + 1);
  EXPECT_EQ(LoadLe16(index + 6), 20);
  EXPECT_EQ(LoadLe32(index + 8), LoadLe32(index) + LoadLe16(index + 4));
  EXPECT_EQ(LoadLe16(index + 14), 1);
  EXPECT_EQ(LoadLe32(index + 8) + LoadLe16(index + 12), indexPos);
  // Page 2's block: one length byte, then "line 21" as l i n e, 80h+'2', '1'.
  const uint8_t* block2 = f.data() + LoadLe32(index + 8) - 1;
  EXPECT_EQ(std::vector<uint8_t>(block2, block2 + 7),
            (std::vector<uint8_t>{6, 'l', 'i', 'n', 'e', 0xB2, '1'}));
}

TEST(Document, BuildDocument_Corpus_UnpacksToNormalisedText) {
  struct Case {
    const char* name;
    std::string text;
    std::string unpacked;
  };
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "row " + std::to_string(i) + "\n";
  std::string longWords;
  for (int i = 0; i < 20; ++i) longWords += "wordword ";
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"box drawing",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91 \xE2\x94\x82 \xE2\x95\x91\n",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97\n\xE2\x95\x91 \xE2\x94\x82 "
       "\xE2\x95\x91\n"},
      {"accents", "na\xC3\xAFve caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m\n",
       "na\xC3\xAFve caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m\n"},
      {"tabs and blanks", "a\tb   \r\n\t\tc\n", "a       b\n                c\n"},
      {"blank lines", "\n\n  \nx\n\n", "\n\n\nx\n\n"},
      {"form feed", "one\n\ftwo\n\f\nthree", "one\n\ftwo\n\fthree\n"},
      {"full page then more", sixty + "next\n", sixty + "next\n"},
      {"full page then form feed", sixty + "\fnext\n", sixty + "next\n"},
      {"long line wrapped", longWords,
       longWords.substr(0, 107) + "\n" + longWords.substr(108, 71) + "\n"},
      {"control glyphs", "\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82",
       "\xE2\x98\xBA\xE2\x99\xAA\xE2\x8C\x82\n"},
      {"a line of 109 characters stays whole", std::string(109, 'w') + "\n",
       std::string(109, 'w') + "\n"},
      {"CR-only line ends", "one\rtwo\r", "one\ntwo\n"},
  };
  for (const Case& c : cases) {
    // When packed and read back
    std::vector<uint8_t> file = Pack(c.text);
    std::string text = Unpack(file);
    // Then the text is the normalised input, and packing it again gives
    // the same document byte for byte.
    EXPECT_EQ(text, c.unpacked) << c.name;
    EXPECT_EQ(Pack(text), file) << c.name;
    // and the trailer records the room the reader finds for the file's
    // blocks (at least 1: 0 would mean none recorded), never less than a
    // page's characters.
    DocumentContents doc = ReadDocument(file);
    size_t largest = 1;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
      size_t chars = 0;
      for (const std::string& line : doc.pages[p]) chars += line.size();
      EXPECT_GE(Word(file, 100), chars) << c.name;
      largest = std::max<size_t>(largest, doc.rooms[p]);
    }
    EXPECT_EQ(Word(file, 100), largest) << c.name;
  }
}

TEST(Document, BuildDocumentFromPages_ExactBytes_ReadBackUnchanged) {
  // Given pages of code page 437 lines, with trailing blanks and control bytes
  std::vector<Cp437Page> pages = {{"a  ", std::string("\0\x0A\xFF", 3)}, {}, {"x"}};
  PackOptions o;
  o.linesPerPage = 2;
  o.allowShortPages = true;
  o.title = "\xC9\xCD\xBB";
  // When built and read
  DocumentContents doc = ReadDocument(BuildDocumentFromPages(pages, o, kStub));
  // Then each page holds exactly those lines and the title its bytes
  EXPECT_EQ(doc.pages, pages);
  EXPECT_EQ(std::string(doc.trailer.Title1, 4), "\xC9\xCD\xBB ");
  EXPECT_EQ(doc.imageBytes, kStub.size());
}

TEST(Document, BuildDocumentFromEncoded_PageRoom_LargestRunningTotalOfTextAndCodes) {
  // Given pages whose codes and text differ in size in either direction
  struct Case {
    const char* name;
    std::vector<EncodedLine> lines;
    uint16_t room;
  };
  const EncodedLine literals = {0xFC, 0xC9, 0xFC, 0xCD, 0xFC, 0xBB};  // 6 bytes, 3 characters
  const EncodedLine run = {0xFD, 150, 'x'};                           // 3 bytes, 150
  const EncodedLine blanks = {0xFF, 100};                             // 2 bytes, 100
  const EncodedLine plain = {'a', 'b', 'c'};                          // 3 bytes, 3
  const std::vector<Case> cases = {
      {"empty page", {}, 1},
      {"codes only", {literals, literals}, 12},                // k = 0: all 12 bytes of codes
      {"text only", {run, blanks}, 250},                       // k = 2: 150 + 100 characters
      {"text then codes", {blanks, literals, literals}, 112},  // k = 1: 100 + 12
      {"codes then text", {literals, run}, 153},               // k = 2: 3 + 150
      {"plain", {plain, plain}, 6},
  };
  for (const Case& c : cases) {
    // When it is assembled alone
    std::vector<uint8_t> f = BuildDocumentFromEncoded({c.lines}, {}, kStub);
    // Then the trailer records the room and the reader finds the same
    EXPECT_EQ(Word(f, 100), c.room) << c.name;
    EXPECT_EQ(ReadDocument(f).rooms.at(0), c.lines.empty() ? 0u : c.room) << c.name;
  }
}

TEST(Document, DocumentText_LayoutBytesInALine_Utf8GlyphsOrCp437Refused) {
  // Given a line holding the glyphs of 09h, 0Ah, 0Ch and 0Dh
  const std::string glyphs = "\xE2\x97\x8B\xE2\x97\x99\xE2\x99\x80\xE2\x99\xAA";
  DocumentContents doc = ReadDocument(Pack("ok\na" + glyphs + "\n"));
  ASSERT_EQ(doc.pages[0][1], "a\x09\x0A\x0C\x0D");
  // Then UTF-8 text carries them as glyphs, and code page 437 text refuses
  // the line rather than turn it into a tab and line breaks.
  EXPECT_EQ(DocumentText(doc, false), "ok\na" + glyphs + "\n");
  try {
    DocumentText(doc, true);
    ADD_FAILURE() << "no error";
  } catch (const BuildError& e) {
    EXPECT_STREQ(e.what(),
                 "page 1, line 2 holds the character 09h, which code page 437 text cannot carry"
                 " (unpack to UTF-8 instead)");
  }
}

TEST(Document, BuildDocumentFromEncoded_GivenCodes_StoredByteForByte) {
  // Given lines in codes the encoder itself never writes (FE runs, a literal
  // lead before ASCII) and one code cut off at the line's end
  std::vector<EncodedPage> pages = {{{0xFE, 5, 'A'}, {0xFC, 'x', 0xFF, 1}}, {{'o', 'k', 0xFD}}};
  PackOptions o;
  o.linesPerPage = 20;
  std::vector<uint8_t> file = BuildDocumentFromEncoded(pages, o, kStub);
  // Then the blocks hold exactly those bytes behind their lengths
  const uint8_t* index = file.data() + LoadLe32(file.data() + file.size() - 112 + 84) - 1;
  const uint8_t* block1 = file.data() + LoadLe32(index) - 1;
  EXPECT_EQ(std::vector<uint8_t>(block1, block1 + LoadLe16(index + 4)),
            (std::vector<uint8_t>{3, 4, 0xFE, 5, 'A', 0xFC, 'x', 0xFF, 1}));
  // and the room recorded is page 1's as the viewer expands it: AAAAA
  // beside the second line's 4 bytes of codes.
  EXPECT_EQ(Word(file, 100), 5 + 4);
  // and the reader, which checks codes, rejects the cut-off one
  try {
    ReadDocument(file);
    ADD_FAILURE() << "no error";
  } catch (const BuildError& e) {
    EXPECT_STREQ(e.what(),
                 "damaged document: page 2, line 1: a character run is cut off at the line's end");
  }
}

TEST(Document, Build_LimitsBroken_ThrowOneLineMessages) {
  struct Case {
    const char* name;
    std::function<void()> build;
    std::string message;
  };
  auto withOptions = [](auto change) {
    PackOptions o;
    change(o);
    return [o] { Pack("text\n", o); };
  };
  std::string pages8192;
  for (int i = 0; i < 8192; ++i) pages8192 += "p\f";
  PackOptions manyPages;
  manyPages.allowManyPages = true;
  const std::vector<Case> cases = {
      {"8192 pages", [&] { Pack(pages8192, manyPages); },
       "the document has 8192 pages; at most 8191 fit in its index"},
      {"title of 36", withOptions([](PackOptions& o) { o.title = std::string(36, 't'); }),
       "title is 36 characters long; at most 35 fit (or use --truncate-titles)"},
      {"subtitle of 36", withOptions([](PackOptions& o) { o.subtitle = std::string(36, 't'); }),
       "subtitle is 36 characters long"},
      {"title unmappable", withOptions([](PackOptions& o) { o.title = "\xE2\x98\x83"; }),
       "title holds a character with no code page 437 form"},
      {"19 lines a page", withOptions([](PackOptions& o) { o.linesPerPage = 19; }),
       "lines per page 19 is outside 20..200"},
      {"201 lines a page", withOptions([](PackOptions& o) { o.linesPerPage = 201; }),
       "lines per page 201 is outside 20..200"},
      {"margin 100", withOptions([](PackOptions& o) { o.margin = 100; }),
       "print margin 100 is outside 0..99"},
      {"attribute 256", withOptions([](PackOptions& o) { o.colorAttr = 256; }),
       "colour attribute 256 is outside 0..255"},
      {"tab width 0", withOptions([](PackOptions& o) { o.tabWidth = 0; }),
       "tab width 0 is outside 1..32"},
      {"long base name", withOptions([](PackOptions& o) { o.fileName = "manual12x.exe"; }),
       "file name \"manual12x.exe\" is not a DOS name"},
      {"long extension", withOptions([](PackOptions& o) { o.fileName = "doc.html"; }),
       "file name \"doc.html\""},
      {"two dots", withOptions([](PackOptions& o) { o.fileName = "a.b.c"; }),
       "file name \"a.b.c\""},
      {"blank in name", withOptions([](PackOptions& o) { o.fileName = "my doc.exe"; }),
       "file name \"my doc.exe\""},
      {"page over L lines",
       [] {
         PackOptions o;
         o.linesPerPage = 20;
         BuildDocumentFromPages({Cp437Page(21, "x")}, o, kStub);
       },
       "page 1 has 21 lines; the page length is 20"},
      {"line of 155", [] { BuildDocumentFromPages({{std::string(155, 'x')}}, {}, kStub); },
       "page 1, line 1 is 155 characters long"},
      {"line over 255 bytes",
       [] {
         std::string boxes;
         for (int i = 0; i < 64; ++i) boxes += "\xB3\xC4";
         BuildDocumentFromPages({{"ok", boxes}}, {}, kStub);
       },
       "page 1, line 2 needs 256 bytes when stored; at most 255 fit"},
  };
  for (const Case& c : cases) {
    try {
      c.build();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.substr(0, c.message.size()), c.message) << c.name;
      EXPECT_EQ(what.find('\n'), std::string::npos) << c.name;
    }
  }
}

TEST(Document, Build_AtTheLimits_Succeeds) {
  // 8191 pages, lines per page 20 and 200, a 35-character title, an
  // 8-character name with a 3-character extension and with none.
  std::string pages8191;
  for (int i = 0; i < 8191; ++i) pages8191 += "p\f";
  PackOptions manyPages;
  manyPages.allowManyPages = true;
  EXPECT_EQ(ReadDocument(Pack(pages8191, manyPages)).trailer.PageCount, 8191);
  for (uint16_t lines : {uint16_t{20}, uint16_t{200}}) {
    PackOptions o;
    o.linesPerPage = lines;
    EXPECT_NO_THROW(Pack("x", o));
  }
  PackOptions o;
  o.title = std::string(35, 'T');
  o.fileName = "abcdefgh.exe";
  DocumentContents doc = ReadDocument(Pack("x", o));
  EXPECT_EQ(std::string(doc.trailer.FileName, 12), "ABCDEFGH.EXE");
  o.fileName = "readme";
  EXPECT_EQ(std::string(ReadDocument(Pack("x", o)).trailer.FileName, 12),
            std::string("README\0\0\0\0\0\0", 12));
}

TEST(Document, BuildDocument_OnePageUnder23Lines_GetsEmptySecondPage) {
  struct Case {
    uint16_t linesPerPage;
    std::string text;
    uint16_t pageCount;
  };
  // 20..22 lines a page and one page leave the viewer fewer than 24 line
  // numbers; 23 lines or a second page of text are enough.
  const std::vector<Case> cases = {
      {20, "short\n", 2}, {22, "short\n", 2}, {23, "short\n", 1}, {20, "a\fb\n", 2}, {20, "", 2}};
  for (const Case& c : cases) {
    PackOptions o;
    o.linesPerPage = c.linesPerPage;
    std::vector<uint8_t> file = Pack(c.text, o);
    DocumentContents doc = ReadDocument(file);
    EXPECT_EQ(doc.trailer.PageCount, c.pageCount) << c.linesPerPage << " " << c.text;
    // The padding page unpacks to nothing and comes back on the next pack.
    EXPECT_EQ(Pack(DocumentText(doc, false), o), file) << c.linesPerPage << " " << c.text;
  }
}

TEST(Document, BuildDocument_TruncateTitles_CutsAt35) {
  PackOptions o;
  o.title = std::string(34, 'a') + "\xC3\xA9xyz";
  o.truncateTitles = true;
  DocumentContents doc = ReadDocument(Pack("x", o));
  EXPECT_EQ(std::string(doc.trailer.Title1, 35), std::string(34, 'a') + "\x82");
}

// A valid two-page document whose pieces the damage cases patch.
struct Sample {
  std::vector<uint8_t> file;
  size_t trailer = 0;  // offset of the trailer
  size_t index = 0;    // offset of the index
};

Sample MakeSample() {
  PackOptions o;
  o.linesPerPage = 20;
  std::string text;
  for (int i = 0; i < 25; ++i)
    text += "line \xE2\x95\x90\xE2\x95\x90 " + std::to_string(i) + "   x\n";
  Sample s;
  s.file = Pack(text, o);
  s.trailer = s.file.size() - 112;
  s.index = LoadLe32(s.file.data() + s.trailer + 84) - 1;
  return s;
}

TEST(Document, ReadDocument_DamagedFiles_FailWithOneClearLine) {
  struct Case {
    const char* name;
    std::function<void(Sample&)> damage;
    std::string message;      // how the message starts
    std::string ending = "";  // and how it ends
  };
  auto block1 = [](Sample& s) { return LoadLe32(s.file.data() + s.index) - 1; };
  const std::vector<Case> cases = {
      {"empty file", [](Sample& s) { s.file.clear(); }, "not a document: the file is 0 bytes long"},
      {"111 bytes", [](Sample& s) { s.file.erase(s.file.begin(), s.file.end() - 111); },
       "not a document: the file is 111 bytes long"},
      {"1 byte", [](Sample& s) { s.file.resize(1); }, "not a document: the file is 1 byte long"},
      {"wrong signature", [](Sample& s) { s.file[s.trailer + 1] = 0xFE; },
       "not a document: the file does not end in a document trailer"},
      {"cut short", [](Sample& s) { s.file.pop_back(); }, "not a document"},
      {"page count 0", [](Sample& s) { StoreLe16(s.file.data() + s.trailer + 88, 0); },
       "damaged document: page count 0 is outside 1..8191"},
      {"page count past the index",
       [](Sample& s) { StoreLe16(s.file.data() + s.trailer + 88, 8191); },
       "damaged document: the page index"},
      {"lines per page 0", [](Sample& s) { StoreLe16(s.file.data() + s.trailer + 90, 0); },
       "damaged document: lines per page is 0"},
      {"index position 0", [](Sample& s) { StoreLe32(s.file.data() + s.trailer + 84, 0); },
       "damaged document: the page index"},
      {"index past the end",
       [](Sample& s) { StoreLe32(s.file.data() + s.trailer + 84, 0xFFFFFFF0u); },
       "damaged document: the page index"},
      {"block past the end", [](Sample& s) { StoreLe32(s.file.data() + s.index + 8, 0xFFFFFFFFu); },
       "damaged document: page 2's block (position 4294967295, ", "runs past the end of the file"},
      {"block position 0", [](Sample& s) { StoreLe32(s.file.data() + s.index, 0); },
       "damaged document: page 1's block (position 0, ", "starts before the file"},
      {"block longer than the file",
       [](Sample& s) { StoreLe16(s.file.data() + s.index + 12, 0xFFFF); },
       "damaged document: page 2's block (position", "65535 bytes) runs past the end of the file"},
      {"block ends in the trailer",
       [](Sample& s) {
         StoreLe32(s.file.data() + s.index + 8,
                   static_cast<uint32_t>(s.trailer - 9));  // 10 bytes from its end
         StoreLe16(s.file.data() + s.index + 12, 20);
       },
       "damaged document: page 2's block (position",
       "20 bytes) overlaps the trailer (the file's last 112 bytes)"},
      {"block over the index",
       [](Sample& s) {
         StoreLe32(s.file.data() + s.index + 8,
                   static_cast<uint32_t>(s.index - 1));  // 2 bytes before it
         StoreLe16(s.file.data() + s.index + 12, 4);
       },
       "damaged document: page 2's block (position", "4 bytes) overlaps the page index (position"},
      {"more lines than a page", [](Sample& s) { StoreLe16(s.file.data() + s.index + 6, 21); },
       "damaged document: page 1 stores 21 lines; a page has 20"},
      {"more lines than block bytes", [](Sample& s) { StoreLe16(s.file.data() + s.index + 12, 3); },
       "damaged document: page 2's block of 3 bytes cannot hold 5 line lengths"},
      {"lengths do not add up", [&](Sample& s) { s.file[block1(s)] += 1; },
       "damaged document: page 1's line lengths add up to"},
      {"code cut off",
       [&](Sample& s) {
         // Line 1 of page 1 ends in "x"; make that last byte a run lead.
         size_t at = block1(s) + 20 + s.file[block1(s)] - 1;
         s.file[at] = 0xFD;
       },
       "damaged document: page 1, line 1: a character run is cut off at the line's end"},
  };
  for (const Case& c : cases) {
    Sample s = MakeSample();
    c.damage(s);
    // An exact-size copy, so a read past the end is caught.
    std::vector<uint8_t> file(s.file);
    try {
      ReadDocument(file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.substr(0, c.message.size()), c.message) << c.name << ": " << what;
      EXPECT_NE(what.find(c.ending), std::string::npos) << c.name << ": " << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << c.name;
    }
  }
}

// A file whose page index names one block for every page: 32 bytes in
// front, `lines` zero bytes (that many empty lines) at position 33, PageCount
// entries (33, lines, lines), the trailer with L lines a page.
std::vector<uint8_t> SharedBlockFile(uint16_t pages, uint16_t linesPerPage, uint16_t lines) {
  std::vector<uint8_t> file(32 + lines, 0);
  const uint32_t indexPosition = static_cast<uint32_t>(file.size() + 1);
  for (uint16_t p = 0; p < pages; ++p) {
    uint8_t entry[8];
    EncodeIndexEntry(PageIndexEntry{33, lines, lines}, entry);
    file.insert(file.end(), entry, entry + 8);
  }
  DocumentTrailer t;
  t.Signature = format::kSignature;
  t.IndexPosition = indexPosition;
  t.PageCount = pages;
  t.LinesPerPage = linesPerPage;
  uint8_t raw[format::kTrailerSize];
  EncodeTrailer(t, raw);
  file.insert(file.end(), raw, raw + sizeof raw);
  return file;
}

TEST(Document, ReadDocument_MoreThanTheFileHolds_RefusedBeforeAnyLineIsMade) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::string message;
  };
  // Two pages of 20 lines, then page 2's block moved to start inside page 1's.
  PackOptions o;
  o.linesPerPage = 20;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\n";
  std::vector<uint8_t> overlapping = Pack(text, o);
  const size_t index = LoadLe32(overlapping.data() + overlapping.size() - 112 + 84) - 1;
  StoreLe32(overlapping.data() + index + 8, LoadLe32(overlapping.data() + index) + 5);
  StoreLe16(overlapping.data() + index + 12, 10);
  const std::vector<Case> cases = {
      // 131 KB that claimed 8191 pages of 65535 empty lines each (17 GB of
      // lines when every entry was read as a page of its own).
      {"8191 entries on one block of 65535 bytes, L 65535", SharedBlockFile(8191, 65535, 65535),
       "damaged document: lines per page 65535 is more than the viewer numbers (32766)"},
      {"the same at L 32766", SharedBlockFile(8191, 32766, 32766),
       "damaged document: page 2's block (position 33, 32766 bytes) shares bytes with page 1's "
       "block (position 33, "
       "32766 bytes)"},
      {"8191 entries on one block, L 200 as pack makes", SharedBlockFile(8191, 200, 200),
       "damaged document: page 2's block (position 33, 200 bytes) shares bytes with page 1's "
       "block"},
      {"a block starting inside another", overlapping,
       "damaged document: page 2's block (position "},
  };
  for (const Case& c : cases) {
    try {
      ReadDocument(c.file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const BuildError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message)
          << c.name << ": " << e.what();
    }
  }
  // Empty blocks name no bytes: a document of pages without lines shares
  // their position and reads.
  EXPECT_EQ(ReadDocument(SharedBlockFile(3, 20, 0)).pages, (std::vector<Cp437Page>(3)));
  // The L the viewer numbers at most still reads.
  EXPECT_EQ(ReadDocument(SharedBlockFile(1, 32766, 32766)).pages[0].size(), 32766u);
}

TEST(Document, PackUnpack_AnyNumberOfRoundTrips_KeepThePages) {
  // Page shapes where the form feed, empty lines and page starts meet.
  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    std::vector<Cp437Page> pages;  // what packing makes of the inputs
  };
  std::string full;  // a full page of 20 lines
  for (int i = 1; i <= 20; ++i) full += "row " + std::to_string(i) + "\n";
  Cp437Page fullPage;
  for (int i = 1; i <= 20; ++i) fullPage.push_back("row " + std::to_string(i));
  const std::vector<Case> cases = {
      {"empty first line after a form feed", {"a\f\n\nb\n"}, {{"a"}, {"", "b"}}},
      {"form feed on its own line, then an empty line", {"a\n\f\n\nb\n"}, {{"a"}, {"", "b"}}},
      {"several empty first lines", {"a\f\n\n\n\nb"}, {{"a"}, {"", "", "", "b"}}},
      {"a page of empty lines only", {"a\f\n\n\n\fb\n"}, {{"a"}, {"", ""}, {"b"}}},
      {"form feeds alone", {"\f\f\na\n\f\n\f\n\f\nb\n\f"}, {{"a"}, {"b"}}},
      {"form feed glued to a line", {"a\n\fb\n"}, {{"a"}, {"b"}}},
      {"second input starts with an empty line", {"a\n", "\nb\n"}, {{"a"}, {"", "b"}}},
      {"second input of blank lines only", {"a\n", "  \n\t\n"}, {{"a"}, {"", ""}}},
      {"three inputs, the last starting blank",
       {"a", "b\n\n", "   \nc"},
       {{"a"}, {"b", ""}, {"", "c"}}},
      {"blank-only lines", {"x\n   \n\t\n y \n"}, {{"x", "", "", " y"}}},
      {"empty line after a full page", {full + "\nz\n"}, {fullPage, {"", "z"}}},
      {"form feed after a full page, then an empty line",
       {full + "\f\n\nz\n"},
       {fullPage, {"", "z"}}},
      {"empty lines ending a short page", {"a\n\n\n\fb\n"}, {{"a", "", ""}, {"b"}}},
      {"first page starts empty", {"\n\nx\n"}, {{"", "", "x"}}},
      {"more blanks than a line holds, then a word", {std::string(130, ' ') + "abc\n"}, {{"abc"}}},
      {"full page, then a page after a form feed",
       {full + "\fz\n", "\nlast"},
       {fullPage, {"z"}, {"", "last"}}},
  };
  PackOptions o;
  o.linesPerPage = 20;
  for (const Case& c : cases) {
    std::vector<InputText> inputs;
    for (size_t k = 0; k < c.inputs.size(); ++k)
      inputs.push_back({"in" + std::to_string(k) + ".txt", c.inputs[k]});
    std::vector<uint8_t> file = BuildDocumentFromInputs(inputs, o, kStub);
    std::vector<Cp437Page> pages = ReadDocument(file).pages;
    // The padding page (a document of fewer than 24 line numbers) holds no lines.
    while (pages.size() > c.pages.size() && pages.back().empty()) pages.pop_back();
    EXPECT_EQ(pages, c.pages) << c.name;
    // Unpacked and packed again, three times over: the same document.
    for (int round = 1; round <= 3; ++round) {
      std::string text = Unpack(file);
      std::vector<uint8_t> again = Pack(text, o);
      EXPECT_EQ(again, file) << c.name << ", round " << round << ": " << text;
      file = again;
    }
  }
}

TEST(Document, ReadDocument_RandomDamage_NeverReadsOutsideTheFile) {
  // Given a valid document with random bytes of its index, blocks and
  // trailer changed, or its end cut off
  const Sample sample = MakeSample();
  std::mt19937 rng(99);
  int accepted = 0, rejected = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> file = sample.file;
    const size_t start = round % 2 ? sample.index : kStub.size();
    for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k) {
      file[start + rng() % (file.size() - start)] = static_cast<uint8_t>(rng());
    }
    if (round % 7 == 0) file.resize(rng() % file.size());
    file.shrink_to_fit();
    // When read, it is either accepted whole or rejected with a message;
    // AddressSanitizer fails the run on any read outside the buffer.
    try {
      DocumentContents doc = ReadDocument(file);
      for (const auto& page : doc.pages) {
        for (const auto& line : page) ASSERT_LE(line.size(), 154u);
      }
      ++accepted;
    } catch (const BuildError&) {
      ++rejected;
    }
  }
  EXPECT_GT(rejected, 0);
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace selfdoc
