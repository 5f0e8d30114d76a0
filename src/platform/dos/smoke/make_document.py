#!/usr/bin/env python3
"""Appends a small two-page document (page blocks, page index, trailer) to a
copy of the viewer stub, so the stub can be started on a real document in
DOSBox. Plain characters below 80h are stored as they are.

    make_document.py <viewer.exe> <out.exe>
"""
import struct
import sys

LINES_PER_PAGE = 20


def page_block(lines):
    lengths = bytes(len(l) for l in lines)
    return lengths + b"".join(lines)


def main():
    stub = open(sys.argv[1], "rb").read()
    pages = [
        [b"Page one, line %d" % k for k in range(1, LINES_PER_PAGE + 1)],
        [b"Page two, line %d" % k for k in range(1, LINES_PER_PAGE + 1)],
    ]
    out = bytearray(stub)
    index = bytearray()
    for lines in pages:
        block = page_block(lines)
        index += struct.pack("<IHH", len(out) + 1, len(block), len(lines))
        out += block
    index_position = len(out) + 1
    out += index
    trailer = bytearray(112)
    struct.pack_into("<H", trailer, 0, 0xFFEE)
    trailer[2:14] = b"SMOKEDOC.EXE"
    trailer[14:49] = b"Smoke document".ljust(35)
    trailer[49:84] = b"Two pages".ljust(35)
    struct.pack_into("<IHHHHHHHHHHHH", trailer, 84, index_position, len(pages),
                     LINES_PER_PAGE, 0xFFFF, 5, 0x07, 0x1E, 0, 0x17, 0, 0xFFFF,
                     0xFFFF, 0xFFFF)
    out += trailer
    open(sys.argv[2], "wb").write(out)


main()
