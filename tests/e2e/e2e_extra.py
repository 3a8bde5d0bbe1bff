"""Helpers for the chime, settings and time/locale end-to-end tests, on top of kelvo_e2e.

ClockSession runs the clock with libfaketime reading a clock file, so a test can move the clock
while it runs; FaceReader reads the sixteen cells from a screenshot; chime() is the sample data
that a chime must leave in the sound capture.
"""
import calendar
import os
import struct
import subprocess
import time
from datetime import datetime
from pathlib import Path
from zoneinfo import ZoneInfo

from kelvo_e2e import EXE, CELL_X, DATE_ROW_Y, FAKETIME_NO_SHM, GLYPH_INK, LIBFAKETIME, TIME_ROW_Y, Session

GLYPH_CHARS = "0123456789:./"

# Wine opens the device afresh for every sound; with truncate false the file PCM then writes each
# opening to a file of its own (sound.raw, sound.raw.0001, ...), so one chime is one file and a
# chime started twice shows as two.
CAPTURE_ASOUNDRC = 'pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw"; truncate false }\n'
# A default device that cannot be opened: a hardware card that does not exist.
NO_DEVICE_ASOUNDRC = 'pcm.!default { type hw; card 57 }\nctl.!default { type hw; card 57 }\n'


def generated_wave(name):
    """The WAVE image the build embeds as resource `name` ("SOUND1", "SOUND2")."""
    build = Path(os.environ.get("KELVO_E2E_BUILD") or EXE.resolve().parents[1])
    return (build / "generated" / f"{name}.wav").read_bytes()


def data_chunk(wave):
    """The samples of a RIFF WAVE image: the body of its "data" chunk."""
    assert wave[:4] == b"RIFF" and wave[8:12] == b"WAVE", "not a RIFF WAVE image"
    pos = 12
    while pos + 8 <= len(wave):
        kind, size = wave[pos:pos + 4], struct.unpack("<I", wave[pos + 4:pos + 8])[0]
        if kind == b"data":
            return wave[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    raise AssertionError("no data chunk")


_chimes = {}


def heard(samples):
    """Samples without the silence at their end. Wine feeds a device that has run dry silence until
    the sound is stopped, so a busy machine leaves more zeros after a chime; nobody hears those."""
    return samples.rstrip(b"\0")


def captures(session):
    """What the clock has played so far, one bytes object per opening of the audio device, in order
    (each without the silence at its end)."""
    folder, stem = session.sound_path.parent, session.sound_path.name
    numbered = []
    for path in folder.glob(stem + "*"):
        suffix = path.name[len(stem):]
        if suffix == "":
            numbered.append((0, path))
        elif suffix[:1] == "." and suffix[1:].isdigit():
            numbered.append((int(suffix[1:]), path))
    return [heard(path.read_bytes()) for _, path in sorted(numbered)]


def chime(name):
    """What playing resource `name` leaves in the capture: exactly its data chunk (as heard)."""
    if name not in _chimes:
        _chimes[name] = heard(data_chunk(generated_wave(name)))
    return _chimes[name]


def utc_seconds(local, tz=None):
    """'YYYY-MM-DD HH:MM:SS' (optionally '.fff') as wall time in zone tz (UTC if None) -> POSIX seconds.
    A wall time that exists twice (the hour after a fall-back) gives its first occurrence."""
    whole, _, frac = local.partition(".")
    naive = datetime.strptime(whole, "%Y-%m-%d %H:%M:%S")
    if tz is None:
        base = calendar.timegm(naive.timetuple())
    else:
        base = naive.replace(tzinfo=ZoneInfo(tz), fold=0).timestamp()
    return base + (float("0." + frac) if frac else 0.0)


def local_text(seconds, tz=None):
    """POSIX seconds -> ('HH:MM:SS', 'DD.MM.YY') wall time in zone tz."""
    moment = datetime.fromtimestamp(int(seconds) if seconds >= 0 else -int(-seconds), ZoneInfo(tz or "UTC"))
    return moment.strftime("%H:%M:%S"), moment.strftime("%d.%m.%y")


class ClockSession(Session):
    """A Session whose clock process reads its time from a clock file (libfaketime), so that
    set_clock() moves it while it runs. The wineserver and the helpers keep the real time.

    clock: 'YYYY-MM-DD HH:MM:SS[.fff]' wall time in the session's tz to start from (None: real time).
    asoundrc: text of the clock's ~/.asoundrc (default: capture to sound.raw, appending).
    """

    def __init__(self, name, clock=None, asoundrc=None, **kwargs):
        if kwargs.get("faketime"):
            raise ValueError("ClockSession sets its clock with clock=, not faketime=")
        super().__init__(name, **kwargs)
        self.clock_file = self.folder / "clock.rc"
        self.asoundrc = asoundrc
        self.offset = 0.0
        self.set_clock(clock)

    def _base_env(self):
        env = super()._base_env()
        if self.lc_all:
            # Every Wine process of the session in the same locale: each one that starts in another
            # rewrites the prefix's locale settings, and the clock could read those.
            env["LC_ALL"] = self.lc_all
        return env

    def _write_offset(self, offset):
        self.offset = offset
        tmp = self.clock_file.with_suffix(".tmp")
        tmp.write_text("%+.3f\n" % offset)
        os.replace(tmp, self.clock_file)  # the clock reads the file on every time call

    def set_clock(self, local):
        """Makes the clock's wall time `local` (in the session's tz) now, and let it run from there."""
        self._write_offset(0.0 if local is None else utc_seconds(local, self.tz) - time.time())

    def shift(self, seconds):
        """Moves the clock by `seconds` (negative: back)."""
        self._write_offset(self.offset + seconds)

    def fake_now(self):
        return time.time() + self.offset

    def start(self):
        if self.clock_process is not None and self.clock_process.poll() is None:
            raise AssertionError("the clock is still running")
        env = self._base_env()
        if self.lc_all:
            env["LC_ALL"] = self.lc_all
        env["TZ"] = self.tz or "UTC"
        env.update(FAKETIME_NO_SHM, LD_PRELOAD=LIBFAKETIME, FAKETIME_TIMESTAMP_FILE=str(self.clock_file), FAKETIME_NO_CACHE="1",
                   # Waits keep the real monotonic clock; file times stay real, or Wine would
                   # see its prefix as out of date and update it at start-up.
                   FAKETIME_DONT_FAKE_MONOTONIC="1", NO_FAKE_STAT="1")
        home = self.folder / "home"
        home.mkdir(exist_ok=True)
        (home / ".asoundrc").write_text(self.asoundrc if self.asoundrc is not None
                                        else CAPTURE_ASOUNDRC % self.sound_path)
        env["HOME"] = str(home)
        self.clock_process = subprocess.Popen(["wine", str(self.exe_path)], cwd=self.folder, env=env,
                                              stdout=self._log, stderr=self._log, start_new_session=True)
        return self.clock_process


class FaceReader:
    """Reads the clock face from screenshots: the glyph in each cell, matched against the core's glyphs."""

    def __init__(self, session):
        self.session = session
        self.client = session.client_rect()
        self.glyphs = {"".join(rows): GLYPH_CHARS[i] for i, rows in enumerate(session.glyphs())}

    def cell(self, img, x, y):
        l, t = self.client[0] + x, self.client[1] + y
        bits = "".join("1" if img.pixel(l + i, t + j) == GLYPH_INK else "0" for j in range(16) for i in range(16))
        return self.glyphs.get(bits, "?")

    def read(self, img=None):
        """(time row, date row) as shown left to right, e.g. ('09:59:58', '26.12.15'); '?' for a cell that
        holds no glyph."""
        img = img or self.session.grab()
        return ("".join(self.cell(img, x, TIME_ROW_Y) for x in CELL_X),
                "".join(self.cell(img, x, DATE_ROW_Y) for x in CELL_X))


class Watch:
    """Samples the face and the sound capture: a list of (real seconds, time row, date row, captured bytes),
    one entry per change of the time row (or of the capture length)."""

    def __init__(self, session, reader=None):
        self.session = session
        self.reader = reader or FaceReader(session)
        self.samples = []
        self.instants = []  # when every sample was taken, changed or not

    def sample(self):
        # The sound first: a chime starts in its tick before the face is drawn.
        now = time.monotonic()
        captured = sum(len(c) for c in captures(self.session))
        rows = self.reader.read()
        if self.samples and rows != self.samples[-1][1:3]:
            # A screenshot may fall between the cells of one tick's repaint; a change counts once
            # a second look agrees.
            for _ in range(3):
                again = self.reader.read()
                if again == rows:
                    break
                rows = again
        time_row, date_row = rows
        entry = (now, time_row, date_row, captured)
        self.instants.append(now)
        if not self.samples or self.samples[-1][1:] != entry[1:]:
            self.samples.append(entry)
        return entry

    def until(self, predicate, timeout, what):
        """Samples every ~0.1 s until predicate(entry) holds; the entry."""
        end = time.monotonic() + timeout
        while True:
            entry = self.sample()
            if predicate(entry):
                return entry
            if time.monotonic() > end:
                raise AssertionError(f"timed out after {timeout} s waiting for {what}; seen: "
                                     + ", ".join(f"{s[1]} {s[2]} +{s[3]}" for s in self.samples[-8:]))
            time.sleep(0.1)

    def until_shown(self, time_row, timeout=8):
        return self.until(lambda e: e[1] == time_row, timeout, f"the face to show {time_row}")

    def chime_lag(self, start, time_row, captured_before):
        """Seconds from the first sample (from index `start`) showing `time_row` to the first one in
        which more than `captured_before` bytes had been played; None if nothing more was played."""
        samples = self.samples[start:]
        shown = next(e[0] for e in samples if e[1] == time_row)
        sounded = next((e[0] for e in samples if e[3] > captured_before), None)
        return None if sounded is None else sounded - shown

    def largest_gap(self, start):
        """The longest real time between two samples from index `start` on: a second shown for less
        than this could have been missed by the sampling, not by the clock."""
        since = self.samples[start][0]
        times = [t for t in self.instants if t >= since]
        return max((b - a for a, b in zip(times, times[1:])), default=0.0)

    def rows_since(self, start):
        """The distinct time rows seen from sample index `start` on, in order."""
        rows = []
        for s in self.samples[start:]:
            if not rows or rows[-1] != s[1]:
                rows.append(s[1])
        return rows

