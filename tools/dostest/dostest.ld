/* DOSTEST.COM: one flat image that DOS loads at offset 100h of its segment. */
OUTPUT_ARCH(i386)
ENTRY(start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text) *(.rodata*) *(.data) }
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
  ASSERT(SIZEOF(.bss) == 0, "DOSTEST keeps all its data in .text")
  ASSERT(. < 0x8000, "DOSTEST grew past 32 KB")
}
