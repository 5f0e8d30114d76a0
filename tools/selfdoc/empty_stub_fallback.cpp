// EMPTY_STUB_FALLBACK: stands in for the DOS viewer stub when the DOS build
// is not part of this build tree. Documents made with it have no program in
// front of them and do not run under DOS.
#include "platform/dos/stub_image.h"

extern const unsigned char kViewerStub[] = {0};
extern const unsigned int kViewerStubSize = 0;
