# A pop-up over a program at work on a file, under a real DOS kernel:
# TSRPROBE R writes and reads back FILEIO.DAT through one handle, round
# after round; the hot key pops the viewer up between its DOS calls, and
# the pop-up prints the document to a file of its own while that program's
# file stays open, and then to PRN. Afterwards the program read back every
# byte as it wrote it, its file holds exactly its records, the pop-up's file
# and LPT1 the printed document.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc  # noqa: E402

pc = Pc('resident_io')
pc.put('TSRPROBE.COM', os.environ['TSRPROBE_COM'])
pc.pack('DOC.EXE', 'print.txt', '--title', 'Print Test', '--lines-per-page', '20')
pc.boot()

pc.command('DOC.EXE TSR:1 >NUL')
pc.expect_rc(0, 'the install')
pc.command('CLS')
pc.command('TSRPROBE R')
pc.wait_text('FILEIO')
pc.keys('ctrl-alt-d')
pc.wait_text('Enter Selection:')
pc.print_dialog('POPUP.TXT', 'A', '3 ')
# And to PRN through the real parallel port (INT 17h hooked by the copy):
# the dialog offers PRN and the IBM set again, and the margin kept.
pc.wait_text('Enter Selection:')
pc.print_dialog()
pc.wait_text('Enter Selection:')
pc.keys('4')
pc.wait_text('FILEIO')
# The program goes on with its rounds; a key ends them.
# Its line is read once the prompt is back: the whole line written by then.
pc.keys('x')
pc.prompt()
line = next((r for r in pc.text() if r.startswith('rounds ')), '(no rounds line)')
pc.log('TSRPROBE R: %s' % line)
pc.check(line.endswith(' bad 0000'), 'the program read back bytes it did not write: %s' % line)
records = bytes(((r * 7) + i) & 0xFF for r in range(64) for i in range(128))
pc.check(pc.file('FILEIO.DAT') == records, 'FILEIO.DAT does not hold the records written')
pc.expect_file('POPUP.TXT', b'  Hello\r\n\r\n  +==+ ||\r\n\f  Second page\r\n\f')
printed = b'  Hello\r\n\r\n  \xc9\xcd\xcd\xbb \xb0\xdb\r\n\f  Second page\r\n\f'
pc.check(pc.printed() == printed, 'LPT1 received %r from the pop-up' % pc.printed())
pc.end()
