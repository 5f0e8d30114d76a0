/*
 * Turns a comma-separated key list into key codes: positive numbers for characters, negative ones
 * for keys such as the arrows. ParseKeyList splits the list into quoted texts and plain items.
 * AppendItem tries a plain item as a key name and then as a single character, while AppendText
 * decodes UTF-8 and maps characters through KeyCodeOfCharacter. What cannot be typed ends the
 * parse with a KeyListError, and the codes gathered so far are dropped with the local vector.
 */
#include "key_names.h"

#include <algorithm>
#include <cctype>

#include "builder.h"

namespace preview {
namespace {

struct NamedKey {
  const char* name;  // upper case, no blanks
  int16_t code;
};

// Names for --keys. The first spellings are those of the DOS test helper's
// scripts, so one list of names serves both.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", 13},       {"RETURN", 13},      {"ESC", 27},          {"ESCAPE", 27},
    {"TAB", 9},          {"SHIFTTAB", -15},   {"S-TAB", -15},       {"SHIFT+TAB", -15},
    {"BKSP", 8},         {"BACKSPACE", 8},    {"SPACE", 32},        {"COMMA", 44},
    {"UP", -72},         {"DOWN", -80},       {"LEFT", -75},        {"RIGHT", -77},
    {"PGUP", -73},       {"PAGEUP", -73},     {"PGDN", -81},        {"PAGEDOWN", -81},
    {"HOME", -71},       {"END", -79},        {"INS", -82},         {"INSERT", -82},
    {"DEL", -83},        {"DELETE", -83},     {"CTRLLEFT", -115},   {"C-LEFT", -115},
    {"CTRL+LEFT", -115}, {"CTRLRIGHT", -116}, {"C-RIGHT", -116},    {"CTRL+RIGHT", -116},
    {"CTRLHOME", -119},  {"CTRLEND", -117},   {"CTRLPGUP", -132},   {"CTRLPGDN", -118},
    {"F1", -59},         {"F2", -60},         {"F3", -61},          {"F4", -62},
    {"F5", -63},         {"F6", -64},         {"F7", -65},          {"F8", -66},
    {"F9", -67},         {"F10", -68},        {"F11", -133},        {"F12", -134},
};
// clang-format on

// Reads one UTF-8 sequence at text[pos]; -1 when malformed.
int32_t NextUtf8(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t b = byte(pos);
  int extra = b < 0x80             ? 0
              : (b & 0xE0) == 0xC0 ? 1
              : (b & 0xF0) == 0xE0 ? 2
              : (b & 0xF8) == 0xF0 ? 3
                                   : -1;
  // A stray or cut-off sequence moves pos on by one byte, so a caller's loop still advances. On
  // entry pos must be below text.size().
  if (extra < 0 || pos + static_cast<size_t>(extra) >= text.size()) {
    ++pos;
    return -1;
  }
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one to three further bytes. For
  // C3 A9, C3 & 1F = 3, then 3 << 6 | 0x29 = 233, which is é.
  int32_t ch = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    uint8_t c = byte(pos + static_cast<size_t>(i));
    if ((c & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    ch = ch << 6 | (c & 0x3F);
  }
  pos += static_cast<size_t>(extra) + 1;
  return ch;
}

std::string Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// The characters of a text, each as its key code.
void AppendText(std::string_view text, const std::string& item, std::vector<int16_t>& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    int32_t ch = NextUtf8(text, pos);
    std::optional<int16_t> code =
        ch < 0 ? std::nullopt : KeyCodeOfCharacter(static_cast<char32_t>(ch));
    if (!code)
      throw KeyListError("key list: \"" + item + "\" holds a character that code page 437 lacks");
    out.push_back(*code);
  }
}

void AppendItem(const std::string& item, std::vector<int16_t>& out) {
  if (item.empty()) throw KeyListError("key list: empty item");
  std::string upper = item;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // Names go first and have at least two characters, so a single letter falls through. It is then
  // typed from `item`, which keeps its case.
  for (const NamedKey& k : kNamedKeys) {
    if (upper == k.name) {
      out.push_back(k.code);
      return;
    }
  }
  size_t pos = 0;
  int32_t ch = NextUtf8(item, pos);
  // True when one character fills the whole item: é has two bytes and leaves pos at 2, while "ab"
  // leaves it at 1 and is refused.
  if (pos == item.size() && ch >= 0) {
    AppendText(item, item, out);
    return;
  }
  throw KeyListError("key list: \"" + item +
                     "\" is not a key name, a character or a 'quoted text'");
}

}  // namespace

std::optional<int16_t> KeyCodeOfCharacter(char32_t ch) {
  if (ch == 0) return std::nullopt;
  // 127 becomes the code that BKSP has in the table.
  if (ch == 127) return 8;
  if (ch < 128) return static_cast<int16_t>(ch);
  int byte = selfdoc::UnicodeToCp437(ch);
  if (byte < 128) return std::nullopt;  // only the code page's upper half is typed this way
  return static_cast<int16_t>(byte);
}

std::vector<int16_t> ParseKeyList(std::string_view list) {
  std::vector<int16_t> keys;
  size_t pos = 0;
  // A blank list means no keys, but an empty item beside a comma is an error: "a," goes round once
  // more and AppendItem throws.
  if (Trim(list).empty()) return keys;
  for (;;) {
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t')) ++pos;
    // A quote without a partner starts no quoted text: a lone ' reaches AppendItem and is typed as
    // that character. In 'Hi, x',ENTER the closing quote is found past the inner comma, giving 72,
    // 105, 44, 32, 120 and then 13.
    size_t close =
        pos < list.size() && list[pos] == '\'' ? list.find('\'', pos + 1) : std::string_view::npos;
    if (close != std::string_view::npos) {
      // A quoted text: everything up to the closing quote, commas included.
      std::string_view text = list.substr(pos + 1, close - pos - 1);
      std::string item(list.substr(pos, close - pos + 1));
      if (text.empty()) throw KeyListError("key list: '' types nothing");
      AppendText(text, item, keys);
      pos = close + 1;
      while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t')) ++pos;
      if (pos < list.size() && list[pos] != ',') {
        throw KeyListError("key list: a comma must follow " + item);
      }
    } else {
      size_t comma = list.find(',', pos);
      size_t end = comma == std::string_view::npos ? list.size() : comma;
      AppendItem(Trim(list.substr(pos, end - pos)), keys);
      pos = end;
    }
    if (pos >= list.size()) break;
    ++pos;  // the comma
  }
  return keys;
}

}  // namespace preview
