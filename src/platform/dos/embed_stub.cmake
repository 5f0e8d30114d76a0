# Writes the bytes of INPUT as the C++ source OUTPUT that defines
# kViewerStub and kViewerStubSize (see stub_image.h).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(row "0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,")
string(REGEX REPLACE "(${row})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
  "// Generated from viewer.exe at build time.\n"
  "#include \"platform/dos/stub_image.h\"\n\n"
  "extern const unsigned char kViewerStub[] = {\n${bytes}\n};\n"
  "extern const unsigned int kViewerStubSize = ${size};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
