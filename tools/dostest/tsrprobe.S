// TSRPROBE.COM - foreground states for the resident pop-up's DOS tests.
//
//   TSRPROBE V   the vectors of 08h 09h 10h 13h 14h 16h 17h 21h 25h 26h 28h,
//                one "SSSS:OOOO" line each, then "FREE xxxx": the largest
//                free memory block in paragraphs
//   TSRPROBE K   waits for a key (INT 16h 00h) and writes it as four hex
//                digits (scan code, character)
//   TSRPROBE B   busy: loops without any call until a key is in the BIOS
//                buffer, then reads and writes it as K does
//   TSRPROBE D   holds DOS's InDOS byte at 1 for 60 ticks with no call, then
//                loops 30 ticks more with it at 0
//   TSRPROBE E   the same with DOS's critical-error byte (InDOS - 1)
//   TSRPROBE I   InDOS at 1 and INT 28h over and over for 60 ticks
//   TSRPROBE W   watches the BIOS tick count in a busy loop for 200 ticks
//                and writes the longest time the loop did not run (a
//                pop-up over it), in ticks, four hex digits
//   TSRPROBE Q   ends through INT 21h function 00h with AL = 3
//   TSRPROBE F   file work: "FILEIO" on the screen, then rounds of writing
//                FILEIO.DAT (64 records of 128 bytes, byte i of record r
//                being r * 7 + i) and reading it back through one handle,
//                with some work outside DOS after each record, until a key
//                is in the BIOS buffer (at least 4 rounds); then reads the
//                key and writes "rounds RRRR bad BBBB": the rounds made and
//                the bytes read back wrong (or missing), four hex digits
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
        cmp     al, 'B'
        je      busyKey
        cmp     al, 'D'
        je      holdInDos
        cmp     al, 'E'
        je      holdCritErr
        cmp     al, 'I'
        je      idleCalls
        cmp     al, 'Q'
        je      quitThree
        cmp     al, 'T'
        je      timeCalls
        cmp     al, 'W'
        je      watchTicks
        cmp     al, 'F'
        je      fileWork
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

// ---- K and B ------------------------------------------------------------------
busyKey:
        push    ds
        mov     ax, 0x40
        mov     ds, ax
1:      mov     ax, ds:[0x1A]           // buffer head and tail
        cmp     ax, ds:[0x1C]
        je      1b
        pop     ds
waitKey:
        mov     ah, 0
        int     0x16
        call    printHexWord
        call    printCrLf
        jmp     done

// ---- D, E and I ---------------------------------------------------------------
// ES:DI = the flag byte; then 60 ticks with it at 1.
holdInDos:
        mov     ah, 0x34
        int     0x21
        mov     di, bx
        xor     bp, bp                  // no INT 28h
        jmp     hold
holdCritErr:
        mov     ah, 0x34
        int     0x21
        lea     di, [bx - 1]
        xor     bp, bp
        jmp     hold
idleCalls:
        mov     ah, 0x34
        int     0x21
        mov     di, bx
        mov     bp, 1
hold:
        mov     byte ptr es:[di], 1
        mov     cx, 60
        call    waitTicks
        mov     byte ptr es:[di], 0
        xor     bp, bp
        mov     cx, 30
        call    waitTicks
        jmp     done

// In: CX ticks to wait; BP not 0: INT 28h on every pass. Reads the BIOS
// tick count directly, so no call is made except the INT 28h asked for.
waitTicks:
        push    es
        mov     ax, 0x40
        mov     es, ax
1:      mov     dx, es:[0x6C]
2:      or      bp, bp
        jz      3f
        int     0x28
3:      cmp     dx, es:[0x6C]
        je      2b
        loop    1b
        pop     es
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

// ---- F ------------------------------------------------------------------------
// BP = rounds made, DI = bad bytes; the handle in fileHandle.
fileWork:
        mov     dx, offset fileText
        mov     ah, 9
        int     0x21
        mov     ah, 0x3C
        xor     cx, cx
        mov     dx, offset fileName
        int     0x21
        jc      9f
        mov     fileHandle, ax
        xor     bp, bp
        xor     di, di
1:      call    fileRewind
        xor     dx, dx                  // DL = record
2:      call    fillRecord
        push    dx
        mov     ah, 0x40
        mov     bx, fileHandle
        mov     cx, 128
        mov     dx, offset recordOut
        int     0x21
        pop     dx
        call    workOutside
        inc     dl
        cmp     dl, 64
        jb      2b
        call    fileRewind
        xor     dx, dx
3:      call    fillRecord
        push    dx
        mov     ah, 0x3F
        mov     bx, fileHandle
        mov     cx, 128
        mov     dx, offset recordIn
        int     0x21
        pop     dx
        jnc     4f
        xor     ax, ax
4:      mov     cx, 128                 // the bytes not read count as bad
        sub     cx, ax
        add     di, cx
        mov     cx, ax
        mov     si, offset recordOut
        mov     bx, offset recordIn
5:      jcxz    6f
        mov     al, [si]
        cmp     al, [bx]
        je      7f
        inc     di
7:      inc     si
        inc     bx
        dec     cx
        jmp     5b
6:      call    workOutside
        inc     dl
        cmp     dl, 64
        jb      3b
        inc     bp
        cmp     bp, 4
        jb      1b
        push    ds
        mov     ax, 0x40
        mov     ds, ax
        mov     ax, ds:[0x1A]
        cmp     ax, ds:[0x1C]
        pop     ds
        je      1b
        mov     ah, 0x3E
        mov     bx, fileHandle
        int     0x21
        mov     ah, 0
        int     0x16
        mov     dx, offset roundsText
        mov     ah, 9
        int     0x21
        mov     ax, bp
        call    printHexWord
        mov     dx, offset badText
        mov     ah, 9
        int     0x21
        mov     ax, di
        call    printHexWord
        call    printCrLf
9:      jmp     done

fileRewind:
        mov     ax, 0x4200
        mov     bx, fileHandle
        xor     cx, cx
        xor     dx, dx
        int     0x21
        ret

// recordOut := record DL's bytes.
fillRecord:
        mov     al, dl
        mov     ah, 7
        mul     ah
        mov     si, offset recordOut
        mov     cx, 128
1:      mov     [si], al
        inc     al
        inc     si
        loop    1b
        ret

// A stretch of work without any call, so that timer ticks also meet the
// program outside DOS.
workOutside:
        mov     cx, 3000
1:      loop    1b
        ret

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
fileText:
        .ascii  "FILEIO\r\n$"
fileName:
        .asciz  "FILEIO.DAT"
roundsText:
        .ascii  "rounds $"
badText:
        .ascii  " bad $"
        .balign 2
fileHandle:
        .word   0
recordOut:
        .fill   128, 1, 0
recordIn:
        .fill   128, 1, 0
        .balign 2
        .fill   256, 1, 0
stackTop:
