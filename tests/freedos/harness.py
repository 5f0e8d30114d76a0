# The FreeDOS end-to-end harness: imported by each case in tests/freedos/cases/.
#
# A case boots a FreeDOS floppy in QEMU (TCG, headless), types at its prompt
# and presses keys through the emulated keyboard controller (QMP send-key,
# so hot keys reach INT 09h as on a PC), and looks at the screen (page 0 of
# video memory and the BIOS data area read with pmemsave, in the form of
# DOSTEST's snapshots), at LPT1's bytes (-parallel file:) and at the files
# the programs left on C: (read back with mtools after DOS's buffers are
# flushed).
#
#   pc = Pc(name, **options)   a new temp folder; options: printer (LPT1
#                              present, default on), drive_b (an empty
#                              second floppy drive), xms (HIMEMX.EXE and
#                              DOS=HIGH; default FREEDOS_XMS=1)
#   pc.pack(NAME, TEXT, *opt)  selfdoc pack TEXT -o C:\NAME [opt..]
#   pc.put(NAME, DATA)         C:\NAME with DATA (bytes) or a host file's
#                              contents (a path)
#   pc.boot()                  A: (the kernel's floppy with our CONFIG.SYS
#                              and AUTOEXEC.BAT), C: (a fresh FAT16 disk with
#                              the files), QEMU started, its DOS prompt
#   pc.command(LINE)           waits for the prompt, types LINE and Return
#   pc.prompt()                waits for the prompt ("C:\>" with the cursor
#                              behind it at the end of its row)
#   pc.exit_code()             the last command's exit code ("0".."31", "32+")
#   pc.expect_rc(N, WHAT)      it is N
#   pc.type(TEXT)              the text as key presses
#   pc.keys(KEY..)             named keys ("esc", "pgdn", "f10",
#                              "ctrl-alt-d"; any QEMU key code joined by -)
#   pc.screen()                the screen now, as a snapshot (4,006 bytes)
#   pc.text()                  the screen's 25 rows as text
#   pc.wait_text(TEXT)         waits until TEXT shows on the screen
#   pc.expect_screen(GOLDEN)   waits until the screen equals
#                              tests/data/screens/GOLDEN (fails with a diff
#                              after the timeout); SELFDOC_UPDATE_GOLDEN=1
#                              writes it from the first stable screen
#   pc.expect_no_text(TEXT, SECONDS)
#                              TEXT does not show for that long
#   pc.wait_same(SNAP, WHAT)   waits until the screen is SNAP again
#   pc.wait_cursor(ROW, COL)   waits for the cursor there (1-based)
#   pc.file(NAME)              C:\NAME's bytes (flushes DOS's buffers first;
#                              None when there is no such file)
#   pc.expect_file(NAME, DATA) C:\NAME holds exactly DATA
#   pc.insert_b()              a blank diskette into the empty drive B:
#                              (the same one again after pc.eject_b())
#   pc.eject_b()               and out again
#   pc.file_b(NAME)            B:NAME's bytes, as pc.file
#   pc.printed()               the bytes that reached LPT1 so far
#   pc.wait_printed(N)         waits until N bytes have
#   pc.print_dialog(FIELD..)   the viewer's "2", the print dialog's fields
#                              typed (None: as offered), confirmed
#   pc.check(COND, WHAT)       records a failure unless COND
#   pc.end()                   quits QEMU, exit status of the case
#
# Environment: SELFDOC_FREEDOS_IMAGES (the folder with the boot floppies;
# default ../shared/freedos beside the repository: without it the case says
# so and is skipped); set by CTest: FREEDOS_KERNEL (fd2042 or fd2040),
# FREEDOS_XMS (1: HimemX and DOS=HIGH), DOSTEST_COM, TSRPROBE_COM,
# SNAPSHOT_TEXT, DOS_DATA, DOS_SCREENS, SELFDOC_BIN, QEMU (default
# qemu-system-i386); FREEDOS_TIMEOUT (seconds a wait may take, default 60),
# SELFDOC_KEEP_DOS=1 keeps the temp folder.

import atexit
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for this lane

# The viewer's identification line (ResidentId in src/app/program_start.cpp).
RESIDENT_ID = b'SELFDOC Viewer 0.1 - self-displaying document, 80386+ and DOS 3.0+  (c) 2026'

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))

# The C: disk: 32 MiB, one FAT16 partition from sector 63 (16 heads, 63
# sectors a track).
DISK_BYTES = 32 * 1024 * 1024
PART_START = 63
MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')

# Characters as US keyboard key codes: (QEMU key code, with shift).
_PLAIN = {' ': 'spc', '.': 'dot', ',': 'comma', ';': 'semicolon', '\\': 'backslash',
          '/': 'slash', '-': 'minus', '=': 'equal', "'": 'apostrophe', '[': 'bracket_left',
          ']': 'bracket_right', '`': 'grave_accent', '\r': 'ret', '\n': 'ret'}
_SHIFTED = {':': 'semicolon', '>': 'dot', '<': 'comma', '_': 'minus', '+': 'equal',
            '"': 'apostrophe', '?': 'slash', '|': 'backslash', '!': '1', '@': '2', '#': '3',
            '$': '4', '%': '5', '^': '6', '&': '7', '*': '8', '(': '9', ')': '0'}
_NAMES = {'enter': 'ret', 'return': 'ret', 'space': 'spc', 'bksp': 'backspace',
          'ins': 'insert', 'del': 'delete'}


def _char_key(c):
    if c.isdigit() or ('a' <= c <= 'z'):
        return [c]
    if 'A' <= c <= 'Z':
        return ['shift', c.lower()]
    if c in _PLAIN:
        return [_PLAIN[c]]
    if c in _SHIFTED:
        return ['shift', _SHIFTED[c]]
    raise ValueError('no key for %r' % c)


def _die_with_parent():
    # In QEMU's process before it starts: a case killed by CTest's timeout
    # takes its QEMU with it (PR_SET_PDEATHSIG).
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)


def skip_without_images():
    images = os.environ.get('SELFDOC_FREEDOS_IMAGES') or os.path.normpath(os.path.join(REPO, '..', 'shared', 'freedos'))
    kernel = os.environ.get('FREEDOS_KERNEL', 'fd2042')
    image = os.path.join(images, kernel + '.img')
    if not os.path.isfile(image):
        print('SKIPPED: no FreeDOS boot floppy %s (set SELFDOC_FREEDOS_IMAGES)' % image)
        sys.exit(SKIP)
    return images, kernel


class Pc:
    def __init__(self, name, printer=True, drive_b=False, xms=None):
        self.images, self.kernel = skip_without_images()
        if xms is None:
            xms = os.environ.get('FREEDOS_XMS') == '1'
        self.name = name + ('.xms' if xms else '')
        self.printer = printer
        self.drive_b = drive_b
        self.xms = xms
        self.failures = 0
        self.timeout = float(os.environ.get('FREEDOS_TIMEOUT', '60'))
        self.qemu = os.environ.get('QEMU', 'qemu-system-i386')
        for tool in (self.qemu, 'mcopy', 'mkfs.fat'):
            if not shutil.which(tool):
                self.fatal('%s is not installed: the FreeDOS tests need it '
                           '(apt-get install qemu-system-x86 mtools dosfstools)' % tool)
        for var in ('SNAPSHOT_TEXT', 'DOS_DATA', 'DOS_SCREENS'):
            if not os.environ.get(var):
                self.fatal('%s is not set (run the case through CTest)' % var)
        self.work = tempfile.mkdtemp(prefix='selfdoc-freedos-%s-%s.' % (name, self.kernel))
        self.files = {}
        self.proc = None
        self.qmp = None
        self.rc_count = 0
        self.data = os.environ['DOS_DATA']
        self.screens = os.environ['DOS_SCREENS']
        self.log('%s on %s' % (name, self.kernel))

    # ---- reports ------------------------------------------------------------

    def log(self, text):
        print(text, flush=True)

    def fatal(self, text):
        print('ERROR: %s' % text, file=sys.stderr, flush=True)
        self._stop()
        if getattr(self, 'work', None):
            print('the files of this case are kept in %s' % self.work, file=sys.stderr)
        sys.exit(1)

    def fail(self, text):
        print('FAILED: %s (%s): %s' % (self.name, self.kernel, text), file=sys.stderr, flush=True)
        self.failures += 1

    def check(self, cond, what):
        if not cond:
            self.fail(what)
        return cond

    # ---- the disks ----------------------------------------------------------

    def put(self, name, data):
        if isinstance(data, str):
            with open(data, 'rb') as f:
                data = f.read()
        self.files[name] = data

    def pack(self, name, text, *options):
        selfdoc = os.environ.get('SELFDOC_BIN', '')
        if not os.access(selfdoc, os.X_OK):
            self.fatal('the selfdoc command %r is not built (target selfdoc)' % selfdoc)
        out = os.path.join(self.work, name)
        # TEXT: a file of tests/data/texts, or a path.
        r = subprocess.run([selfdoc, 'pack', os.path.join(self.data, text), '-o', out] + list(options))
        if r.returncode != 0:
            self.fatal('selfdoc pack %s failed' % text)
        self.put(name, out)

    def _mtools(self, *args):
        r = subprocess.run(list(args), env=MTOOLS_ENV, capture_output=True)
        if r.returncode != 0:
            self.fatal('%s: %s' % (' '.join(args), r.stderr.decode(errors='replace').strip()))
        return r.stdout

    def _write_floppy(self):
        self.floppy = os.path.join(self.work, 'a.img')
        shutil.copyfile(os.path.join(self.images, self.kernel + '.img'), self.floppy)
        os.chmod(self.floppy, 0o644)
        config = ['SWITCHES=/F /N', 'SHELL=A:\\COMMAND.COM A:\\ /E:1024 /P']
        if self.xms:
            config = ['DEVICE=A:\\HIMEMX.EXE', 'DOS=HIGH'] + config
            self._copy_in(self.floppy, os.path.join(self.images, 'extra', 'HIMEMX.EXE'), 'HIMEMX.EXE')
        self._copy_text_in(self.floppy, 'CONFIG.SYS', config)
        self._copy_text_in(self.floppy, 'AUTOEXEC.BAT', ['@ECHO OFF', 'PROMPT $P$G', 'C:', 'CLS'])

    def _copy_in(self, image, path, name):
        self._mtools('mcopy', '-o', '-i', image, path, '::/' + name)

    def _copy_text_in(self, image, name, lines):
        path = os.path.join(self.work, name)
        with open(path, 'wb') as f:
            f.write(b''.join(l.encode('ascii') + b'\r\n' for l in lines))
        self._copy_in(image, path, name)

    def _write_disk(self):
        self.disk = os.path.join(self.work, 'c.img')
        with open(self.disk, 'wb') as f:
            f.truncate(DISK_BYTES)
            # The MBR's one partition: FAT16 reached by LBA (0Eh), active.
            sectors = DISK_BYTES // 512 - PART_START

            def chs(lba):
                c, rest = divmod(lba, 16 * 63)
                h, s = divmod(rest, 63)
                return bytes([h, (s + 1) | ((c >> 2) & 0xC0), c & 0xFF])

            entry = (b'\x80' + chs(PART_START) + b'\x0e' + chs(PART_START + sectors - 1) +
                     PART_START.to_bytes(4, 'little') + sectors.to_bytes(4, 'little'))
            f.seek(446)
            f.write(entry)
            f.seek(510)
            f.write(b'\x55\xaa')
        r = subprocess.run(['mkfs.fat', '-F', '16', '--offset', str(PART_START), '-h', str(PART_START),
                            '-n', 'SELFDOC', self.disk, str(sectors // 2)], capture_output=True)
        if r.returncode != 0:
            self.fatal('mkfs.fat: %s' % r.stderr.decode(errors='replace'))
        self.c_image = '%s@@%d' % (self.disk, PART_START * 512)
        self.put('RC.BAT', '\r\n'.join(self._rc_batch()).encode('ascii') + b'\r\n')
        # FLUSH.COM: INT 21h function 0Dh (disk reset: DOS writes its buffers).
        self.put('FLUSH.COM', b'\xb4\x0d\xcd\x21\xc3')
        for name, data in self.files.items():
            path = os.path.join(self.work, 'in-' + name)
            with open(path, 'wb') as f:
                f.write(data)
            self._copy_in(self.c_image, path, name)

    # RC N: "rc N = E" on the screen for the exit code E (0..31, or "32+") of
    # the command before. ERRORLEVEL n is true for n and above: from the top
    # down.
    @staticmethod
    def _rc_batch():
        lines = ['@ECHO OFF', 'IF ERRORLEVEL 32 GOTO CX']
        for n in range(31, -1, -1):
            lines.append('IF ERRORLEVEL %d GOTO C%d' % (n, n))
        lines += [':CX', 'ECHO rc %1 = 32+', 'GOTO E']
        for n in range(31, -1, -1):
            lines += [':C%d' % n, 'ECHO rc %%1 = %d' % n, 'GOTO E']
        return lines + [':E']

    # ---- QEMU ---------------------------------------------------------------

    def boot(self):
        self._write_floppy()
        self._write_disk()
        self.lpt = os.path.join(self.work, 'lpt1.bin')
        sock = os.path.join(self.work, 'qmp.sock')
        args = [self.qemu, '-accel', 'tcg', '-nodefaults', '-vga', 'std', '-display', 'none',
                '-m', '16', '-boot', 'a', '-no-reboot',
                # The keyboard controller as a real one behaves: a scan code
                # stays at port 60h for a millisecond after it is read, so
                # that a resident handler and the BIOS behind it both read
                # the same byte. Without this QEMU hands out the next queued
                # byte at once, and when the host is busy enough for key
                # events to queue up, every other one is lost (a Ctrl or Alt
                # release among them, the shift state stuck).
                '-global', 'i8042.kbd-throttle=on',
                '-drive', 'file=%s,if=floppy,index=0,format=raw' % self.floppy,
                '-drive', 'file=%s,if=virtio,format=raw' % self.disk,
                '-qmp', 'unix:%s,server=on,wait=off' % sock]
        if self.drive_b:
            args += ['-drive', 'if=floppy,index=1']
        if self.printer:
            args += ['-parallel', 'file:%s' % self.lpt]
        self.started = time.time()
        # QEMU goes with the case, however the case ends.
        atexit.register(self._stop)
        self.proc = subprocess.Popen(args, stdout=open(os.path.join(self.work, 'qemu.log'), 'wb'),
                                     stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        deadline = time.time() + self.timeout
        while not os.path.exists(sock):
            if self.proc.poll() is not None or time.time() > deadline:
                self.fatal('QEMU did not start; see %s/qemu.log' % self.work)
            time.sleep(0.05)
        self.qmp = socket.socket(socket.AF_UNIX)
        self.qmp.connect(sock)
        self.qmp_file = self.qmp.makefile('rw')
        self._answer()
        self._qmp('qmp_capabilities')
        self.prompt()
        self.log('booted to the prompt in %.1f s' % (time.time() - self.started))

    def _answer(self):
        while True:
            line = self.qmp_file.readline()
            if not line:
                self.fatal('QEMU closed its QMP socket; see %s/qemu.log' % self.work)
            msg = json.loads(line)
            if 'event' not in msg:
                return msg

    def _qmp(self, command, **arguments):
        self.qmp_file.write(json.dumps({'execute': command, 'arguments': arguments}) + '\n')
        self.qmp_file.flush()
        msg = self._answer()
        if 'error' in msg:
            self.fatal('QMP %s: %s' % (command, msg['error']))
        return msg.get('return')

    def _stop(self):
        proc, self.proc = self.proc, None  # once, also when quitting fails
        if proc and proc.poll() is None:
            try:
                self._qmp('quit')
            except (Exception, SystemExit):
                pass
            try:
                proc.wait(10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    # ---- keys ---------------------------------------------------------------

    def _send(self, codes):
        self._qmp('send-key', keys=[{'type': 'qcode', 'data': c} for c in codes], **{'hold-time': 40})
        time.sleep(0.06)

    def type(self, text):
        for c in text:
            self._send(_char_key(c))

    def keys(self, *names):
        for name in names:
            self._send([_NAMES.get(part, part) for part in name.lower().split('-')])

    def command(self, line):
        self.prompt()
        self.type(line + '\r')

    # ---- the screen ---------------------------------------------------------

    def screen(self):
        bda_file = os.path.join(self.work, 'bda.bin')
        video_file = os.path.join(self.work, 'video.bin')
        self._qmp('pmemsave', val=0x400, size=256, filename=bda_file)
        with open(bda_file, 'rb') as f:
            bda = f.read()
        # Page 0 of video memory, as DOSTEST takes it.
        self._qmp('pmemsave', val=0xB0000 if bda[0x63] == 0xB4 else 0xB8000, size=4000,
                  filename=video_file)
        with open(video_file, 'rb') as f:
            video = f.read()
        return video + bytes([bda[0x50], bda[0x51], bda[0x60], bda[0x61], bda[0x49], bda[0x62]])

    @staticmethod
    def rows(snap):
        chars = snap[0:4000:2].decode('cp437')
        return [chars[i * 80:i * 80 + 80].rstrip() for i in range(25)]

    def text(self):
        return self.rows(self.screen())

    def _wait(self, test, what):
        deadline = time.time() + self.timeout
        while True:
            snap = self.screen()
            if test(snap):
                return snap
            if time.time() > deadline:
                self.fatal('%s did not come within %d s; the screen:\n%s' %
                           (what, self.timeout, '\n'.join(self.rows(snap))))
            time.sleep(0.1)

    def prompt(self):
        # The cursor right behind "C:\>" with nothing after it on its row
        # (FreeCOM 0.82 writes the prompt where a program left the cursor).
        def at_prompt(snap):
            col, row = snap[4000], snap[4001]
            line = self.rows(snap)[row] if row < 25 else ''
            return line.endswith('C:\\>') and len(line) == col
        self._wait(at_prompt, 'the DOS prompt')

    def wait_text(self, text):
        return self._wait(lambda snap: any(text in r for r in self.rows(snap)), repr(text))

    def wait_same(self, snap, what):
        """Waits until the screen and cursor are SNAP again."""
        self._wait(lambda now: now == snap, what)

    def wait_cursor(self, row, col):
        """Waits for the cursor at ROW, COL (1-based)."""
        self._wait(lambda snap: (snap[4001] + 1, snap[4000] + 1) == (row, col),
                   'the cursor at row %d column %d' % (row, col))

    def expect_no_text(self, text, seconds):
        """TEXT does not show on the screen for that long."""
        end = time.time() + seconds
        while time.time() < end:
            if any(text in r for r in self.text()):
                self.fail('%r showed on the screen' % text)
                return
            time.sleep(0.1)

    def _render(self, snap):
        path = os.path.join(self.work, 'snap.bin')
        with open(path, 'wb') as f:
            f.write(snap)
        r = subprocess.run([os.environ['SNAPSHOT_TEXT'], path], capture_output=True)
        if r.returncode != 0:
            self.fatal('%s failed on a snapshot' % os.environ['SNAPSHOT_TEXT'])
        return r.stdout

    def expect_screen(self, golden):
        path = os.path.join(self.screens, golden)
        if os.environ.get('SELFDOC_UPDATE_GOLDEN') == '1':
            # The screen once it stays the same for half a second.
            last = None
            while True:
                got = self._render(self.screen())
                if got == last:
                    break
                last = got
                time.sleep(0.5)
            with open(path, 'wb') as f:
                f.write(got)
            self.log('wrote %s' % path)
            return
        if not os.path.isfile(path):
            self.fail('no golden screen %s' % golden)
            return
        with open(path, 'rb') as f:
            want = f.read()
        deadline = time.time() + self.timeout
        while True:
            got = self._render(self.screen())
            if got == want:
                return
            if time.time() > deadline:
                break
            time.sleep(0.1)
        got_path = os.path.join(self.work, golden + '.got')
        with open(got_path, 'wb') as f:
            f.write(got)
        subprocess.run(['diff', '-u', path, got_path], stdout=sys.stderr)
        self.fail('the screen is not %s' % golden)

    # ---- the viewer ---------------------------------------------------------

    def print_dialog(self, *fields):
        """"2" from the viewer's main menu, each of the five fields typed
        (None or left out: what the dialog offers) and Return, then Return
        to confirm."""
        self.keys('2')
        self.wait_text('Print Document')
        fields = list(fields) + [None] * (5 - len(fields))
        for field in fields:
            if field is not None:
                self.type(field)
            self.keys('ret')
        self.wait_text('Press a key to continue')
        self.keys('ret')

    # ---- results ------------------------------------------------------------

    def exit_code(self):
        self.rc_count += 1
        self.command('RC %d' % self.rc_count)
        mark = 'rc %d = ' % self.rc_count
        snap = self.wait_text(mark)
        line = next(r for r in self.rows(snap) if r.startswith(mark))
        return line[len(mark):]

    def expect_rc(self, want, what):
        got = self.exit_code()
        self.check(got == str(want), '%s: exit code %s, expected %s' % (what, got, want))

    def file(self, name, image=None):
        self.command('FLUSH')
        self.prompt()
        out = os.path.join(self.work, 'out-' + name)
        if os.path.exists(out):
            os.unlink(out)
        r = subprocess.run(['mcopy', '-n', '-i', image or self.c_image, '::/' + name, out],
                           env=MTOOLS_ENV, capture_output=True)
        if r.returncode != 0:
            return None
        with open(out, 'rb') as f:
            return f.read()

    def expect_file(self, name, want):
        got = self.file(name)
        if got is None:
            self.fail('%s was not written' % name)
        elif got != want:
            self.fail('%s holds %r, expected %r' % (name, got, want))

    def insert_b(self):
        """A blank formatted diskette into the empty drive B: (the same one
        again after eject_b)."""
        self.floppy_b = os.path.join(self.work, 'b.img')
        if not os.path.exists(self.floppy_b):
            r = subprocess.run(['mkfs.fat', '-C', self.floppy_b, '1440'], capture_output=True)
            if r.returncode != 0:
                self.fatal('mkfs.fat: %s' % r.stderr.decode(errors='replace'))
        self._qmp('blockdev-change-medium', device='floppy1', filename=self.floppy_b, format='raw')

    def eject_b(self):
        self._qmp('eject', device='floppy1', force=True)

    def file_b(self, name):
        """B:NAME's bytes (DOS's buffers flushed first), None when absent."""
        return self.file(name, self.floppy_b)

    def printed(self):
        with open(self.lpt, 'rb') as f:
            return f.read()

    def wait_printed(self, count):
        """Waits until LPT1 has received COUNT bytes (or more)."""
        deadline = time.time() + self.timeout
        while os.path.getsize(self.lpt) < count:
            if time.time() > deadline:
                self.fail('LPT1 received %d bytes within %d s, not %d' %
                          (os.path.getsize(self.lpt), self.timeout, count))
                return
            time.sleep(0.1)

    def end(self):
        self._stop()
        self.log('%s: QEMU ran %.1f s' % (self.name, time.time() - self.started))
        if self.failures:
            print('%s: %d check(s) failed; the files are kept in %s' % (self.name, self.failures, self.work),
                  file=sys.stderr)
            sys.exit(1)
        if os.environ.get('SELFDOC_KEEP_DOS') != '1':
            shutil.rmtree(self.work)
        print('%s: all checks passed' % self.name)
        sys.exit(0)
