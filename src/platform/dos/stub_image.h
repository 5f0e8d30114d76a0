// The DOS viewer stub (viewer.exe) as bytes, for the host command that
// writes it in front of a document. Generated at build time.
#pragma once

extern const unsigned char kViewerStub[];
extern const unsigned int kViewerStubSize;
