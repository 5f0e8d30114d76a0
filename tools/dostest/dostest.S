// DOSTEST.COM - the DOS end-to-end tests' keyboard and screen helper.
//
//   DOSTEST <script>   reads the script, hooks INT 16h and stays resident.
//                      Whenever the foreground program asks INT 16h for a
//                      key (functions 00h, 01h, 10h, 11h) while the keyboard
//                      buffer is empty, the next script items are taken:
//                      snapshots are copied at once, one key is stored with
//                      function 05h, an IDLE item lets empty polls go by,
//                      a BREAK item presses Ctrl+Break as the BIOS does.
//                      A MEM item records the largest free memory block
//                      and the blocks the foreground program owns.
//                      When the script is used up, every call passes through.
//   DOSTEST /W         finds the resident copy, writes its snapshots as
//                      SNAP01.BIN, SNAP02.BIN ... (4,006 bytes each) into
//                      the current directory, prints "DOSTEST: used U of N
//                      items, wrote S snapshots" and a line "DOSTEST:
//                      memory free F held H in N blocks, environment E"
//                      (paragraphs) per
//                      MEM item taken, and unloads the copy (or,
//                      when another program hooked INT 16h above it, leaves
//                      it in memory passing everything through).
//
// Exit codes: 0 done, 1 not installed / already installed, 2 usage or
// script error, 3 file or memory error.
//
// Snapshot layout (4,006 bytes): 4,000 bytes of the active video page (from
// the offset at 0040:004E of segment B000h when the BIOS byte 0040:0063 is
// B4h, else B800h), then the BIOS data area's cursor words: the active
// page's at 0040:0050 + 2 x page (column, row), 0040:0060 (cursor shape: end
// line, start line), and the bytes 0040:0049 (video mode) and 0040:0062
// (active page).
//
// Assembled as 16-bit code (gcc -m16 -c), linked flat at offset 100h.

        .code16
        .intel_syntax noprefix
        .text

#define MAX_ITEMS       512
#define MAX_SNAPS       40
#define SNAP_BYTES      4006
#define SNAP_PARAS      251             /* 4,006 bytes rounded up to paragraphs */
#define ITEM_KEY        1
#define ITEM_SNAP       2
#define ITEM_IDLE       3
#define ITEM_BREAK      4
#define ITEM_MEM        5
#define MAX_MEMS        4
#define ASK_AX          0xD554          /* AH=D5h (no BIOS function), AL='T' */
#define ASK_BX          0x5444          /* 'DT' */
#define ANSWER_AX       0x4B4F          /* 'OK' */
#define SCRIPT_END      0xF000          /* the stack lives above */

        .globl start
start:
        jmp     main

// ---------------------------------------------------------------------------
// Resident part: the INT 16h handler and its state. Everything up to
// items_end stays in memory; the snapshots follow in paragraphs of their own.

old16:          .long 0                 // the previous INT 16h handler
active:         .byte 0                 // 1 while script items remain
alive:          .byte 1                 // 0 after /W: pass everything through
busy:           .byte 0                 // 1 while the handler calls the BIOS
                .balign 2
itemCount:      .word 0
nextItem:       .word 0
snapCount:      .word 0                 // snapshots taken
snapSeg:        .word 0                 // segment of snapshot 1
memCount:       .word 0                 // MEM items taken
// Per MEM item taken: the largest free block, the paragraphs of the blocks
// the foreground program owns (its environment included, the block headers
// not), the number of those blocks and the paragraphs of its environment
// block.
memFigures:     .skip 8 * MAX_MEMS

// INT 16h.
// In: the caller's registers. Out: as the BIOS gives them, or the answer to
// the identification call (AX=ASK_AX, BX=ASK_BX -> AX=ANSWER_AX, ES=our
// segment). Uses: the caller's stack, about 30 bytes.
int16:
        cmp     ax, ASK_AX
        jne     1f
        cmp     bx, ASK_BX
        jne     1f
        cmp     byte ptr cs:alive, 0
        je      chain
        push    cs
        pop     es
        mov     ax, ANSWER_AX
        iret
1:      cmp     byte ptr cs:active, 0
        je      chain
        cmp     byte ptr cs:busy, 0
        jne     chain
        // Only the key reads and key checks take script items.
        push    ax
        and     ah, 0xEF                // 10h/11h -> 00h/01h
        cmp     ah, 1
        pop     ax
        ja      chain
        mov     byte ptr cs:busy, 1
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        // Is a key waiting? Then the caller gets it; the script waits.
        and     ah, 0x10
        or      ah, 1
        pushf
        call    dword ptr cs:[old16]
        jnz     9f
        call    takeItems
9:      pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        mov     byte ptr cs:busy, 0
chain:
        jmp     dword ptr cs:[old16]

// Takes script items at an empty keyboard: every snapshot up to the next key
// or IDLE item, then that one item.
// Uses: AX, BX, CX, SI.
takeItems:
        mov     si, word ptr cs:nextItem
        cmp     si, word ptr cs:itemCount
        jb      1f
        mov     byte ptr cs:active, 0   // the rest of the script is empty
        ret
1:      mov     al, byte ptr cs:[si + itemType]
        mov     bx, si
        shl     bx, 1
        mov     cx, word ptr cs:[bx + itemValue]
        cmp     al, ITEM_SNAP
        jne     7f
        call    snapshot
        inc     word ptr cs:nextItem
        jmp     takeItems
7:      cmp     al, ITEM_MEM
        jne     2f
        call    memory
        inc     word ptr cs:nextItem
        jmp     takeItems
2:      cmp     al, ITEM_IDLE
        jne     3f
        // IDLE n: this empty poll is one of the n that go by.
        jcxz    4f
        dec     word ptr cs:[bx + itemValue]
        ret
4:      inc     word ptr cs:nextItem
        jmp     takeItems
3:      cmp     al, ITEM_BREAK
        jne     6f
        call    ctrlBreak
        inc     word ptr cs:nextItem
        ret
6:      mov     ah, 5                   // store CX in the keyboard buffer
        pushf
        call    dword ptr cs:[old16]
        or      al, al
        jnz     5f                      // buffer full: try at the next poll
        inc     word ptr cs:nextItem
5:      ret

// Ctrl+Break as the BIOS keyboard interrupt gives it: the buffer emptied,
// bit 7 of the BIOS break flag (0040:0071) set, INT 1Bh raised, then the
// empty key 0000h stored.
// Uses: AX, CX; saves DS.
ctrlBreak:
        push    ds
        mov     ax, 0x40
        mov     ds, ax
        mov     ax, word ptr ds:[0x1C]
        mov     word ptr ds:[0x1A], ax
        or      byte ptr ds:[0x71], 0x80
        pop     ds
        int     0x1B
        xor     cx, cx
        mov     ah, 5
        pushf
        call    dword ptr cs:[old16]
        ret

// Copies the active video page and its cursor into the next snapshot slot.
// Uses: AX, BX, CX, SI; saves DS, ES, DI and the direction flag.
snapshot:
        mov     ax, word ptr cs:snapCount
        cmp     ax, MAX_SNAPS
        jae     9f
        pushf
        push    ds
        push    es
        push    di
        mov     bx, SNAP_PARAS
        mul     bx                      // AX = slot * SNAP_PARAS (DX = 0)
        add     ax, word ptr cs:snapSeg
        mov     es, ax
        mov     ax, 0x40
        mov     ds, ax
        mov     si, word ptr ds:[0x4E]  // where the active page starts
        mov     bx, 0xB800
        cmp     byte ptr ds:[0x63], 0xB4
        jne     1f
        mov     bx, 0xB000
1:      mov     ds, bx
        xor     di, di
        mov     cx, 2000
        cld
        rep movsw
        mov     ds, ax                  // AX is still 40h
        mov     bl, byte ptr ds:[0x62]  // the active page's cursor
        and     bx, 7
        shl     bx, 1
        mov     ax, word ptr ds:[0x50 + bx]
        stosw
        mov     ax, word ptr ds:[0x60]
        stosw
        mov     al, byte ptr ds:[0x49]
        stosb
        mov     al, byte ptr ds:[0x62]
        stosb
        pop     di
        pop     es
        pop     ds
        popf
        inc     word ptr cs:snapCount
9:      ret

// Records the DOS memory as the foreground program sees it: the largest
// free block (INT 21h 48h with BX=FFFFh), and from the memory block chain
// (its first block from INT 21h 52h) the sizes of the blocks whose owner is
// the current PSP (INT 21h 62h), their number and the size of its
// environment block. Taken only at
// an INT 16h poll, so DOS is not busy. Uses: AX, BX, CX; saves DS, ES, DX,
// DI.
memory:
        mov     ax, word ptr cs:memCount
        cmp     ax, MAX_MEMS
        jae     9f
        push    ds
        push    es
        push    dx
        push    di
        mov     di, ax
        shl     di, 1
        shl     di, 1
        shl     di, 1                   // DI = slot * 8
        mov     ah, 0x48
        mov     bx, 0xFFFF
        int     0x21                    // fails, BX = the largest free block
        mov     word ptr cs:[di + memFigures], bx
        mov     ah, 0x62
        int     0x21
        mov     dx, bx                  // DX = the foreground PSP
        mov     ds, bx
        mov     ax, word ptr ds:[0x2C]
        or      ax, ax
        jz      4f                      // no environment: 0
        dec     ax
        mov     ds, ax
        mov     ax, word ptr ds:[3]
4:      mov     word ptr cs:[di + memFigures + 6], ax
        mov     ah, 0x52
        int     0x21
        mov     ax, word ptr es:[bx - 2]
        xor     cx, cx                  // CX = paragraphs owned
        mov     word ptr cs:[di + memFigures + 4], cx
1:      mov     ds, ax
        cmp     word ptr ds:[1], dx
        jne     2f
        add     cx, word ptr ds:[3]
        inc     word ptr cs:[di + memFigures + 4]
2:      cmp     byte ptr ds:[0], 'M'
        jne     3f                      // 'Z' ends the chain
        add     ax, word ptr ds:[3]
        inc     ax
        jmp     1b
3:      mov     word ptr cs:[di + memFigures + 2], cx
        inc     word ptr cs:memCount
        pop     di
        pop     dx
        pop     es
        pop     ds
9:      ret

                .balign 2
itemValue:      .skip 2 * MAX_ITEMS
itemType:       .skip MAX_ITEMS
                .balign 16
items_end:

// ---------------------------------------------------------------------------
// Transient part: command line, script reader, installation, /W.

main:
        cld
        mov     si, 0x81
        call    skipBlanks
        mov     al, [si]
        cmp     al, 13
        je      usage
        cmp     al, '/'
        jne     install
        mov     al, [si + 1]
        and     al, 0xDF
        cmp     al, 'W'
        jne     usage
        jmp     writeOut

usage:
        mov     dx, offset msgUsage
        mov     al, 2
        jmp     failWith

// Puts the file name at SI into fileName (ASCIIZ).
install:
        mov     di, offset fileName
        mov     cx, 79
1:      lodsb
        cmp     al, ' '
        jbe     2f
        stosb
        loop    1b
2:      mov     byte ptr [di], 0

        // One copy at a time: a second would answer the identification call
        // first and hide the snapshots of the other.
        call    findResident
        jc      3f
        mov     dx, offset msgAlready
        mov     al, 1
        jmp     failWith

3:      // Read the whole script into the buffer behind the resident part.
        mov     ax, 0x3D00
        mov     dx, offset fileName
        int     0x21
        jc      noScript
        mov     bx, ax
        mov     ah, 0x3F
        mov     cx, SCRIPT_END
        sub     cx, offset scriptBuf
        mov     dx, offset scriptBuf
        int     0x21
        jc      noScript
        push    ax
        mov     ah, 0x3E
        int     0x21
        pop     cx
        mov     ax, SCRIPT_END
        sub     ax, offset scriptBuf
        cmp     cx, ax
        jae     tooLong
        mov     si, offset scriptBuf
        add     si, cx
        mov     byte ptr [si], 0
        mov     si, offset scriptBuf
        call    parseScript             // ends the program on an error

        // Memory: the resident part and one slot a snapshot the script takes.
        mov     ax, offset items_end
        mov     cl, 4
        shr     ax, cl
        mov     bx, cs
        add     bx, ax
        mov     word ptr [snapSeg], bx
        mov     ax, word ptr [snapsWanted]
        mov     cx, SNAP_PARAS
        mul     cx
        mov     dx, offset items_end
        mov     cl, 4
        shr     dx, cl
        add     ax, dx
        mov     word ptr [keepParas], ax
        mov     bx, cs
        add     bx, ax
        cmp     bx, word ptr ds:[2]     // PSP: first segment beyond our block
        jbe     4f
        mov     dx, offset msgMemory
        mov     al, 3
        jmp     failWith

4:      // The environment is not needed while resident.
        mov     ax, word ptr ds:[0x2C]
        or      ax, ax
        jz      1f
        mov     es, ax
        mov     ah, 0x49
        int     0x21
        mov     word ptr ds:[0x2C], 0
        push    ds
        pop     es
1:

        mov     ax, 0x3516
        int     0x21
        mov     word ptr [old16], bx
        mov     word ptr [old16 + 2], es
        mov     ax, word ptr [itemCount]
        or      ax, ax
        jz      5f
        mov     byte ptr [active], 1
5:      mov     ax, 0x2516
        mov     dx, offset int16
        int     0x21
        mov     ax, 0x3100
        mov     dx, word ptr [keepParas]
        int     0x21

noScript:
        mov     dx, offset msgNoScript
        mov     al, 3
        jmp     failWith
tooLong:
        mov     dx, offset msgTooLong
        mov     al, 2
        jmp     failWith

// Prints the '$' text at DX and ends with exit code AL.
failWith:
        push    ax
        mov     ah, 9
        int     0x21
        pop     ax
        mov     ah, 0x4C
        int     0x21

// Out: CF clear and ES = the resident copy's segment when one answers.
findResident:
        xor     ax, ax
        mov     es, ax
        mov     ax, ASK_AX
        mov     bx, ASK_BX
        int     0x16
        cmp     ax, ANSWER_AX
        jne     1f
        mov     ax, es
        or      ax, ax
        jz      1f
        clc
        ret
1:      push    ds
        pop     es
        stc
        ret

// ---------------------------------------------------------------------------
// /W: write the resident copy's snapshots and unload it.

writeOut:
        call    findResident
        jnc     1f
        mov     dx, offset msgNotThere
        mov     al, 1
        jmp     failWith
1:      mov     word ptr [residentSeg], es
        mov     word ptr [snapIndex], 0
2:      mov     ax, word ptr [snapIndex]
        mov     es, word ptr [residentSeg]
        cmp     ax, word ptr es:[snapCount]
        jae     5f
        // SNAPnn.BIN with nn = index + 1.
        inc     ax
        mov     bl, 10
        div     bl
        add     ax, 0x3030
        mov     word ptr [snapName + 4], ax
        mov     ah, 0x3C
        xor     cx, cx
        mov     dx, offset snapName
        int     0x21
        jc      writeFailed
        mov     bx, ax
        mov     ax, word ptr [snapIndex]
        mov     cx, SNAP_PARAS
        mul     cx
        add     ax, word ptr es:[snapSeg]
        push    ds
        mov     ds, ax
        xor     dx, dx
        mov     cx, SNAP_BYTES
        mov     ah, 0x40
        int     0x21
        pop     ds
        jc      writeFailed
        cmp     ax, SNAP_BYTES
        jne     writeFailed
        mov     ah, 0x3E
        int     0x21
        inc     word ptr [snapIndex]
        jmp     2b

5:      // The report: used U of N items, wrote S snapshots.
        mov     dx, offset msgUsed
        call    print
        mov     ax, word ptr es:[nextItem]
        call    printNumber
        mov     dx, offset msgOf
        call    print
        mov     ax, word ptr es:[itemCount]
        call    printNumber
        mov     dx, offset msgWrote
        call    print
        mov     ax, word ptr [snapIndex]
        call    printNumber
        mov     dx, offset msgSnaps
        call    print
        // One line per MEM item taken: free F held H in N blocks, environment E.
        xor     di, di
7:      cmp     di, word ptr es:[memCount]
        jae     8f
        mov     bx, di
        shl     bx, 1
        shl     bx, 1
        shl     bx, 1
        mov     dx, offset msgFree
        call    print
        mov     ax, word ptr es:[bx + memFigures]
        call    printNumberSaved
        mov     dx, offset msgHeld
        call    print
        mov     ax, word ptr es:[bx + memFigures + 2]
        call    printNumberSaved
        mov     dx, offset msgBlocks
        call    print
        mov     ax, word ptr es:[bx + memFigures + 4]
        call    printNumberSaved
        mov     dx, offset msgEnv
        call    print
        mov     ax, word ptr es:[bx + memFigures + 6]
        call    printNumberSaved
        mov     dx, offset msgLineEnd
        call    print
        inc     di
        jmp     7b
8:

        // Unload: pass everything through from now on; give the vector and
        // the memory back when the vector still points at the copy.
        mov     es, word ptr [residentSeg]
        mov     byte ptr es:[alive], 0
        mov     byte ptr es:[active], 0
        mov     ax, 0x3516
        int     0x21
        mov     ax, es
        cmp     ax, word ptr [residentSeg]
        jne     6f
        cmp     bx, offset int16
        jne     6f
        push    ds
        lds     dx, dword ptr es:[old16]
        mov     ax, 0x2516
        int     0x21
        pop     ds
        mov     ah, 0x49                // ES = the resident copy's PSP
        int     0x21
6:      mov     ax, 0x4C00
        int     0x21

writeFailed:
        mov     dx, offset msgWriteFail
        mov     al, 3
        jmp     failWith

// Prints the '$' text at DX. Uses: AH.
print:
        mov     ah, 9
        int     0x21
        ret

// printNumber keeping BX.
printNumberSaved:
        push    bx
        call    printNumber
        pop     bx
        ret

// Prints AX in decimal. Uses: AX, BX, CX, DX.
printNumber:
        mov     bx, 10
        xor     cx, cx
1:      xor     dx, dx
        div     bx
        push    dx
        inc     cx
        or      ax, ax
        jnz     1b
2:      pop     dx
        add     dl, '0'
        mov     ah, 2
        int     0x21
        loop    2b
        ret

// ---------------------------------------------------------------------------
// The script reader. One command a line; words are separated by blanks or
// tabs; letters in any case; ';' or '#' begins a comment line.
//   SNAP                 take a snapshot
//   KEY k [k ...]        keys: a name (ENTER, F1, ...), four hex digits
//                        (scan code * 256 + character), or one character
//   TEXT any text        each character of the rest of the line as a key
//   IDLE n               let n empty polls go by
//   BREAK                Ctrl+Break

// In: SI = the script (ASCIIZ). Fills the item tables; ends the program with
// a message on the first line it does not understand.
parseScript:
        mov     word ptr [lineNumber], 0
nextLine:
        inc     word ptr [lineNumber]
        call    skipBlanks
        mov     al, [si]
        or      al, al
        jz      parseEnd
        cmp     al, 0x1A                // end-of-file mark
        je      parseEnd
        cmp     al, 0x3B                // ';'
        je      skipRest
        cmp     al, 0x23                // '#'
        je      skipRest
        call    isEnd
        je      lineEnd
        mov     di, offset wSnap
        call    matchWord
        jnc     doSnap
        mov     di, offset wKey
        call    matchWord
        jnc     doKey
        mov     di, offset wText
        call    matchWord
        jnc     doText
        mov     di, offset wIdle
        call    matchWord
        jnc     doIdle
        mov     di, offset wBreak
        call    matchWord
        jnc     doBreak
        mov     di, offset wMem
        call    matchWord
        jnc     doMem
        jmp     badLine

parseEnd:
        ret

doSnap:
        mov     ax, word ptr [snapsWanted]
        cmp     ax, MAX_SNAPS
        jae     tooManySnaps
        inc     word ptr [snapsWanted]
        mov     al, ITEM_SNAP
        xor     dx, dx
        call    addItem
        jmp     lineEnd

doMem:
        mov     al, ITEM_MEM
        xor     dx, dx
        call    addItem
        jmp     lineEnd

doBreak:
        mov     al, ITEM_BREAK
        xor     dx, dx
        call    addItem
        jmp     lineEnd

doIdle:
        call    skipBlanks
        call    readDecimal
        jc      badLine
        mov     al, ITEM_IDLE
        call    addItem
        jmp     lineEnd

doText:
        mov     al, [si]
        cmp     al, ' '
        je      1f
        cmp     al, 9
        jne     badLine
1:      inc     si
2:      mov     al, [si]
        call    isEnd
        je      lineEnd
        call    charKey
        mov     al, ITEM_KEY
        call    addItem
        inc     si
        jmp     2b

doKey:
        xor     bp, bp                  // keys on this line
1:      call    skipBlanks
        mov     al, [si]
        call    isEnd
        je      3f
        call    readKey
        jc      badLine
        mov     al, ITEM_KEY
        call    addItem
        inc     bp
        jmp     1b
3:      or      bp, bp
        jz      badLine
        jmp     lineEnd

skipRest:
        mov     al, [si]
        call    isEnd
        je      lineEnd
        inc     si
        jmp     skipRest

// Only blanks may follow a command; then CR LF, LF or the end.
lineEnd:
        call    skipBlanks
        mov     al, [si]
        or      al, al
        jz      parseEnd
        cmp     al, 0x1A
        je      parseEnd
        cmp     al, 10
        je      2f
        cmp     al, 13
        jne     badLine
        inc     si
        cmp     byte ptr [si], 10
        jne     nextLine
2:      inc     si
        jmp     nextLine

badLine:
        mov     dx, offset msgBadLine
        call    print
        mov     ax, word ptr [lineNumber]
        call    printNumber
        mov     dx, offset msgCrLf
        mov     al, 2
        jmp     failWith
tooManySnaps:
        mov     dx, offset msgManySnaps
        mov     al, 2
        jmp     failWith

// In: AL = type, DX = value. Uses: BX.
addItem:
        mov     bx, word ptr [itemCount]
        cmp     bx, MAX_ITEMS
        jae     1f
        mov     byte ptr [bx + itemType], al
        shl     bx, 1
        mov     word ptr [bx + itemValue], dx
        inc     word ptr [itemCount]
        ret
1:      mov     dx, offset msgManyItems
        mov     al, 2
        jmp     failWith

// In: AL. Out: ZF set when AL ends a line (NUL, CR, LF, end-of-file mark).
isEnd:
        cmp     al, 0
        je      1f
        cmp     al, 13
        je      1f
        cmp     al, 10
        je      1f
        cmp     al, 0x1A
1:      ret

// In: AL. Out: ZF set when AL ends a word (a line end, blank or tab).
isDelimiter:
        call    isEnd
        je      1f
        cmp     al, ' '
        je      1f
        cmp     al, 9
1:      ret

// Uses: SI.
skipBlanks:
        cmp     byte ptr [si], ' '
        je      1f
        cmp     byte ptr [si], 9
        jne     2f
1:      inc     si
        jmp     skipBlanks
2:      ret

// In: SI = a word, DI = a capitalised ASCIIZ word. Out: CF clear and SI
// behind the word when they match in any letter case; CF set and SI kept
// otherwise. Uses: AX, DI.
matchWord:
        push    si
1:      mov     ah, [di]
        or      ah, ah
        jz      2f
        mov     al, [si]
        call    upper
        cmp     al, ah
        jne     3f
        inc     si
        inc     di
        jmp     1b
2:      mov     al, [si]
        call    isDelimiter
        jne     3f
        add     sp, 2
        clc
        ret
3:      pop     si
        stc
        ret

// AL a-z -> A-Z.
upper:
        cmp     al, 'a'
        jb      1f
        cmp     al, 'z'
        ja      1f
        sub     al, 0x20
1:      ret

// In: SI = a word. Out: CF clear, DX = the key and SI behind the word; CF
// set when the word is no key. Uses: AX, BX, CX, DI.
readKey:
        // A name from the table.
        mov     bx, offset keyNames
1:      cmp     byte ptr [bx], 0
        je      3f
        mov     di, bx
        call    matchWord
        jnc     2f
        // Next entry: behind the name's NUL and its key word.
4:      inc     bx
        cmp     byte ptr [bx - 1], 0
        jne     4b
        add     bx, 2
        jmp     1b
2:      inc     bx                      // found: the key word follows the NUL
        cmp     byte ptr [bx - 1], 0
        jne     2b
        mov     dx, [bx]
        clc
        ret
3:      // Four hex digits.
        push    si
        xor     dx, dx
        mov     cx, 4
5:      mov     al, [si]
        call    hexDigit
        jc      6f
        shl     dx, 1
        shl     dx, 1
        shl     dx, 1
        shl     dx, 1
        or      dl, al
        inc     si
        loop    5b
        mov     al, [si]
        call    isDelimiter
        jne     6f
        add     sp, 2
        clc
        ret
6:      pop     si
        // One character.
        mov     al, [si + 1]
        call    isDelimiter
        jne     7f
        mov     al, [si]
        call    charKey
        inc     si
        clc
        ret
7:      stc
        ret

// In: AL. Out: CF clear and AL = 0..15 for a hex digit, CF set otherwise.
hexDigit:
        cmp     al, '0'
        jb      9f
        cmp     al, '9'
        jbe     1f
        call    upper
        cmp     al, 'A'
        jb      9f
        cmp     al, 'F'
        ja      9f
        sub     al, 'A' - 10
        clc
        ret
1:      sub     al, '0'
        clc
        ret
9:      stc
        ret

// In: AL = a character. Out: DX = its key as the keyboard gives it (scan
// code of the US layout, 0 for characters that no key types).
charKey:
        mov     dl, al
        xor     dh, dh
        cmp     al, 0x20
        jb      1f
        cmp     al, 0x7E
        ja      1f
        mov     bl, al
        xor     bh, bh
        mov     dh, byte ptr [bx + scanCodes - 0x20]
1:      ret

// In: SI = digits. Out: CF clear, DX = the number (1..65535) and SI behind
// it; CF set when there is none. Uses: AX, BX, CX.
readDecimal:
        xor     dx, dx
        xor     cx, cx                  // digits read
1:      mov     al, [si]
        cmp     al, '0'
        jb      2f
        cmp     al, '9'
        ja      2f
        sub     al, '0'
        xor     ah, ah
        mov     bx, ax
        mov     ax, 10
        mul     dx
        jc      9f
        add     ax, bx
        jc      9f
        mov     dx, ax
        inc     si
        inc     cx
        jmp     1b
2:      call    isDelimiter
        jne     9f
        jcxz    9f
        or      dx, dx
        jz      9f
        clc
        ret
9:      stc
        ret

// ---------------------------------------------------------------------------
// Transient data.

wSnap:          .asciz "SNAP"
wKey:           .asciz "KEY"
wText:          .asciz "TEXT"
wIdle:          .asciz "IDLE"
wBreak:         .asciz "BREAK"
wMem:           .asciz "MEM"

// Key names: capitalised ASCIIZ name, then scan code * 256 + character.
keyNames:
        .asciz "ENTER";     .word 0x1C0D
        .asciz "ESC";       .word 0x011B
        .asciz "TAB";       .word 0x0F09
        .asciz "SHIFTTAB";  .word 0x0F00
        .asciz "BKSP";      .word 0x0E08
        .asciz "BACKSPACE"; .word 0x0E08
        .asciz "SPACE";     .word 0x3920
        .asciz "UP";        .word 0x4800
        .asciz "DOWN";      .word 0x5000
        .asciz "LEFT";      .word 0x4B00
        .asciz "RIGHT";     .word 0x4D00
        .asciz "PGUP";      .word 0x4900
        .asciz "PGDN";      .word 0x5100
        .asciz "HOME";      .word 0x4700
        .asciz "END";       .word 0x4F00
        .asciz "INS";       .word 0x5200
        .asciz "DEL";       .word 0x5300
        .asciz "CTRLLEFT";  .word 0x7300
        .asciz "CTRLRIGHT"; .word 0x7400
        .asciz "CTRLHOME";  .word 0x7700
        .asciz "CTRLEND";   .word 0x7500
        .asciz "CTRLPGUP";  .word 0x8400
        .asciz "CTRLPGDN";  .word 0x7600
        .asciz "F1";        .word 0x3B00
        .asciz "F2";        .word 0x3C00
        .asciz "F3";        .word 0x3D00
        .asciz "F4";        .word 0x3E00
        .asciz "F5";        .word 0x3F00
        .asciz "F6";        .word 0x4000
        .asciz "F7";        .word 0x4100
        .asciz "F8";        .word 0x4200
        .asciz "F9";        .word 0x4300
        .asciz "F10";       .word 0x4400
        .asciz "F11";       .word 0x8500
        .asciz "F12";       .word 0x8600
        .byte 0

// Scan codes of the characters 20h..7Eh on the US layout.
scanCodes:
        .byte 0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28  // space ! " # $ % & '
        .byte 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35  // ( ) * + , - . /
        .byte 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08  // 0 .. 7
        .byte 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35  // 8 9 : ; < = > ?
        .byte 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22  // @ A .. G
        .byte 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18  // H .. O
        .byte 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11  // P .. W
        .byte 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C  // X Y Z [ \ ] ^ _
        .byte 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22  // ` a .. g
        .byte 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18  // h .. o
        .byte 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11  // p .. w
        .byte 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29        // x y z { | } ~

msgUsage:       .ascii "usage: DOSTEST <script> | DOSTEST /W\r\n$"
msgAlready:     .ascii "DOSTEST: already installed\r\n$"
msgNotThere:    .ascii "DOSTEST: not installed\r\n$"
msgNoScript:    .ascii "DOSTEST: cannot read the script\r\n$"
msgTooLong:     .ascii "DOSTEST: script too long\r\n$"
msgManyItems:   .ascii "DOSTEST: too many script items\r\n$"
msgManySnaps:   .ascii "DOSTEST: too many snapshots\r\n$"
msgMemory:      .ascii "DOSTEST: not enough memory\r\n$"
msgWriteFail:   .ascii "DOSTEST: cannot write a snapshot\r\n$"
msgBadLine:     .ascii "DOSTEST: script line $"
msgCrLf:        .ascii " not understood\r\n$"
msgUsed:        .ascii "DOSTEST: used $"
msgOf:          .ascii " of $"
msgWrote:       .ascii " items, wrote $"
msgSnaps:       .ascii " snapshots\r\n$"
msgFree:        .ascii "DOSTEST: memory free $"
msgHeld:        .ascii " held $"
msgBlocks:      .ascii " in $"
msgEnv:         .ascii " blocks, environment $"
msgLineEnd:     .ascii "\r\n$"
snapName:       .asciz "SNAP00.BIN"

                .balign 2
lineNumber:     .word 0
snapsWanted:    .word 0
keepParas:      .word 0
residentSeg:    .word 0
snapIndex:      .word 0
fileName:       .skip 80

// The script is read into the memory behind the program; the snapshot slots
// later take the same memory (the script is parsed by then). The stack
// stays at the top of the 64 KB segment.
                .balign 16
scriptBuf:
