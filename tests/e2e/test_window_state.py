"""What the user gets, read where the user gets it: the real window order, the settings file on
disk after real presses and releases, the screen after each display-mode change, and the tray menu
under a held button."""
import os
import subprocess
import time
import unittest

from kelvo_e2e import MENU, PROBE, Session, _kill_group, size, wait_until

START = (200, 150)
INI = "[settings]\r\nxpos=%d\r\nypos=%d\r\n" % START

# An ordinary window of another program, where probe.exe's "control" command shows it.
OTHER_TITLE = "E2E control"


class OtherProgramWindow:
    """probe.exe showing an ordinary window in a process of its own for a while."""

    def __init__(self, session, ms=60000):
        self.s = session
        self.ms = ms
        self.proc = None

    def __enter__(self):
        self.proc = subprocess.Popen(["wine", str(PROBE), "control=%d" % self.ms], env=self.s._base_env(),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: self.hwnd() is not None, timeout=20, what="the other program's window")
        return self

    def __exit__(self, *exc):
        _kill_group(self.proc)
        return False

    def hwnd(self):
        for w in self.s.windows():
            if w["title"] == OTHER_TITLE:
                return w["hwnd"]
        return None

    def to_front(self):
        """Puts this window at the top of the ordinary windows, as its program does when it is activated.
        (Under Wine a click that activates another program's window does not reorder the windows.)"""
        if not self.s.probe("raise")[0]["ok"]:
            raise AssertionError("the other program's window could not be raised")


def end_clock(s):
    """Ends a running clock through its menu."""
    if s.clock_process is not None and s.clock_process.poll() is None:
        s.choose(MENU.EXIT)
        if not s.wait_exit():
            raise AssertionError("the clock did not end by its Exit item")


def above(s, upper, lower):
    """True when window `upper` lies above `lower` in the window order (probe lists the visible
    windows, top first); false while either is hidden."""
    order = [w["hwnd"] for w in s.windows()]
    return upper in order and lower in order and order.index(upper) < order.index(lower)


def clock_above(s, other_hwnd):
    """True when the clock lies above the other window; both must be shown."""
    order = [w["hwnd"] for w in s.windows()]
    return order.index(s.clock()["window"]["hwnd"]) < order.index(other_hwnd)


class StayOnTopTest(unittest.TestCase):
    """The window is in the topmost group exactly when item 0 is checked: at start and after each change."""

    def check(self, s, other, topmost, what):
        # The item's handler takes the icon away through the shell before it changes the group, so
        # the menu is gone a moment before the window is in its new group.
        wait_until(lambda: s.clock()["topmost"] == topmost, timeout=5, what=f"WS_EX_TOPMOST {topmost} {what}")
        other.to_front()
        self.assertEqual(clock_above(s, other.hwnd()), topmost,
                         f"the clock {'above' if topmost else 'below'} another program's active window {what}")

    def test_start_with_each_stored_value_then_every_change(self):
        with Session("stay_on_top", start=False) as s:
            with OtherProgramWindow(s) as other:
                for value, topmost in (("0", False), ("1", True), ("x", True), ("0x0", False)):
                    with self.subTest(stayontop=value):
                        end_clock(s)
                        s.ini_path.write_text(INI + f"stayontop={value}\r\n", newline="")
                        s.start()
                        s.wait_clock()
                        self.check(s, other, topmost, f"at start with stayontop={value}")
                # Two changes through the real menu from the last start.
                for topmost in (True, False):
                    with self.subTest(change_to=topmost):
                        s.choose(MENU.STAY_ON_TOP)
                        self.check(s, other, topmost, "after choosing the item")


class ReleasesWriteNothingTest(unittest.TestCase):
    """Only the close paths write the file; no press or release on the face does, whichever button."""

    def press_release(self, s, button, drag):
        x, y = s.face_point()
        if drag:
            s.drag((x, y), (x + 30, y + 20), button=button)
        else:
            s.click(x, y, button)
        if button == 3:
            s.wait_menu()
            s.key("Escape")
            s.wait_no_menu()
        # What a release would write is written before the next message: give it a moment.
        s.probe("sleep=300")

    def all_presses(self, s, check):
        for button in (1, 2, 3):
            for drag in (False, True):
                with self.subTest(button=button, drag=drag):
                    self.press_release(s, button, drag)
                    check(f"button {button}{' with a drag' if drag else ''}")

    def test_no_file_is_made_and_an_existing_one_is_left_as_it_is(self):
        with Session("releases") as s:
            s.wait_clock()
            # A changed option is not written by any release either.
            s.choose(MENU.BEEP_HOUR)
            self.all_presses(s, lambda what: self.assertFalse(s.ini_path.exists(), f"{what} made the file"))
            s.choose(MENU.EXIT)
            self.assertTrue(s.wait_exit())
            self.assertIn("beephour=0", s.ini_text())

            s.start()
            s.wait_clock()
            s.choose(MENU.BEEP_HALF_HOUR)
            before = (s.ini_path.read_bytes(), os.stat(s.ini_path).st_mtime_ns)
            self.all_presses(s, lambda what: self.assertEqual(
                (s.ini_path.read_bytes(), os.stat(s.ini_path).st_mtime_ns), before, f"{what} wrote the file"))


# The four display modes as (show date, show title bar); their outer sizes are the ones this system's
# frame gives (Session.mode_size: 150 x 65, 150 x 50, 142 x 25, 142 x 40 under a 19-pixel caption).
MODES = {"date+title": (True, True), "title": (False, True), "none": (False, False), "date": (True, False)}
# Every change between two modes once, one after the other.
WALK = ["date+title", "title", "none", "date", "date+title", "none", "title", "date", "none", "date+title",
        "date", "title", "date+title"]


def mode_ini(mode):
    date, title = MODES[mode]
    return INI + f"showdate={int(date)}\r\nshowtitle={int(title)}\r\n"


class DisplayModePictureTest(unittest.TestCase):
    """After each change of display mode the window looks exactly as a fresh start in that mode."""

    # The clock stands still, so every picture of the face shows the same time.
    FROZEN = "2015-12-26 09:05:07"

    def window_picture(self, s, size_expected):
        rect = wait_until(lambda: (lambda r: r if size(r) == size_expected else None)(s.clock_rect()),
                          timeout=5, what=f"outer size {size_expected}")
        s.move(5, 5)  # no pointer over the title bar's buttons
        s.probe("sleep=400")
        return rect, s.grab().crop(*rect)

    def foreground(self, s):
        if not s.clock().get("foreground"):
            s.click(*s.face_point())
            wait_until(lambda: s.clock().get("foreground"), timeout=5, what="the clock in the foreground")

    def test_each_of_the_twelve_changes_against_a_fresh_start(self):
        with Session("mode_pictures", faketime=self.FROZEN, start=False) as s:
            fresh = {}
            for mode in ("title", "none", "date", "date+title"):
                end_clock(s)
                s.ini_path.write_text(mode_ini(mode), newline="")
                s.start()
                s.wait_clock()
                self.foreground(s)
                fresh[mode] = self.window_picture(s, s.mode_size(*MODES[mode]))
                fresh[mode][1].save_png(s.folder / f"fresh_{mode}.png")

            for before, after in zip(WALK, WALK[1:]):
                with self.subTest(change=f"{before} -> {after}"):
                    date0, title0 = MODES[before]
                    date1, title1 = MODES[after]
                    if date0 != date1:
                        s.choose(MENU.SHOW_DATE)
                    if title0 != title1:
                        s.choose(MENU.SHOW_TITLE)
                    rect, picture = self.window_picture(s, s.mode_size(date1, title1))
                    picture.save_png(s.folder / f"change_{before}_to_{after}.png")
                    self.assertEqual(rect, fresh[after][0], "the window's place")
                    differing = len(picture.differing_pixels(fresh[after][1]))
                    self.assertEqual(differing, 0, f"pixels differ from a fresh start in mode {after}")


class TrayMenuHeldButtonTest(unittest.TestCase):
    """Press on the notification icon, drag onto an item, release: that item is chosen. The menu
    still closes on Escape and on a click elsewhere."""

    def icon_centre(self, s):
        icon = wait_until(s.tray_icon_rect, timeout=5, what="the icon")
        return (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2

    def test_press_drag_release_chooses_and_the_menu_still_closes(self):
        with Session("tray_drag", ini=INI) as s:
            s.wait_clock()
            for button, date in ((1, False), (3, True)):
                expected = s.mode_size(date, True)
                with self.subTest(button=button):
                    cx, cy = self.icon_centre(s)
                    s.press(cx, cy, button)
                    menu = s.wait_menu()
                    s.probe("sleep=300")
                    unheld = s.grab().crop(*menu)
                    # Items 0 to 4 are 17 pixels high below a 3-pixel border: item 3 is "&Datum anzeigen".
                    row = 3 + 17 * MENU.SHOW_DATE
                    tx, ty = menu[0] + 60, menu[1] + row + 8
                    for i in range(1, 9):
                        s.move(cx + (tx - cx) * i // 8, cy + (ty - cy) * i // 8)
                        time.sleep(0.03)
                    s.probe("sleep=300")
                    held = s.grab().crop(*menu)
                    changed_rows = {y for _, y in held.differing_pixels(unheld)}
                    self.assertTrue(any(row <= y < row + 17 for y in changed_rows),
                                    "the item under the held pointer is highlighted")
                    # Only Wine 10 opens the menu under the pointer (its work area includes the taskbar),
                    # so the item under the press was highlighted and is no longer.
                    pressed = cy - menu[1] if menu[1] <= cy < menu[3] else None
                    self.assertTrue(all(row <= y < row + 17 or (pressed is not None and abs(y - pressed) < 17)
                                        for y in changed_rows),
                                    f"only the item's row changes (rows {min(changed_rows)}..{max(changed_rows)})")
                    s.release(button)
                    s.wait_no_menu()
                    wait_until(lambda: size(s.clock_rect()) == expected, timeout=5,
                               what=f"the date row switched by the release (outer size {expected})")

            # (Under Wine, a press on the icon just after Escape closed its menu opens none; so Escape last.)
            for close in ("click elsewhere", "Escape"):
                with self.subTest(close=close):
                    cx, cy = self.icon_centre(s)
                    s.move(cx, cy)
                    s.probe("sleep=500")
                    s.press(cx, cy, 1)
                    s.wait_menu()
                    s.release(1)
                    s.probe("sleep=300")
                    if close == "Escape":
                        s.key("Escape")
                    else:
                        s.click(400, 300)
                    s.wait_no_menu()
                    self.assertEqual(size(s.clock_rect()), s.mode_size(True, True), "nothing chosen")


WS_MINIMIZE = 0x20000000


class QuickClickAndMinimiseTest(unittest.TestCase):
    def test_a_tap_on_the_face_leaves_the_window_in_place(self):
        with Session("tap", ini=INI) as s:
            s.wait_clock()
            before = s.clock_rect()
            for button in (1, 2):
                with self.subTest(button=button):
                    s.click(*s.face_point(), button)  # press and release back to back
                    x, y = s.face_point()
                    s.move(x + 120, y + 90)
                    s.move(x + 140, y + 100)
                    s.probe("sleep=400")
                    self.assertEqual(s.clock_rect(), before, "the window follows the pointer after a tap")

    def test_a_press_on_the_icon_brings_a_minimised_clock_back_before_its_menu(self):
        with Session("minimised", ini=INI) as s:
            s.wait_clock()
            self.assertTrue(s.probe("minimize")[0]["ok"])
            wait_until(lambda: s.clock()["window"]["style"] & WS_MINIMIZE, timeout=5, what="the clock minimised")
            icon = wait_until(s.tray_icon_rect, timeout=5, what="the icon")
            s.press((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2, 1)
            s.wait_menu()
            s.release(1)
            self.assertFalse(s.clock()["window"]["style"] & WS_MINIMIZE, "restored when the menu opened")
            self.assertEqual(size(s.clock_rect()), s.mode_size(True, True))
            s.key("Escape")
            s.wait_no_menu()


class AboutToTheFrontTest(unittest.TestCase):
    def test_about_chosen_again_comes_over_another_programs_window(self):
        with Session("about_front", ini=INI) as s:
            s.wait_clock()
            s.choose(MENU.ABOUT)

            def about():
                return next((w["hwnd"] for w in s.windows() if w["title"] == "Kelvo Clock"), None)

            shown = wait_until(about, timeout=10, what="the About window")
            with OtherProgramWindow(s) as other:
                other.to_front()
                wait_until(lambda: above(s, other.hwnd(), shown), timeout=5,
                           what="the other program's window over About")
                s.choose(MENU.ABOUT)
                self.assertEqual(about(), shown, "the same window")
                wait_until(lambda: above(s, shown, other.hwnd()), timeout=5,
                           what="About over the other program's window")
                wait_until(lambda: s.probe("windows")[0]["foreground"] == shown, timeout=5,
                           what="About in the foreground")


if __name__ == "__main__":
    unittest.main()
