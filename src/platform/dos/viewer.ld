/* Layout of the DOS viewer stub.
 *
 * Code segment: .text linked at offset 0; the 128-byte identification area
 * first, then the entry code (the MZ header's entry point), then the rest.
 * Data segment: .rodata, the static constructor table, .data and .bss, then
 * the stack; linked at offset 0 and loaded behind the code on a paragraph
 * boundary. DS = SS, so everything up to the stack's top fits in 64 KB.
 *
 * STACK_BYTES is given on the command line (--defsym).
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.text.reserve))
    KEEP(*(.text.entry))
    KEEP(*(.text.cs_data))
    KEEP(*(.text.crit_error))
    KEEP(*(.text.break))
    *(.text .text.*)
  }
  __code_bytes = SIZEOF(.text);
  __data_paragraph = (__code_bytes + 15) >> 4;

  .data 0 : AT(__data_paragraph << 4)
  {
    /* No object at offset 0: its address would compare equal to a null
       pointer. */
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
  }
  __data_bytes = SIZEOF(.data);
  /* The flat image: code, padding, initialised data. */
  __image_bytes = (__data_paragraph << 4) + __data_bytes;

  .bss (NOLOAD) : ALIGN(2)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  }
  __stack_bottom = ALIGN(__bss_end, 16);
  __stack_top = __stack_bottom + STACK_BYTES;

  /DISCARD/ :
  {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.*) *(.dtors .ctors)
  }
}

ASSERT(_start == 0x80, "the entry point must follow the 128-byte identification area")
ASSERT(__code_bytes <= 0x10000, "the code does not fit in one 64 KB segment")
ASSERT(__stack_top <= 0xFFF0, "data, .bss and stack do not fit in one 64 KB segment")
