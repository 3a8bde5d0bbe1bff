"""KELVOCLOCK.INI and the language captions, through the shipped exe's real menu, drag and close paths."""
import unittest

from e2e_extra import ClockSession, FaceReader
from kelvo_e2e import MENU, wait_until

KEYS = ("xpos", "ypos", "width", "height", "stayontop", "beephour", "beephalfhour", "showdate", "showtitle",
        "lngfile")
# width and height: the outer size with the date row and title bar (Session.mode_size).
FRESH = {"xpos": "10", "ypos": "10", "stayontop": "1", "beephour": "1",
         "beephalfhour": "1", "showdate": "1", "showtitle": "1", "lngfile": "german.lng"}


def file_lines(values):
    return ["[settings]"] + [f"{k}={values[k]}" for k in KEYS]


class SettingsFileTest(unittest.TestCase):
    def end_and_read(self, s, how):
        """Ends the clock the way `how` says; the settings file's lines afterwards."""
        if how == "exit item":
            s.choose(MENU.EXIT)
        elif how == "close button":
            l, t, r, _ = s.clock_rect()
            s.click(r - 14, t + 12)  # the close button at the right end of the title bar
        elif how == "alt+F4":
            s.key("alt+F4")
        self.assertTrue(s.wait_exit(timeout=10), f"the clock ends by the {how}")
        return s.ini_text().splitlines()

    def drag_by(self, s, dx, dy):
        """A real drag on the face; the window's new outer rect."""
        before = s.clock_rect()
        x, y = s.face_point()
        s.drag((x, y), (x + dx, y + dy))
        return wait_until(lambda: (lambda r: r if r[:2] == (before[0] + dx, before[1] + dy) else None)(
            s.clock_rect()), timeout=5, what=f"the window moved by {dx}, {dy} (from {before})")

    def test_fresh_start_then_changes_by_menu_and_drag_survive_every_way_of_ending(self):
        with ClockSession("settings") as s:
            s.wait_clock()
            # The size both rows and the title bar take with this system's frame (150 x 65 under a
            # 19-pixel caption).
            width, height = s.mode_size(True, True)
            fresh = dict(FRESH, width=str(width), height=str(height))
            self.assertEqual(self.end_and_read(s, "exit item"), file_lines(fresh),
                             "a fresh start writes the example file")
            self.assertTrue(s.ini_text().endswith("\n"))

            values = dict(fresh)
            for how, option, key, move in (("exit item", MENU.STAY_ON_TOP, "stayontop", (120, 90)),
                                           ("close button", MENU.BEEP_HALF_HOUR, "beephalfhour", (-60, 150)),
                                           ("alt+F4", MENU.SHOW_DATE, "showdate", (200, -40))):
                with self.subTest(how):
                    s.start()
                    s.wait_clock()
                    l, t, r, b = s.clock_rect()
                    self.assertEqual((l, t), (int(values["xpos"]), int(values["ypos"])),
                                     "the window opens where the last run left it")
                    s.choose(option)
                    values[key] = "0"
                    if option == MENU.SHOW_DATE:
                        # The window shrinks to the time row.
                        wait_until(lambda: s.clock_rect()[3] < b, timeout=5, what="the date row hidden")
                    l, t, r, b = self.drag_by(s, *move)
                    values.update(xpos=str(l), ypos=str(t), width=str(r - l), height=str(b - t))
                    self.assertEqual(self.end_and_read(s, how), file_lines(values))


class LanguageTest(unittest.TestCase):
    def menu_picture(self, s):
        """The open menu, opened on the face, as an Image; the menu is closed again."""
        rect = s.open_menu()
        img = s.grab().crop(*rect)
        s.key("Escape")
        s.wait_no_menu()
        return img

    @staticmethod
    def marks(img):
        """Vertical centres of the marks in the menu's left margin (check marks and the radio bullet)."""
        rows = [y for y in range(img.height) if any(img.pixel(x, y) == (0, 0, 0) for x in range(2, 18))]
        blobs = []
        for y in rows:
            if blobs and y - blobs[-1][-1] <= 2:
                blobs[-1].append(y)
            else:
                blobs.append([y])
        return [(b[0] + b[-1]) / 2 for b in blobs]

    def test_english_in_the_file_gives_english_captions_radio_mark_and_month_first_date(self):
        with ClockSession("language", clock="2015-12-26 10:15:00",
                          ini="[settings]\r\nlngfile=english.lng\r\n") as s:
            s.wait_clock()
            face = FaceReader(s)
            self.assertEqual(face.read()[1], "12/26/15", "month first with slashes")
            english = self.menu_picture(s)
            english_marks = self.marks(english)
            self.assertEqual(len(english_marks), 6, "five options checked and one language")

            s.choose(MENU.GERMAN)
            wait_until(lambda: face.read()[1] == "26.12.15", timeout=3, what="the day-first date row")
            german = self.menu_picture(s)
            german_marks = self.marks(german)
            self.assertEqual(german_marks[:5], english_marks[:5])
            self.assertNotEqual(german.data, english.data, "German captions differ from the start-up ones")
            # The radio bullet sits one item higher, on "German"/"Deutsch".
            item_height = english_marks[1] - english_marks[0]
            self.assertEqual(english_marks[5] - german_marks[5], item_height)

            s.choose(MENU.ENGLISH)
            wait_until(lambda: face.read()[1] == "12/26/15", timeout=3, what="the month-first date row again")
            self.assertEqual(self.menu_picture(s).data, english.data,
                             "choosing English gives the same menu as starting in English")
            s.choose(MENU.EXIT)
            self.assertTrue(s.wait_exit())
            self.assertIn("lngfile=english.lng", s.ini_text().splitlines())


if __name__ == "__main__":
    unittest.main()
