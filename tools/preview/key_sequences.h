// The preview's keyboard: the characters a terminal sends, decoded into the
// BIOS key codes the viewer reads.
//
// Terminals send a key without a character as an escape sequence, and the
// sequences differ from one terminal to the next (Home is ESC [ H, ESC O H,
// ESC [ 1 ~ or ESC [ 7 ~; F1 is ESC O P, ESC [ 11 ~ or ESC [ [ A), also
// with one terminal type set (tmux passes on what the outer terminal
// sends). So every common form is known whatever TERM says: those of
// xterm, rxvt, screen and tmux, the Linux console and the VT220, with
// xterm's modifier parameters (ESC [ 1 ; 5 D is Ctrl+Left). A sequence
// outside them is dropped whole, never read as Esc and its characters.
#pragma once

#include <stdint.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace preview {

// A terminal's own description of a key: its terminfo capability name and
// the key code it stands for.
struct TerminfoKey {
  const char* capability;  // "khome", "kf1", "kLFT5", ...
  int16_t code;
};

// The terminfo keys the preview asks the terminal's description for, so
// that a terminal whose sequences are none of the common ones still works.
std::span<const TerminfoKey> TerminfoKeys();

// The sequences (the text after the ESC) and key codes that the terminal
// description in use (loaded by setupterm or newterm) gives for the
// TerminfoKeys; keys it lacks, or that do not start with ESC, are left out.
std::vector<std::pair<std::string, int16_t>> DescribedSequences();

class KeySequenceDecoder {
 public:
  // How long the next character of a sequence is waited for: after a lone
  // ESC (then it is the Esc key), and inside a sequence (then the sequence
  // was cut and is dropped).
  static constexpr int kEscapeWaitMs = 50;
  static constexpr int kSequenceWaitMs = 200;

  // Sequences of the terminal in use (the text after its ESC, and the key
  // code), read from its description; they take precedence over the common
  // forms.
  explicit KeySequenceDecoder(
      const std::vector<std::pair<std::string, int16_t>>& terminalSequences = {});

  // Takes the next character from the terminal; gives the key it completes,
  // if any. Characters outside a sequence are keys of their own (code page
  // 437; Enter for CR and LF, Backspace for DEL).
  std::optional<int16_t> Feed(char32_t ch);

  // Nothing more came within WaitMs(): a lone ESC is the Esc key; a
  // sequence cut short is dropped.
  std::optional<int16_t> Expire();

  // Whether characters of an unfinished sequence are held.
  bool Pending() const { return !held_.empty(); }
  int WaitMs() const { return held_.size() == 1 ? kEscapeWaitMs : kSequenceWaitMs; }

 private:
  std::optional<int16_t> Finish();

  std::map<std::string, int16_t> terminal_;
  std::string held_;  // ESC and what followed it so far
};

}  // namespace preview
