"""The end-to-end harness: the shipped exe in Wine's "shell" virtual desktop under a private Xvfb.

Each Session has its own X display, Wine prefix and wineserver, so sessions can run side by side.
Mouse and keys are real X events (xdotool), screenshots are the X root window (ImageMagick's
import), and what the clock's windows are is asked of probe.exe, which joins the same desktop.
Python 3 standard library only.
"""
import atexit
import ctypes
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import time
import unittest
import zlib
from pathlib import Path

_HERE = Path(__file__).resolve().parent
_ROOT = _HERE.parents[1]
_DEFAULT_BUILD = _ROOT / "build" / "mingw64"


def _env_path(name, fallback):
    value = os.environ.get(name)
    return Path(value) if value else Path(fallback)


def _override(name, setting, fallback):
    """A run under another Wine (scripts/wine10.sh) sets name, which wins over what ctest sets."""
    return Path(os.environ[name]) if os.environ.get(name) else _env_path(setting, fallback)


EXE = _env_path("KELVO_E2E_EXE", _DEFAULT_BUILD / "src" / "KelvoClock.exe")
EXE_NOSOUNDS = _env_path("KELVO_E2E_EXE_NOSOUNDS", _DEFAULT_BUILD / "src" / "KelvoClockNoSounds.exe")
EXE_LONG_NOTICE = _env_path("KELVO_E2E_EXE_LONG_NOTICE", _DEFAULT_BUILD / "src" / "KelvoClockLongNotice.exe")
PROBE = _env_path("KELVO_E2E_PROBE", _DEFAULT_BUILD / "tests" / "e2e" / "probe.exe")
BUILD_SETTINGS = _env_path("KELVO_E2E_BUILD_SETTINGS", _DEFAULT_BUILD / "generated" / "build_settings.h")
WORK = _override("KELVO_WORK_OVERRIDE", "KELVO_E2E_WORK", _DEFAULT_BUILD / "tests" / "e2e" / "work")
LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# libfaketime keeps a semaphore and shared memory in /dev/shm named after each process id, and a
# killed process leaves them behind, locked at times. Process ids come round again (in the Wine 10
# run's own PID namespace from 1, over the same /dev/shm), and a faked process that finds such a
# leftover waits on it for ever: a shell hand-off's tool hung so. Newer libfaketime can do without
# them, and nothing here needs them (no faked program shares a start time with its children).
FAKETIME_NO_SHM = {"FAKETIME_DISABLE_SHM": "1"}
PREFIX_TEMPLATE = _override("KELVO_PREFIX_TEMPLATE_OVERRIDE", "KELVO_E2E_PREFIX_TEMPLATE",
                            os.environ.get("WINEPREFIX") or _ROOT / "build" / "wineprefix")
# Class of the window Wine 10 gives each notification-area icon, a child of the taskbar; Wine 8
# draws the icons onto the taskbar itself.
TRAY_ICON_CLASS = "__wine_tray_icon"


class MENU:
    """Indexes of the context menu's items."""
    STAY_ON_TOP = 0
    BEEP_HOUR = 1
    BEEP_HALF_HOUR = 2
    SHOW_DATE = 3
    SHOW_TITLE = 4
    GERMAN = 6
    ENGLISH = 7
    ABOUT = 9
    EXIT = 11
    SEPARATORS = (5, 8, 10)
    COUNT = 12


# Colours of the face, as the screen shows them.
WINDOW_BLUE = (1, 78, 157)
GLYPH_INK = (99, 173, 255)
GLYPH_GROUND = (0, 74, 156)
AQUA = (0, 255, 255)
ICON_NAVY = (0, 0, 128)
ICON_CYAN = (0, 255, 255)

# Cell columns of the face, x in the client area, left to right; rows at y 4 and 20.
CELL_X = (8, 24, 40, 56, 72, 88, 104, 120)
TIME_ROW_Y = 4
DATE_ROW_Y = 20


def face_size(date, title):
    """The clock's client area in a display mode: the face with or without its date row."""
    return (144 if title else 142), (40 if date else 25)


def size(rect):
    """(width, height) of a rect (left, top, right, bottom)."""
    return rect[2] - rect[0], rect[3] - rect[1]


def build_settings():
    """The build's settings as the exe got them (build_settings.h): name -> text."""
    text = BUILD_SETTINGS.read_text(encoding="utf-8")
    return {m[1]: m[2] for m in re.finditer(r'^#define (\w+) "(.*)"$', text, re.M)}


def wine_major():
    """The major version of the Wine on PATH (8 on Debian 12, 10 in the Debian 13 run)."""
    out = subprocess.run(["wine", "--version"], capture_output=True, text=True, check=True).stdout
    return int(re.match(r"wine-(\d+)", out.strip()).group(1))


def wait_until(predicate, timeout=10, interval=0.1, what="condition"):
    """Polls predicate until it returns a true value, which is returned; AssertionError after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Image:
    """An RGB picture: pixel(x, y) -> (r, g, b); rects are (left, top, right, bottom), right/bottom exclusive."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError(f"{len(data)} bytes for {width} x {height} RGB")
        self.width = width
        self.height = height
        self.data = bytes(data)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width} x {self.height}")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def _clip(self, rect):
        if rect is None:
            return 0, 0, self.width, self.height
        l, t, r, b = rect
        return max(0, l), max(0, t), min(self.width, r), min(self.height, b)

    def differing_pixels(self, other):
        """(x, y) of every pixel that differs from the same-sized picture `other`."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError(f"{self.width} x {self.height} against {other.width} x {other.height}")
        return [(i // 3 % self.width, i // 3 // self.width) for i in range(0, len(self.data), 3)
                if self.data[i:i + 3] != other.data[i:i + 3]]

    def crop(self, l, t, r, b):
        l, t, r, b = self._clip((l, t, r, b))
        rows = [self.data[(y * self.width + l) * 3:(y * self.width + r) * 3] for y in range(t, b)]
        return Image(max(0, r - l), max(0, b - t), b"".join(rows))

    def count(self, rgb, rect=None):
        l, t, r, b = self._clip(rect)
        if r <= l or b <= t:
            return 0
        needle = bytes(rgb)
        n = 0
        for y in range(t, b):
            row = self.data[(y * self.width + l) * 3:(y * self.width + r) * 3]
            n += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == needle)
        return n

    def colours(self, rect=None):
        """The set of colours in rect."""
        l, t, r, b = self._clip(rect)
        found = set()
        for y in range(t, b):
            row = self.data[(y * self.width + l) * 3:(y * self.width + r) * 3]
            found.update(tuple(row[i:i + 3]) for i in range(0, len(row), 3))
        return found

    def bounds(self, rgb, rect=None, other=False):
        """Bounding rect (l, t, r, b) of the pixels of colour rgb inside rect, or None; with other,
        of the pixels of any other colour (text drawn smooth on a ground of that colour)."""
        l, t, r, b = self._clip(rect)
        needle = bytes(rgb)
        xs, ys = [], []
        for y in range(t, b):
            row = self.data[(y * self.width + l) * 3:(y * self.width + r) * 3]
            for i in range(0, len(row), 3):
                if (row[i:i + 3] == needle) != other:
                    xs.append(l + i // 3)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
        Path(path).write_bytes(png)

    @classmethod
    def load_png(cls, path):
        """A PNG as save_png writes it: 8-bit RGB, not interlaced, no row filters."""
        raw = Path(path).read_bytes()
        if raw[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path}: not a PNG")
        pos, header, idat = 8, None, b""
        while pos < len(raw):
            length, kind = struct.unpack(">I4s", raw[pos:pos + 8])
            body = raw[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
        if header is None or header[2:] != (8, 2, 0, 0, 0):
            raise ValueError(f"{path}: not the 8-bit RGB PNG that save_png writes")
        width, height = header[:2]
        rows = zlib.decompress(idat)
        stride = 1 + width * 3
        if len(rows) != height * stride or any(rows[y * stride] for y in range(height)):
            raise ValueError(f"{path}: rows with filters or of the wrong length")
        return cls(width, height, b"".join(rows[y * stride + 1:(y + 1) * stride] for y in range(height)))


class XScreen:
    """A connection of the harness's own to the X server, for pictures of a rectangle of the root
    window within a millisecond (import takes a tenth of a second): what the screen shows, as often
    as a watch over time needs. The X protocol's set-up and GetImage, no authorisation (Xvfb asks none)."""

    def __init__(self, display):
        number = display.split(":")[1].split(".")[0]
        self.sock = None
        # The abstract socket first: the Wine 10 run's chroot shares it, not the host's /tmp.
        for address in ("\0/tmp/.X11-unix/X" + number, "/tmp/.X11-unix/X" + number):
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                sock.connect(address)
                self.sock = sock
                break
            except OSError:
                sock.close()
        if self.sock is None:
            raise AssertionError(f"no X server at {display}")
        self.sock.settimeout(10)
        self.sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))  # little-endian, X11.0, no auth
        head = self._read(8)
        setup = self._read(struct.unpack("<H", head[6:8])[0] * 4)
        if head[0] != 1:
            raise AssertionError(f"the X server refused the connection: {setup[:head[1]]!r}")
        vendor, formats = struct.unpack("<H", setup[16:18])[0], setup[21]
        screens = 32 + (vendor + 3) // 4 * 4 + 8 * formats
        self.root = struct.unpack("<I", setup[screens:screens + 4])[0]

    def _read(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise AssertionError("the X server closed the connection")
            data += chunk
        return bytes(data)

    def grab(self, rect):
        """The Image of root-window rect (l, t, r, b); the screen is 24 bits deep, 32 bits a pixel."""
        l, t, r, b = rect
        self.sock.sendall(struct.pack("<BBHIhhHHI", 73, 2, 5, self.root, l, t, r - l, b - t, 0xFFFFFFFF))
        head = self._read(32)
        while head[0] > 1:  # an event every client gets (MappingNotify, as xdotool types)
            head = self._read(32)
        if head[0] != 1:
            raise AssertionError(f"X error {head[1]} on GetImage of {rect}")
        data = self._read(struct.unpack("<I", head[4:8])[0] * 4)
        rgb = bytearray((r - l) * (b - t) * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Image(r - l, b - t, rgb)

    def close(self):
        self.sock.close()


def watch_still(screen, rect, seconds=1.5, interval=0.02, what="the picture", save=None):
    """Watches screen rect from its first full picture (the first that the next look, a moment later,
    finds alike) for `seconds`, a look at most every `interval`; AssertionError at the first look that
    differs from that picture, saying when. save(name, image) keeps the two pictures then. The picture."""
    first = screen.grab(rect)
    end = time.monotonic() + 5
    while True:
        time.sleep(interval)
        again = screen.grab(rect)
        if again.data == first.data:
            break
        if time.monotonic() > end:
            raise AssertionError(f"{what} did not settle within 5 s")
        first = again
    start = last = time.monotonic()
    watched = 0.0
    while watched < seconds:
        time.sleep(interval)
        shot = screen.grab(rect)
        now = time.monotonic()
        # A gap over 50 ms (the harness held up on a loaded machine) vouches for nothing: the watch
        # goes on for that much longer.
        watched += now - last if now - last <= 0.05 else 0.0
        last = now
        if shot.data != first.data:
            if save:
                save("still_first.png", first)
                save("still_changed.png", shot)
            raise AssertionError(f"{what} changed {now - start:.2f} s after its first full picture "
                                 f"({len(shot.differing_pixels(first))} pixels)")
    return first


def _reg_key_line(key):
    return "[" + key.replace("\\", "\\\\") + "]"


def _set_reg_values(reg_path, key, values):
    """Replaces the section of `key` in a Wine .reg file with one holding `values` (name -> string)."""
    text = reg_path.read_text(encoding="utf-8", errors="surrogateescape")
    head = _reg_key_line(key)
    kept, skipping = [], False
    for line in text.split("\n"):
        if line.startswith("["):
            skipping = line.split("]")[0] + "]" == head
        if not skipping:
            kept.append(line)
    body = "\n".join(kept).rstrip("\n") + "\n\n" + head + " 1700000000\n"
    body += "".join(f'"{name}"="{value}"\n' for name, value in values.items())
    reg_path.write_text(body, encoding="utf-8", errors="surrogateescape")


def _update_reg_values(reg_path, key, values):
    """Sets `values` (name -> string) in the section of `key` of a Wine .reg file, keeping its others."""
    lines = reg_path.read_text(encoding="utf-8", errors="surrogateescape").split("\n")
    head = _reg_key_line(key)
    start = next((i for i, line in enumerate(lines) if line.split("]")[0] + "]" == head), None)
    if start is None:
        _set_reg_values(reg_path, key, values)
        return
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("[")), len(lines))
    names = {f'"{name}"=' for name in values}
    body = [line for line in lines[start + 1:end] if not any(line.startswith(n) for n in names)]
    while body and not body[-1].strip():
        body.pop()
    body += [f'"{name}"="{value}"' for name, value in values.items()] + [""]
    reg_path.write_text("\n".join(lines[:start + 1] + body + lines[end:]), encoding="utf-8", errors="surrogateescape")


def clone_prefix(template, prefix, wine_fonts=True):
    """A Wine prefix of its own, made from the template in a moment.

    wine_fonts=False: without the fonts scripts/common.sh copies into the template, as a prefix
    made by plain `wineboot` is on Debian (its Fonts folder is empty there)."""
    prefix.mkdir()
    # drive_c by hard links: Wine replaces what it rewrites, so the template stays as it is.
    subprocess.run(["cp", "-al", str(template / "drive_c"), str(prefix / "drive_c")], check=True)
    if not wine_fonts:
        # Only the links go; the template keeps its files.
        for font in (prefix / "drive_c" / "windows" / "Fonts").glob("*"):
            font.unlink()
    if (template / "dosdevices").is_dir():
        subprocess.run(["cp", "-a", str(template / "dosdevices"), str(prefix / "dosdevices")], check=True)
    for name in ("system.reg", "user.reg", "userdef.reg", ".update-timestamp"):
        if (template / name).exists():
            shutil.copy2(template / name, prefix / name)


def _end_with_parent():
    """In a child before its program starts: the kernel ends it when the process that started it ends,
    however that ends (a SIGKILL from a time-out too), so no server outlives its test run."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_x_server(command, log, what, timeout=10):
    """Starts an X server (`command`, to which -displayfd is added) on a free display; returns the
    process and the display name once the server has reported it. The server ends with this process."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen([command[0], "-displayfd", str(write_end), *command[1:]], pass_fds=(write_end,),
                                  stdout=subprocess.DEVNULL, stderr=log, start_new_session=True,
                                  preexec_fn=_end_with_parent)
    finally:
        os.close(write_end)
    number = b""
    end = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            left = end - time.monotonic()
            if left <= 0 or not select.select([read_end], [], [], left)[0]:
                _kill_group(server)
                raise AssertionError(f"{what} did not report its display")
            chunk = os.read(read_end, 64)
            if not chunk:
                raise AssertionError(f"{what} ended before it reported its display")
            number += chunk
    finally:
        os.close(read_end)
    return server, ":" + number.decode().strip()


def start_xvfb(size, log):
    """Starts an Xvfb on a free display; returns the process and the display name."""
    width, height = size
    return start_x_server(["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"], log,
                          "Xvfb")


class _Probe:
    """probe.exe in serve mode: one Wine start per session, questions over a pipe."""

    def __init__(self, env, log):
        self._proc = subprocess.Popen(["wine", str(PROBE), "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                      stderr=log, env=env, start_new_session=True)
        self._buffer = b""

    def ask(self, commands, timeout):
        if self._proc.poll() is not None:
            raise AssertionError(f"probe.exe ended with code {self._proc.returncode}")
        self._proc.stdin.write((" ".join(commands) + "\n").encode())
        self._proc.stdin.flush()
        answers, end = [], time.monotonic() + timeout
        fd = self._proc.stdout.fileno()
        while len(answers) < len(commands):
            while b"\n" not in self._buffer:
                left = end - time.monotonic()
                if left <= 0 or not select.select([fd], [], [], left)[0]:
                    raise AssertionError(f"probe.exe gave no answer to {commands} within {timeout} s")
                chunk = os.read(fd, 65536)
                if not chunk:
                    raise AssertionError("probe.exe closed its output")
                self._buffer += chunk
            line, self._buffer = self._buffer.split(b"\n", 1)
            line = line.strip()
            if line.startswith(b"{"):
                answers.append(json.loads(line))
        return answers

    def close(self):
        try:
            self._proc.stdin.close()
            self._proc.wait(timeout=3)
        except (OSError, subprocess.TimeoutExpired):
            _kill_group(self._proc)
        self._proc.stdout.close()


def _kill_group(proc):
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        proc.kill()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass


_glyph_cache = None


class SharedSessionTest(unittest.TestCase):
    """Test cases that share one session, `s`, opened by the class's setUpClass; a screenshot of the
    desktop after each case, named after it."""

    @classmethod
    def open_session(cls, session):
        cls.s = session
        session.__enter__()
        # A class cleanup, not tearDownClass: it runs also when the rest of setUpClass fails.
        cls.addClassCleanup(session.__exit__, None, None, None)
        return session

    def tearDown(self):
        try:
            self.s.screenshot(self._testMethodName + ".png")
        except Exception:
            pass


# Sessions not yet torn down: ended at exit, whatever way the test run ends.
_open_sessions = set()


def _exit_on_signal(signum, _frame):
    # A time-out or a closed terminal ends the run through SystemExit, so every `finally` and the
    # teardown at exit below still end the servers the run started.
    raise SystemExit(128 + signum)


for _signal in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_signal, _exit_on_signal)


@atexit.register
def _end_open_sessions():
    for session in list(_open_sessions):
        session._teardown()


class Session:
    def __init__(self, name, exe="clock", faketime=None, lc_all=None, tz=None, ini=None, ini_bytes=None,
                 sound=False, desktop=(800, 600), start=True, app_exe=None, shell_log=False, wine_fonts=True,
                 window_metrics=None):
        """app_exe: an exe to run where it is (e.g. unpacked from the release ZIP), with its
        KELVOCLOCK.INI beside it; otherwise the build's exe runs from a copy in the work folder.
        shell_log: what the shell hands on is logged (handoffs()), not opened.
        wine_fonts=False: a prefix without Wine's own fonts, as plain `wineboot` makes it.
        window_metrics: values (name -> string) of HKCU\\Control Panel\\Desktop\\WindowMetrics for the
        session's prefix, e.g. {"CaptionHeight": "-330"} (twips, 15 to the pixel)."""
        if not re.fullmatch(r"[A-Za-z0-9_.-]+", name):
            raise ValueError(f"session name {name!r}: letters, digits, _ . - only")
        exes = {"clock": EXE, "nosounds": EXE_NOSOUNDS, "long_notice": EXE_LONG_NOTICE}
        if exe not in exes:
            raise ValueError(f"exe {exe!r}: one of {sorted(exes)}")
        self.name = name
        self.faketime = faketime
        self.lc_all = lc_all
        self.tz = tz
        self.sound = sound
        self.shell_log = shell_log
        self.wine_fonts = wine_fonts
        self.window_metrics = dict(window_metrics or {})
        self.desktop = tuple(desktop)
        self._auto_start = start
        self.clock_env = {}  # more environment for the clock's process alone (set before start())
        self.folder = WORK / name
        source = exes[exe]
        if self.folder.exists():
            shutil.rmtree(self.folder)
        self.folder.mkdir(parents=True)
        if app_exe is None:
            self.exe_path = self.folder / source.name
            shutil.copy2(source, self.exe_path)
        else:
            self.exe_path = Path(app_exe)
        self.ini_path = self.exe_path.parent / "KELVOCLOCK.INI"
        if ini is not None:
            self.ini_path.write_text(ini, encoding="utf-8", newline="")
        if ini_bytes is not None:
            self.ini_path.write_bytes(ini_bytes)
        self.sound_path = self.folder / "sound.raw"
        self.handoff_log = self.folder / "handoffs.log"
        if shell_log:
            # Wine's shell opens web and mail addresses with xdg-open and xdg-email: ones of ours,
            # first on PATH, write a line each instead.
            (self.folder / "bin").mkdir()
            for tool in ("xdg-open", "xdg-email"):
                script = self.folder / "bin" / tool
                script.write_text(f'#!/bin/sh\nprintf "%s %s\\n" {tool} "$*" >> "{self.handoff_log}"\n')
                script.chmod(0o755)
        self.prefix = self.folder / "prefix"
        self.display = None
        self.clock_process = None
        self._xvfb = self._explorer = self._probe = None
        self._log = None
        self._shots = 0

    # ---- set-up and tear-down ---------------------------------------------------------------------

    def __enter__(self):
        _open_sessions.add(self)
        try:
            self._log = open(self.folder / "session.log", "ab")
            self._make_prefix()
            self._start_xvfb()
            self._start_desktop()
            if self._auto_start:
                self.start()
        except BaseException:
            self._teardown()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            try:
                self.screenshot("failure.png")
            except Exception:
                pass
        self._teardown()
        return False

    def _make_prefix(self):
        template = PREFIX_TEMPLATE
        if not (template / "system.reg").is_file():
            raise AssertionError(f"no Wine prefix at {template} (scripts/test.sh makes one)")
        clone_prefix(template, self.prefix, self.wine_fonts)
        width, height = self.desktop
        user_reg = self.prefix / "user.reg"
        _set_reg_values(user_reg, r"Software\Wine\Explorer", {"Desktop": "shell"})
        _set_reg_values(user_reg, r"Software\Wine\Explorer\Desktops", {"shell": f"{width}x{height}"})
        if self.window_metrics:
            _update_reg_values(user_reg, r"Control Panel\Desktop\WindowMetrics", self.window_metrics)

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD", "FAKETIME", "WINESERVER")}
        env.update(WINEPREFIX=str(self.prefix), DISPLAY=self.display or "",
                   WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
                   WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml="))
        # Every Wine process of the session in one locale: one started without it may reset the
        # prefix's locale settings under the clock.
        if self.lc_all:
            env["LC_ALL"] = self.lc_all
        if self.shell_log:
            env["PATH"] = f"{self.folder / 'bin'}:{env.get('PATH', '')}"
        return env

    def _start_xvfb(self):
        self._xvfb, self.display = start_xvfb(self.desktop, self._log)

    def _start_desktop(self):
        env = self._base_env()
        # The wineserver must not run under faketime, so it starts first, on its own.
        subprocess.run(["wineserver", "-p"], env=env, check=True, stdout=self._log, stderr=self._log)
        width, height = self.desktop
        self._explorer = subprocess.Popen(["wine", "explorer", f"/desktop=shell,{width}x{height}"], env=env,
                                          stdout=self._log, stderr=self._log, start_new_session=True)
        self._probe = _Probe(env, self._log)
        # The probe joins the desktop once it exists; the taskbar comes with it.
        wait_until(lambda: self.probe("tray")[0].get("found"), timeout=30, interval=0.2,
                   what="Wine's shell desktop with its taskbar")

    def start(self):
        """Starts the clock (again, after an earlier one ended)."""
        if self.clock_process is not None and self.clock_process.poll() is None:
            raise AssertionError("the clock is still running")
        env = self._base_env()
        if self.tz:
            env["TZ"] = self.tz
        if self.sound:
            home = self.folder / "home"
            home.mkdir(exist_ok=True)
            (home / ".asoundrc").write_text(
                'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % self.sound_path)
            env["HOME"] = str(home)
        if self.faketime:
            # The library itself, not the faketime wrapper: the wrapper makes a semaphore named after
            # its process id and removes it only at a normal exit, so once a killed clock has left one
            # behind, a later wrapper given the same id stops with "sem_open: File exists".
            env.update(FAKETIME_NO_SHM, LD_PRELOAD=LIBFAKETIME, FAKETIME=self.faketime,
                       # Only the clock's own clock is set; waits keep the real monotonic clock.
                       FAKETIME_DONT_FAKE_MONOTONIC="1",
                       # File times stay real, or Wine would take its prefix for out of date and update it.
                       NO_FAKE_STAT="1")
        env.update(self.clock_env)
        self.clock_process = subprocess.Popen(["wine", str(self.exe_path)], cwd=self.folder, env=env,
                                              stdout=self._log, stderr=self._log, start_new_session=True)
        return self.clock_process

    def _teardown(self):
        _open_sessions.discard(self)
        if getattr(self, "_xscreen", None) is not None:
            self._xscreen.close()
            self._xscreen = None
        _kill_group(self.clock_process)
        if self._probe is not None:
            self._probe.close()
            self._probe = None
        if self.display is not None and self.prefix.exists():
            subprocess.run(["wineserver", "-k"], env=self._base_env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=20)
            try:
                subprocess.run(["wineserver", "-w"], env=self._base_env(), timeout=10,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                pass
        _kill_group(self._explorer)
        if self._xvfb is not None and self._xvfb.poll() is None:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
        if self.prefix.exists():
            shutil.rmtree(self.prefix, ignore_errors=True)
        if self._log is not None:
            self._log.close()
            self._log = None

    # ---- what the windows are ---------------------------------------------------------------------

    def probe(self, *commands, timeout=30):
        """Asks probe.exe; one dict per command."""
        return self._probe.ask(commands, timeout)

    def still_picture(self, rect, what="a still picture", timeout=10):
        """The picture of screen rect (l, t, r, b) once two shots in a row are alike: with the clock
        standing still, its tick has drawn every cell there."""
        previous = []

        def steady():
            shot = self.grab().crop(*rect)
            same = bool(previous) and shot.data == previous[-1].data
            previous.append(shot)
            return shot if same else None

        return wait_until(steady, timeout=timeout, interval=0.2, what=what)

    def clock(self):
        """The probe's "clock" answer."""
        return self.probe("clock")[0]

    def mode_size(self, date, title):
        """The clock's outer size in a display mode: its face and the frame this system draws around it."""
        answer = self.probe("frame=%d,%d,%d" % (*face_size(date, title), int(title)))[0]
        if not answer["ok"]:
            raise AssertionError(f"no frame size: {answer}")
        return tuple(answer["outer"])

    def clock_rect(self):
        info = self.clock()
        if not info.get("found"):
            raise AssertionError("no clock window")
        return tuple(info["window"]["rect"])

    def client_rect(self):
        info = self.clock()
        if not info.get("found"):
            raise AssertionError("no clock window")
        return tuple(info["client"])

    def windows(self):
        """Visible top-level windows (probe "windows")."""
        return self.probe("windows")[0]["windows"]

    def wait_clock(self, timeout=20):
        """Waits until the clock window is visible and its first tick has drawn the face."""
        info = wait_until(lambda: (lambda i: i if i.get("found") and i["window"]["visible"] else None)(
            self.probe("wait=%d" % int(timeout * 1000), timeout=timeout + 10)[0]), timeout=timeout,
            what="the clock window")
        client = tuple(info["client"])

        def drawn():
            img = self.grab()
            row_y = client[1] + TIME_ROW_Y
            if any(img.pixel(client[0] + x, row_y) != GLYPH_GROUND for x in CELL_X):
                return False
            return img.count(AQUA, client) == 0

        wait_until(drawn, timeout=timeout, interval=0.1, what="the first tick on the face")
        return self.clock()

    # ---- screen, mouse, keys ----------------------------------------------------------------------

    def xscreen(self):
        """The session's own connection to its X server (XScreen), made at the first call."""
        if getattr(self, "_xscreen", None) is None:
            self._xscreen = XScreen(self.display)
        return self._xscreen

    def watch_still(self, rect, what, seconds=1.5):
        """What the user sees of screen rect over time: watch_still on this session's screen, the
        pictures kept in the work folder when it changes; the picture."""
        self._shots += 1
        prefix = f"watch{self._shots:02d}"
        return watch_still(self.xscreen(), rect, seconds, what=what,
                           save=lambda name, img: img.save_png(self.folder / f"{prefix}_{name}"))

    def grab(self):
        """The X root window now, without saving it."""
        width, height = self.desktop
        out = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "rgb:-"],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
        return Image(width, height, out)

    def screenshot(self, file_name=None):
        """Full root window; saved as PNG in the work folder (a numbered name if none is given)."""
        img = self.grab()
        if file_name is None:
            self._shots += 1
            file_name = f"shot{self._shots:02d}.png"
        img.save_png(self.folder / file_name)
        return img

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *[str(a) for a in args]], check=True, timeout=30,
                       env=dict(os.environ, DISPLAY=self.display), stdout=subprocess.DEVNULL,
                       stderr=self._log)

    def move(self, x, y):
        self._xdotool("mousemove", int(x), int(y))

    def click(self, x, y, button=1):
        self._xdotool("mousemove", int(x), int(y), "click", button)

    def press(self, x, y, button=1):
        self._xdotool("mousemove", int(x), int(y), "mousedown", button)

    def release(self, button=1):
        self._xdotool("mouseup", button)

    def double_click(self, x, y):
        """Two left clicks 75 ms apart, as a hand gives a double-click."""
        self._xdotool("mousemove", int(x), int(y), "click", "--repeat", 2, "--delay", 75, 1)

    def drag(self, start, end, steps=8, button=1, after_click=False):
        """A real drag: press, moves in steps, release; after_click: the press is a double-click's second."""
        (x0, y0), (x1, y1) = start, end
        if after_click:
            self.click(x0, y0, button)
        self.press(x0, y0, button)
        # A hand's pace: the clock's move loop starts on the press and follows the moves.
        time.sleep(0.2)
        for i in range(1, steps + 1):
            self.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
            time.sleep(0.03)
        time.sleep(0.1)
        self.release(button)

    def key(self, keys):
        self._xdotool("key", keys)

    # ---- the context menu -------------------------------------------------------------------------

    def face_point(self):
        """A point on the clock face: inside the first cell of the time row."""
        l, t, _, _ = self.client_rect()
        return l + CELL_X[0] + 8, t + TIME_ROW_Y + 8

    def menu_rect(self):
        """Rect of the visible popup menu, or None."""
        answer = self.probe("menu=0")[0]
        return tuple(answer["menu"]["rect"]) if answer["open"] else None

    def wait_menu(self, timeout=5):
        """Waits until a popup menu is visible; its rect."""
        answer = self.probe("menu=%d" % int(timeout * 1000), timeout=timeout + 10)[0]
        if not answer["open"]:
            raise AssertionError(f"no popup menu within {timeout} s")
        return tuple(answer["menu"]["rect"])

    def wait_no_menu(self, timeout=5):
        answer = self.probe("nomenu=%d" % int(timeout * 1000), timeout=timeout + 10)[0]
        if answer["open"]:
            raise AssertionError(f"the popup menu is still open after {timeout} s")
        return True

    def watch_menu(self, rect, how):
        """The open menu at rect watched for 1.5 s from its first full picture: it stays as it was,
        and none of the clock's colours shows in it (nothing of the clock is drawn over it); the picture."""
        picture = self.watch_still(rect, f"the menu opened by {how}")
        over = [c for c in (WINDOW_BLUE, GLYPH_GROUND, GLYPH_INK) if picture.count(c)]
        if over:
            picture.save_png(self.folder / f"watch{self._shots:02d}_menu_covered.png")
            raise AssertionError(f"the clock's colours {over} in the menu opened by {how}")
        return picture

    def open_menu(self, point=None):
        """Right click on the clock face (or at point); waits until the popup shows; its rect."""
        x, y = point or self.face_point()
        self.click(x, y, 3)
        return self.wait_menu()

    def open_menu_by_keyboard(self):
        """Shift+F10 on the clock (a left click on its face first if it is not in the foreground)."""
        if not self.clock().get("foreground"):
            self.click(*self.face_point())
            wait_until(lambda: self.clock().get("foreground"), timeout=5, what="the clock in the foreground")
        self.key("shift+F10")
        return self.wait_menu()

    def choose(self, index):
        """Chooses item `index` of the open menu with the keyboard; opens the menu first if none is open.

        It opens the menu with Shift+F10, not with a right click: a right press on the face also starts
        the window's move loop, which under Wine ends on a left release, Return or Escape, and the clock ends one begun by a right press at that release, so after
        a choice by Return the window would follow the mouse."""
        if index in MENU.SEPARATORS or not 0 <= index < MENU.COUNT:
            raise ValueError(f"menu item {index} cannot be chosen")
        if self.menu_rect() is None:
            self.open_menu_by_keyboard()
        # The first Down selects the first item; each further one the next item, skipping separators.
        downs = 1 + sum(1 for i in range(index) if i not in MENU.SEPARATORS)
        for _ in range(downs):
            self.key("Down")
        self.key("Return")
        self.wait_no_menu()

    def label_width(self, caption):
        """(width, face) of a caption in the clock's label font, "MS Sans Serif" at height -11, and
        the face the system gives for it."""
        answer = self.probe("labelwidth=" + caption.encode("utf-8").hex())[0]
        return answer["width"], answer["face"]

    def text_width(self, caption):
        """Width in pixels of a caption in the menu font ("&" marks the access key, not drawn)."""
        return self.probe("textwidth=" + caption.encode("utf-8").hex())[0]["width"]

    def reference_menu(self, x, y, items, file_name=None):
        """How Wine draws a popup menu of these items: probe.exe shows its own menu at x, y.

        items: "-" for a separator or (caption, checked, radio). Returns (rect, Image of the menu)."""
        described = []
        for item in items:
            if item == "-":
                described.append("-")
            else:
                caption, checked, radio = item
                described.append(("c" if checked else "") + ("r" if radio else "") + "n_" + caption.encode("utf-8").hex())
        shown = subprocess.Popen(["wine", str(PROBE), "showmenu=%d,%d,%d,%s" % (x, y, 2500, ",".join(described))],
                                 env=self._base_env(), stdout=subprocess.DEVNULL, stderr=self._log,
                                 start_new_session=True)
        try:
            rect = self.wait_menu(timeout=15)
            img = self.screenshot(file_name) if file_name else self.grab()
            crop = img.crop(*rect)
            shown.wait(timeout=15)
        finally:
            _kill_group(shown)
        return rect, crop

    # ---- the notification area --------------------------------------------------------------------

    def taskbar(self):
        """The probe's "tray" answer: the taskbar window and its children (the taskbar buttons)."""
        return self.probe("tray")[0]

    def taskbar_buttons(self, tray=None):
        """Rects of the visible taskbar buttons, the start button (the leftmost) excluded."""
        tray = tray or self.taskbar()
        buttons = sorted(tuple(c["rect"]) for c in tray.get("children", ())
                         if c["visible"] and c["class"].lower() == "button" and c["direct"])
        return buttons[1:]

    def notification_area(self, tray=None):
        """Rect of the notification area: the taskbar right of its last visible button."""
        tray = tray or self.taskbar()
        if not tray.get("found"):
            return None
        l, t, r, b = tray["taskbar"]["rect"]
        rights = [c["rect"][2] for c in tray["children"]
                  if c["visible"] and c["direct"] and c["class"] != TRAY_ICON_CLASS]
        return max(rights + [l]), t, r, b

    def tray_icon_rect(self, img=None):
        """Rect of the clock's icon in the notification area, or None.

        The icon is found in a screenshot, where the user sees it (Wine 8 draws the icons onto the
        taskbar, Wine 10 into a 20 x 20 child window each): the clock's 16 x 16 icon is navy and cyan only."""
        area = self.notification_area()
        if area is None:
            return None
        img = img or self.grab()
        found = [b for b in (img.bounds(ICON_NAVY, area), img.bounds(ICON_CYAN, area)) if b]
        if not found:
            return None
        return (min(b[0] for b in found), min(b[1] for b in found), max(b[2] for b in found),
                max(b[3] for b in found))

    # ---- files --------------------------------------------------------------------------------------

    def ini_text(self):
        if not self.ini_path.exists():
            return ""
        raw = self.ini_path.read_bytes()
        if raw.startswith(b"\xff\xfe"):
            return raw[2:].decode("utf-16-le")
        try:
            return raw.decode("utf-8")
        except UnicodeDecodeError:
            return raw.decode("cp1252", errors="replace")

    def sound_bytes(self):
        return self.sound_path.read_bytes() if self.sound_path.exists() else b""

    def handoffs(self):
        """Lines of the shell log (shell_log): the tool and its arguments, one per hand-off."""
        return self.handoff_log.read_text().splitlines() if self.handoff_log.exists() else []

    def shell_busy(self):
        """True while a process of this session's shell hand-off still runs (winebrowser, the tools)."""
        marker = b"\0WINEPREFIX=" + bytes(self.prefix) + b"\0"
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                env, cmdline = (entry / "environ").read_bytes(), (entry / "cmdline").read_bytes()
            except OSError:
                continue
            if marker in b"\0" + env and any(n in cmdline for n in (b"winebrowser", b"xdg-open", b"xdg-email")):
                return True
        return False

    def wait_exit(self, timeout=10):
        if self.clock_process is None:
            return True
        try:
            self.clock_process.wait(timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    # ---- glyphs ---------------------------------------------------------------------------------------

    def glyphs(self):
        """The 13 glyphs from the core, each a list of 16 strings of '0'/'1' (probe "glyphs")."""
        global _glyph_cache
        if _glyph_cache is None:
            answer = self.probe("glyphs")[0]
            size = answer["size"]
            _glyph_cache = [[bits[y * size:(y + 1) * size] for y in range(size)] for bits in answer["glyphs"]]
        return _glyph_cache

