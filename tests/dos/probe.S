// PROBE.COM - a tiny foreground program for checking DOSTEST and the DOSBox
// harness without the viewer.
//
// It writes "PROBE>" on the screen through the BIOS, then reads keys until
// Esc: the 1st, 3rd, ... key by polling function 01h until one is waiting and
// reading it with 00h (as the viewer does), the 2nd, 4th, ... with function
// 10h directly. Each key goes to standard output as four hex digits (scan
// code, character) and CR LF, and its character (blank for none) to the
// screen. After Esc it polls function 01h 200 times more and writes
// "after " and the number of polls that found a key as four hex digits, then ends with exit
// code 7.

        .code16
        .intel_syntax noprefix
        .text
        .globl start
start:
        mov     si, offset banner
1:      lodsb
        or      al, al
        jz      2f
        call    screenChar
        jmp     1b
2:      xor     bp, bp                  // keys read
nextKey:
        test    bp, 1
        jnz     3f
4:      mov     ah, 1
        int     0x16
        jz      4b
        mov     ah, 0
        int     0x16
        jmp     5f
3:      mov     ah, 0x10
        int     0x16
5:      inc     bp
        push    ax
        call    printHexWord
        mov     dx, offset crlf
        mov     ah, 9
        int     0x21
        pop     ax
        push    ax
        or      al, al
        jnz     6f
        mov     al, ' '
6:      call    screenChar
        pop     ax
        cmp     al, 0x1B
        jne     nextKey

        xor     bx, bx                  // polls that found a key
        mov     cx, 200
7:      mov     ah, 1
        push    bx
        int     0x16
        pop     bx
        jz      8f
        inc     bx
8:      loop    7b
        mov     dx, offset after
        mov     ah, 9
        int     0x21
        mov     ax, bx
        call    printHexWord
        mov     dx, offset crlf
        mov     ah, 9
        int     0x21
        mov     ax, 0x4C07
        int     0x21

// AL to the screen at the cursor (BIOS teletype, page 0).
screenChar:
        mov     ah, 0x0E
        xor     bx, bx
        int     0x10
        ret

// AX as four hex digits to standard output. Uses: AX, BX, CX, DX.
printHexWord:
        mov     bx, ax
        mov     cx, 4
1:      rol     bx, 1
        rol     bx, 1
        rol     bx, 1
        rol     bx, 1
        mov     dl, bl
        and     dl, 0x0F
        add     dl, '0'
        cmp     dl, '9'
        jbe     2f
        add     dl, 'A' - '0' - 10
2:      mov     ah, 2
        int     0x21
        loop    1b
        ret

banner: .asciz "PROBE>"
crlf:   .ascii "\r\n$"
after:  .ascii "after $"
