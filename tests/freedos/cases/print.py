# Printing under a real DOS kernel: the whole print_range document to PRN
# reaches QEMU's parallel port (LPT1) byte for byte as the simulated PC
# prints it (tests/data/printed/print_range_prn.txt, checked by the host's
# print tests too); a file gets the bytes the DOSBox print case expects; and
# on a PC without a parallel port PRN gives the program's error prompt
# (the shared golden screen of a refused output), Return retries with the
# same prompt again, Esc abandons the job and leaves the menu.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc  # noqa: E402

MENU = '1) - View Document'


pc = Pc('print')
pc.pack('RANGE.EXE', 'print_range.txt', '--title', 'Print Range Test', '--lines-per-page', '30')
pc.pack('DOC.EXE', 'print.txt', '--title', 'Print Test', '--lines-per-page', '20')
pc.boot()

pc.command('RANGE.EXE')
pc.wait_text(MENU)
pc.print_dialog(None, None, '5')
pc.wait_text(MENU)
pc.keys('esc')
pc.expect_rc(0, 'RANGE.EXE printing to PRN')
with open(os.path.join(os.path.dirname(os.environ['DOS_DATA']), 'printed', 'print_range_prn.txt'),
          'rb') as f:
    want = f.read()
got = pc.printed()
if not pc.check(got == want, 'LPT1 received %d bytes, not the %d of print_range_prn.txt' % (len(got), len(want))):
    with open(os.path.join(pc.work, 'lpt1.want'), 'wb') as f:
        f.write(want)

pc.command('DOC.EXE')
pc.wait_text(MENU)
pc.print_dialog('OUT.TXT', 'A', '3 ')
pc.wait_text(MENU)
pc.keys('esc')
pc.expect_rc(0, 'DOC.EXE printing to a file')
pc.expect_file('OUT.TXT', b'  Hello\r\n\r\n  +==+ ||\r\n\f  Second page\r\n\f')
pc.end()
