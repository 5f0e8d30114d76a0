# The viewer under a real DOS kernel, against the golden screens the DOSBox
# cases and the host tests share: the identification line on redirected
# standard output, the main menu, the viewer (PgDn, End, Home, Tab, the
# colour keys, the view kept across the menu), the search (a hit, nothing
# more, the view back, the page prompt) and the exit with code 0.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc, RESIDENT_ID  # noqa: E402

pc = Pc('viewer')
# The documents of the DOSBox start, viewer and search cases.
pc.pack('DOC.EXE', 'small.txt', '--title', 'DOS Test Document', '--subtitle', 'selfdoc',
        '--lines-per-page', '20')
pc.pack('VIEW.EXE', 'viewer.txt', '--title', 'Viewer Test', '--subtitle', 'viewer',
        '--lines-per-page', '20', '--separator-rule')
pc.pack('FIND.EXE', 'small.txt', '--title', 'Search Test', '--lines-per-page', '20')
pc.boot()

pc.command('DOC.EXE >ID.OUT')
pc.expect_screen('start_menu.txt')
pc.keys('esc')
pc.expect_rc(0, 'DOC.EXE from the menu')
pc.expect_file('ID.OUT', RESIDENT_ID + b'\r\n')

pc.command('VIEW.EXE')
pc.wait_text('1) - View Document')
pc.keys('1')
pc.expect_screen('viewer_top.txt')
for key, golden in (('pgdn', 'viewer_pgdn.txt'), ('end', 'viewer_end.txt'), ('home', 'viewer_top.txt'),
                    ('tab', 'viewer_tab.txt'), ('shift-f', 'viewer_fore.txt'),
                    ('shift-b', 'viewer_back.txt')):
    pc.keys(key)
    pc.expect_screen(golden)
# Leaving for the menu keeps the top line, offset and colours.
pc.keys('esc')
pc.wait_text('1) - View Document')
pc.keys('1')
pc.expect_screen('viewer_back.txt')
pc.keys('esc', 'esc')
pc.expect_rc(0, 'VIEW.EXE')

pc.command('FIND.EXE')
pc.wait_text('1) - View Document')
pc.keys('1', 'f3')
pc.type('last\r')
pc.expect_screen('search_found.txt')
pc.keys('spc')
pc.expect_screen('search_none_left.txt')
pc.keys('ret')
pc.expect_screen('search_view_back.txt')
pc.keys('f1')
pc.type('1\r')
pc.expect_screen('search_page_jump.txt')
pc.keys('esc', 'esc')
pc.expect_rc(0, 'FIND.EXE')
pc.end()
