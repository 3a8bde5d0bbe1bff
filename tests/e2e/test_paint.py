"""The face on the screen at every tick is what a full repaint draws, pixel for pixel: across a minute,
an hour and a new year, after a window covered part of it, after each display-mode change and
language switch. Each tick paints only the cells that change, so a fault would leave a stale cell.

Two references: a full repaint of the window at that moment (the probe's "redraw", then a second
screenshot of the same second), and, for every frame, the face composed from a full repaint's
pixels outside the cells and the glyphs of the time the fake clock shows. A full repaint makes the
next tick paint every cell again, so the first is taken only every fourth second.
"""
import subprocess
import time
import unittest
from datetime import datetime, timezone

from e2e_extra import ClockSession
from kelvo_e2e import CELL_X, DATE_ROW_Y, GLYPH_GROUND, GLYPH_INK, MENU, PROBE, TIME_ROW_Y, SharedSessionTest, \
    _kill_group, size, wait_until

GLYPH_CHARS = "0123456789:./"
START = "2015-12-31 23:58:50"  # the run of ticks crosses 23:59:00 and the new year's 00:00:00
WHITE = (255, 255, 255)


def seconds_of(time_row):
    h, m, s = (int(v) for v in time_row.split(":"))
    return h * 3600 + m * 60 + s


class Face:
    """The clock's client area in one screenshot."""

    def __init__(self, img, client, glyphs):
        self.img, self.client = img, client
        self.pixels = img.crop(*client)
        self.date_shown = size(client)[1] >= DATE_ROW_Y + 16
        self.rows = [TIME_ROW_Y] + ([DATE_ROW_Y] if self.date_shown else [])
        self.cells = [(x, y) for y in self.rows for x in CELL_X]
        self.text = [self._row(glyphs, y) for y in self.rows]

    def _row(self, glyphs, y):
        text = ""
        for x in CELL_X:
            bits = ""
            for j in range(16):
                for i in range(16):
                    c = self.pixels.pixel(x + i, y + j)
                    bits += "1" if c == GLYPH_INK else "0" if c == GLYPH_GROUND else "?"
            text += glyphs.get(bits, "?")
        return text

    def in_cell(self, x, y):
        return any(cx <= x < cx + 16 and cy <= y < cy + 16 for cx, cy in self.cells)


class PaintTest(SharedSessionTest):
    """One clock under a moving fake clock, watched tick by tick."""

    @classmethod
    def setUpClass(cls):
        s = cls.open_session(ClockSession(
            "paint", lc_all="de_DE.UTF-8", tz="UTC", desktop=(400, 300), start=False,
            ini="[settings]\nxpos=40\nypos=40\nbeephour=0\nbeephalfhour=0\n"))
        cls.glyphs = {"".join(rows): GLYPH_CHARS[i] for i, rows in enumerate(s.glyphs())}
        s.set_clock(START)
        s.start()
        s.wait_clock()
        cls.background = None
        cls.last = cls.last_at = None  # the last frame looked at, and when
        cls.compared = 0  # frames found equal to a full repaint of the same second

    # ---- frames -------------------------------------------------------------------------------

    def face(self):
        return Face(self.s.grab(), self.s.client_rect(), self.glyphs)

    def expected_rows(self, moment, english=False):
        t = datetime.fromtimestamp(int(moment), timezone.utc)
        return [t.strftime("%H:%M:%S"), t.strftime("%m/%d/%y" if english else "%d.%m.%y")]

    def next_tick(self, english=False, timeout=5, composed=True):
        """Waits for a frame of the next second; checks it against the fake clock and (composed) against
        the reference of the full repaint."""
        previous = self.last.text[0] if self.last else None
        end = time.monotonic() + timeout
        while True:
            before = self.s.fake_now()
            face = self.face()
            after = self.s.fake_now()
            # A picture taken between two requests of one flush may hold a cell half drawn: look again.
            if face.text[0] != previous and "?" not in "".join(face.text):
                break
            if time.monotonic() > end:
                self.fail(f"no new second on the face after {previous} within {timeout} s: {face.text}")
            time.sleep(0.05)
        # The shown second is the fake clock's, or the one before while its tick is still on the way.
        wanted = [self.expected_rows(t, english)[:len(face.rows)] for t in (int(before) - 1, int(before), int(after))]
        self.assertIn(face.text, wanted, "the face shows another time than the clock's")
        if previous is not None and self.last_at is not None and time.monotonic() - self.last_at < 1.5:
            self.assertEqual((seconds_of(face.text[0]) - seconds_of(previous)) % 86400, 1,
                             f"{previous} then {face.text[0]}: a second left out")
        self.last, self.last_at = face, time.monotonic()
        if composed:
            self.assert_composed(face)
        return face

    def assert_composed(self, face):
        """Every pixel outside the visible cells is the full repaint's; the cells are exact glyphs."""
        ref = self.background
        self.assertIsNotNone(ref, "no full repaint taken yet")
        self.assertEqual((face.pixels.width, face.pixels.height), (ref.pixels.width, ref.pixels.height))
        bad = [(x, y) for (x, y) in face.pixels.differing_pixels(ref.pixels) if not face.in_cell(x, y)]
        self.assertEqual(bad[:10], [], f"pixels outside the cells differ from a full repaint ({len(bad)})")
        self.assertNotIn("?", "".join(face.text), "a cell that is no glyph")

    def full_repaint(self, face=None):
        """The window repainted whole; its picture must be `face` (a frame of the same second), if one is
        given and the second did not change meanwhile. Becomes the reference outside the cells."""
        self.assertTrue(self.s.probe("redraw")[0]["ok"])
        ref = self.face()
        if face is not None and ref.text == face.text:
            diff = face.pixels.differing_pixels(ref.pixels)
            self.assertEqual(diff[:10], [], f"{len(diff)} pixels differ from a full repaint at {face.text}")
            self.compared += 1
        self.background = ref
        self.last = ref
        return ref

    def watch(self, until, english=False):
        """Frames at every tick until the face shows `until`; a full repaint every fourth second."""
        while True:
            face = self.next_tick(english)
            if seconds_of(face.text[0]) % 4 == 0:
                self.full_repaint(face)
            if face.text[0] == until:
                return face

    # ---- cases ----------------------------------------------------------------------------------

    def test_1_every_tick_across_a_minute_an_hour_and_a_new_year(self):
        self.full_repaint()
        first = self.last.text[0]
        self.compared = 0
        started = time.monotonic()
        face = self.watch("00:00:05")
        self.assertGreaterEqual(time.monotonic() - started, 70, f"from {first}")
        self.assertEqual(face.text[1], "01.01.16")
        self.assertGreaterEqual(self.compared, 12, "too few frames compared with a full repaint")

    def test_2_after_a_window_covered_part_of_the_face(self):
        self.full_repaint()
        l, t, r, b = self.s.clock_rect()
        cl, ct, cr, cb = self.s.client_rect()
        # The right half of the face, seconds and year, and past the window's edges.
        cover = (cl + 64, t - 10, r + 10, b + 10)
        inside = (cl + 64, ct + 1, cr - 1, cb - 1)  # white there is the cover's, not the bevel's
        shown = subprocess.Popen(["wine", str(PROBE), "cover=%d,%d,%d,%d,%d" % (*cover, 2600)],
                                 env=self.s._base_env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        try:
            wait_until(lambda: self.s.grab().count(GLYPH_GROUND, inside) == 0, timeout=15, interval=0.05,
                       what="the cover over the face")
            shown.wait(timeout=20)
        finally:
            _kill_group(shown)
        wait_until(lambda: self.s.grab().count(WHITE, inside) == 0, timeout=5, interval=0.05,
                   what="the cover gone")
        self.last = None
        for _ in range(4):
            face = self.next_tick()
        self.full_repaint(face)

    def test_3_after_each_display_mode_change(self):
        for item, label in ((MENU.SHOW_DATE, "date row hidden"), (MENU.SHOW_DATE, "date row back"),
                            (MENU.SHOW_TITLE, "title bar hidden"), (MENU.SHOW_TITLE, "title bar back")):
            with self.subTest(label):
                self.check_after_choice(item, label)

    def test_4_after_each_language_switch(self):
        for item, english in ((MENU.ENGLISH, True), (MENU.GERMAN, False)):
            with self.subTest(english=english):
                self.check_after_choice(item, "English" if english else "German", english)

    def check_after_choice(self, item, label, english=False):
        before = self.s.client_rect()
        self.s.choose(item)
        if item in (MENU.SHOW_DATE, MENU.SHOW_TITLE):
            wait_until(lambda: self.s.client_rect() != before, timeout=5, what=f"the window after: {label}")
            # A change of mode passes through sizes of its own (height, width, then the frame): wait
            # until the window has settled before reading its face.
            previous = [None]

            def settled():
                now = self.s.client_rect()
                same, previous[0] = now == previous[0], now
                return same

            wait_until(settled, timeout=5, interval=0.3, what=f"the window settled after: {label}")
        # The first tick after the change, before any full repaint of ours, must already be what a
        # full repaint of that second draws; then every tick after it.
        self.last = self.face()
        self.compared = 0
        for _ in range(3):
            self.full_repaint(self.next_tick(english, composed=False))
            if self.compared:
                break
        self.assertTrue(self.compared, f"no frame after: {label} compared within its second")
        for _ in range(5):
            face = self.next_tick(english)
        self.full_repaint(face)


if __name__ == "__main__":
    unittest.main()
