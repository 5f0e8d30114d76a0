# The resident pop-up under a real DOS kernel, keys pressed through the
# keyboard controller: installed with TSR:1 (a second copy refused), popped
# up at the DOS prompt, over a program waiting in INT 16h (menu, viewer a
# page on, F10, the hot key again opening the same view, the interrupted
# screen given back byte for byte), over one waiting in INT 21h function 08h
# (InDOS set, the kernel issuing INT 28h), over a busy loop and over the same
# loop behind a key interrupt's handler that lets ticks in (the pop-up after
# its end); the hot key with Shift as well passed on; no pop-up while DOS
# shows its critical-error prompt (an empty B:), nor afterwards (the request
# lapsed); removal refused while DOSTEST is hooked above the copy, then
# removal with the eleven vectors and the free memory exactly as before the
# install, the hot key an ordinary key again. With FREEDOS_XMS=1 the same on
# HimemX and DOS=HIGH.
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc, RESIDENT_ID  # noqa: E402

MENU = 'Enter Selection:'


def waiting_program(wait, message):
    """A .COM that writes MESSAGE, puts the cursor at row 12, column 41 (the
    DOSBox case's screen leaves it there) and waits for one key with WAIT
    (the bytes of the call). Run it on a clear screen: the next prompt comes
    on the row below the cursor."""
    code = (b'\xba\x15\x01' + b'\xb4\x09\xcd\x21' +             # message
            b'\xb4\x02\xb7\x00\xba\x28\x0b\xcd\x10' +            # cursor
            wait + b'\xc3')
    assert len(code) == 0x15
    return code + message.encode('ascii') + b'\r\n$'


pc = Pc('resident', drive_b=True)
pc.put('TSRPROBE.COM', os.environ['TSRPROBE_COM'])
pc.put('DOSTEST.COM', os.environ['DOSTEST_COM'])
pc.put('EMPTY.SCR', b'; nothing: DOSTEST only hooks INT 16h\r\n')
pc.put('WAIT16.COM', waiting_program(b'\xb4\x00\xcd\x16', 'waiting in INT 16h'))
pc.put('WAIT08.COM', waiting_program(b'\xb4\x08\xcd\x21', 'waiting in INT 21h 08h'))
pc.pack('DOC.EXE', 'small.txt', '--title', 'Pop-up Test', '--lines-per-page', '20')
pc.boot()

if pc.xms:
    pc.command('A:\\MEM >MEM.TXT')
    mem = pc.file('MEM.TXT') or b''
    pc.check(b'resident in the high memory area' in mem, 'DOS is not in the HMA: %r' % mem)
pc.command('TSRPROBE V >V1.TXT')
pc.command('DOC.EXE TSR:1')
pc.expect_rc(0, 'the install')
pc.command('TSRPROBE V >V2.TXT')
pc.command('DOC.EXE TSR:3 >SECOND.TXT')
pc.expect_rc(1, 'a second copy')
pc.expect_file('SECOND.TXT', RESIDENT_ID + b'\r\nTSR is already installed.\r\n')

# At the prompt.
pc.command('CLS')
pc.prompt()
before = pc.screen()
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_menu.txt')
pc.keys('4')
pc.wait_same(before, 'the prompt after the pop-up')

# Over INT 16h: menu, viewer a page on, F10; the hot key again, the same
# view; the interrupted screen and cursor back each time.
pc.command('CLS')
pc.command('WAIT16')
pc.wait_text('waiting in INT 16h')
pc.wait_cursor(12, 41)
before = pc.screen()
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_menu.txt')
pc.keys('1', 'pgdn')
pc.expect_screen('resident_viewer.txt')
pc.keys('f10')
pc.wait_same(before, 'the screen of the program waiting in INT 16h after F10')
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_viewer_again.txt')
pc.keys('f10')
pc.wait_same(before, 'the screen of the program waiting in INT 16h after the second F10')
pc.keys('ret')
pc.prompt()

# Over INT 21h function 08h: InDOS is set while DOS waits, and the pop-up
# comes from its INT 28h. The viewer is where F10 left it; Esc, then "4".
pc.command('CLS')
pc.command('WAIT08')
pc.wait_text('waiting in INT 21h 08h')
pc.wait_cursor(12, 41)
before = pc.screen()
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_viewer_again.txt')
pc.keys('esc')
pc.expect_screen('resident_menu.txt')
pc.keys('4')
pc.wait_same(before, 'the screen of the program waiting in INT 21h 08h')
pc.keys('ret')
pc.prompt()

# Over a busy loop without any call: the pop-up comes at a tick, its menu
# left with "4", then "x" ends the loop, which writes the key it read. The
# loop shows nothing: a second lets it start.
def pop_up_over_loop(mode, output):
    command = 'TSRPROBE S 0 0 %s' % mode
    pc.command('%s >%s' % (command, output))
    time.sleep(1)
    pc.keys('ctrl-alt-d')
    pc.expect_screen('resident_menu.txt')
    pc.keys('4')
    pc.wait_text(command)
    pc.keys('x')
    pc.prompt()
    pc.expect_file(output, b'2D78\r\n')


pop_up_over_loop('L', 'BUSY.TXT')
# The same loop with a keyboard handler in front that lets timer ticks in
# before it ends its interrupt: the hot key's request comes due inside a key
# interrupt, and the pop-up must wait for its end (inside it, the keyboard
# would stay blocked under the pop-up's menu).
pop_up_over_loop('N', 'SLOW.TXT')

# Ctrl+Alt+Shift+D is not the hot key: the program reads it.
pc.command('TSRPROBE K >K1.TXT')
time.sleep(1)
pc.keys('ctrl-alt-shift-d')
pc.prompt()
pc.expect_file('K1.TXT', b'2000\r\n')

# DOS's critical-error prompt: no pop-up while it shows, none after it.
pc.command('DIR B:')
pc.wait_text('(F)ail')
pc.keys('ctrl-alt-d')
pc.expect_no_text(MENU, 3)
pc.keys('f')
pc.prompt()
pc.expect_no_text(MENU, 3)

# Removal refused under DOSTEST's INT 16h hook: the message, the menu again.
pc.command('DOSTEST EMPTY.SCR')
pc.prompt()
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_menu.txt')
pc.keys('3')
pc.expect_screen('resident_remove_refused.txt')
pc.keys('ret')
pc.expect_screen('resident_menu.txt')
pc.keys('4')
pc.prompt()
pc.command('DOSTEST /W')
pc.expect_rc(0, 'DOSTEST /W unloading the helper')

# Removal: "3", any key; then the hot key is an ordinary key.
pc.keys('ctrl-alt-d')
pc.expect_screen('resident_menu.txt')
pc.keys('3')
pc.wait_text('Press')
pc.keys('ret')
pc.prompt()
pc.command('TSRPROBE V >V3.TXT')
pc.command('TSRPROBE K >K2.TXT')
time.sleep(1)
pc.keys('ctrl-alt-d')
pc.prompt()
pc.expect_file('K2.TXT', b'2000\r\n')

v1, v2, v3 = (pc.file(n).decode('ascii').split('\r\n') for n in ('V1.TXT', 'V2.TXT', 'V3.TXT'))
pc.check(len({line.split(':')[0] for line in v2[:11]}) == 1,
         'the eleven vectors do not all point at the resident copy: %s' % v2[:11])
pc.check(v1 != v2, 'the install changed no vector')
pc.check(v1 == v3, 'vectors or free memory differ after the removal: %s against %s' % (v3, v1))
free_before = int(v1[11].split()[1], 16)
free_resident = int(v2[11].split()[1], 16)
pc.log('free memory: %d paragraphs before the install, %d while resident: footprint %d paragraphs '
       '(%d bytes)' % (free_before, free_resident, free_before - free_resident,
                      (free_before - free_resident) * 16))
pc.end()
