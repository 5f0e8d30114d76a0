#include "print/print.h"

#include "base/bytes.h"
#include "base/text.h"
#include "document/document_file.h"
#include "document/document_lines.h"
#include "document/file_io.h"
#include "document/open_document.h"
#include "document/page_geometry.h"
#include "platform/pc.h"
#include "screen/dialog.h"
#include "screen/keyboard.h"
#include "screen/prompt.h"
#include "screen/text_screen.h"

PrintSettings printSettings;

namespace {

// ---- Constants -------------------------------------------------------------

constexpr uint16_t kFieldAttr = 0x7F;
constexpr uint16_t kLabelColumn = 20;

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kFormFeed = 12;

// DOS names hold at most 79 characters; the rest of a longer name is cut.
constexpr uint16_t kMaxOutputName = sizeof(PrintSettings::outputName) - 1;

// One printed line: margin blanks, the line (at most 154 characters), CR LF.
// Margins from the dialog (two digits) always fit; a larger margin, which
// only a document's own default can give, is cut so the line still fits.
constexpr uint16_t kLineRoom = 256;
constexpr uint16_t kMaxMarginBlanks = kLineRoom - 2 - format::kMaxLineChars;

const char kPrintingMessage[] = "Printing...   Esc to Quit.";
const char kWriteErrorMessage[] =
    "ERROR writing to output device.    Return to Retry.  Esc to Quit.";
const char kConfirmMessage[] = "Press a key to continue,  Esc to Quit";

// DOS "access denied": the code a refused output reports on every write.
constexpr pc::DosError kRefusedOutput = pc::DosError::AccessDenied;

// ---- State -----------------------------------------------------------------

// The print job's output, open only while PrintRange runs. OpenOutput sets
// both values before anything reads them, so the record starts as zeros and
// costs the program file no bytes.
struct PrintJob {
  uint16_t output = 0;
  // The last-error code of the create when it failed (or the output was
  // refused); every write reports it again so the error prompt repeats.
  uint16_t createError = 0;
};
PrintJob job;
// The line being printed is the shared working line (document_lines.h).
static_assert(kLineRoom <= kLineWorkBytes, "a printed line fits the working line");

// ---- Helpers ---------------------------------------------------------------

// Writes value in decimal (a minus sign first when negative) into a field of
// width characters, left-aligned, blank-padded or cut.
__attribute__((noinline)) void NumberField(int16_t value, uint8_t* field, uint16_t width) {
  uint8_t text[11];
  uint16_t n = WriteDecimal(value, text);
  memset(field, ' ', width);
  memcpy(field, text, n < width ? n : width);
}

// True when both names canonicalise (DOS function 60h) to the same file.
// A name DOS cannot canonicalise names no file we could destroy. The two
// canonical names (128 bytes each) take the working line: the output is
// checked before the job's first line.
bool SameFile(const char* a, const char* b) {
  static_assert(kLineWorkBytes >= 2 * 128, "the working line holds both names");
  char* canonA = reinterpret_cast<char*>(lineWork);
  char* canonB = canonA + 128;
  if (a[0] == 0 || b[0] == 0) return false;
  if (pc::DosTrueName(a, canonA) != pc::DosError::None) return false;
  if (pc::DosTrueName(b, canonB) != pc::DosError::None) return false;
  for (uint16_t i = 0; i < 128; ++i) {
    if (UpperCase(static_cast<uint8_t>(canonA[i])) != UpperCase(static_cast<uint8_t>(canonB[i]))) {
      return false;
    }
    if (canonA[i] == 0) return true;
  }
  return true;
}

// Opens the output for the job. A failure is not shown here: it shows as
// failed writes. Printing onto the document's own file would empty it, so
// that name is refused like a name that cannot be created.
void OpenOutput() {
  // The settings keep the name ASCIIZ; its last byte ends it whatever was
  // stored there.
  char* name = printSettings.outputName;
  name[kMaxOutputName] = 0;

  job.output = kNoHandle;
  job.createError = 0;
  if (SameFile(name, documentPath)) {
    lastError = 0;
    SetDosError(kRefusedOutput);
    job.createError = lastError;
    return;
  }
  job.output = FileCreate(name);
  if (lastError != 0 && job.output != kNoHandle) {
    // A critical error answered during the create (a drive not ready):
    // DOS went on as told and handed out a handle, but no file was made and
    // the writes through it would go nowhere unseen. The create failed.
    const uint16_t error = lastError;
    FileClose(job.output);
    lastError = error;
  }
  if (job.output == kNoHandle) {
    job.createError = lastError != 0 ? lastError : static_cast<uint16_t>(kRefusedOutput);
  }
}

// One DOS write of count bytes; the last-error code tells the result.
uint16_t WriteOnce(const uint8_t* text, uint16_t count) {
  if (job.output == kNoHandle) {
    lastError = job.createError;
    return 0;
  }
  return FileWrite(job.output, text, count);
}

}  // namespace

// ---- The print job ----------------------------------------------------------

void ToAscii(uint8_t* text, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (c < 128) continue;
    if ((c >= 176 && c <= 179) || c == 186 || (c >= 219 && c <= 222)) {
      text[i] = '|';
    } else if (c == 196) {
      text[i] = '-';
    } else if (c == 205 || c == 240) {
      text[i] = '=';
    } else {
      text[i] = '+';
    }
  }
}

void WriteOutput(const uint8_t* text, uint16_t length) {
  // Bytes that already went out stay written: a retry after a short write
  // sends only the rest, so nothing is printed twice.
  uint16_t sent = 0;
  for (;;) {
    uint16_t remaining = static_cast<uint16_t>(length - sent);
    uint16_t written = WriteOnce(text + sent, remaining);
    if (lastError == 0) return;
    if (written > remaining) written = remaining;
    if (lastError == last_error::kCriticalError) {
      // DOS was told to ignore the error: it counts the bytes as written
      // and moves a file's position past them, though they never arrived.
      // Step back over them so the retry puts them where they belong (a
      // device has no position, and the step does nothing there).
      if (written != 0 && job.output != kNoHandle) {
        FileSeek(job.output, 1, static_cast<uint32_t>(0u - written));
      }
    } else {
      sent = static_cast<uint16_t>(sent + written);
    }
    Beep();
    ShowMessage(kWriteErrorMessage);
    if (WaitKey() == key::Esc) {
      printSettings.abandon = true;
      return;
    }
    ShowMessage(kPrintingMessage);
  }
}

void PrintPage(int16_t page) {
  if (printSettings.leftMargin < 1) printSettings.leftMargin = 1;
  uint16_t blanks = static_cast<uint16_t>(printSettings.leftMargin - 1);
  if (blanks > kMaxMarginBlanks) blanks = kMaxMarginBlanks;

  // Lines past the page's length are not part of it; a count larger than the
  // lines a page has (a damaged index) is cut there.
  uint16_t lines = IndexLineCount(static_cast<uint16_t>(page));
  if (lines > document.trailer.LinesPerPage) lines = document.trailer.LinesPerPage;
  const int32_t above = SeparatorAbove(static_cast<uint16_t>(page));

  uint16_t i = 1;
  for (;;) {
    KeyCode k = PollKey();
    if (k == key::Esc) {
      printSettings.abandon = true;
      return;
    }
    uint8_t* text = lineWork;
    if (blanks != 0) memset(text, ' ', blanks);
    uint16_t length = static_cast<uint16_t>(blanks + LineText(above + i, text + blanks));
    if (printSettings.translateToAscii)
      ToAscii(text + blanks, static_cast<uint16_t>(length - blanks));
    length = TrimmedLength(text, length);
    text[length++] = kCr;
    text[length++] = kLf;
    WriteOutput(text, length);
    if (printSettings.abandon) return;
    if (i >= lines) break;
    ++i;
  }
  static const uint8_t kFormFeedText[1] = {kFormFeed};
  WriteOutput(kFormFeedText, 1);
}

void PrintRange(int16_t first, int16_t last) {
  if (last < first || first < 1 || last > static_cast<int32_t>(document.trailer.PageCount)) {
    return;
  }
  ShowMessage(kPrintingMessage);
  printSettings.abandon = false;
  OpenOutput();
  for (int16_t p = first; p <= last && !printSettings.abandon; ++p) {
    PrintPage(p);
    if (p == last) break;  // last may be 32767
  }
  FileClose(job.output);
}

// ---- The two ways in ----------------------------------------------------------

void BeginPrintActivation() {
  if (printSettings.leftMargin == 0) {
    printSettings.leftMargin = static_cast<int16_t>(document.trailer.PrintMargin);
  }
}

void PrintCurrentPage(int16_t page) {
  memcpy(printSettings.outputName, "PRN", 4);
  printSettings.firstPage = page;
  printSettings.lastPage = page;
  PrintRange(printSettings.firstPage, printSettings.lastPage);
}

void PrintDialog() {
  DrawDialogFrame(DialogBands::TitleOnly);
  WriteText("Print Document", dialog::kTitleRow, 33, kDialogAttr);
  // The fields' labels, each on its field's row.
  static const char kLabels[] =
      "Device or File Name:\0"
      "ASCII or IBM Char Set? (A/I)\0"
      "Left Margin:\0"
      "First Page:\0"
      "Last Page:";
  static const uint8_t kLabelRows[] = {10, 12, 14, 17, 19};
  WriteDialogLines(kLabels, kLabelRows, sizeof kLabelRows, kLabelColumn);

  // The output name, trailing blanks removed.
  uint8_t name[18];
  memset(name, ' ', sizeof name);
  memcpy(name, "PRN", 3);
  PromptAnswer answer = PromptField(name, sizeof name, 10, 41, kFieldAttr);
  uint16_t n = TrimmedLength(name, sizeof name);
  memcpy(printSettings.outputName, name, n);
  printSettings.outputName[n] = 0;
  if (answer.endingKey == key::Esc) return;

  // The character set; anything but I or i chooses ASCII.
  uint8_t charSet[1] = {'I'};
  answer = PromptField(charSet, sizeof charSet, 12, 49, kFieldAttr);
  printSettings.translateToAscii = answer.firstChar != 'I' && answer.firstChar != 'i';
  if (answer.endingKey == key::Esc) return;

  // The left margin, offered as it stands.
  uint8_t margin[2];
  NumberField(printSettings.leftMargin, margin, sizeof margin);
  answer = PromptField(margin, sizeof margin, 14, 33, kFieldAttr);
  printSettings.leftMargin = answer.number;
  if (answer.endingKey == key::Esc) return;

  // The page range, offered as the whole document.
  uint8_t first[3] = {'1', ' ', ' '};
  answer = PromptField(first, sizeof first, 17, 32, kFieldAttr);
  printSettings.firstPage = answer.number;
  if (answer.endingKey == key::Esc) return;

  uint8_t last[3];
  NumberField(static_cast<int16_t>(document.trailer.PageCount), last, sizeof last);
  answer = PromptField(last, sizeof last, 19, 31, kFieldAttr);
  printSettings.lastPage = answer.number;
  if (answer.endingKey == key::Esc) return;

  ShowMessage(kConfirmMessage);
  Locate(25, 40);
  CursorOn();
  if (WaitKey() == key::Esc) return;
  PrintRange(printSettings.firstPage, printSettings.lastPage);
}

void ResetPrintState() {
  printSettings = PrintSettings{};
  job = PrintJob{};
  job.output = kNoHandle;
}
