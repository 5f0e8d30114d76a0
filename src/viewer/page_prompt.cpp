#include "viewer/page_prompt.h"

#include "document/open_document.h"
#include "screen/prompt.h"

namespace {

constexpr uint16_t kPageFieldWidth = 3;

}  // namespace

int32_t PagePrompt() {
  uint8_t field[kPageFieldWidth];
  PromptAnswer answer = AskInPromptBox(" Enter Page Number:", field, kPageFieldWidth);
  int32_t n = answer.number;
  if (n == 0) return 0;
  // Numbers beyond the document are brought just past its ends, so that the
  // page's line number cannot overflow whatever the page size; the viewer's
  // clamp does the rest. Below page 1 the view goes to the top, as for page 1.
  int32_t pages = document.trailer.PageCount;
  if (n > pages + 1) n = pages + 1;
  if (n < 1) n = 1;
  return n;
}
