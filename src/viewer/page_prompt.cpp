#include "viewer/page_prompt.h"

#include "document/open_document.h"
#include "screen/prompt.h"
#include "viewer/view.h"

namespace {

constexpr uint16_t kPageFieldWidth = 3;

}  // namespace

void PagePrompt() {
  uint8_t field[kPageFieldWidth];
  PromptAnswer answer = AskInPromptBox(" Enter Page Number:", field, kPageFieldWidth);
  int32_t n = answer.number;
  if (n == 0) return;
  // Numbers beyond the document are brought just past its ends before the
  // multiplication, so that the 32-bit product cannot overflow whatever the
  // page size; the viewer's clamp does the rest.
  int32_t pages = document.trailer.PageCount;
  if (n > pages + 1) n = pages + 1;
  if (n < 0) n = 0;
  viewer.topLine = (n - 1) * LineNumbersPerPage();
}
