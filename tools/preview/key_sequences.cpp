#include "key_sequences.h"

#include <term.h>

#include <algorithm>
#include <string_view>

#include "key_names.h"

namespace preview {
namespace {

// ---- Key codes ---------------------------------------------------------------

constexpr int16_t kUp = -72, kDown = -80, kLeft = -75, kRight = -77;
constexpr int16_t kHome = -71, kEnd = -79, kPgUp = -73, kPgDn = -81, kIns = -82, kDel = -83;
constexpr int16_t kShiftTab = -15;
constexpr int16_t kF1 = -59, kF2 = -60, kF3 = -61, kF4 = -62, kF5 = -63, kF6 = -64, kF7 = -65,
                  kF8 = -66, kF9 = -67, kF10 = -68, kF11 = -133, kF12 = -134;
constexpr int16_t kCtrlLeft = -115, kCtrlRight = -116, kCtrlHome = -119, kCtrlEnd = -117,
                  kCtrlPgUp = -132, kCtrlPgDn = -118;
constexpr char32_t kEsc = 0x1B;
constexpr size_t kLongest = 24;

struct Sequence {
  std::string_view text;  // after the ESC
  int16_t code;
};

// The common forms, the text after ESC. Where terminals disagree (rxvt's
// ESC [ 7 ~ is Home, the VT220's ESC [ 1 ~ is its Find key, which stands
// where the PC has Home), the key in the same place on the PC's keypad.
// clang-format off
constexpr Sequence kSequences[] = {
    // Cursor keys: normal mode (ESC [) and application mode (ESC O).
    {"[A", kUp}, {"[B", kDown}, {"[C", kRight}, {"[D", kLeft},
    {"OA", kUp}, {"OB", kDown}, {"OC", kRight}, {"OD", kLeft},
    // Home and End: xterm (both modes), the Linux console, screen, tmux and
    // the VT220 (Find, Select), rxvt.
    {"[H", kHome}, {"OH", kHome}, {"[1~", kHome}, {"[7~", kHome},
    {"[F", kEnd}, {"OF", kEnd}, {"[4~", kEnd}, {"[8~", kEnd},
    // Insert, Delete, PgUp, PgDn: the same everywhere.
    {"[2~", kIns}, {"[3~", kDel}, {"[5~", kPgUp}, {"[6~", kPgDn},
    {"[Z", kShiftTab},
    // F1-F4: the VT100's PF keys (xterm, screen, tmux, the VT220), the
    // VT220 form (rxvt, old xterm), the Linux console's; F5 as the last two.
    {"OP", kF1}, {"OQ", kF2}, {"OR", kF3}, {"OS", kF4},
    {"[11~", kF1}, {"[12~", kF2}, {"[13~", kF3}, {"[14~", kF4}, {"[15~", kF5},
    {"[[A", kF1}, {"[[B", kF2}, {"[[C", kF3}, {"[[D", kF4}, {"[[E", kF5},
    // F6-F12: the VT220 numbers, which all of them use.
    {"[17~", kF6}, {"[18~", kF7}, {"[19~", kF8}, {"[20~", kF9}, {"[21~", kF10},
    {"[23~", kF11}, {"[24~", kF12},
    // rxvt's modified keys: Shift (lower-case final, or $), Ctrl (ESC O and
    // a lower-case letter, or ^). Shift leaves a PC's grey keys as they are.
    {"[a", kUp}, {"[b", kDown}, {"[c", kRight}, {"[d", kLeft},
    {"[7$", kHome}, {"[8$", kEnd}, {"[2$", kIns}, {"[3$", kDel}, {"[5$", kPgUp}, {"[6$", kPgDn},
    {"Od", kCtrlLeft}, {"Oc", kCtrlRight}, {"[7^", kCtrlHome}, {"[8^", kCtrlEnd},
    {"[5^", kCtrlPgUp}, {"[6^", kCtrlPgDn},
    // The keypad in application mode, as xterm's description names its
    // corners and Enter.
    {"Ow", kHome}, {"Oy", kPgUp}, {"Oq", kEnd}, {"Os", kPgDn}, {"OM", 13},
};
// clang-format on

// xterm's modifier parameter (ESC [ 1 ; 5 D): 2 Shift, 5 Ctrl. Shift
// gives the key itself, as on a PC's grey keys; Ctrl the keys a PC has a
// Ctrl code for; the others (Alt, several at once) no key the viewer
// reads.
std::optional<int16_t> WithModifier(int16_t code, std::string_view modifier) {
  constexpr int16_t kShifted[] = {kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel};
  constexpr std::pair<int16_t, int16_t> kCtrl[] = {{kLeft, kCtrlLeft}, {kRight, kCtrlRight},
                                                   {kHome, kCtrlHome}, {kEnd, kCtrlEnd},
                                                   {kPgUp, kCtrlPgUp}, {kPgDn, kCtrlPgDn}};
  if (modifier == "1") return code;
  if (modifier == "2" &&
      std::find(std::begin(kShifted), std::end(kShifted), code) != std::end(kShifted)) {
    return code;
  }
  if (modifier == "5") {
    for (const auto& [plain, ctrl] : kCtrl) {
      if (plain == code) return ctrl;
    }
  }
  return std::nullopt;
}

std::optional<int16_t> CommonForm(std::string_view text) {
  for (const Sequence& s : kSequences) {
    if (s.text == text) return s.code;
  }
  return std::nullopt;
}

// A sequence with xterm's modifier: ESC [ 1 ; m X for the letter keys,
// ESC [ n ; m ~ for the numbered ones, ESC O m P (older xterm) for F1-F4.
std::optional<int16_t> ModifiedForm(std::string_view text) {
  const char introducer = text.front();
  const char final = text.back();
  std::string_view params = text.substr(1, text.size() - 2);
  size_t semicolon = params.find(';');
  // The key's own sequence, built by appending (GCC 12 at -O3 takes the
  // "[" + string of the shorter spelling for an overlapping copy).
  std::string plain;
  std::string_view modifier;
  if (semicolon != std::string_view::npos) {
    std::string_view number = params.substr(0, semicolon);
    modifier = params.substr(semicolon + 1);
    if (final == '~') {
      plain.append(1, '[').append(number).append(1, '~');
    } else if (number == "1" && std::string_view("PQRS").find(final) != std::string_view::npos) {
      plain.append(1, 'O').append(1, final);
    } else if (number == "1") {
      plain.append(1, '[').append(1, final);
    }
  } else if (introducer == 'O' && !params.empty()) {
    modifier = params;
    plain.append(1, 'O').append(1, final);
  }
  if (plain.empty() || modifier.empty()) return std::nullopt;
  std::optional<int16_t> code = CommonForm(plain);
  return code ? WithModifier(*code, modifier) : std::nullopt;
}

}  // namespace

std::span<const TerminfoKey> TerminfoKeys() {
  // clang-format off
  static constexpr TerminfoKey kKeys[] = {
      {"kcuu1", kUp},      {"kcud1", kDown},     {"kcub1", kLeft},     {"kcuf1", kRight},
      {"khome", kHome},    {"kend", kEnd},       {"kich1", kIns},      {"kdch1", kDel},
      {"kpp", kPgUp},      {"knp", kPgDn},       {"kcbt", kShiftTab},  {"kent", 13},
      {"ka1", kHome},      {"ka3", kPgUp},       {"kc1", kEnd},        {"kc3", kPgDn},
      {"kf1", kF1},        {"kf2", kF2},         {"kf3", kF3},         {"kf4", kF4},
      {"kf5", kF5},        {"kf6", kF6},         {"kf7", kF7},         {"kf8", kF8},
      {"kf9", kF9},        {"kf10", kF10},       {"kf11", kF11},       {"kf12", kF12},
      {"kLFT", kLeft},     {"kRIT", kRight},     {"kHOM", kHome},      {"kEND", kEnd},
      {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight}, {"kHOM5", kCtrlHome}, {"kEND5", kCtrlEnd},
      {"kPRV5", kCtrlPgUp}, {"kNXT5", kCtrlPgDn},
  };
  // clang-format on
  return kKeys;
}

std::vector<std::pair<std::string, int16_t>> DescribedSequences() {
  std::vector<std::pair<std::string, int16_t>> sequences;
  for (const TerminfoKey& key : TerminfoKeys()) {
    const char* text = tigetstr(const_cast<char*>(key.capability));
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) continue;
    if (text[0] == '\x1B' && text[1] != 0) sequences.emplace_back(text + 1, key.code);
  }
  return sequences;
}

KeySequenceDecoder::KeySequenceDecoder(
    const std::vector<std::pair<std::string, int16_t>>& terminalSequences)
    : terminal_(terminalSequences.begin(), terminalSequences.end()) {}

std::optional<int16_t> KeySequenceDecoder::Feed(char32_t ch) {
  if (held_.empty()) {
    if (ch == kEsc) {
      held_.assign(1, '\x1B');
      return std::nullopt;
    }
    if (ch == '\r' || ch == '\n') return 13;
    return KeyCodeOfCharacter(ch);
  }
  if (held_.size() == 1) {
    if (ch == '[' || ch == 'O') {
      held_ += static_cast<char>(ch);
      return std::nullopt;
    }
    if (ch == kEsc) return 27;  // the first ESC was the Esc key; this one may start a sequence
    // ESC and a character: Alt and that key, which the viewer has no use for.
    held_.clear();
    return std::nullopt;
  }
  if (ch < 0x20 || ch > 0x7E) {
    // Not part of a sequence: the one held was cut short.
    held_.clear();
    return Feed(ch);
  }
  // No key's sequence is this long; a longer one is read to its end all
  // the same, and dropped there.
  if (held_.size() < kLongest) held_ += static_cast<char>(ch);
  const bool csi = held_[1] == '[';
  if (held_ == "\x1B[[") return std::nullopt;  // the Linux console's F1-F5: one letter follows
  bool final = ch >= 0x40 || (csi && ch == '$' && held_.size() > 3);  // rxvt ends Shift forms in $
  return final ? Finish() : std::nullopt;
}

std::optional<int16_t> KeySequenceDecoder::Expire() {
  const bool loneEscape = held_ == "\x1B";
  held_.clear();
  return loneEscape ? std::optional<int16_t>(27) : std::nullopt;
}

std::optional<int16_t> KeySequenceDecoder::Finish() {
  const std::string text = held_.substr(1);
  held_.clear();
  if (auto it = terminal_.find(text); it != terminal_.end()) return it->second;
  if (std::optional<int16_t> code = CommonForm(text)) return code;
  return ModifiedForm(text);
}

}  // namespace preview
