// TSRPROBE.COM - foreground states for the resident pop-up's DOS tests.
//
//   TSRPROBE V   the vectors of 08h 09h 10h 13h 14h 16h 17h 21h 25h 26h 28h,
//                one "SSSS:OOOO" line each, then "FREE xxxx": the largest
//                free memory block in paragraphs
//   TSRPROBE K   waits for a key (INT 16h 00h) and writes it as four hex
//                digits (scan code, character)
//   TSRPROBE S i c m [name]
//                a foreground state (tests/data/resident_states.txt): the
//                empty file name created (the harness presses the hot key
//                once it exists: the state is set by then), DOS's InDOS
//                byte := i and its critical-error byte (InDOS - 1) := c
//                (0 or 1), then m until a key is typed: L a loop without
//                any call, I that loop with INT 28h on every pass (both see
//                the key in the BIOS buffer), N the L loop with a slow
//                keyboard handler hooked in front (every key interrupt
//                enables interrupts and waits for a tick change before it
//                passes the interrupt on: timer ticks come while the
//                keyboard's interrupt is in service; unhooked after the
//                hold), K a read with INT 16h 00h, C
//                a read with DOS function 08h; the state held for
//                HOLD_TICKS more (L and I go on with their loop, K and C
//                wait without calls), so that it has lasted longer than a
//                hot-key request lives however late the key came; then both
//                bytes 0 and 30 ticks of a loop without calls, and the key
//                written as K does (C: the character, the scan code 00)
//   TSRPROBE W   watches the BIOS tick count in a busy loop for 200 ticks
//                and writes the longest time the loop did not run (a
//                pop-up over it), in ticks, four hex digits
//   TSRPROBE Q   ends through INT 21h function 00h with AL = 3
//   TSRPROBE T   times 200,000 rounds of BIOS video (INT 10h 0Fh), keyboard
//                status (INT 16h 01h) and DOS (INT 21h 0Bh and 30h) calls:
//                the BIOS ticks they took, four hex digits
//   TSRPROBE F   makes each call of a table (DOS 01h-02h, 06h-0Ch, 30h; BIOS
//                10h, 13h, 14h, 16h, 17h; 25h, 26h, 28h) with interrupts
//                enabled, then disabled, and writes, after an empty line,
//                "IIAA E D" for each: interrupt, AH, and the interrupt flag
//                after the call with them enabled and disabled (the
//                keys that 01h, 07h, 08h, 0Ah and 16h 00h read are stored
//                first; what 01h, 02h, 09h and 0Ah echo comes before the
//                empty line; 26h names drive Z:, so nothing is written)
//   TSRPROBE C   writes "!" through DOS 09h, then counts the BIOS ticks of
//                a fixed loop of 16M steps: four hex digits
//   TSRPROBE D   runs on a stack filled with a pattern, busy without any
//                call until a key is in the BIOS buffer, and writes how
//                many bytes of that stack were used, four hex digits
//   TSRPROBE A   busy without any call for 100 ticks, then reads every key
//                in the BIOS buffer: four hex digits each (none: nothing)
//   TSRPROBE G   CGA mode 4 with a pattern in all 16 KB of its memory;
//                reads keys (INT 16h 00h) up to "x"; back in mode 3, writes
//                the keys and "DIFF nnnn": the bytes that differ from the
//                pattern
//   TSRPROBE L   the same in 80 x 50 text (mode 3 with the 8 x 8 font) over
//                all 8,000 bytes of its page
//   TSRPROBE P   text page 1 active, filled with a pattern; keys up to "x"
//                (read only once one is in the BIOS buffer); page 0 again,
//                then "DIFF nnnn nnnn": the bytes of page 0 and of page 1
//                (its cursor word included) that changed
//   TSRPROBE M   a mouse driver reset, its cursor shown at row 13, column
//                41; keys up to "x" as P; the cursor hidden, then
//                "DIFF nnnn": the bytes of page 0 that differ from before
//                the cursor was shown ("NO MOUSE" without a driver)
//   TSRPROBE U   keys up to "x" as P, then the keys and "DIFF nnnn": the
//                bytes of page 0 that changed meanwhile

//   TSRPROBE R   file work: "FILEIO" on the screen, then rounds of writing
//                FILEIO.DAT (64 records of 128 bytes, byte i of record r
//                being r * 7 + i) and reading it back through one handle,
//                with some work outside DOS after each record, until a key
//                is in the BIOS buffer (at least 4 rounds); then reads the
//                key and writes "rounds RRRR bad BBBB": the rounds made and
//                the bytes read back wrong (or missing), four hex digits
//
// Every line ends in CR LF; anything else ends with exit code 0, except Q.

#include "platform/kernel_layout.h"

#define PATTERN_BYTES 512
// Ticks a state is held after its key: more than a hot-key request lives,
// as the host test's foreground does.
#define HOLD_TICKS (KERNEL_REQUEST_START_TICKS + 2)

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
        cmp     al, 'F'
        je      flagTable
        cmp     al, 'C'
        je      clockAfterDos
        cmp     al, 'D'
        je      stackDepth
        cmp     al, 'A'
        je      typeAhead
        cmp     al, 'G'
        je      graphicsScreen
        cmp     al, 'P'
        je      secondPage
        cmp     al, 'M'
        je      mouseScreen
        cmp     al, 'U'
        je      unchangedScreen
        cmp     al, 'L'
        je      tallScreen
        cmp     al, 'R'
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
        mov     ch, al                  // InDOS
        call    nextArgument
        sub     al, '0'
        mov     cl, al                  // critical error
        call    nextArgument
        and     al, 0xDF
        push    ax
        push    cx
        call    createSignal            // the last DOS call before the state
        pop     cx
        pop     ax
        mov     es:[di], ch
        mov     es:[di - 1], cl
        cmp     al, 'K'
        je      2f
        cmp     al, 'C'
        je      3f
        // L, N and I: BP not 0 for INT 28h on every pass, until a key is in
        // the BIOS buffer.
        cmp     al, 'N'
        jne     10f
        call    hookSlowKeyboard
10:     xor     bp, bp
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
        // The same loop for HOLD_TICKS more.
        mov     cx, HOLD_TICKS
7:      mov     dx, ds:[0x6C]
8:      or      bp, bp
        jz      9f
        int     0x28
9:      cmp     dx, ds:[0x6C]
        je      8b
        loop    7b
        pop     ds
        call    unhookSlowKeyboard
        call    runOn
        jmp     waitKey
2:      mov     ah, 0
        int     0x16
        jmp     6f
3:      mov     ah, 0x08
        int     0x21
        xor     ah, ah
6:      push    ax
        mov     cx, HOLD_TICKS
        call    waitTicks
        call    runOn
        pop     ax
        jmp     printKey

// N's keyboard handler in front of INT 09h, and out again (when it is in).
// Keep every register but AX, BX and DX.
hookSlowKeyboard:
        push    es
        mov     ax, 0x3509
        int     0x21
        mov     word ptr [slowPrevious], bx
        mov     word ptr [slowPrevious + 2], es
        pop     es
        mov     dx, offset slowKeyboard
        mov     ax, 0x2509
        int     0x21
        mov     byte ptr [slowHooked], 1
        ret

unhookSlowKeyboard:
        cmp     byte ptr [slowHooked], 0
        je      1f
        push    ds
        push    dx
        lds     dx, [slowPrevious]
        mov     ax, 0x2509
        int     0x21
        pop     dx
        pop     ds
        mov     byte ptr [slowHooked], 0
1:      ret

// A key interrupt: interrupts enabled, a wait for the BIOS tick count to
// change, then on to the handler before this one (which reads the key and
// ends the interrupt).
slowKeyboard:
        push    ds
        push    ax
        mov     ax, 0x40
        mov     ds, ax
        sti
        mov     ax, ds:[0x6C]
1:      cmp     ax, ds:[0x6C]
        je      1b
        cli
        pop     ax
        pop     ds
        jmp     dword ptr cs:[slowPrevious]

// The empty file named by the next word of the command tail, if there is
// one (the name ends the tail or a space ends it).
createSignal:
        call    nextArgument
        cmp     al, 0x0D
        je      2f
        lea     dx, [si - 1]
1:      lodsb
        cmp     al, ' '
        je      3f
        cmp     al, 0x0D
        jne     1b
3:      mov     byte ptr [si - 1], 0
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        jc      2f
        mov     bx, ax
        mov     ah, 0x3E
        int     0x21
2:      ret

// Both flag bytes at ES:DI - 1 cleared, then 30 ticks of a loop that reads
// the BIOS tick count directly and makes no call.
runOn:
        mov     word ptr es:[di - 1], 0
        mov     cx, 30
        // falls through

// In: CX ticks to wait. Reads the BIOS tick count directly and makes no call.
waitTicks:
        push    es
        mov     ax, 0x40
        mov     es, ax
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
// The ticks since DI, four hex digits; ES (pushed) back.
printTicksSince:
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

// ---- R ------------------------------------------------------------------------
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

// ---- F ------------------------------------------------------------------------
// Each entry: interrupt, AX, DX, the key to store first (0: none).
flagTable:
        mov     si, offset flagCalls
        mov     di, offset flagResults
1:      cmp     byte ptr [si], 0xFF
        je      3f
        mov     bp, 1
        call    flagCall
        stosb
        xor     bp, bp
        call    flagCall
        stosb
        add     si, 7
        jmp     1b
3:      call    printCrLf
        mov     si, offset flagCalls
        mov     di, offset flagResults
6:      lodsb
        cmp     al, 0xFF
        je      7f
        call    printHexByte
        lodsw
        mov     al, ah
        call    printHexByte
        add     si, 4
        mov     al, ' '
        call    printChar
        mov     al, byte ptr [di]
        call    printChar
        mov     al, ' '
        call    printChar
        mov     al, byte ptr [di + 1]
        add     di, 2
        call    printChar
        call    printCrLf
        jmp     6b
7:      jmp     done

// The call of the entry at SI, made with interrupts enabled (BP not 0) or
// disabled (BP 0): AL := "1" or "0", the interrupt flag after it. Keeps SI
// and DI.
flagCall:
        push    si
        push    di
        mov     al, byte ptr [si]
        mov     byte ptr [callInt + 1], al
        mov     cx, word ptr [si + 5]   // the key to store first
        jcxz    1f
        mov     ah, 0x05
        int     0x16
1:      mov     ax, word ptr [si + 1]
        mov     dx, word ptr [si + 3]
        mov     bx, offset ioBuffer
        mov     cx, 1
        cli
        or      bp, bp
        jz      2f
        sti
2:      jmp     callInt                 // the changed instruction is fetched anew
callInt:
        int     0x21
        pushf
        pop     ax
        sti
        cmp     byte ptr cs:[callInt + 1], 0x25
        je      4f
        cmp     byte ptr cs:[callInt + 1], 0x26
        jne     5f
4:      pop     dx                      // the flags word 25h and 26h leave
5:      pop     di
        pop     si
        mov     al, ah
        shr     al, 1
        and     al, 1
        add     al, '0'
        ret

// ---- C ------------------------------------------------------------------------
clockAfterDos:
        mov     dx, offset bang
        mov     ah, 0x09
        int     0x21
        push    es
        mov     ax, 0x40
        mov     es, ax
        mov     di, es:[0x6C]
        mov     si, 256
1:      xor     cx, cx
2:      loop    2b
        dec     si
        jnz     1b
        jmp     printTicksSince

// ---- S ------------------------------------------------------------------------
stackDepth:
        mov     di, offset patternStack
        mov     cx, PATTERN_BYTES
        mov     al, 0xA5
        rep stosb
        mov     ax, 0x40
        mov     es, ax
        cli
        mov     word ptr [savedSp], sp
        mov     sp, offset patternTop
        sti
1:      mov     ax, es:[0x1A]
        cmp     ax, es:[0x1C]
        je      1b
        cli
        mov     sp, word ptr [savedSp]
        sti
        push    ds
        pop     es
        mov     di, offset patternStack
        mov     cx, PATTERN_BYTES
        mov     al, 0xA5
        repe scasb
        mov     ax, 0
        je      2f                      // the whole pattern is there
        mov     ax, offset patternTop + 1
        sub     ax, di
2:      call    printHexWord
        call    printCrLf
        mov     ah, 0
        int     0x16
        jmp     done

// ---- A ------------------------------------------------------------------------
typeAhead:
        mov     cx, 100
        call    waitTicks
1:      mov     ah, 0x01
        int     0x16
        jz      2f
        mov     ah, 0
        int     0x16
        call    printHexWord
        call    printCrLf
        jmp     1b
2:      jmp     done

// ---- G and T ------------------------------------------------------------------
// The pattern byte of offset DI in AL.
patternByte:
        mov     ax, di
        xor     al, ah
        add     al, 0x5A
        ret

// The pattern in CX bytes of B800h from offset 0.
fillPattern:
        push    es
        mov     ax, 0xB800
        mov     es, ax
        xor     di, di
1:      call    patternByte
        mov     es:[di], al
        inc     di
        loop    1b
        pop     es
        ret

// BX := how many of CX bytes of B800h from offset 0 differ from the pattern.
countPattern:
        mov     dx, offset patternByte
// BX := how many of CX bytes of B800h from offset 0 (at DI) differ from the
// byte the routine at DX gives in AL for each.
countDiffering:
        push    es
        mov     ax, 0xB800
        mov     es, ax
        xor     di, di
        xor     bx, bx
1:      call    dx
        cmp     es:[di], al
        je      2f
        inc     bx
2:      inc     di
        loop    1b
        pop     es
        ret

// The next byte of pageCopy (at SI) in AL.
copiedByte:
        lodsb
        ret

graphicsScreen:
        mov     ax, 0x0004
        int     0x10
        mov     si, 0x4000              // all 16 KB
        jmp     patternScreen

tallScreen:
        mov     ax, 0x0003
        int     0x10
        mov     ax, 0x1112              // the 8 x 8 font: 50 rows (43 on an EGA)
        xor     bl, bl
        int     0x10
        mov     si, 8000                // 80 x 50 cells
patternScreen:
        mov     cx, si
        call    fillPattern
        mov     bp, 1                   // keys by INT 16h 00h
        call    readKeys
        mov     cx, si
        call    countPattern
        push    bx
        mov     ax, 0x0003
        int     0x10
        call    printKeys
        pop     bx
        call    printDiff
        call    printCrLf
        jmp     done

// ---- P ------------------------------------------------------------------------
secondPage:
        call    savePageZero
        mov     ax, 0x0501
        int     0x10
        push    es
        mov     ax, 0xB900
        mov     es, ax
        xor     di, di
        mov     cx, 2000
1:      mov     ax, cx
        and     al, 0x3F
        add     al, 0x30
        mov     ah, 0x1E
        stosw
        loop    1b
        mov     ax, 0x40
        mov     es, ax
        mov     ax, es:[0x52]           // page 1's cursor
        mov     word ptr [pageCursor], ax
        pop     es
        xor     bp, bp                  // keys only once one is waiting
        call    readKeys
        push    es
        mov     ax, 0xB900
        mov     es, ax
        xor     di, di
        mov     cx, 2000
        xor     bx, bx
2:      mov     ax, cx
        and     al, 0x3F
        add     al, 0x30
        mov     ah, 0x1E
        cmp     es:[di], ax
        je      3f
        inc     bx
3:      add     di, 2
        loop    2b
        mov     ax, 0x40
        mov     es, ax
        mov     ax, es:[0x52]
        cmp     ax, word ptr [pageCursor]
        je      4f
        inc     bx
4:      pop     es
        push    bx
        mov     ax, 0x0500
        int     0x10
        call    comparePageZero
        call    printDiff
        pop     bx
        call    printDiff
        call    printCrLf
        jmp     done

// ---- M ------------------------------------------------------------------------
mouseScreen:
        xor     ax, ax
        int     0x33
        or      ax, ax
        jnz     1f
        mov     dx, offset noMouse
        mov     ah, 0x09
        int     0x21
        jmp     done
1:      call    savePageZero            // without the cursor
        mov     ax, 0x0004
        mov     cx, 40 * 8
        mov     dx, 12 * 8
        int     0x33
        mov     ax, 0x0001
        int     0x33
        xor     bp, bp
        call    readKeys
        // Hidden again, the driver puts back the cell it keeps under its
        // cursor, wherever that went meanwhile.
        mov     ax, 0x0002
        int     0x33
        call    comparePageZero
        call    printDiff
        call    printCrLf
        jmp     done

// ---- U ------------------------------------------------------------------------
unchangedScreen:
        call    watchPageZero
        call    printKeys
        call    printDiff
        call    printCrLf
        jmp     done

// ---- Screens and keys of G, P, M and U -----------------------------------------
// BX := the bytes of page 0 changed while keys up to "x" came (read only
// once one is in the BIOS buffer).
watchPageZero:
        call    savePageZero
        xor     bp, bp
        call    readKeys
        jmp     comparePageZero

savePageZero:
        push    ds
        push    es
        push    ds
        pop     es
        mov     ax, 0xB800
        mov     ds, ax
        xor     si, si
        mov     di, offset pageCopy
        mov     cx, 2000
        rep movsw
        pop     es
        pop     ds
        ret

// BX := the bytes of page 0 that differ from pageCopy.
comparePageZero:
        mov     si, offset pageCopy
        mov     cx, 4000
        mov     dx, offset copiedByte
        jmp     countDiffering

// Reads keys into keyList until "x" (at most 8 kept). BP 0: only once a key
// is in the BIOS buffer, with no call before (a pop-up's test helper on
// INT 16h then sees only the pop-up's calls); else INT 16h 00h.
readKeys:
        mov     di, offset keyList
        push    es
        mov     ax, 0x40
        mov     es, ax
1:      or      bp, bp
        jnz     2f
        mov     ax, es:[0x1A]
        cmp     ax, es:[0x1C]
        je      1b
2:      mov     ah, 0
        int     0x16
        cmp     di, offset keyList + 16
        jae     3f
        mov     word ptr [di], ax
        add     di, 2
3:      cmp     al, 'x'
        jne     1b
        pop     es
        mov     word ptr [keyEnd], di
        ret

printKeys:
        mov     si, offset keyList
1:      cmp     si, word ptr [keyEnd]
        jae     2f
        lodsw
        call    printHexWord
        mov     al, ' '
        call    printChar
        jmp     1b
2:      ret

// "DIFF " and BX in hex, then a blank.
printDiff:
        mov     dx, offset diffText
        mov     ah, 0x09
        int     0x21
        mov     ax, bx
        call    printHexWord
        mov     al, ' '
        jmp     printChar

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
bang:   .ascii  "!$"
noMouse: .ascii "NO MOUSE$"
diffText: .ascii "DIFF $"

// The calls of F: interrupt, AX, DX, the key stored before (scan, char).
flagCalls:
        .byte 0x21; .word 0x0100, 0, 0x256B     // read with echo: k
        .byte 0x21; .word 0x0200, '.', 0        // write "."
        .byte 0x21; .word 0x06FF, 0x00FF, 0     // direct input, none waiting
        .byte 0x21; .word 0x0700, 0, 0x256B
        .byte 0x21; .word 0x0800, 0, 0x256B
        .byte 0x21; .word 0x0900, bang, 0       // write "!"
        .byte 0x21; .word 0x0A00, lineBuffer, 0x1C0D
        .byte 0x21; .word 0x0B00, 0, 0
        .byte 0x21; .word 0x0C0B, 0, 0          // flush, then the status
        .byte 0x21; .word 0x3000, 0, 0
        .byte 0x10; .word 0x0F00, 0, 0
        .byte 0x13; .word 0x0100, 0x0080, 0
        .byte 0x14; .word 0x0300, 0, 0
        .byte 0x16; .word 0x0000, 0, 0x256B
        .byte 0x16; .word 0x0100, 0, 0
        .byte 0x16; .word 0x0200, 0, 0
        .byte 0x17; .word 0x0200, 0, 0
        .byte 0x25; .word 0x0002, 0, 0          // C:, one sector
        .byte 0x26; .word 0x0019, 0, 0          // Z:
        .byte 0x28; .word 0x0000, 0, 0
        .byte 0xFF
lineBuffer:
        .byte   8, 0
        .fill   8, 1, 0

        .balign 2
callAx:     .word 0
slowPrevious: .word 0, 0
slowHooked: .byte 0
        .balign 2
callDx:     .word 0
savedSp:    .word 0
pageCursor: .word 0
keyEnd:     .word 0
keyList:    .fill 16, 1, 0
flagResults: .fill 64, 1, 0
ioBuffer:   .fill 512, 1, 0
pageCopy:   .fill 4000, 1, 0
patternStack:
        .fill   PATTERN_BYTES, 1, 0
patternTop:
        .fill   256, 1, 0
stackTop:
