#include "key_sequences.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace preview {
namespace {

using Keys = std::vector<int16_t>;

constexpr int16_t kUp = -72, kDown = -80, kLeft = -75, kRight = -77, kHome = -71, kEnd = -79,
                  kPgUp = -73, kPgDn = -81, kIns = -82, kDel = -83, kShiftTab = -15;
constexpr int16_t kF1 = -59, kF4 = -62, kF5 = -63, kF6 = -64, kF10 = -68, kF11 = -133, kF12 = -134;
constexpr int16_t kCtrlLeft = -115, kCtrlRight = -116, kCtrlHome = -119, kCtrlEnd = -117,
                  kCtrlPgUp = -132, kCtrlPgDn = -118;

// The keys a run of characters gives, the terminal then falling silent.
Keys Decode(KeySequenceDecoder& decoder, std::u32string_view characters) {
  Keys keys;
  for (char32_t ch : characters) {
    if (std::optional<int16_t> key = decoder.Feed(ch)) keys.push_back(*key);
  }
  if (decoder.Pending()) {
    if (std::optional<int16_t> key = decoder.Expire()) keys.push_back(*key);
  }
  EXPECT_FALSE(decoder.Pending());
  return keys;
}

Keys Decode(std::u32string_view characters) {
  KeySequenceDecoder decoder;
  return Decode(decoder, characters);
}

// The characters as a message shows them: "ESC [ 4 ~", others by number.
std::string Shown(std::u32string_view characters) {
  std::string text;
  for (char32_t ch : characters) {
    if (ch == 0x1B) {
      text += "ESC";
    } else if (ch < 0x20 || ch > 0x7E) {
      text += std::to_string(static_cast<uint32_t>(ch));
    } else {
      text += static_cast<char>(ch);
    }
    text += ' ';
  }
  return text;
}

struct SequenceCase {
  const char* terminal;
  std::u32string_view characters;
  Keys keys;
};

TEST(KeySequences, Decode_EachTerminalsSequences_GiveThePcKeys) {
  // Given the characters each kind of terminal sends for its keys
  // clang-format off
  const SequenceCase cases[] = {
      {"xterm", U"\x1B[A", {kUp}},            {"xterm", U"\x1BOB", {kDown}},
      {"xterm", U"\x1B[C", {kRight}},         {"xterm", U"\x1BOD", {kLeft}},
      {"xterm", U"\x1B[H", {kHome}},          {"xterm", U"\x1BOH", {kHome}},
      {"xterm", U"\x1B[F", {kEnd}},           {"xterm", U"\x1BOF", {kEnd}},
      {"xterm", U"\x1B[2~", {kIns}},          {"xterm", U"\x1B[3~", {kDel}},
      {"xterm", U"\x1B[5~", {kPgUp}},         {"xterm", U"\x1B[6~", {kPgDn}},
      {"xterm", U"\x1BOP", {kF1}},            {"xterm", U"\x1BOS", {kF4}},
      {"xterm", U"\x1B[15~", {kF5}},          {"xterm", U"\x1B[17~", {kF6}},
      {"xterm", U"\x1B[21~", {kF10}},         {"xterm", U"\x1B[23~", {kF11}},
      {"xterm", U"\x1B[24~", {kF12}},         {"xterm", U"\x1B[Z", {kShiftTab}},
      {"xterm", U"\x1B[1;5D", {kCtrlLeft}},   {"xterm", U"\x1B[1;5C", {kCtrlRight}},
      {"xterm", U"\x1B[1;5H", {kCtrlHome}},   {"xterm", U"\x1B[1;5F", {kCtrlEnd}},
      {"xterm", U"\x1B[5;5~", {kCtrlPgUp}},   {"xterm", U"\x1B[6;5~", {kCtrlPgDn}},
      {"xterm", U"\x1B[1;2A", {kUp}},         {"xterm", U"\x1B[6;2~", {kPgDn}},
      {"xterm keypad", U"\x1BOw", {kHome}},   {"xterm keypad", U"\x1BOM", {13}},
      {"rxvt", U"\x1B[7~", {kHome}},          {"rxvt", U"\x1B[8~", {kEnd}},
      {"rxvt", U"\x1B[11~", {kF1}},           {"rxvt", U"\x1B[14~", {kF4}},
      {"rxvt", U"\x1BOd", {kCtrlLeft}},       {"rxvt", U"\x1BOc", {kCtrlRight}},
      {"rxvt", U"\x1B[7^", {kCtrlHome}},      {"rxvt", U"\x1B[8^", {kCtrlEnd}},
      {"rxvt", U"\x1B[5^", {kCtrlPgUp}},      {"rxvt", U"\x1B[6^", {kCtrlPgDn}},
      {"rxvt", U"\x1B[d", {kLeft}},           {"rxvt", U"\x1B[7$", {kHome}},
      {"rxvt", U"\x1B[8$", {kEnd}},           {"rxvt", U"\x1B[5$", {kPgUp}},
      {"screen/tmux", U"\x1B[1~", {kHome}},   {"screen/tmux", U"\x1B[4~", {kEnd}},
      {"screen/tmux", U"\x1BOQ", {-60}},      {"screen/tmux", U"\x1B[20~", {-67}},
      {"linux", U"\x1B[[A", {kF1}},           {"linux", U"\x1B[[B", {-60}},
      {"linux", U"\x1B[[C", {-61}},           {"linux", U"\x1B[[D", {kF4}},
      {"linux", U"\x1B[[E", {kF5}},           {"linux", U"\x1B[4~", {kEnd}},
      {"VT220 Find", U"\x1B[1~", {kHome}},    {"VT220 Select", U"\x1B[4~", {kEnd}},
      {"VT220 Insert", U"\x1B[2~", {kIns}},   {"VT220 Remove", U"\x1B[3~", {kDel}},
      {"VT220 Prev", U"\x1B[5~", {kPgUp}},    {"VT220 Next", U"\x1B[6~", {kPgDn}},
      {"VT220 PF1", U"\x1BOP", {kF1}},        {"VT220 F11", U"\x1B[23~", {kF11}},
  };
  // clang-format on
  for (const SequenceCase& c : cases) {
    // When they are decoded
    // Then they give the key a PC has in the same place
    EXPECT_EQ(Decode(c.characters), c.keys) << c.terminal << ": " << Shown(c.characters);
  }
}

TEST(KeySequences, Decode_CharactersAndEsc_GiveTheirKeys) {
  // Given typed characters, and Esc on its own
  // clang-format off
  const SequenceCase cases[] = {
      {"letter", U"f", {'f'}},           {"digit", U"4", {'4'}},        {"CR", U"\r", {13}},
      {"LF", U"\n", {13}},               {"tab", U"\t", {9}},           {"DEL", U"\x7F", {8}},
      {"BS", U"\b", {8}},                {"Ctrl+C", U"\x03", {3}},      {"Latin", U"\u00E9", {130}},
      {"shade", U"\u2591", {176}},       {"no glyph", U"\u20AC", {}},   {"NUL", std::u32string_view(U"\0", 1), {}},
      {"Esc", U"\x1B", {27}},            {"Esc twice", U"\x1B\x1B", {27, 27}},
      {"Esc, then a sequence", U"\x1B\x1B[A", {27, kUp}},
      {"keys in a row", U"1\x1B[6~\x1B[4~\x1B", {'1', kPgDn, kEnd, 27}},
  };
  // clang-format on
  for (const SequenceCase& c : cases) {
    EXPECT_EQ(Decode(c.characters), c.keys) << c.terminal;
  }
}

TEST(KeySequences, Decode_SequencesNoKeyHas_AreDroppedWhole) {
  // Given sequences of keys the PC has no code for, of no key at all, and
  // sequences cut short by what follows
  // clang-format off
  const SequenceCase cases[] = {
      {"F13", U"\x1B[25~", {}},
      {"VT220 Do", U"\x1B[29~", {}},
      {"unknown number, then 4", U"\x1B[99~4", {'4'}},
      {"Alt+Left", U"\x1B[1;3D", {}},
      {"Ctrl+Up", U"\x1B[1;5A", {}},
      {"Shift+F1", U"\x1B[1;2P", {}},
      {"older xterm Ctrl+F1", U"\x1BO5P", {}},
      {"Alt+x", U"\x1Bx", {}},
      {"keypad 5", U"\x1B[E", {}},
      {"a terminal's answer", U"\x1B[?1;2c", {}},
      {"a long one", U"\x1B[1;2;3;4;5;6;7;8;9;10;11;12;13;14~", {}},
      {"cut by the silence", U"\x1B[4", {}},
      {"cut by Enter", U"\x1B[4\r", {13}},
      {"cut by the next sequence", U"\x1B[4\x1B[A", {kUp}},
      {"cut by a character", U"\x1BO\u00E9", {130}},
  };
  // clang-format on
  for (const SequenceCase& c : cases) {
    // When they are decoded
    // Then nothing of them reaches the viewer: no Esc (which would leave
    // the viewer) and no characters (a "4" would leave the menu)
    EXPECT_EQ(Decode(c.characters), c.keys) << c.terminal << ": " << Shown(c.characters);
  }
}

TEST(KeySequences, Decode_TerminalsOwnSequences_TakePrecedence) {
  // Given the sequences of a terminal unlike the common ones (the FreeBSD
  // console's F1, PgUp and Insert) and of the VT100's keypad, whose corner
  // keys are placed otherwise than xterm's
  KeySequenceDecoder decoder({{"[M", kF1}, {"[I", kPgUp}, {"[L", kIns}, {"Oq", kHome}});
  // When they are decoded
  // Then they give the terminal's keys, and the common forms still work
  EXPECT_EQ(Decode(decoder, U"\x1B[M\x1B[I\x1B[L\x1BOq"), (Keys{kF1, kPgUp, kIns, kHome}));
  EXPECT_EQ(Decode(decoder, U"\x1B[4~\x1BOP"), (Keys{kEnd, kF1}));
  EXPECT_EQ(Decode(U"\x1B[M\x1BOq"), (Keys{kEnd}));
}

TEST(KeySequences, DescribedSequences_XtermDescription_GivesEveryKeyItNames) {
  // Given xterm's terminal description
  int error = 0;
  ASSERT_EQ(setupterm(const_cast<char*>("xterm-256color"), STDERR_FILENO, &error), OK)
      << "no terminfo entry for xterm-256color";
  // When its key sequences are read
  std::vector<std::pair<std::string, int16_t>> sequences = DescribedSequences();
  del_curterm(cur_term);
  cur_term = nullptr;
  // Then every key the preview asks for is there, and decodes to its key
  EXPECT_EQ(sequences.size(), TerminfoKeys().size());
  KeySequenceDecoder decoder(sequences);
  for (const auto& [text, code] : sequences) {
    std::u32string characters = U"\x1B";
    for (char ch : text) characters += static_cast<char32_t>(ch);
    EXPECT_EQ(Decode(decoder, characters), Keys{code}) << Shown(characters);
  }
}

}  // namespace
}  // namespace preview
