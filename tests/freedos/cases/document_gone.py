# A critical error from the viewer's own work: the document runs from B:,
# and its diskette is taken out while it is on view. The page read that End
# asks for meets "drive not ready"; the program's handler answers it, so no
# DOS prompt shows, and the program goes on (the page's own lines cannot
# show). With the diskette back, Home reads the first pages again as they
# are.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc  # noqa: E402

pc = Pc('document_gone', drive_b=True)
# Pages enough that DOS's buffers do not hold the whole file.
text = os.path.join(pc.work, 'pages.txt')
with open(text, 'w') as f:
    for page in range(1, 101):
        for line in range(1, 41):
            f.write('Page %d line %d %s\n' % (page, line, '=' * ((page + line) % 50)))
pc.pack('DOC.EXE', text, '--title', 'Removed Disk', '--lines-per-page', '40')
pc.boot()

pc.insert_b()
pc.command('COPY DOC.EXE B:')
pc.command('B:DOC.EXE')
pc.wait_text('1) - View Document')
pc.keys('1')
pc.wait_text('Page 1 line 23')
pc.eject_b()
pc.keys('end')
snap = pc.wait_text('Page  100 of 100')
rows = pc.rows(snap)
pc.check(not any('(F)ail' in r or 'Abort' in r for r in rows), 'DOS showed its critical-error prompt')
pc.check(not any(r.startswith('Page 100 line') for r in rows[1:24]),
         'lines of page 100 showed, though the diskette was out: %s' % rows)
# What shows in their place is not checked yet: the first page's lines,
# under page 100's title, an open fault. They do not come from a read that
# reported the critical error (such a block is blanked): DOS, told to
# ignore the error, seemingly goes on and hands over other sectors
# without reporting one.
pc.log('rows 2-4 with the diskette out: %s' % rows[1:4])
pc.insert_b()
pc.keys('home')
pc.wait_text('Page 1 line 23')
pc.keys('esc', '4')
pc.expect_rc(0, 'B:DOC.EXE')
pc.end()
