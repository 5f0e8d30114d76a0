# Print failures under a real DOS kernel, on a PC without a parallel port and
# with an empty second floppy drive:
# - PRN without a port: FreeDOS takes the bytes (the BIOS reports no error
#   for a missing port), so the job runs to its end and the menu comes back;
# - PRN with the BIOS's LPT1 at 378h but nothing there (the bus reads FFh:
#   out of paper, time-out): the program's error prompt, Return leaves it
#   up (the retry fails as fast as the message can be seen), Esc abandons
#   the job;
# - a file on the empty B:: a real critical error (drive not ready) reaches
#   the program's handler, which answers it, so no DOS prompt shows and the
#   program's own error prompt does; Return retries and meets it again (the
#   file was never created), Esc abandons the job and the menu comes back;
# - after the program, the same drive gives DOS's own prompt again: the
#   handler was given back.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from harness import Pc  # noqa: E402

MENU = '1) - View Document'
ERROR = 'ERROR writing to output device.    Return to Retry.  Esc to Quit.'


def dos_prompt_shows(pc):
    return any('Abort' in r or '(F)ail' in r for r in pc.text())


pc = Pc('print_errors', printer=False, drive_b=True)
# LPT378.COM: the BIOS's LPT1 port address (0040:0008) := 378h.
pc.put('LPT378.COM', b'\xb8\x40\x00\x8e\xc0\x26\xc7\x06\x08\x00\x78\x03\xc3')
pc.pack('DOC.EXE', 'print.txt', '--title', 'Print Test', '--lines-per-page', '20')
pc.boot()

pc.command('DOC.EXE')
pc.wait_text(MENU)
pc.print_dialog()
pc.wait_text(MENU)
pc.keys('esc')
pc.expect_rc(0, 'DOC.EXE printing to PRN without a port')

# LPT1 named at 378h, where nothing answers: the error prompt; Return
# retries into it again, Esc abandons the job.
pc.command('LPT378')
pc.command('DOC.EXE')
pc.wait_text(MENU)
pc.print_dialog()
pc.wait_text(ERROR)
pc.check(not dos_prompt_shows(pc), 'DOS showed its critical-error prompt for the printer')
pc.keys('ret')
pc.wait_text(ERROR)
pc.keys('esc')
pc.wait_text(MENU)

pc.print_dialog('B:OUT.TXT')
pc.wait_text(ERROR)
pc.check(not dos_prompt_shows(pc), 'DOS showed its critical-error prompt over the program')
# A retry meets the same prompt, even with a diskette in the drive now: the
# file was never created.
pc.keys('ret')
pc.insert_b()
pc.keys('ret')
pc.wait_text(ERROR)
pc.check(not dos_prompt_shows(pc), 'DOS showed its critical-error prompt on the retry')
pc.keys('esc')
pc.wait_text(MENU)
# Printed again, the job now writes the file.
pc.print_dialog('B:OUT.TXT')
pc.wait_text(MENU)
pc.keys('esc')
pc.expect_rc(0, 'DOC.EXE')
pc.check(pc.file_b('OUT.TXT') == b'Hello\r\n\r\n\xc9\xcd\xcd\xbb \xb0\xdb\r\n\fSecond page\r\n\f',
         'B:OUT.TXT does not hold the document printed')

# With the program ended and the diskette taken out, DOS's own handler
# answers again.
pc.eject_b()
pc.command('DIR B:')
pc.wait_text('(F)ail')
pc.keys('f')
pc.prompt()
pc.end()
