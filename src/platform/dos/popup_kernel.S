// The pop-up kernel's interrupt side: the eleven handlers, the entry into a
// pop-up and the way back out of it.
//
// The handlers run on whatever stack the interrupted program has, with DS
// unknown: they reach only the kernel's state in the code segment (fields
// at the offsets of platform/kernel_layout.h, through CS overrides) and the
// previous handler of their interrupt (its far address in the hook table).
// Each pushes little: a hook is one increment and one decrement around the
// previous handler.
//
// A pop-up: the timer or idle handler calls EnterPopup, which first switches
// to the program's own stack, saves the interrupted program's full 32-bit
// registers, flags and segment registers there and calls the program at its
// resume point; the interrupted program's stack holds only the interrupt's
// frame and the return into the handler. The program ends the pop-up
// through LeavePopup, which takes the registers back from its stack,
// switches back and returns into the handler.

#include "platform/kernel_layout.h"
#include "platform/pc_numbers.h"

// The handler of every row of the hook list is defined in this file.
#define KERNEL_HOOK_GLOBAL(slot, interrupt, handler) .globl handler;
        KERNEL_HOOKS(KERNEL_HOOK_GLOBAL)

        .code16

#define SLOT(k) KERNEL_HOOK_SLOT(k)

// The BIOS keyboard buffer: head and tail offsets, then its 16 words.
#define BIOS_DATA_SEG BDA_SEGMENT
#define BIOS_KEY_HEAD BDA_KEY_HEAD
#define BIOS_KEY_TAIL BDA_KEY_TAIL

// Calls the previous handler of slot k as an interrupt would.
.macro CALL_PREVIOUS k
        pushfw
        lcallw  *%cs:SLOT(\k)
.endm

// Passes the interrupt on to the previous handler of slot k.
.macro PASS_ON k
        ljmpw   *%cs:SLOT(\k)
.endm

// BiosBusy - 1 without touching the flags the previous handler returned.
.macro BUSY_DOWN
        pushfw
        decb    %cs:KERNEL_BIOS_BUSY
        popfw
.endm

        .section .text.popup_kernel,"ax",@progbits

// ---- Keyboard hardware (INT 09h) ------------------------------------------
// In:  a make or break code waiting at port 60h.
// Out: the hot key (its make code with exactly the hot shift state) is
//      acknowledged and swallowed and sets RequestTicks to 18; everything
//      else goes to the previous handler.
// Uses: AX, saved.

        .globl  PopupInt09
PopupInt09:
        pushw   %ax
        inb     $0x60, %al
        cmpb    %cs:KERNEL_HOT_SCAN, %al
        jne     1f
        movb    $0x02, %ah              // shift flags
        CALL_PREVIOUS HOOK_INT16
        andb    $0x0F, %al
        cmpb    %cs:KERNEL_HOT_SHIFT, %al
        jne     1f
        inb     $0x61, %al              // acknowledge: pulse bit 7 of port 61h
        movb    %al, %ah
        orb     $0x80, %al
        outb    %al, $0x61
        movb    %ah, %al
        outb    %al, $0x61
        movb    $0x20, %al              // end of interrupt
        outb    %al, $0x20
        movw    $KERNEL_REQUEST_START_TICKS, %cs:KERNEL_REQUEST_TICKS
        popw    %ax
        iret
1:      popw    %ax
        PASS_ON HOOK_INT09

// ---- Timer tick (INT 08h) ---------------------------------------------------
// In:  a tick.
// Out: the tick passed on; with a request pending and DOS, the BIOS and the
//      critical-error state all free, the previous handler first and then a
//      pop-up inside this interrupt, unless the tick came inside another
//      hardware interrupt's handler (one that enabled interrupts before its
//      end of interrupt, as a keyboard handler may while it calls INT 15h):
//      that interrupt stays in service while a pop-up runs, which would
//      block it and every lower one (the keyboard: the pop-up could not read
//      a key), so the request waits for a later tick.
// Uses: AX, BX and DS for the tests, saved.

        .globl  PopupInt08
PopupInt08:
        cmpw    $0, %cs:KERNEL_REQUEST_TICKS
        je      .Ltimer_pass
        cmpb    $0xFF, %cs:KERNEL_ACTIVE
        jne     1f
        movw    $0, %cs:KERNEL_REQUEST_TICKS    // a pop-up runs: drop it
        jmp     .Ltimer_pass
1:      cmpb    $0, %cs:KERNEL_BIOS_BUSY
        jne     .Ltimer_count
        pushw   %ds
        pushw   %bx
        ldsw    %cs:KERNEL_CRITERR_OFFSET, %bx
        cmpb    $0, (%bx)
        jne     .Ltimer_blocked
        movw    %cs:KERNEL_INDOS_OFFSET, %bx
        cmpb    $0, (%bx)
        je      .Ltimer_popup
        cmpb    $0xFF, %cs:KERNEL_IN_CONSOLE_CALL
        je      .Ltimer_popup
.Ltimer_blocked:
        popw    %bx
        popw    %ds
.Ltimer_count:
        decw    %cs:KERNEL_REQUEST_TICKS
.Ltimer_pass:
        PASS_ON HOOK_INT08
.Ltimer_popup:
        popw    %bx
        popw    %ds
        CALL_PREVIOUS HOOK_INT08
        // The master controller's in-service register, once the previous
        // handler has ended the tick's own interrupt: any bit left is an
        // interrupt this tick came inside (a slave's shows as IRQ 2).
        pushw   %ax
        movb    $0x0B, %al              // OCW3: the next read gives the ISR
        outb    %al, $0x20
        inb     $0x20, %al
        testb   %al, %al
        movb    $0x0A, %al              // reads give the IRR again, as usual
        outb    %al, $0x20
        popw    %ax
        jz      .Lrun_popup
        decw    %cs:KERNEL_REQUEST_TICKS
        iret

// ---- DOS idle (INT 28h) -----------------------------------------------------
// In:  issued by DOS while it waits for console input.
// Out: passed on; with a request pending, no pop-up running and no critical
//      error, the previous handler first and then a pop-up.
// Uses: BX and DS for the flag test, saved.

        .globl  PopupInt28
PopupInt28:
        cmpw    $0, %cs:KERNEL_REQUEST_TICKS
        je      .Lidle_pass
        cmpb    $0xFF, %cs:KERNEL_ACTIVE
        je      .Lidle_pass
        pushw   %ds
        pushw   %bx
        ldsw    %cs:KERNEL_CRITERR_OFFSET, %bx
        cmpb    $0, (%bx)
        popw    %bx
        popw    %ds
        jne     .Lidle_pass
        CALL_PREVIOUS HOOK_INT28
        // The timer's pop-up goes on here too.
.Lrun_popup:
        cli
        movw    $0, %cs:KERNEL_REQUEST_TICKS
        movb    $0xFF, %cs:KERNEL_ACTIVE
        call    EnterPopup
        cli
        movb    $0, %cs:KERNEL_ACTIVE
        iret
.Lidle_pass:
        PASS_ON HOOK_INT28

// ---- DOS (INT 21h) ----------------------------------------------------------
// In:  any DOS call.
// Out: function 00h goes on as 4Ch (AL the exit code); 01h-0Ch run with
//      InConsoleCall 0FFh and come back here; the rest goes on unchanged.

        .globl  PopupInt21
PopupInt21:
        // Most calls are above 0Ch: they are told apart first.
        cmpb    $0x0C, %ah
        ja      2f
        testb   %ah, %ah
        jnz     1f
        movb    $0, %cs:KERNEL_IN_CONSOLE_CALL
        movb    $0x4C, %ah
        PASS_ON HOOK_INT21
        // DOS gives back, with its results, the flags pushed for it: the
        // caller's own, so that the caller's interrupt flag comes back too
        // (the handler's flags, taken with interrupts off, would leave them
        // off for the caller).
1:      movb    $0xFF, %cs:KERNEL_IN_CONSOLE_CALL
        pushw   %bp
        movw    %sp, %bp
        pushw   6(%bp)                  // the caller's flags word
        movw    (%bp), %bp
        lcallw  *%cs:SLOT(HOOK_INT21)
        popw    %bp                     // pop and mov keep DOS's flags
        movb    $0, %cs:KERNEL_IN_CONSOLE_CALL
        lretw   $2
2:      movb    $0, %cs:KERNEL_IN_CONSOLE_CALL
        PASS_ON HOOK_INT21

// ---- BIOS keyboard (INT 16h) ------------------------------------------------
// In:  any keyboard service call.
// Out: the previous handler's results and flags, with interrupts enabled
//      where the caller had them enabled (see .Lbios_return). A
//      wait for a key (00h, 10h) becomes a loop of tests (01h, 11h) with
//      BiosBusy 0 between them, so a program waiting here can be popped
//      over; then the caller's own read. Between two tests the loop halts
//      until the next interrupt: an interrupt that comes while the BIOS
//      runs is taken the moment the BIOS returns, with BiosBusy still
//      raised, so without the halt a tick would almost never find the
//      waiting program free.

        .globl  PopupInt16
PopupInt16:
        testb   $0xEF, %ah              // 00h or 10h: a wait
        jz      .Lkey_wait
.Lkey_call:
        incb    %cs:KERNEL_BIOS_BUSY
        CALL_PREVIOUS HOOK_INT16
        BUSY_DOWN
        jmp     .Lbios_return
.Lkey_wait:
        pushw   %ax
1:      sti
        popw    %ax
        pushw   %ax
        incb    %ah                     // 00h -> 01h, 10h -> 11h
        incb    %cs:KERNEL_BIOS_BUSY
        CALL_PREVIOUS HOOK_INT16
        BUSY_DOWN
        jnz     2f
        sti
        hlt                             // the next tick or key, BiosBusy 0
        jmp     1b
2:      popw    %ax
        jmp     .Lkey_call

// ---- BIOS video, disk, serial, printer (INT 10h, 13h, 14h, 17h) --------------
// Out: the previous handler's results and flags, with interrupts enabled
//      where the caller had them enabled.

.macro BUSY_HOOK name, k
        .globl  \name
\name:
        incb    %cs:KERNEL_BIOS_BUSY
        CALL_PREVIOUS \k
        BUSY_DOWN
        jmp     .Lbios_return
.endm

        BUSY_HOOK PopupInt10, HOOK_INT10
        BUSY_HOOK PopupInt13, HOOK_INT13
        BUSY_HOOK PopupInt14, HOOK_INT14
        BUSY_HOOK PopupInt17, HOOK_INT17

// Returns to the caller of a service with the previous handler's results
// and flags, and with interrupts enabled when the caller had them enabled
// (bit 9 of its flags word behind the return address): the previous
// handler got the handler's own flags, taken with interrupts off, and may
// give them back so. Where it enabled them itself, they stay enabled.
.macro CALLER_IF_RETURN drop
        pushw   %bp
        movw    %sp, %bp
        pushfw
        testb   $0x02, 7(%bp)
        jz      1f
        popfw
        popw    %bp
        sti
        lretw   \drop
1:      popfw
        popw    %bp
        lretw   \drop
.endm

.Lbios_return:
        CALLER_IF_RETURN $2

// ---- Absolute disk read and write (INT 25h, 26h) ------------------------------
// Out: the previous handler's flags, with interrupts enabled where the
//      caller had them enabled, and one flags word left on the caller's
//      stack, as these two interrupts leave it.

.macro DISK_HOOK name, k
        .globl  \name
\name:
        incb    %cs:KERNEL_BIOS_BUSY
        CALL_PREVIOUS \k
        // The previous handler left the flags word pushed for it; drop it
        // (lea keeps the flags) so that the caller's own word stays.
        BUSY_DOWN
        leaw    2(%esp), %sp
        jmp     .Ldisk_return
.endm

        DISK_HOOK PopupInt25, HOOK_INT25
        DISK_HOOK PopupInt26, HOOK_INT26

// The same return, the caller's flags word left on its stack.
.Ldisk_return:
        CALLER_IF_RETURN $0

// ---- EnterPopup -------------------------------------------------------------
// In:  near call from the timer or idle handler, Active set, interrupts
//      disabled.
// Out: returns at once while the copy has not gone resident (or a pop-up
//      already runs on the program's stack); otherwise the program runs
//      from its resume point (a C++ function without arguments, called with
//      all registers but EAX zero) on its own stack and the return comes
//      from LeavePopup. The BIOS keyboard buffer is set aside in the
//      kernel's state and left empty.
// Uses: nothing more of the interrupted program's stack than the near
//       return: the stack switch comes first, and EFLAGS, the eight 32-bit
//       registers, DS, ES, FS and GS are saved at the top of the program's
//       own stack (POPUP_FRAME_BYTES), where LeavePopup finds them.

#define POPUP_FRAME_BYTES 44

        .globl  EnterPopup
EnterPopup:
        cmpw    $0, %cs:KERNEL_RESIDENT_MARKER
        je      1f
        cmpw    $0, %cs:KERNEL_OWN_STACK_MARKER
        je      2f
1:      retw
        // The stack switch, with interrupts off and no register touched: the
        // program's stack from its top, since nothing of the program's first
        // run lives on it any more.
2:      cli
        movl    %esp, %cs:KERNEL_SAVED_STACK
        movw    %ss, %cs:KERNEL_SAVED_STACK_SEG
        movw    %cs:ProgramDataSegment, %ss
        movl    $__stack_top, %esp
        movw    $KERNEL_OWN_STACK_SET, %cs:KERNEL_OWN_STACK_MARKER
        pushfl                          // interrupts off, as LeavePopup wants them
        sti
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        // Keys typed ahead are the interrupted program's: set aside, and
        // the pop-up starts with an empty buffer.
        cld
        movw    $BIOS_DATA_SEG, %ax
        movw    %ax, %ds
        movw    $BIOS_KEY_HEAD, %si
        pushw   %cs
        popw    %es
        movw    $KERNEL_TYPE_AHEAD, %di
        movw    $KERNEL_TYPE_AHEAD_WORDS, %cx
        cli
        rep movsw
        movw    BIOS_KEY_TAIL, %ax
        movw    %ax, BIOS_KEY_HEAD
        sti
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        // The compiled code expects the upper register halves clear.
        xorl    %ebx, %ebx
        xorl    %ecx, %ecx
        xorl    %edx, %edx
        xorl    %esi, %esi
        xorl    %edi, %edi
        xorl    %ebp, %ebp
        movzwl  %cs:KERNEL_RESUME_POINT, %eax
        calll   *%eax
        // The program leaves a pop-up only through LeavePopup.
        jmp     LeavePopup

// ---- LeavePopup ---------------------------------------------------------------
// In:  called from the program (32-bit call, no arguments) to end the
//      pop-up; PSP and DTA already given back.
// Out: does not return to its caller: the keyboard buffer and the
//      interrupted program's registers as EnterPopup found them (these from
//      the top of the program's stack), then back on the interrupted
//      program's stack into the handler that called EnterPopup, interrupts
//      disabled.

        .globl  LeavePopup
LeavePopup:
        // The keyboard buffer as the interrupted program left it: what the
        // pop-up did not read is dropped.
        cld
        movw    $BIOS_DATA_SEG, %ax
        movw    %ax, %es
        movw    $BIOS_KEY_HEAD, %di
        pushw   %cs
        popw    %ds
        movw    $KERNEL_TYPE_AHEAD, %si
        movw    $KERNEL_TYPE_AHEAD_WORDS, %cx
        cli
        rep movsw
        movl    $(__stack_top - POPUP_FRAME_BYTES), %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfl
        movw    $0, %cs:KERNEL_OWN_STACK_MARKER
        lssl    %cs:KERNEL_SAVED_STACK, %esp
        retw

// ---- The handlers' offsets ------------------------------------------------
// One word a hook slot, in slot order, in the data segment: what
// pc::KernelHandler answers.

        .section .rodata.kernel_handlers,"a",@progbits
        .balign 2
        .globl  KernelHandlerOffsets
KernelHandlerOffsets:
#define KERNEL_HOOK_OFFSET(slot, interrupt, handler) .word handler;
        KERNEL_HOOKS(KERNEL_HOOK_OFFSET)
#undef KERNEL_HOOK_OFFSET

        .section .note.GNU-stack,"",@progbits
