# The viewer under a real DOS kernel, against the golden screens the DOSBox
# cases and the host tests share: the identification line on redirected
# standard output, the main menu (35-letter titles, the notice for a choice
# the document does not allow), the viewer (PgDn, End, Home, Tab, the colour
# keys, the view kept across the menu), the search (a hit, nothing more, the
# view back, the page prompt), and the exit with code 0 giving back the DOS
# screen and cursor byte for byte, from a viewer without a menu and from the
# menu's "4".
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
# The documents of the DOSBox menu case.
titles = ['--title', 'A Title Line Of Exactly 35 Letters.', '--subtitle', 'Second Title, Thirty-Five Long Text',
          '--lines-per-page', '20']
pc.pack('TITLES.EXE', 'small.txt', *titles)
pc.pack('NOPRINT.EXE', 'small.txt', *titles, '--no-print')
pc.pack('BARE.EXE', 'small.txt', *titles, '--no-print', '--no-resident')
# The DOS screen before and after: WAIT16 writes a line, puts the cursor at
# row 12, column 41 and waits for a key; KEYWAIT waits for one and writes
# nothing, so that the screen the programs left stays.
pc.put('WAIT16.COM', b'\xba\x15\x01\xb4\x09\xcd\x21\xb4\x02\xb7\x00\xba\x28\x0b\xcd\x10\xb4\x00\xcd\x16\xc3'
       b'written before the document ran\r\n$')
pc.put('KEYWAIT.COM', b'\xb4\x00\xcd\x16\xc3')
pc.put('RESTORE.BAT', b'@ECHO OFF\r\nCLS\r\nWAIT16\r\nBARE.EXE >NUL\r\nKEYWAIT\r\nTITLES.EXE >NUL\r\nKEYWAIT\r\n')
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

pc.command('TITLES.EXE')
pc.expect_screen('menu_titles35.txt')
pc.keys('5', 'ret', 'x')
pc.keys('4')
pc.expect_rc(0, 'TITLES.EXE')
pc.command('NOPRINT.EXE')
pc.expect_screen('menu_titles35.txt')
pc.keys('2')
pc.expect_screen('menu_disabled.txt')
pc.keys('ret')
pc.expect_screen('menu_titles35.txt')
pc.keys('4')
pc.expect_rc(0, 'NOPRINT.EXE')

pc.command('RESTORE')
pc.wait_text('written before the document ran')
pc.wait_cursor(12, 41)
before = pc.screen()
pc.keys('ret')
pc.expect_screen('menu_bare_viewer.txt')
pc.keys('esc')
pc.wait_same(before, 'the DOS screen after Esc in the viewer')
pc.keys('ret')
pc.expect_screen('menu_titles35.txt')
pc.keys('1', 'esc', '4')
pc.wait_same(before, 'the DOS screen after "4" in the menu')
pc.keys('ret')
pc.prompt()
pc.end()
