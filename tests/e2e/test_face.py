"""The running clock as a user sees it: the face at a known time, the window, the drag, every close."""
import time
import unittest
from datetime import datetime, timedelta

from kelvo_e2e import (AQUA, CELL_X, DATE_ROW_Y, GLYPH_GROUND, GLYPH_INK, MENU, TIME_ROW_Y, WINDOW_BLUE, Session,
                       SharedSessionTest, wait_until)

FAKE_START = datetime(2015, 12, 26, 9, 5, 7)
GLYPH_CHARS = "0123456789:./"


def read_cell(img, glyphs, x, y):
    """The character a 16 x 16 cell shows, or a description of why it matches no glyph."""
    rows = []
    for j in range(16):
        row = ""
        for i in range(16):
            c = img.pixel(x + i, y + j)
            row += "1" if c == GLYPH_INK else "0" if c == GLYPH_GROUND else "?"
        rows.append(row)
    for index, glyph in enumerate(glyphs):
        if glyph == rows:
            return GLYPH_CHARS[index]
    return "<no glyph at (%d,%d):\n%s>" % (x, y, "\n".join(rows))


def read_row(img, glyphs, client, row_y):
    return "".join(read_cell(img, glyphs, client[0] + x, client[1] + row_y) for x in CELL_X)


class FaceTest(SharedSessionTest):
    """One desktop for all cases; the clock is started again where a case ends it."""

    @classmethod
    def setUpClass(cls):
        cls.open_session(Session("face", faketime="@" + FAKE_START.strftime("%Y-%m-%d %H:%M:%S"),
                                 lc_all="de_DE.UTF-8", tz="UTC", ini="[settings]\nxpos=100\nypos=120\n", start=False))
        cls.glyphs = cls.s.glyphs()
        cls.started = time.monotonic()
        cls.s.start()
        # The start-up caption stands on the face until the first tick, about a second.
        info = wait_until(lambda: (lambda i: i if i.get("found") and i["window"]["visible"] else None)(
            cls.s.clock()), timeout=20, interval=0.02, what="the clock window")
        cls.first_client = tuple(info["client"])
        # Shown is not yet drawn: the first picture with the face's blue in it.
        cls.first_shot = wait_until(lambda: (lambda img: img if img.count(WINDOW_BLUE, cls.first_client) else None)(
            cls.s.grab()), timeout=10, interval=0.02, what="the clock window drawn")
        cls.first_shot.save_png(cls.s.folder / "startup.png")
        cls.s.wait_clock()

    def running(self, ini=None, fresh=False):
        """The clock, started again if an earlier case ended it (or, fresh, in any case)."""
        if fresh and self.s.clock_process.poll() is None:
            self.s.probe("close")
            self.assertTrue(self.s.wait_exit(10))
        if self.s.clock_process.poll() is not None:
            if ini is not None:
                self.s.ini_path.write_text(ini)
            self.s.start()
            self.s.wait_clock()
        return self.s.clock()

    def test_1_startup_caption_then_glyphs_for_the_time_and_date(self):
        l, t, r, b = self.first_client
        img = self.first_shot
        caption = img.bounds(AQUA, (l, t, r, b))
        self.assertIsNotNone(caption, "no start-up caption before the first tick (see startup.png)")
        # Centred between x 8 and 136 of the face, in the box y 13..25.
        self.assertLessEqual(abs((caption[0] - l - 8) - (l + 136 - caption[2])), 2, caption)
        self.assertGreaterEqual(caption[1] - t, 13)
        self.assertLessEqual(caption[3] - t, 26)
        self.assertEqual(img.count(GLYPH_GROUND, (l, t, r, b)), 0, "a cell drawn before the first tick")

        before = time.monotonic()
        img = self.s.screenshot("face.png")
        after = time.monotonic()
        client = self.s.client_rect()
        time_row = read_row(img, self.glyphs, client, TIME_ROW_Y)
        date_row = read_row(img, self.glyphs, client, DATE_ROW_Y)
        self.assertEqual(date_row, "26.12.15", "German date, day first with full stops")
        shown = datetime.strptime("2015-12-26 " + time_row, "%Y-%m-%d %H:%M:%S")
        earliest = FAKE_START + timedelta(seconds=int(before - self.started) - 2)
        latest = FAKE_START + timedelta(seconds=int(after - self.started) + 2)
        self.assertTrue(earliest <= shown <= latest, f"face shows {time_row}, expected {earliest:%H:%M:%S}.."
                                                      f"{latest:%H:%M:%S}")
        # Cells of one row are one unbroken band of glyph squares from x 8 to 135 on the window blue.
        l, t = client[0], client[1]
        band = img.colours((l + 8, t + 4, l + 136, t + 36))
        self.assertEqual(band, {GLYPH_GROUND, GLYPH_INK})
        for x in (7, 136, 137):
            self.assertEqual(img.colours((l + x, t + 4, l + x + 1, t + 36)), {WINDOW_BLUE}, f"column {x}")

        # The seconds go on: a later face shows a later time.
        later = wait_until(lambda: read_row(self.s.grab(), self.glyphs, client, TIME_ROW_Y) != time_row,
                           timeout=3, what="the next second on the face")
        self.assertTrue(later)

    def test_2_window_title_taskbar_and_tray(self):
        info = self.running()
        window = info["window"]
        l, t, r, b = window["rect"]
        cl, ct, cr, cb = info["client"]
        # The face fills the client area; the frame around it is the system's (150 x 65 in all under
        # a 19-pixel caption).
        self.assertEqual((r - l, b - t), self.s.mode_size(True, True))
        self.assertEqual((cr - cl, cb - ct), (144, 40))
        self.assertEqual((l, t), (100, 120), "position from the settings file")
        self.assertEqual(window["title"], " KELVO Clock")
        self.assertIsNotNone(info["owner"], "owned by the application window")
        self.assertFalse(info["owner"]["visible"], "the owner that would carry the taskbar button is hidden")
        self.assertEqual(self.s.taskbar_buttons(), [], "the clock has a taskbar button")
        # An ordinary window does get one: the probe's control case tells the buttons apart.
        with_control = self.s.probe("control=1500")[0]
        self.assertEqual(len(self.s.taskbar_buttons(with_control)), 1, with_control)
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the clock's notification-area icon")
        self.assertEqual((icon[2] - icon[0], icon[3] - icon[1]), (16, 16), icon)

    def test_3_drag_by_the_face(self):
        cases = (("title bar", None), ("no title bar", "[settings]\nxpos=100\nypos=120\nshowtitle=0\n"))
        for label, ini in cases:
            with self.subTest(label):
                self.running(ini, fresh=ini is not None)
                if ini is not None:
                    client = self.s.client_rect()
                    self.assertEqual((client[2] - client[0], client[3] - client[1]), (142, 40))
                # On the minute tens cell, then on a separator cell; then held on a double-click's
                # second press, which presses as the first does.
                for cell_x, (dx, dy), double in ((CELL_X[3], (120, 80), False), (CELL_X[5], (-70, 40), False),
                                                 (CELL_X[1], (50, -30), True)):
                    before = self.s.clock_rect()
                    client = self.s.client_rect()
                    start = (client[0] + cell_x + 8, client[1] + TIME_ROW_Y + 8)
                    self.s.drag(start, (start[0] + dx, start[1] + dy), after_click=double)
                    expected = (before[0] + dx, before[1] + dy, before[2] + dx, before[3] + dy)
                    wait_until(lambda: self.s.clock_rect() == expected, timeout=5,
                               what=f"window at {expected} after the drag from {before} ({label})")

    def test_4_each_close_path_ends_the_process(self):
        def close_button():
            l, t, r, _ = self.s.clock_rect()
            self.s.click(r - 12, t + 12)

        def alt_f4():
            self.s.key("alt+F4")

        def exit_item():
            self.s.choose(MENU.EXIT)

        for label, close in (("title-bar close button", close_button), ("Alt+F4", alt_f4), ("Exit", exit_item)):
            with self.subTest(label):
                info = self.running("[settings]\nxpos=100\nypos=120\n", fresh=True)
                self.assertTrue(info["foreground"] or label != "Alt+F4", "the clock is not in the foreground")
                close()
                self.assertTrue(self.s.wait_exit(10), f"still running after {label}")
                self.assertFalse(self.s.clock().get("found"))
                wait_until(lambda: self.s.tray_icon_rect() is None, timeout=5, what=f"icon gone after {label}")


if __name__ == "__main__":
    unittest.main()
