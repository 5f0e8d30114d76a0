#include "terminal_view.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "key_sequences.h"

namespace preview {
namespace {

volatile sig_atomic_t caughtSignal = 0;

extern "C" void NoteSignal(int signal) { caughtSignal = signal; }

// The signals that end the preview. They only set a flag: the key loop
// sees it within a tenth of a second and leaves through the normal path,
// which gives the terminal back.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class SignalGuard {
 public:
  SignalGuard() {
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
      sigaction(kStopSignals[i], &action, &previous_[i]);
  }
  ~SignalGuard() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
      sigaction(kStopSignals[i], &previous_[i], nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction previous_[std::size(kStopSignals)]{};
};

constexpr int kRows = 25;
constexpr int kColumns = 80;
// A terminal of 24 rows shows the screen without one row: row 24 (the
// viewer's last text row; menus and dialogs leave it blank), except while
// row 25 (key help, messages, prompts) has changed since the last key or
// holds the cursor: then row 25 takes its place.
constexpr int kLeastRows = 24;

std::string RowCells(const sim::Screen& screen, int row) {
  std::string cells;
  for (int col = 1; col <= kColumns; ++col) {
    cells += static_cast<char>(screen.Char(row, col));
    cells += static_cast<char>(screen.Attr(row, col));
  }
  return cells;
}

// One ncurses session; the destructor gives the terminal back as it was.
class Terminal {
 public:
  Terminal() {
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO)) {
      ownInput_ = std::fopen("/dev/tty", "r");
      if (ownInput_ == nullptr) {
        error_ = "no terminal to read keys from (/dev/tty cannot be opened)";
        return;
      }
    }
    screen_ = newterm(nullptr, stdout, ownInput_ != nullptr ? ownInput_ : stdin);
    if (screen_ == nullptr) {
      const char* term = std::getenv("TERM");
      error_ = std::string("the terminal type \"") + (term ? term : "") + "\" is unknown";
      return;
    }
    cbreak();
    noecho();
    nonl();
    // The keys' escape sequences are decoded here, not by the terminal
    // library (KeySequenceDecoder): it knows only those of the terminal
    // TERM names, and gives a sequence it does not know as Esc and the
    // sequence's characters. Nor is the keypad switched to its application
    // mode; the decoder knows both modes' sequences.
    keypad(stdscr, FALSE);
    if (has_colors()) {
      start_color();
      colour_ = COLORS >= 8 && COLOR_PAIRS >= 2;
    }
  }
  ~Terminal() {
    if (screen_ != nullptr) {
      curs_set(1);
      endwin();
      delscreen(screen_);
    }
    if (ownInput_ != nullptr) std::fclose(ownInput_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  const std::string& error() const { return error_; }
  bool LargeEnough() const { return LINES >= kLeastRows && COLS >= kColumns; }

  // A key goes to the program: row 25 as it stands now is what a later
  // change is measured against.
  void KeyGiven(const sim::Screen& screen) { row25AtKey_ = RowCells(screen, kRows); }

  // The screen row drawn on each terminal row.
  std::vector<int> RowsShown(const sim::Screen& screen) const {
    std::vector<int> rows;
    for (int row = 1; row <= kRows; ++row) rows.push_back(row);
    if (LINES >= kRows) return rows;
    bool row25Matters = (!screen.CursorHidden() && screen.CursorRow() == kRows) ||
                        RowCells(screen, kRows) != row25AtKey_;
    rows.erase(rows.begin() + (row25Matters ? kRows - 2 : kRows - 1));
    return rows;
  }

  void Draw(const sim::Screen& screen, BlinkBit blink) {
    if (!LargeEnough()) {
      erase();
      curs_set(0);
      mvaddstr(0, 0, "Enlarge the terminal to 80 x 24");
      refresh();
      return;
    }
    const std::vector<int> rows = RowsShown(screen);
    int cursorLine = -1;
    for (int line = 0; line < static_cast<int>(rows.size()); ++line) {
      const int row = rows[static_cast<size_t>(line)];
      if (row == screen.CursorRow()) cursorLine = line;
      for (int col = 1; col <= kColumns; ++col) {
        uint8_t character = screen.Char(row, col);
        CellLook look = LookOf(character, screen.Attr(row, col), blink);
        attr_t attrs = A_NORMAL;
        int pair = PairFor(look.foreground, look.background, attrs);
        wchar_t text[2] = {utf8_ ? static_cast<wchar_t>(look.glyph)
                                 : static_cast<wchar_t>(AsciiFallback(character)),
                           0};
        cchar_t cell;
        setcchar(&cell, text, attrs, 0, &pair);
        mvadd_wch(line, col - 1, &cell);
      }
    }
    int cursorCol = screen.CursorCol();
    bool visible =
        !screen.CursorHidden() && cursorLine >= 0 && cursorCol >= 1 && cursorCol <= kColumns;
    curs_set(visible ? 1 : 0);
    if (visible) move(cursorLine, cursorCol - 1);
    refresh();
  }

  enum class Input : uint8_t { None, Character, Resize, Other };
  // Waits up to timeoutMs (0: does not wait) for a character. Other: a
  // report of the terminal library that is neither (none is asked for).
  Input Read(int timeoutMs, char32_t& ch) {
    wtimeout(stdscr, timeoutMs);
    wint_t got = 0;
    int kind = wget_wch(stdscr, &got);
    if (kind == ERR) return Input::None;
    if (kind == KEY_CODE_YES) return got == KEY_RESIZE ? Input::Resize : Input::Other;
    ch = static_cast<char32_t>(got);
    return Input::Character;
  }

 private:
  // A colour pair for the PC colours, made when first needed; pair 0 (the
  // terminal's default colours) when the terminal has no pairs left.
  int PairFor(uint8_t foreground, uint8_t background, attr_t& attrs) {
    if (!colour_) {
      MonoLook mono = MonochromeLook(foreground, background);
      if (mono.reverse) attrs |= A_REVERSE;
      if (mono.bold) attrs |= A_BOLD;
      return 0;
    }
    TerminalColour fg = ForegroundColour(foreground, COLORS);
    TerminalColour bg = BackgroundColour(background, COLORS);
    if (fg.bold) attrs |= A_BOLD;
    int key = fg.index * 256 + bg.index;
    auto it = pairs_.find(key);
    if (it != pairs_.end()) return it->second;
    if (nextPair_ >= COLOR_PAIRS) return 0;
    int pair = nextPair_++;
    init_extended_pair(pair, fg.index, bg.index);
    pairs_[key] = pair;
    return pair;
  }

  SCREEN* screen_ = nullptr;
  FILE* ownInput_ = nullptr;
  std::string error_;
  bool utf8_ = false;
  bool colour_ = false;
  std::map<int, int> pairs_;
  int nextPair_ = 1;
  std::string row25AtKey_ = RowCells(sim::Screen{}, kRows);
};

// Keys from the terminal; the screen is drawn whenever the program waits,
// and every so often while it works.
class TerminalFeed final : public KeyFeed {
 public:
  TerminalFeed(Terminal& terminal, const TerminalOptions& options)
      : terminal_(terminal),
        decoder_(DescribedSequences()),
        blink_(options.blink),
        firstKeys_(options.firstKeys) {}

  bool KeyGiven() const { return keyGiven_; }

  FeedAnswer WhenWaiting(sim::Machine& machine) override {
    sim::Screen screen = machine.CaptureScreen();
    if (nextFirstKey_ < firstKeys_.size()) return Give(screen, firstKeys_[nextFirstKey_++]);
    terminal_.Draw(screen, blink_);
    for (;;) {
      if (caughtSignal != 0) return FeedAnswer::Stop();
      Next next = ReadKey(100);
      if (next.resized) terminal_.Draw(screen, blink_);
      if (!terminal_.LargeEnough()) continue;  // the screen cannot be seen: no keys
      if (next.key) return Give(screen, *next.key);
    }
  }

  FeedAnswer WhenBusy(sim::Machine& machine) override {
    if (caughtSignal != 0) return FeedAnswer::Stop();
    auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < std::chrono::milliseconds(50)) return FeedAnswer::Nothing();
    lastLook_ = now;
    sim::Screen screen = machine.CaptureScreen();
    terminal_.Draw(screen, blink_);
    if (Next next = ReadKey(0); next.key) return Give(screen, *next.key);
    return FeedAnswer::Nothing();
  }

 private:
  struct Next {
    bool resized = false;
    std::optional<int16_t> key;
  };

  // The next key, waiting up to waitMs for its first character; a sequence
  // once begun is read to its end (or until its next character is late).
  Next ReadKey(int waitMs) {
    Next next;
    for (;;) {
      char32_t ch = 0;
      Terminal::Input input = terminal_.Read(decoder_.Pending() ? decoder_.WaitMs() : waitMs, ch);
      if (input == Terminal::Input::Resize || input == Terminal::Input::Other) {
        next.resized = next.resized || input == Terminal::Input::Resize;
        if (decoder_.Pending()) continue;
        return next;
      }
      if (input == Terminal::Input::None) {
        if (decoder_.Pending()) next.key = decoder_.Expire();
        return next;
      }
      next.key = decoder_.Feed(ch);
      if (next.key || !decoder_.Pending()) return next;
    }
  }

  FeedAnswer Give(const sim::Screen& screen, int16_t code) {
    terminal_.KeyGiven(screen);
    keyGiven_ = true;
    return FeedAnswer::Key(code);
  }

  Terminal& terminal_;
  KeySequenceDecoder decoder_;
  BlinkBit blink_;
  std::vector<int16_t> firstKeys_;
  size_t nextFirstKey_ = 0;
  std::chrono::steady_clock::time_point lastLook_{};
  bool keyGiven_ = false;
};

}  // namespace

std::string TerminalCannotDraw() {
  const char* term = std::getenv("TERM");
  std::string name = term != nullptr ? term : "";
  int error = 0;
  if (name.empty() || setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    return "the terminal type \"" + name + "\" is unknown";
  }
  // Without cursor addressing (a "dumb" terminal) nothing can be drawn in place.
  const char* move = tigetstr(const_cast<char*>("cup"));
  bool canMove = move != nullptr && move != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return canMove ? "" : "the terminal type \"" + name + "\" cannot place the cursor";
}

TerminalOutcome RunInTerminal(std::span<const uint8_t> document, const TerminalOptions& options) {
  TerminalOutcome outcome;
  SignalGuard signals;
  {
    Terminal terminal;
    if (!terminal.error().empty()) {
      outcome.status = 1;
      outcome.message = terminal.error();
      return outcome;
    }
    if (!terminal.LargeEnough()) {
      outcome.status = 1;
      outcome.message = "the terminal is " + std::to_string(COLS) + " x " + std::to_string(LINES) +
                        "; the preview needs at least 80 x 24";
      return outcome;
    }
    TerminalFeed feed(terminal, options);
    outcome.run = RunDocument(document, feed, options.adapter, options.freeKb);
    outcome.keyGiven = feed.KeyGiven();
  }
  if (caughtSignal != 0) outcome.status = 128 + caughtSignal;
  return outcome;
}

}  // namespace preview
