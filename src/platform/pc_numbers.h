// The numbers of the PC and of DOS that the program relies on, written once
// for the core, both platforms and the assembly: the BIOS data area's fields,
// the text video segments and status ports, and the code that the program's
// critical-error handler stores. Plain definitions, so that .S files include
// this header as the C++ does.
#pragma once

// ---- The BIOS data area, segment 0040h ---------------------------------------

#define BDA_SEGMENT 0x0040
#define BDA_EQUIPMENT 0x10         // equipment word
#define BDA_MEMORY_KB 0x13         // conventional memory, KB
#define BDA_SHIFT_FLAGS 0x17       // keyboard shift flags (0Ch: Ctrl and Alt down)
#define BDA_KEY_HEAD 0x1A          // keyboard buffer: next key to read
#define BDA_KEY_TAIL 0x1C          // keyboard buffer: next free slot
#define BDA_KEY_BUFFER_START 0x1E  // the default buffer, 16 words
#define BDA_KEY_BUFFER_END 0x3E
#define BDA_VIDEO_MODE 0x49
#define BDA_COLUMNS 0x4A           // word
#define BDA_PAGE_LENGTH 0x4C       // bytes in one display page (word)
#define BDA_PAGE_OFFSET 0x4E       // start of the active page (word)
#define BDA_CURSOR_POSITIONS 0x50  // eight words, one a page
#define BDA_CURSOR_SHAPE 0x60      // word
#define BDA_ACTIVE_PAGE 0x62
#define BDA_CRT_PORT 0x63       // word: 3B4h monochrome, 3D4h colour
#define BDA_TIMER_TICKS 0x6C    // doubleword, 18.2 a second
#define BDA_BREAK_FLAG 0x71     // bit 7: Ctrl+Break was pressed
#define BDA_KEY_START_PTR 0x80  // keyboard buffer bounds (words)
#define BDA_KEY_END_PTR 0x82
#define BDA_ROWS 0x84         // rows on screen minus one
#define BDA_CHAR_HEIGHT 0x85  // scan lines a character (word)

// The low byte of BDA_CRT_PORT on a monochrome controller (3B4h).
#define CRT_PORT_MONO_LOW 0xB4

// ---- Text video memory and the status ports -----------------------------------

#define MONO_TEXT_SEGMENT 0xB000
#define COLOUR_TEXT_SEGMENT 0xB800
#define MONO_STATUS_PORT 0x3BA    // bit 7: vertical retrace on a Hercules card
#define COLOUR_STATUS_PORT 0x3DA  // bit 0: horizontal retrace

// ---- DOS ---------------------------------------------------------------------

// Fields of a program segment prefix.
#define PSP_ENVIRONMENT 0x2C  // segment of the environment block (word)
#define PSP_TAIL_LENGTH 0x80  // the command tail's length byte
#define PSP_TAIL 0x81         // the command tail, ended by CR

// The first byte of a memory control block: 'M' for a block with more
// behind it, 'Z' for the last.
#define MCB_MIDDLE 'M'
#define MCB_LAST 'Z'

// What the program's critical-error handler (INT 24h) stores into the
// last-error cell before it answers "ignore".
#define CRITICAL_ERROR_CODE 71
