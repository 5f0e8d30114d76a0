# Printing under a real DOS kernel: the whole print_range document to PRN
# reaches QEMU's parallel port (LPT1) byte for byte as the simulated PC
# prints it (tests/data/printed/print_range_prn.txt, checked by the host's
# print tests too); F2 in the viewer at the end prints the last page to PRN
# with the same margin, the same bytes as that page there, and the view is
# the one before (the DOSBox F2 case's golden screen); a file gets the
# bytes the DOSBox print case expects.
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
with open(os.path.join(os.path.dirname(os.environ['DOS_DATA']), 'printed', 'print_range_prn.txt'),
          'rb') as f:
    want = f.read()
pc.wait_printed(len(want))
got = pc.printed()
pc.check(got == want, 'LPT1 received %r, not print_range_prn.txt' % got)
pc.keys('1', 'end')
pc.expect_screen('print_f2_end.txt')
pc.keys('f2')
last_page = want.split(b'\f')[2] + b'\f'
pc.wait_printed(len(want) + len(last_page))
pc.expect_screen('print_f2_end.txt')
got = pc.printed()[len(want):]
pc.check(got == last_page, 'F2 sent %r to LPT1, not the last page as printed before' % got)
pc.keys('esc', 'esc')
pc.expect_rc(0, 'RANGE.EXE printing to PRN')

pc.command('DOC.EXE')
pc.wait_text(MENU)
pc.print_dialog('OUT.TXT', 'A', '3 ')
pc.wait_text(MENU)
pc.keys('esc')
pc.expect_rc(0, 'DOC.EXE printing to a file')
pc.expect_file('OUT.TXT', b'  Hello\r\n\r\n  +==+ ||\r\n\f  Second page\r\n\f')
pc.end()
