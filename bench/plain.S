// PLAIN.COM - the DOS speed benchmark's yardstick: the viewer's heavy jobs
// done the plainest way a small program can do them, so that the benchmark
// can set the viewer's ticks against what the machine does with the same
// work.
//
//   PLAIN R FILE n   expands page 1 of the document FILE, then redraws the
//                    viewer's screen n times: the page label (18 cells) and
//                    23 rows of 80 cells composed from the line texts and
//                    one attribute, alternating between lines 1-23 and
//                    23-45. On a colour adapter without the EGA information
//                    call (a CGA) each cell is written inside a horizontal
//                    retrace with interrupts off, as the viewer does there.
//   PLAIN S FILE n   searches pages 1..n for "NOWHERE IN THE TEXT": one
//                    DOS read per page block, each line expanded from its
//                    codes, one keyboard poll per line, the letter case
//                    folded through a table while scanning.
//   PLAIN P FILE n   prints pages 1..n to OUT.TXT: each line expanded
//                    behind the document's margin, trailing blanks cut,
//                    CR LF, one DOS write per line, a form feed per page.
//   PLAIN M FILE     the start to the main menu: reads the trailer and the
//                    page index, saves the screen, draws the menu's
//                    background rows, box and texts, then gives the screen
//                    back (on a CGA, every cell inside a retrace).
//
// With n = 0 only the set-up runs, so that the benchmark can subtract it.
// The document is trusted: this is a yardstick, not a reader.
//
// Assembled as 16-bit code (gcc -m16 -c), linked flat at offset 100h.

        .code16
        .intel_syntax noprefix
        .text

#define TRAILER         0x3000          /* 112 bytes */
#define BLOCK           0x3100          /* one page block, up to 16 KB */
#define LINES           0x7100          /* page 1 expanded: 64 lines of 160 */
#define INDEX           0x9900          /* 8 bytes a page, up to 2048 pages */
#define SAVED           0xD900          /* 4,000 bytes of screen */
#define OUTLINE         0xE900          /* one printed line */
#define LINE_ROOM       160
#define patternLength   19              /* "NOWHERE IN THE TEXT" */

        .globl start
start:
        cld
        mov     si, 0x81
        call    skip_blanks
        lodsb
        and     al, 0xDF
        mov     [job], al
        call    skip_blanks
        mov     [name], si
1:      lodsb                           // the file name ends at a blank or CR
        cmp     al, ' '
        ja      1b
        mov     byte ptr [si-1], 0
        cmp     al, 13
        je      2f
        call    skip_blanks
        call    read_number
        mov     [count], ax
2:
        call    open_document
        mov     al, [job]
        cmp     al, 'R'
        je      job_redraw
        cmp     al, 'S'
        je      job_search
        cmp     al, 'P'
        je      job_print
        cmp     al, 'M'
        je      job_menu
        mov     ax, 0x4C02
        int     0x21

done:
        mov     bx, [handle]
        mov     ah, 0x3E
        int     0x21
        mov     ax, 0x4C00
        int     0x21

// ---------------------------------------------------------------------------
// Command line and document

skip_blanks:                            // In: SI. Out: SI at a non-blank.
        cmp     byte ptr [si], ' '
        jne     1f
        inc     si
        jmp     skip_blanks
1:      ret

read_number:                            // In: SI at digits. Out: AX.
        xor     ax, ax
1:      mov     bl, [si]
        sub     bl, '0'
        cmp     bl, 9
        ja      2f
        inc     si
        mov     cx, 10
        mul     cx
        xor     bh, bh
        add     ax, bx
        jmp     1b
2:      ret

// Opens the document, reads its trailer and its whole page index.
open_document:
        mov     dx, [name]
        mov     ax, 0x3D00
        int     0x21
        mov     [handle], ax
        mov     bx, ax
        mov     ax, 0x4202
        mov     cx, 0xFFFF
        mov     dx, -112
        int     0x21
        mov     dx, TRAILER
        mov     cx, 112
        mov     ah, 0x3F
        int     0x21
        mov     dx, [TRAILER+84]        // IndexPosition, 1-based
        mov     cx, [TRAILER+86]
        sub     dx, 1
        sbb     cx, 0
        mov     ax, 0x4200
        int     0x21
        mov     cx, [TRAILER+88]        // PageCount
        shl     cx, 3
        mov     dx, INDEX
        mov     ah, 0x3F
        int     0x21
        ret

// Reads the block of page AX (1-based) into BLOCK. Out: SI at its first
// encoded line, BP its line count.
read_block:
        dec     ax
        shl     ax, 3
        mov     di, ax
        add     di, INDEX
        mov     dx, [di]                // BlockPosition, 1-based
        mov     cx, [di+2]
        sub     dx, 1
        sbb     cx, 0
        mov     bx, [handle]
        mov     ax, 0x4200
        int     0x21
        mov     cx, [di+4]              // BlockLength
        mov     bp, [di+6]              // LineCount
        mov     dx, BLOCK
        mov     ah, 0x3F
        int     0x21
        mov     si, BLOCK
        add     si, bp
        mov     word ptr [lengthAt], BLOCK
        ret

// Expands the next encoded line of the block into DI.
// In: SI at its codes, [lengthAt] at its length byte. Out: SI past it, DI
// past the text, [lengthAt] advanced.
expand_next:
        mov     bx, [lengthAt]
        inc     word ptr [lengthAt]
        mov     cl, [bx]
        xor     ch, ch
expand:                                 // In: SI codes, CX their bytes, DI out.
        jcxz    9f
        lodsb
        dec     cx
        cmp     al, 0x80
        jb      1f
        cmp     al, 0xFB
        jbe     2f
        cmp     al, 0xFC
        je      3f
        cmp     al, 0xFF
        je      4f
        mov     dx, cx                  // FD, FE: count, character
        lodsb
        mov     cl, al
        xor     ch, ch
        lodsb
        rep     stosb
        mov     cx, dx
        sub     cx, 2
        jmp     expand
1:      stosb
        jmp     expand
2:      sub     al, 0x80                // a blank and a character
        mov     ah, al
        mov     al, ' '
        stosw
        jmp     expand
3:      movsb
        dec     cx
        jmp     expand
4:      mov     dx, cx                  // FF: count blanks
        lodsb
        mov     cl, al
        xor     ch, ch
        mov     al, ' '
        rep     stosb
        mov     cx, dx
        dec     cx
        jmp     expand
9:      ret

// ---------------------------------------------------------------------------
// R: redraw

job_redraw:
        mov     ax, 1
        call    read_block
        mov     di, LINES               // line k at LINES + k * 160: its
        xor     dx, dx                  // length word, then its text
1:      cmp     dx, bp
        jae     2f
        push    dx
        push    di
        add     di, 2
        call    expand_next
        pop     bx
        mov     ax, di
        sub     ax, bx
        sub     ax, 2
        mov     [bx], ax
        mov     di, bx
        add     di, LINE_ROOM
        pop     dx
        inc     dx
        jmp     1b
2:      call    find_video
        mov     es, [videoSeg]
        xor     bp, bp                  // redraws done
redraw_loop:
        cmp     bp, [count]
        jae     redraw_end
        mov     si, offset label
        mov     di, 62 * 2
        mov     cx, 18
        mov     ah, 0x70
        call    put_cells
        mov     si, LINES
        test    bp, 1
        jz      1f
        add     si, 22 * LINE_ROOM
1:      mov     di, 160
        mov     bx, 23
row_loop:
        push    si
        mov     cx, [si]
        add     si, 2
        cmp     cx, 80
        jbe     1f
        mov     cx, 80
1:      mov     dx, 80
        sub     dx, cx
        mov     ah, 0x07
        call    put_cells
        mov     cx, dx
        mov     si, offset blanks80
        call    put_cells
        pop     si
        add     si, LINE_ROOM
        dec     bx
        jnz     row_loop
        inc     bp
        jmp     redraw_loop
redraw_end:
        push    ds
        pop     es
        jmp     done

// Writes CX cells at ES:DI from the characters at SI with attribute AH.
put_cells:
        jcxz    9f
        cmp     byte ptr [snow], 0
        jne     2f
1:      lodsb
        stosw
        loop    1b
9:      ret
2:      push    dx                      // one cell per horizontal retrace
        push    bx
        mov     dx, 0x3DA
3:      lodsb
        mov     bl, al
4:      in      al, dx
        test    al, 1
        jnz     4b
        cli
5:      in      al, dx
        test    al, 1
        jz      5b
        mov     al, bl
        stosw
        sti
        loop    3b
        pop     bx
        pop     dx
        ret

// B000h when the BIOS says the CRT controller is at 3B4h, else B800h; snow
// when the EGA information call goes unanswered on a colour adapter.
find_video:
        push    es
        mov     ax, 0x40
        mov     es, ax
        mov     al, es:[0x63]
        pop     es
        cmp     al, 0xB4
        jne     1f
        mov     word ptr [videoSeg], 0xB000
        ret
1:      push    bx
        push    bp
        mov     word ptr [videoSeg], 0xB800
        mov     ax, 0x1200
        mov     bx, 0x0010
        int     0x10
        cmp     bl, 0x10
        jne     2f
        mov     byte ptr [snow], 1
2:      pop     bp
        pop     bx
        ret

// ---------------------------------------------------------------------------
// S: search

job_search:
        mov     di, offset fold         // the case table: a-z to A-Z
        xor     al, al
1:      mov     ah, al
        sub     ah, 'a'
        cmp     ah, 25
        mov     ah, al
        ja      2f
        sub     ah, 0x20
2:      mov     [di], ah
        inc     di
        inc     al
        jnz     1b
        mov     word ptr [page], 0
search_page:
        mov     ax, [page]
        cmp     ax, [count]
        jae     search_end
        inc     ax
        mov     [page], ax
        call    read_block
search_line:
        test    bp, bp
        jz      search_page
        dec     bp
        mov     ah, 0x01                // one poll a line; keys stay
        int     0x16
        mov     di, OUTLINE
        call    expand_next
        push    si
        call    scan
        pop     si
        jmp     search_line
search_end:
        jmp     done

// Scans OUTLINE .. DI for the search text, folding case through the table.
scan:
        mov     cx, di
        sub     cx, OUTLINE
        sub     cx, patternLength - 1
        jbe     9f
        mov     si, OUTLINE
        mov     bx, offset fold
        mov     dl, [pattern]
1:      lodsb
        xlat
        cmp     al, dl
        je      3f
2:      loop    1b
9:      ret
3:      push    si
        push    cx
        mov     di, offset pattern + 1
        mov     cx, patternLength - 1
4:      lodsb
        xlat
        cmp     al, [di]
        jne     5f
        inc     di
        loop    4b
        pop     cx                      // a hit: not in this benchmark's text
        pop     si
        ret
5:      pop     cx
        pop     si
        jmp     2b

// ---------------------------------------------------------------------------
// P: print

job_print:
        mov     dx, offset outName
        xor     cx, cx
        mov     ah, 0x3C
        int     0x21
        mov     [output], ax
        mov     ax, [TRAILER+94]        // PrintMargin: margin - 1 blanks
        cmp     ax, 1
        jge     1f
        mov     ax, 1
1:      dec     ax
        mov     [marginBlanks], ax
        mov     word ptr [page], 0
print_page:
        mov     ax, [page]
        cmp     ax, [count]
        jae     print_end
        inc     ax
        mov     [page], ax
        call    read_block
print_line:
        test    bp, bp
        jz      print_feed
        dec     bp
        mov     ah, 0x01
        int     0x16
        mov     di, OUTLINE
        mov     cx, [marginBlanks]
        mov     al, ' '
        rep     stosb
        call    expand_next
1:      cmp     di, OUTLINE             // trailing blanks and NULs go
        je      2f
        mov     al, [di-1]
        cmp     al, ' '
        je      3f
        test    al, al
        jnz     2f
3:      dec     di
        jmp     1b
2:      mov     ax, 0x0A0D
        stosw
        mov     cx, di
        mov     dx, OUTLINE
        sub     cx, dx
        push    si
        mov     bx, [output]
        mov     ah, 0x40
        int     0x21
        pop     si
        jmp     print_line
print_feed:
        mov     dx, offset formFeed
        mov     cx, 1
        mov     bx, [output]
        mov     ah, 0x40
        int     0x21
        jmp     print_page
print_end:
        mov     bx, [output]
        mov     ah, 0x3E
        int     0x21
        jmp     done

// ---------------------------------------------------------------------------
// M: the main menu

job_menu:
        call    find_video
        mov     al, [snow]
        push    ds                      // save the screen
        mov     ds, [videoSeg]
        xor     si, si
        mov     di, SAVED
        call    copy_screen
        pop     ds
        mov     es, [videoSeg]
        xor     di, di                  // 25 background rows
        mov     bx, 25
1:      mov     si, offset blanks80
        mov     cx, 80
        mov     ah, [TRAILER+102]       // BackgroundAttr
        call    put_cells
        dec     bx
        jnz     1b
        mov     di, (5 * 80 + 20) * 2   // the box: 15 rows of 40 cells
        mov     bx, 15
2:      push    di
        mov     si, offset blanks80
        mov     cx, 40
        mov     ah, 0x70
        call    put_cells
        pop     di
        add     di, 160
        dec     bx
        jnz     2b
        mov     di, (7 * 80 + 23) * 2   // the title and the four choices
        mov     si, TRAILER+14
        mov     cx, 35
        call    put_cells
        mov     bx, 4
3:      add     di, 320 - 70
        mov     si, offset choice
        mov     cx, 35
        call    put_cells
        dec     bx
        jnz     3b
        push    ds
        pop     es
        mov     al, [snow]              // the screen back
        mov     es, [videoSeg]
        mov     si, SAVED
        xor     di, di
        call    copy_screen
        push    ds
        pop     es
        jmp     done

// Copies the 2,000 cells of a screen from DS:SI to ES:DI; when AL is not 0,
// each inside a horizontal retrace of its own with interrupts off.
copy_screen:
        mov     cx, 2000
        test    al, al
        jnz     1f
        rep     movsw
        ret
1:      mov     dx, 0x3DA
2:      in      al, dx
        test    al, 1
        jnz     2b
        cli
3:      in      al, dx
        test    al, 1
        jz      3b
        movsw
        sti
        loop    2b
        ret

// ---------------------------------------------------------------------------
// Data

job:            .byte 0
snow:           .byte 0
                .balign 2
name:           .word 0
count:          .word 0
handle:         .word 0
output:         .word 0
page:           .word 0
lengthAt:       .word 0
marginBlanks:   .word 0
videoSeg:       .word 0xB800
label:          .ascii "Page 1 of 100     "
pattern:        .ascii "NOWHERE IN THE TEXT"
patternEnd:
choice:         .ascii "1) - View Document                 "
outName:        .asciz "OUT.TXT"
formFeed:       .byte 12
blanks80:       .fill 80, 1, ' '
fold:           .fill 256, 1, 0
