// Program entry with its processor check, the values kept in the code
// segment, the critical-error (INT 24h) handler and the break handlers
// (INT 23h, INT 1Bh).
#include "platform/pc_numbers.h"
#include "platform/kernel_layout.h"
//
// Memory model: the code segment starts at the load segment (PSP + 10h) with
// .text at offset 0; the data segment (.rodata, .data, .bss, then the stack)
// follows on a paragraph boundary, linked at offset 0, and DS = SS = ES.
// C++ code calls with 32-bit return addresses (calll/retl) and addresses
// memory through 32-bit registers whose upper halves must be zero. It is
// compiled with a register calling convention: the first three integer
// arguments in EAX, EDX and ECX, the callee pops the rest, the result in
// EAX. The routines here that call C++ (ProgramStart, the static
// constructors) call functions without arguments.

        .code16

// ---- The pop-up kernel's state -----------------------------------------------
// 128 bytes at offset 0 of the code segment, that is PSP:0100h, a fixed
// place from the PSP: the identification block and the kernel's state
// (platform/kernel_layout.h). All zero except the hook table, whose slots
// start as FFFF:FFFF (not hooked). The MZ header's entry point lies past it.

        .section .text.reserve,"ax",@progbits
        .globl  ResidentIdArea
ResidentIdArea:
        .fill   KERNEL_HOOK_TABLE, 1, 0
        .fill   4 * KERNEL_HOOK_COUNT, 1, 0xFF
        .fill   KERNEL_AREA_BYTES - KERNEL_HOOK_SLOT(KERNEL_HOOK_COUNT), 1, 0

// ---- Entry from DOS --------------------------------------------------------
// In:  CS = load segment, DS = ES = PSP, SS:SP from the MZ header.
// Out: never returns (ProgramStart, called without arguments, ends the
//      program).
// Does: the processor check; then DS = SS = ES = data segment, ESP = top of
//       the stack with its upper half zero, .bss cleared, static
//       constructors run, ProgramStart.
//
// The compiled code needs a 386. Up to the verdict only instructions that
// every x86 runs appear here (no operand-size or address-size prefix, no
// two-byte opcode, short jumps only), and nothing of ours runs before it:
// an 8086, 8088, 80186 or 286 gets one line through DOS function 09h and
// exit code 1. FLAGS bits 12-15 tell them apart: an 8086/8088/80186 keeps
// them all set, a 286 in real mode keeps bits 12-14 clear, a 386 lets the
// program change bits 12-14.

        .section .text.entry,"ax",@progbits
        .globl  _start
_start:
        pushfw
        popw    %bx                     // BX = the flags as DOS gave them
        movw    %bx, %ax
        andw    $0x0FFF, %ax            // try to clear bits 12-15
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      .Lold_cpu               // still all set: 8086, 8088, 80186
        movw    %bx, %ax
        orw     $0x7000, %ax            // try to set bits 12-14
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %bx
        popfw                           // the flags back as they were
        testw   $0x7000, %ax
        jz      .Lold_cpu               // still all clear: 286
#ifdef SELFDOC_FORCE_OLD_CPU
        // Test build: the refusal on a 386 as well, to see its message.
        jmp     .Lold_cpu
#endif
        jmp     .Lcpu_ok

.Lold_cpu:
        pushw   %cs
        popw    %ds
        movw    $OldCpuMessage, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

OldCpuMessage:
        .ascii  "This document needs an 80386 or later processor.\r\n$"

.Lcpu_ok:
        // From here on the program runs on a 386 or later.
        cli
        movw    %cs, %ax
        addw    $__data_paragraph, %ax
        movw    %ax, %ss
        movl    $__stack_top, %esp
        sti
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:ProgramDataSegment
        cld

#ifdef SELFDOC_STACK_PROBE
        // Stack probe build: every word of the stack marked, so that the
        // deepest one the run writes can be found at its end
        // (ReportStackDepth in pc_dos.cpp).
        movw    $__stack_bottom, %di
        movw    $__stack_top, %cx
        subw    %di, %cx
        shrw    $1, %cx
        movw    $0x5AA5, %ax
        rep stosw
#endif

        // Clear .bss (between the end of .data and the stack).
        xorl    %eax, %eax
        xorl    %ecx, %ecx
        xorl    %edi, %edi
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        rep stosb

        // Run the static constructors, each a 32-bit code offset.
        xorl    %ebx, %ebx
        xorl    %edx, %edx
        xorl    %ebp, %ebp
        xorl    %esi, %esi
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        calll   *(%si)
        addw    $4, %si
        jmp     1b

2:      calll   _Z12ProgramStartv
        // ProgramStart never returns; should it, end the program cleanly.
        movw    $0x4C00, %ax
        int     $0x21

// ---- Values reached through CS ----------------------------------------------
// Code that runs with DS not ours (interrupt handlers) loads DS from here.

        .section .text.cs_data,"ax",@progbits
        .balign 2
        .globl  ProgramDataSegment
ProgramDataSegment:
        .word   0
        // Near address (in our DS) of the cell that receives 71.
        .globl  CriticalErrorCell
CriticalErrorCell:
        .word   0

// ---- Critical-error handler (INT 24h) ---------------------------------------
// In:  called by DOS with AH/DI/BP:SI describing the error; DS and the stack
//      are not ours.
// Out: AL = 0 (ignore); CRITICAL_ERROR_CODE (71) stored into the cell in our
//      data.
// Uses: nothing else; BX and DS are restored.

        .section .text.crit_error,"ax",@progbits
        .globl  CriticalErrorHandler
CriticalErrorHandler:
        pushw   %ds
        pushw   %bx
        movw    %cs:ProgramDataSegment, %ds
        movw    %cs:CriticalErrorCell, %bx
        movw    $CRITICAL_ERROR_CODE, (%bx)
        popw    %bx
        popw    %ds
        movb    $0, %al
        iret

// ---- Installing the critical-error handler ------------------------------------
// CriticalHookIn (pc::HookCriticalError): once, until CriticalHookOut; saves
//      the vector of INT 24h, makes CriticalErrorCell the cell and points the
//      vector at CriticalErrorHandler.
//      In: EAX = near address of the cell (in our DS).
// CriticalHookOut (pc::UnhookCriticalError): when it is in, puts the vector
//      back as it was.
// In:  DS = ES = the data segment.
// Out: nothing.
// Uses: INT 21h functions 35h and 25h. Clobbers nothing.

        .section .bss.critical_hook,"aw",@nobits
criticalHookIn: .byte   0
        .balign 2
criticalVector: .word   0, 0            // INT 24h's previous offset, segment

        .section .text.critical_hook,"ax",@progbits
        .globl  CriticalHookIn
CriticalHookIn:
        cmpb    $0, criticalHookIn
        jne     1f
        pushal
        movw    %ax, %cs:CriticalErrorCell
        pushw   %es
        movw    $0x3524, %ax
        int     $0x21
        movw    %bx, criticalVector
        movw    %es, criticalVector + 2
        popw    %es
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $CriticalErrorHandler, %dx
        movw    $0x2524, %ax
        int     $0x21
        popw    %ds
        movb    $1, criticalHookIn
        popal
1:      retl

        .globl  CriticalHookOut
CriticalHookOut:
        cmpb    $0, criticalHookIn
        je      1f
        pushal
        pushw   %ds
        ldsw    criticalVector, %dx
        movw    $0x2524, %ax
        int     $0x21
        popw    %ds
        movb    $0, criticalHookIn
        popal
1:      retl

// ---- Break handlers (INT 23h, INT 1Bh) -------------------------------------
// Installed for the whole run (pc::HookBreak), so that Ctrl+C and
// Ctrl+Break never end the program in the middle of its work.
//
// BreakHandler (INT 23h): DOS calls it when it sees a break during one of
// its calls. IRET tells DOS to go on with the call; the program continues.
// In: DS and the stack are DOS's. Uses nothing.
//
// BreakKeyHandler (INT 1Bh): the BIOS keyboard interrupt calls it on
// Ctrl+Break after setting bit 7 of the BIOS break flag (0040:0071). The
// handler clears that bit and does not pass the break on, so DOS never
// takes it for a break; the BIOS's empty key (0) stays in the buffer.
// In: any DS and stack. Uses nothing (DS is restored).

        .section .text.break,"ax",@progbits
        .globl  BreakHandler
BreakHandler:
        iret

        .globl  BreakKeyHandler
BreakKeyHandler:
        pushw   %ds
        pushw   %ax
        movw    $BDA_SEGMENT, %ax
        movw    %ax, %ds
        andb    $0x7F, BDA_BREAK_FLAG
        popw    %ax
        popw    %ds
        iret

// ---- Installing the break handlers -------------------------------------------
// BreakHooksIn (pc::HookBreak): once, until BreakHooksOut; saves DOS's
//      break checking (function 33h) and the vectors of INT 23h and INT 1Bh,
//      turns the checking off and points both vectors at the handlers above.
// BreakHooksOut (pc::UnhookBreak): when they are in, puts the two vectors
//      and the checking back as they were.
// In:  DS = ES = the data segment.
// Out: nothing.
// Uses: INT 21h functions 33h, 35h and 25h. Clobbers nothing.

        .section .bss.break_hooks,"aw",@nobits
breakHooksIn:   .byte   0
breakChecking:  .byte   0
        .balign 2
breakVector:    .word   0, 0            // INT 23h's previous offset, segment
breakKeyVector: .word   0, 0            // INT 1Bh's

        .section .text.break_hooks,"ax",@progbits
        .globl  BreakHooksIn
BreakHooksIn:
        cmpb    $0, breakHooksIn
        jne     1f
        pushal
        pushw   %es
        movw    $0x3300, %ax
        int     $0x21
        movb    %dl, breakChecking
        movw    $0x3523, %ax
        int     $0x21
        movw    %bx, breakVector
        movw    %es, breakVector + 2
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, breakKeyVector
        movw    %es, breakKeyVector + 2
        popw    %es
        movw    $0x3301, %ax
        xorb    %dl, %dl
        int     $0x21
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $BreakHandler, %dx
        movw    $0x2523, %ax
        int     $0x21
        movw    $BreakKeyHandler, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ds
        movb    $1, breakHooksIn
        popal
1:      retl

        .globl  BreakHooksOut
BreakHooksOut:
        cmpb    $0, breakHooksIn
        je      1f
        pushal
        pushw   %ds
        ldsw    breakKeyVector, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ds
        pushw   %ds
        ldsw    breakVector, %dx
        movw    $0x2523, %ax
        int     $0x21
        popw    %ds
        movw    $0x3301, %ax
        movb    breakChecking, %dl
        int     $0x21
        movb    $0, breakHooksIn
        popal
1:      retl

        .section .note.GNU-stack,"",@progbits
