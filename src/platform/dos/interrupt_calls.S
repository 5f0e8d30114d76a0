// The register blocks of the BIOS and DOS services (platform/pc.h): one
// routine loads the registers from a block in memory, raises the interrupt
// and stores what it returned. Written here rather than in C++ so that the
// block is reached through BP with 16-bit addresses (no address-size
// prefixes), and so that every 32-bit register comes back as it was
// whatever the BIOS or DOS does to the upper halves.
//
// BP addresses through SS: the program's stack segment is its data segment,
// in the pop-up too (the kernel switches to the program's own stack first),
// as the C++ code assumes wherever it hands out a local's near address.
//
// The block layouts must match the other side: BiosRegs in platform/pc.h
// and DosRegs in pc_dos.cpp (the C++ side asserts the offsets).
//
// C++ calls these with the block's near address in EAX (the first argument
// of the register calling convention) and a 32-bit return address.

        .code16

#define REG_AX 0
#define REG_BX 2
#define REG_CX 4
#define REG_DX 6
// BiosRegs: the flags bytes behind the four words.
#define BIOS_ZERO 8
#define BIOS_CARRY 9
// DosRegs: SI and DI behind the four words.
#define DOS_SI 8
#define DOS_DI 10
// The saved EAX in the frame of PUSHAL, from its lowest address.
#define PUSHAL_EAX 28

        .section .text.interrupt_calls,"ax",@progbits

// ---- Shared steps (near calls inside this file) ------------------------------
// LoadWords - In: BP = the block. Out: AX, BX, CX, DX from its words.
// StoreWords - In: BP = the block. Out: its words := AX, BX, CX, DX.
// Both keep every other register and the flags.
LoadWords:
        movw    REG_AX(%bp), %ax
        movw    REG_BX(%bp), %bx
        movw    REG_CX(%bp), %cx
        movw    REG_DX(%bp), %dx
        retw

StoreWords:
        movw    %ax, REG_AX(%bp)
        movw    %bx, REG_BX(%bp)
        movw    %cx, REG_CX(%bp)
        movw    %dx, REG_DX(%bp)
        retw

// ---- VideoBiosCall, KeyboardBiosCall ------------------------------------------
// In:  EAX = near address of a BiosRegs.
// Out: its AX..DX as the BIOS returned them, zero and carry its ZF and CF.
//      KeyboardBiosCall returns with interrupts enabled, whatever the BIOS
//      left; VideoBiosCall leaves the interrupt flag as the BIOS did.
// Uses: INT 10h or INT 16h (which may change BP, SI and DI).
// Clobbers: nothing.
        .globl  VideoBiosCall
VideoBiosCall:
        pushal
        movw    %ax, %bp
        pushw   %bp
        callw   LoadWords
        int     $0x10
        jmp     .Lbios_done

        .globl  KeyboardBiosCall
KeyboardBiosCall:
        pushal
        movw    %ax, %bp
        pushw   %bp
        callw   LoadWords
        int     $0x16
        sti
.Lbios_done:
        pushfw
        popw    %si                     // SI = the flags the call returned
        popw    %bp
        callw   StoreWords
        pushw   %si
        popfw
        setz    BIOS_ZERO(%bp)
        setc    BIOS_CARRY(%bp)
        popal
        retl

// ---- DosCall ----------------------------------------------------------------
// In:  EAX = near address of a DosRegs (AX, BX, CX, DX, SI, DI; pointers
//      into DS, which is ES as well).
// Out: its AX..DX as DOS returned them; EAX = 0, or DOS's error code (AX)
//      when it set the carry flag.
// Uses: INT 21h.
// Clobbers: nothing but EAX.
        .globl  DosCall
DosCall:
        pushal
        movw    %ax, %bp
        callw   LoadWords
        movw    DOS_SI(%bp), %si
        movw    DOS_DI(%bp), %di
        pushw   %bp
        int     $0x21
        popw    %bp
        callw   StoreWords
        jc      1f
        xorw    %ax, %ax
1:      movw    %sp, %bp
        movw    %ax, PUSHAL_EAX(%bp)    // its upper half: the address's, zero
        popal
        retl

        .section .note.GNU-stack,"",@progbits
