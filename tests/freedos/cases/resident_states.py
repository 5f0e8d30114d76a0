# The rows of tests/data/resident_states.txt under a real DOS kernel: the
# foreground states that the host test runs against the model of the
# handlers and the DOSBox case against the shipped ones (TSRPROBE S with
# DOS's InDOS and critical-error bytes as given, then its call), here with
# the kernel's own InDOS, INT 28h and function 08h: the pop-up opens its
# menu or the request lapses, and none comes once the bytes are cleared;
# the program then reads "x". Also the end through INT 21h function 00h
# with AL = 3 while the copy is resident.
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc  # noqa: E402

pc = Pc('resident_states')
pc.put('TSRPROBE.COM', os.environ['TSRPROBE_COM'])
pc.pack('DOC.EXE', 'small.txt', '--title', 'Pop-up Test', '--lines-per-page', '20')
rows = []
with open(os.path.join(os.path.dirname(os.environ['DOS_DATA']), 'resident_states.txt')) as f:
    for line in f:
        words = line.split()
        if words and not words[0].startswith('#'):
            rows.append(words)
if not rows:
    pc.fatal('resident_states.txt holds no row')
pc.boot()

pc.command('DOC.EXE TSR:1 >NUL')
pc.expect_rc(0, 'the install')
pc.command('TSRPROBE Q')
pc.expect_rc(3, 'TSRPROBE Q')
for n, (name, indos, criterr, call, popup) in enumerate(rows, 1):
    pc.log('row %d: %s' % (n, name))
    pc.command('CLS')
    pc.command('TSRPROBE S %s %s %s >ST%d.TXT' % (indos, criterr, call[0].upper(), n))
    time.sleep(1)  # the program shows nothing: a second lets it start
    pc.keys('ctrl-alt-d')
    if popup == 'yes':
        pc.expect_screen('resident_menu.txt')
        pc.keys('4')
    else:
        pc.expect_no_text('Enter Selection:', 3)
    pc.keys('x')
    # A request still pending would pop up now, and the prompt not come.
    pc.prompt()
    pc.expect_rc(0, 'row %s' % name)
    # DOS function 08h gives the character alone.
    pc.expect_file('ST%d.TXT' % n, b'0078\r\n' if call == 'console' else b'2D78\r\n')
pc.end()
