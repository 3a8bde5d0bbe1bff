"""The clock on a Linux desktop, as the README's "On a Linux desktop" describes it: a plain `wine` on an
X display with a real window manager (openbox) and a tray that takes XEmbed icons (tint2's panel), no
virtual desktop. What the user gets is read from X: the window manager's state of each window
(WM_STATE, the map state), its stacking order and active window, and the screen."""
import re
import subprocess
import time
import unittest

from kelvo_e2e import PREFIX_TEMPLATE, Session, _kill_group, clone_prefix, wait_until

START = (200, 150)
FROZEN = "2015-12-26 09:05:07"  # the clock stands still, so pictures of the face can be compared
CLOCK_TITLE = " KELVO Clock"
ABOUT_TITLE = "Kelvo Clock"
ABOUT_ITEM_DOWNS = 8  # Down presses from the menu's opening to its About item


def ini(title):
    return "[settings]\r\nxpos=%d\r\nypos=%d\r\nshowtitle=%d\r\n" % (START + (int(title),))


class DesktopSession(Session):
    """A session whose clock is a window of openbox, with tint2's tray, instead of Wine's desktop."""

    def _make_prefix(self):
        # No "Desktop" key: Wine's windows are X windows of their own, framed by the window manager.
        clone_prefix(PREFIX_TEMPLATE, self.prefix)

    def _x_env(self):
        env = self._base_env()
        home = self.folder / "home"
        home.mkdir(exist_ok=True)
        env["HOME"] = str(home)  # the window manager and panel with their default settings
        return env

    def _start_desktop(self):
        env = self._x_env()
        subprocess.run(["wineserver", "-p"], env=env, check=True, stdout=self._log, stderr=self._log)
        # The first Wine process of a session starts wineboot, which Wine 10's divides by zero under a
        # frozen libfaketime: a plain one first, not faked (the shell desktop is that elsewhere).
        subprocess.run(["wine", "cmd", "/c", "exit"], env=env, check=True, timeout=60, stdout=self._log,
                       stderr=self._log)
        self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=self._log, stderr=self._log,
                                    start_new_session=True)
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), timeout=20,
                   what="openbox managing the screen")
        panel_log = self.folder / "tint2.log"
        with open(panel_log, "wb") as out:
            self._panel = subprocess.Popen(["tint2"], env=env, stdout=out, stderr=subprocess.STDOUT,
                                           start_new_session=True)
        # Wine docks its icons only into a tray that is there when its shell starts.
        wait_until(lambda: b"systray started" in panel_log.read_bytes(), timeout=20, what="tint2's tray")
        self._probe = None

    def _teardown(self):
        for attr in ("_wm", "_panel"):
            _kill_group(getattr(self, attr, None))
        super()._teardown()

    # ---- X ------------------------------------------------------------------------------------------

    def x(self, *command):
        return subprocess.run(list(command), env=dict(self._base_env(), DISPLAY=self.display), timeout=20,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def stacking(self):
        """The window manager's windows, bottom first."""
        return re.findall(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("#")[-1])

    def active(self):
        found = re.findall(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_ACTIVE_WINDOW").split("#")[-1])
        return found[0] if found else None

    def named(self, title, wm_class="kelvoclock.exe"):
        for w in self.stacking():
            props = self.x("xprop", "-id", w, "WM_CLASS", "WM_NAME")
            if f'"{wm_class}"' in props and f'WM_NAME(STRING) = "{title}"' in props.replace("UTF8_STRING", "STRING"):
                return w
        return None

    def wm_state(self, w):
        """("Normal" or "Iconic", "IsViewable" or "IsUnMapped" ...) of an X window."""
        state = re.search(r"window state: (\w+)", self.x("xprop", "-id", w, "WM_STATE"))
        mapped = re.search(r"Map State: (\w+)", self.x("xwininfo", "-id", w))
        return (state.group(1) if state else None, mapped.group(1) if mapped else None)

    def geometry(self, w):
        info = self.x("xwininfo", "-id", w)
        values = [int(re.search(pattern + r":\s+(-?\d+)", info).group(1))
                  for pattern in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(values)

    def picture(self, w):
        left, top, width, height = self.geometry(w)
        return self.grab().crop(left, top, left + width, top + height)

    def tray_icon(self):
        """Centre of Wine's 22 x 22 icon window, docked and shown in the panel, or None. The icon is
        a new window each time the clock registers it again (a change of the title bar does)."""
        for line in self.x("xwininfo", "-root", "-tree").splitlines():
            m = re.search(r'(0x[0-9a-f]+) .*\("explorer\.exe" "explorer\.exe"\)\s+22x22\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                          line)
            if m and "IsViewable" in self.x("xwininfo", "-id", m.group(1)):
                return int(m.group(2)) + 11, int(m.group(3)) + 11
        return None

    def menu_open(self):
        """True while a pop-up menu of the clock (an unmanaged window of its process) is mapped."""
        managed = set(self.stacking())
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) .*\("kelvoclock\.exe" "kelvoclock\.exe"\)\s+(\d+)x(\d+)', line)
            if m and m.group(1) not in managed and int(m.group(2)) > 50 and int(m.group(3)) > 50:
                if "IsViewable" in self.x("xwininfo", "-id", m.group(1)):
                    return True
        return False

    def wait_menu_closed(self):
        if self.menu_open():
            self.key("Escape")
        try:
            wait_until(lambda: not self.menu_open(), timeout=3, what="the menu closed by Escape")
        except AssertionError:
            self.click(5, 5)  # a click elsewhere closes it too
            wait_until(lambda: not self.menu_open(), timeout=5, what="the menu closed")

    def choose_on_face(self, w, downs):
        """Right click on the clock's face, then the item `downs` Down presses away, by the keyboard."""
        left, top, _, _ = self.geometry(w)
        self.click(left + 16, top + 12, 3)
        wait_until(self.menu_open, timeout=10, what="the clock's menu")
        for _ in range(downs):
            self.key("Down")
        self.key("Return")
        wait_until(lambda: not self.menu_open(), timeout=5, what="the menu closed by the choice")

    def wait_face(self, w):
        """Waits for the window to be shown with its first tick drawn (no start-up caption left)."""
        wait_until(lambda: self.wm_state(w) == ("Normal", "IsViewable"), timeout=15, what="the clock shown")
        aqua = (0, 255, 255)
        wait_until(lambda: self.picture(w).count(aqua) == 0, timeout=10, what="the first tick on the face")


class MinimisedByTheWindowManagerTest(unittest.TestCase):
    def test_a_press_on_the_icon_brings_the_clock_back_where_it_was(self):
        # A session for each title bar, started in that mode: a change of mode registers the icon
        # anew, and tint2 does not always show the new one (a tray matter, not the clock's).
        for title in (True, False):
            with DesktopSession(f"wm_minimise_title{int(title)}", faketime=FROZEN, ini=ini(title)) as s:
                clock = wait_until(lambda: s.named(CLOCK_TITLE), timeout=40, what="the clock's X window")
                s.wait_face(clock)
                s.move(5, 5)
                time.sleep(0.3)
                where, before = s.geometry(clock), s.picture(clock)
                for button in (1, 3):
                    with self.subTest(title_bar=title, button=button):
                        s.x("xdotool", "windowminimize", clock)
                        wait_until(lambda: s.wm_state(clock) == ("Iconic", "IsUnMapped"), timeout=5,
                                   what="the clock minimised by openbox")
                        icon = wait_until(s.tray_icon, timeout=20, what="the clock's icon in tint2's tray")
                        s.press(*icon, button)
                        try:
                            wait_until(s.menu_open, timeout=10, what="the menu from the icon")
                        except AssertionError:
                            s.screenshot(f"no_menu_title{int(title)}_button{button}.png")
                            raise
                        # Back before the menu opened, as the window manager sees it.
                        self.assertEqual(s.wm_state(clock), ("Normal", "IsViewable"))
                        s.release(button)
                        s.wait_menu_closed()
                        # Under Wine a press on the icon at once after its menu closed opens nothing.
                        time.sleep(0.5)
                        s.move(5, 5)
                        time.sleep(0.3)
                        self.assertEqual(s.geometry(clock), where, "the clock's place and size")
                        picture = s.picture(clock)
                        picture.save_png(s.folder / f"restored_title{int(title)}_button{button}.png")
                        self.assertEqual(len(picture.differing_pixels(before)), 0, "the face after coming back")


class AboutToTheFrontTest(unittest.TestCase):
    def test_about_chosen_again_comes_over_another_programs_window(self):
        with DesktopSession("wm_about", faketime=FROZEN, ini=ini(True)) as s:
            clock = wait_until(lambda: s.named(CLOCK_TITLE), timeout=40, what="the clock's X window")
            s.wait_face(clock)
            s.choose_on_face(clock, ABOUT_ITEM_DOWNS)
            about = wait_until(lambda: s.named(ABOUT_TITLE), timeout=10, what="the About window")
            wait_until(lambda: s.wm_state(about) == ("Normal", "IsViewable"), timeout=10, what="About shown")
            where = s.geometry(about)
            left, top, width, height = where
            other = subprocess.Popen(["xmessage", "-geometry", f"{width + 60}x{height + 60}+{left - 30}+{top - 30}",
                                      "another program"], env=dict(s._base_env(), DISPLAY=s.display),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                xmsg = wait_until(lambda: s.named("xmessage", wm_class="Xmessage"), timeout=10,
                                  what="the other program's window")
                wait_until(lambda: s.stacking().index(xmsg) > s.stacking().index(about), timeout=5,
                           what="the other window over About")
                s.choose_on_face(clock, ABOUT_ITEM_DOWNS)
                wait_until(lambda: s.stacking().index(about) > s.stacking().index(xmsg), timeout=5,
                           what="About over the other program's window")
                wait_until(lambda: s.active() == about, timeout=5, what="About active")
                self.assertEqual(s.geometry(about), where, "About stays where it was")
                s.screenshot("about_in_front.png")
            finally:
                _kill_group(other)


if __name__ == "__main__":
    unittest.main()
