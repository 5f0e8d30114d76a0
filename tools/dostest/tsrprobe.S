// TSRPROBE.COM - foreground states for the resident pop-up's DOS tests.
//
//   TSRPROBE V   the vectors of 08h 09h 10h 13h 14h 16h 17h 21h 25h 26h 28h,
//                one "SSSS:OOOO" line each, then "FREE xxxx": the largest
//                free memory block in paragraphs
//   TSRPROBE K   waits for a key (INT 16h 00h) and writes it as four hex
//                digits (scan code, character)
//   TSRPROBE S i c m
//                a foreground state (tests/data/resident_states.txt): DOS's
//                InDOS byte := i and its critical-error byte (InDOS - 1)
//                := c (0 or 1), then m until a key is typed: L a loop
//                without any call, I that loop with INT 28h on every pass
//                (both see the key in the BIOS buffer), K a read with
//                INT 16h 00h, C a read with DOS function 08h; then both
//                bytes 0 and 30 ticks of a loop without calls, and the key
//                written as K does (C: the character, the scan code 00)
//   TSRPROBE W   watches the BIOS tick count in a busy loop for 200 ticks
//                and writes the longest time the loop did not run (a
//                pop-up over it), in ticks, four hex digits
//   TSRPROBE Q   ends through INT 21h function 00h with AL = 3
//   TSRPROBE T   times 200,000 rounds of BIOS video (INT 10h 0Fh), keyboard
//                status (INT 16h 01h) and DOS (INT 21h 0Bh and 30h) calls:
//                the BIOS ticks they took, four hex digits
//
// Every line ends in CR LF; anything else ends with exit code 0, except Q.

        .code16
        .intel_syntax noprefix
        .text
        .globl start
start:
        cld
        // Keep only the program and its small stack, so that the free
        // memory it reports is the system's.
        mov     sp, offset stackTop
        mov     ah, 0x4A
        mov     bx, offset stackTop + 15
        shr     bx, 4
        int     0x21
        mov     si, 0x81
1:      lodsb
        cmp     al, ' '
        je      1b
        and     al, 0xDF                // upper case
        cmp     al, 'V'
        je      vectors
        cmp     al, 'K'
        je      waitKey
        cmp     al, 'S'
        je      foregroundState
        cmp     al, 'Q'
        je      quitThree
        cmp     al, 'T'
        je      timeCalls
        cmp     al, 'W'
        je      watchTicks
done:   mov     ax, 0x4C00
        int     0x21

// ---- V ----------------------------------------------------------------------
vectors:
        mov     si, offset vectorList
1:      lodsb
        cmp     al, 0xFF
        je      2f
        mov     ah, 0x35
        push    si
        int     0x21
        mov     ax, es
        call    printHexWord
        mov     al, ':'
        call    printChar
        mov     ax, bx
        call    printHexWord
        call    printCrLf
        pop     si
        jmp     1b
2:      mov     dx, offset freeText
        mov     ah, 9
        int     0x21
        mov     ah, 0x48
        mov     bx, 0xFFFF
        int     0x21
        mov     ax, bx
        call    printHexWord
        call    printCrLf
        jmp     done

// ---- K ------------------------------------------------------------------------
waitKey:
        mov     ah, 0
        int     0x16
printKey:
        call    printHexWord
        call    printCrLf
        jmp     done

// ---- S ------------------------------------------------------------------------
// ES:DI = InDOS, SI = the command tail after "S".
foregroundState:
        mov     ah, 0x34
        int     0x21
        mov     di, bx
        call    nextArgument
        sub     al, '0'
        mov     es:[di], al
        call    nextArgument
        sub     al, '0'
        mov     es:[di - 1], al
        call    nextArgument
        and     al, 0xDF
        cmp     al, 'K'
        je      2f
        cmp     al, 'C'
        je      3f
        // L and I: BP not 0 for INT 28h on every pass, until a key is in the
        // BIOS buffer.
        xor     bp, bp
        cmp     al, 'I'
        jne     1f
        inc     bp
1:      push    ds
        mov     ax, 0x40
        mov     ds, ax
4:      or      bp, bp
        jz      5f
        int     0x28
5:      mov     ax, ds:[0x1A]           // buffer head and tail
        cmp     ax, ds:[0x1C]
        je      4b
        pop     ds
        call    runOn
        jmp     waitKey
2:      mov     ah, 0
        int     0x16
        jmp     6f
3:      mov     ah, 0x08
        int     0x21
        // The copy's INT 21h hook gives calls 01h-0Ch back with interrupts
        // disabled; the tick count of runOn needs them.
        sti
        xor     ah, ah
6:      push    ax
        call    runOn
        pop     ax
        jmp     printKey

// Both flag bytes at ES:DI - 1 cleared, then 30 ticks of a loop that reads
// the BIOS tick count directly and makes no call.
runOn:
        mov     word ptr es:[di - 1], 0
        push    es
        mov     ax, 0x40
        mov     es, ax
        mov     cx, 30
1:      mov     dx, es:[0x6C]
2:      cmp     dx, es:[0x6C]
        je      2b
        loop    1b
        pop     es
        ret

// Out: AL = the first character of the next word of the command tail (SI
// moves past it).
nextArgument:
        lodsb
        cmp     al, ' '
        je      nextArgument
        ret

// ---- T ------------------------------------------------------------------------
timeCalls:
        push    es
        mov     ax, 0x40
        mov     es, ax
        mov     dx, es:[0x6C]
1:      cmp     dx, es:[0x6C]           // start on a tick's edge
        je      1b
        mov     di, es:[0x6C]
        mov     si, 10
3:      mov     cx, 20000
2:      push    cx
        mov     ah, 0x0F
        int     0x10
        mov     ah, 0x01
        int     0x16
        mov     ah, 0x0B
        int     0x21
        mov     ah, 0x30
        int     0x21
        pop     cx
        loop    2b
        dec     si
        jnz     3b
        mov     ax, es:[0x6C]
        sub     ax, di
        pop     es
        call    printHexWord
        call    printCrLf
        jmp     done

// ---- W ------------------------------------------------------------------------
// BX = the tick seen on the last pass, SI = the longest step between two
// passes, DI = the tick to stop at.
watchTicks:
        push    es
        mov     ax, 0x40
        mov     es, ax
        mov     bx, es:[0x6C]
        lea     di, [bx + 200]
        xor     si, si
1:      mov     ax, es:[0x6C]
        mov     dx, ax
        sub     dx, bx
        cmp     dx, si
        jbe     2f
        mov     si, dx
2:      mov     bx, ax
        sub     ax, di                  // until the stop tick (or past it)
        js      1b
        pop     es
        mov     ax, si
        call    printHexWord
        call    printCrLf
        jmp     done

// ---- Q ------------------------------------------------------------------------
quitThree:
        mov     ax, 0x0003
        int     0x21
        jmp     done                    // not reached

// ---- Output -------------------------------------------------------------------
printHexWord:
        push    ax
        mov     al, ah
        call    printHexByte
        pop     ax
printHexByte:
        push    ax
        shr     al, 4
        call    printNibble
        pop     ax
printNibble:
        and     al, 0x0F
        add     al, '0'
        cmp     al, '9'
        jbe     printChar
        add     al, 'A' - '9' - 1
printChar:
        push    ax
        push    dx
        mov     dl, al
        mov     ah, 2
        int     0x21
        pop     dx
        pop     ax
        ret
printCrLf:
        mov     al, 13
        call    printChar
        mov     al, 10
        jmp     printChar

vectorList:
        .byte   0x08, 0x09, 0x10, 0x13, 0x14, 0x16, 0x17, 0x21, 0x25, 0x26, 0x28, 0xFF
freeText:
        .ascii  "FREE $"
        .balign 2
        .fill   256, 1, 0
stackTop:
