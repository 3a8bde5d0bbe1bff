"""The clock on a Linux desktop, as the README's "On a Linux desktop" describes it: a plain `wine` on an
X display with a real window manager (openbox) and a tray that takes XEmbed icons (tint2's panel), no
virtual desktop. What the user gets is read from X: the window manager's state of each window
(WM_STATE, the map state), its stacking order and active window, and the screen."""
import contextlib
import re
import subprocess
import threading
import time
import unittest

from kelvo_e2e import PREFIX_TEMPLATE, Session, _kill_group, _Probe, clone_prefix, wait_until, wine_major

START = (200, 150)
FROZEN = "2015-12-26 09:05:07"  # the clock stands still, so pictures of the face can be compared
CLOCK_TITLE = " KELVO Clock"
ABOUT_TITLE = "Kelvo Clock"


def ini(title):
    return "[settings]\r\nxpos=%d\r\nypos=%d\r\nshowtitle=%d\r\n" % (START + (int(title),))


# xfwm4 reads its settings through xfconf's daemon, which a session bus of its own starts.
WINDOW_MANAGERS = {"openbox": ["openbox", "--sm-disable"], "icewm": ["icewm"],
                   "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off"]}


class DesktopSession(Session):
    """A session whose clock is a window of an X window manager (openbox unless told otherwise;
    wm=None: none at all) instead of Wine's desktop, with tint2's tray unless the window manager
    brings a taskbar of its own (icewm)."""

    def __init__(self, name, wm="openbox", **kwargs):
        self.wm = wm
        super().__init__(name, **kwargs)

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
        self._wm = self._panel = self._probe = None
        if self.wm is not None:
            self._wm = subprocess.Popen(WINDOW_MANAGERS[self.wm], env=env, stdout=self._log, stderr=self._log,
                                        start_new_session=True)
            wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), timeout=20,
                       what=f"{self.wm} managing the screen")
        if self.wm == "icewm":
            return  # its taskbar has a tray
        panel_log = self.folder / "tint2.log"
        with open(panel_log, "wb") as out:
            self._panel = subprocess.Popen(["tint2"], env=env, stdout=out, stderr=subprocess.STDOUT,
                                           start_new_session=True)
        # Wine docks its icons only into a tray that is there when its shell starts.
        wait_until(lambda: b"systray started" in panel_log.read_bytes(), timeout=20, what="tint2's tray")

    def wine_window(self, title):
        """probe.exe's answer for the visible Wine window of that title: what Wine believes of it."""
        if self._probe is None:
            self._probe = _Probe(dict(self._base_env(), KELVO_PROBE_OWN_DESKTOP="1"), self._log)
        found = [w for w in self.windows() if w["title"] == title]
        return found[0] if found else None

    def _teardown(self):
        for attr in ("_wm", "_panel"):
            _kill_group(getattr(self, attr, None))
        super()._teardown()

    # ---- X ------------------------------------------------------------------------------------------

    def x(self, *command):
        return subprocess.run(list(command), env=dict(self._base_env(), DISPLAY=self.display), timeout=20,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout

    def stacking(self):
        """The window manager's windows, bottom first; with none, the root's mapped children."""
        if self.wm is None:
            tree = self.x("xwininfo", "-root", "-children").splitlines()
            found = [m.group(1) for m in map(re.compile(r'\s+(0x[0-9a-f]+) "').match, tree) if m]
            return [w for w in reversed(found) if "IsViewable" in self.x("xwininfo", "-id", w)]
        return re.findall(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING").split("#")[-1])

    def above(self, upper, lower):
        """Whether `upper` is shown over `lower`; false while either is out of the stacking (the raise
        withdraws and maps a window anew, and an unmapped window is in no stacking list)."""
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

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

    @staticmethod
    def geometry_in(info):
        """(left, top, width, height) from xwininfo's answer; None when it has none (the window is gone)."""
        found = [re.search(pattern + r":\s+(-?\d+)", info)
                 for pattern in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return tuple(int(m.group(1)) for m in found) if all(found) else None

    def geometry(self, w):
        found = self.geometry_in(self.x("xwininfo", "-id", w))
        if found is None:
            raise AssertionError(f"X window {w} is gone")
        return found

    def picture(self, w):
        left, top, width, height = self.geometry(w)
        return self.grab().crop(left, top, left + width, top + height)

    def tray_icon(self):
        """Centre of Wine's icon window, docked and shown in the panel (22 x 22 in tint2's, 24 x 24 in
        icewm's), or None. The icon is a new window each time the clock registers it again (a change
        of the title bar does)."""
        for line in self.x("xwininfo", "-root", "-tree").splitlines():
            m = re.search(r'(0x[0-9a-f]+) .*\("explorer\.exe" "explorer\.exe"\)\s+(2[24])x\2\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)',
                          line)
            if m and "IsViewable" in self.x("xwininfo", "-id", m.group(1)):
                half = int(m.group(2)) // 2
                return int(m.group(3)) + half, int(m.group(4)) + half
        return None

    def menu_window(self):
        """(left, top, width, height) of the clock's open pop-up menu (an unmanaged, viewable window of its
        process, with no name), or None."""
        managed = set(self.stacking()) if self.wm else set()
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) \(has no name\): \("kelvoclock\.exe" "kelvoclock\.exe"\)\s+(\d+)x(\d+)',
                         line)
            if m and m.group(1) not in managed and int(m.group(2)) > 50 and int(m.group(3)) > 50:
                # One look at it: a menu closing meanwhile is gone by the next.
                info = self.x("xwininfo", "-id", m.group(1))
                found = self.geometry_in(info) if "IsViewable" in info else None
                if found:
                    return found
        return None

    def menu_open(self):
        return self.menu_window() is not None

    def wait_menu_closed(self):
        """Escape, and nothing else, closes the open menu."""
        self.key("Escape")
        wait_until(lambda: not self.menu_open(), timeout=5, what="the menu closed by Escape")

    def watch_open_menu(self, how):
        """The open menu, as X shows it, watched for 1.5 s from its first full picture (watch_menu)."""
        left, top, width, height = wait_until(self.menu_window, timeout=10, what=f"the menu opened by {how}")
        return self.watch_menu((left, top, left + width, top + height), how)

    def open_menu_on_face(self, w):
        """Right click on the clock's face; the open menu's rectangle and the y of its three separators."""
        left, top, _, _ = self.geometry(w)
        self.click(left + 16, top + 12, 3)
        menu = wait_until(self.menu_window, timeout=10, what="the clock's menu")
        ml, mt, mw, mh = menu
        shot = self.grab()
        grey = lambda p: p[0] == p[1] == p[2] and 96 <= p[0] <= 200  # a separator's line
        rows = [y for y in range(mt + 4, mt + mh - 4) if sum(grey(shot.pixel(x, y))
                                                             for x in range(ml + 8, ml + mw - 8)) > (mw - 16) * 0.8]
        separators = [y for y in rows if y - 1 not in rows]
        if len(separators) != 3:
            raise AssertionError(f"the menu's separators at {separators}, not three")
        return menu, separators

    def choose_by_mouse(self, w, item):
        """Opens the menu on the face and clicks `item`: "about" (between the second and third
        separator) or "title bar" (just above the first). icewm keeps the keyboard from a menu
        opened by a press, so the mouse chooses."""
        (ml, _, mw, _), separators = self.open_menu_on_face(w)
        y = (separators[1] + separators[2]) // 2 if item == "about" else separators[0] - 10
        self.click(ml + mw // 2, y)
        chosen = time.monotonic()
        wait_until(lambda: not self.menu_open(), timeout=5, what="the menu closed by the choice")
        return chosen

    def choose_about(self, w):
        return self.choose_by_mouse(w, "about")

    @contextlib.contextmanager
    def another_window_over(self, rect):
        """Another program's window (xmessage) over rect (left, top, right, bottom) and 30 px
        around it, for the block's time: yields its X window."""
        left, top, right, bottom = rect
        other = subprocess.Popen(["xmessage", "-geometry", f"{right - left + 60}x{bottom - top + 60}+{left - 30}+{top - 30}",
                                  "another program"], env=dict(self._base_env(), DISPLAY=self.display),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            xmsg = wait_until(lambda: self.named("xmessage", wm_class="Xmessage"), timeout=10,
                              what="the other program's window")
            if self.wm:
                # A window manager focuses a new window once it has mapped it, which on a loaded
                # machine comes after a click meant for the clock: the desktop settled first.
                wait_until(lambda: self.active() == xmsg, timeout=10, what="the other program's window active")
            yield xmsg
        finally:
            _kill_group(other)

    def wait_face(self, w):
        """Waits for the window to be shown with its first tick drawn (no start-up caption left)."""
        shown = ("Normal", "IsViewable") if self.wm else (None, "IsViewable")
        wait_until(lambda: self.wm_state(w) == shown, timeout=15, what="the clock shown")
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
    RECHOICES = 5

    def watch_every_menu(self, s, clock):
        """The menu opened each way stays as it first showed, over the clock, until it closes."""
        left, top, _, _ = s.geometry(clock)
        icon = wait_until(s.tray_icon, timeout=20, what="the clock's icon in the tray")
        for how in ("a right click on the face", "shift+F10", "Menu", "button 1 on the icon", "button 3 on the icon"):
            with self.subTest(wm=s.wm, opened_by=how):
                if how.startswith("button"):
                    s.click(*icon, int(how.split()[1]))
                    s.move(5, 5)  # off the icon, whose tooltip would come over the menu
                elif how.startswith("a right"):
                    s.click(left + 16, top + 12, 3)
                else:
                    s.click(left + 16, top + 12)  # the clock in front, to take the keys
                    wait_until(lambda: s.active() == clock, timeout=5, what="the clock active")
                    s.key(how)
                s.watch_open_menu(how)
                s.click(5, 5)  # a click elsewhere closes it (icewm keeps the keys from a menu opened by a press)
                wait_until(lambda: not s.menu_open(), timeout=5, what="the menu closed")

    def about_where(self, s, about):
        """X's rectangle of About's window and Wine's rectangle of its client area, as (l, t, r, b)."""
        left, top, width, height = s.geometry(about)
        wine = s.wine_window(ABOUT_TITLE)
        return (left, top, left + width, top + height), tuple(wine["client"]) if wine else None

    def test_about_chosen_again_comes_over_another_programs_window_where_it_was(self):
        for wm in WINDOW_MANAGERS:
            with self.subTest(wm=wm), DesktopSession(f"wm_about_{wm}", wm=wm, faketime=FROZEN, ini=ini(True),
                                                     shell_log=True) as s:
                clock = wait_until(lambda: s.named(CLOCK_TITLE), timeout=40, what="the clock's X window")
                s.wait_face(clock)
                self.watch_every_menu(s, clock)
                s.choose_about(clock)
                about = wait_until(lambda: s.named(ABOUT_TITLE), timeout=10, what="the About window")
                wait_until(lambda: s.wm_state(about) == ("Normal", "IsViewable"), timeout=10, what="About shown")
                time.sleep(0.5)  # the window manager's frame settled
                x_rect, wine_rect = self.about_where(s, about)
                self.assertEqual(wine_rect, x_rect, "Wine's rectangle of About against X's")
                left, top, _, _ = x_rect
                for choice in range(self.RECHOICES):
                    with s.another_window_over(x_rect) as xmsg:
                        wait_until(lambda: s.above(xmsg, about), timeout=5,
                                   what="the other window over About")
                        # Wine's foreground window meanwhile, as the program's activation messages follow it.
                        trace = []
                        tracer = threading.Thread(target=lambda: trace.extend(s.probe("foreground=3000", timeout=15)))
                        tracer.start()
                        s.choose_about(clock)
                        wait_until(lambda: s.above(about, xmsg), timeout=5,
                                   what=f"About over the other program's window (choice {choice + 1})")
                        wait_until(lambda: s.active() == about, timeout=5, what=f"About active (choice {choice + 1})")
                        tracer.join()
                        # The press on the clock's face makes it the foreground window; then About, for good.
                        titles = trace[0]["titles"]
                        self.assertIn(CLOCK_TITLE, titles)
                        after = titles[titles.index(CLOCK_TITLE) + 1:]
                        self.assertEqual(after[:1], [ABOUT_TITLE], titles)
                        self.assertEqual(set(after), {ABOUT_TITLE}, f"About deactivated on its way to the front: {titles}")
                        time.sleep(0.3)
                        self.assertEqual(self.about_where(s, about), (x_rect, x_rect),
                                         f"About's place, by X and by Wine, after choice {choice + 1}")
                        if choice == self.RECHOICES - 1:
                            # And there it stays, over the other window (the pointer off its links' tips).
                            s.move(5, 5)
                            s.watch_still(x_rect, f"About chosen again under {wm}")
                s.screenshot(f"about_in_front_{wm}.png")
                # A real click lands where X shows the link; each hands over its own address.
                for point, tool in (((89 + 12, 88 + 6), "xdg-email"), ((90 + 12, 104 + 6), "xdg-open")):
                    before = len(s.handoffs())
                    s.click(left + point[0], top + point[1])
                    wait_until(lambda: len(s.handoffs()) > before and not s.shell_busy(), timeout=20,
                               what=f"a hand-off to {tool}")
                    self.assertEqual([line.split()[0] for line in s.handoffs()[before:]], [tool], s.handoffs())
                s.click(left + 92 + 37, top + 168 + 12)
                wait_until(lambda: s.wm_state(about)[1] != "IsViewable", timeout=5, what="About closed by OK")
                self.assertIsNone(s.wine_window(ABOUT_TITLE), "About still shown for Wine")


class NoWindowManagerTest(unittest.TestCase):
    """An X screen nobody manages, with a tray (tint2's) for the icon. X carries out what Wine asks
    at once there; Wine's own wait before it withdraws a shown window (2 s, for a window manager to
    take it) comes twice in a row, at About's first raise and at its close, and teaches the clock that
    nobody manages the screen (one such wait may be a loaded machine under a window manager)."""

    def samples(self, s, w, seconds):
        """(time since now, X geometry) each time the geometry of `w` changed, for `seconds`."""
        start, seen = time.monotonic(), []
        while time.monotonic() - start < seconds:
            g = s.geometry(w)
            if not seen or seen[-1][1] != g:
                seen.append((time.monotonic() - start, g))
        return seen

    def test_the_title_bar_switch_and_about_chosen_again_wait_for_nothing(self):
        with DesktopSession("no_wm", wm=None, faketime=FROZEN, ini=ini(True)) as s:
            clock = wait_until(lambda: s.named(CLOCK_TITLE), timeout=40, what="the clock's X window")
            s.wait_face(clock)
            with self.subTest("a double-click on the icon in the bottom panel"):
                # The first click opens the menu beside the pointer, the second chooses nothing in it.
                icon = wait_until(s.tray_icon, timeout=20, what="the clock's icon in tint2's tray")
                s.double_click(*icon)
                left, top, width, height = wait_until(s.menu_window, timeout=10, what="the menu from the icon")
                self.assertFalse(left <= icon[0] < left + width and top <= icon[1] < top + height,
                                 f"menu {left, top, width, height} under the pointer at {icon}")
                end = time.monotonic() + 0.5
                while time.monotonic() < end:
                    self.assertIsNotNone(s.menu_window(), "the second click closed the menu")
                self.assertIsNone(s.clock_process.poll(), "the clock ended")
                s.click(5, 5)
                wait_until(lambda: not s.menu_open(), timeout=5, what="the menu closed by a click elsewhere")
            for shown in (False, True):
                with self.subTest(title_bar_shown=shown):
                    s.choose_by_mouse(clock, "title bar")
                    seen = self.samples(s, clock, 1.0)
                    wine = s.wine_window(CLOCK_TITLE)
                    final = tuple(wine["client"] if shown else wine["rect"])
                    left, top, width, height = seen[-1][1]
                    self.assertEqual((left, top, left + width, top + height), final, "X against Wine, at the end")
                    self.assertLessEqual(seen[-1][0], 0.2, f"X's geometry of the clock by time: {seen}")
            s.choose_about(clock)
            about = wait_until(lambda: s.named(ABOUT_TITLE), timeout=10, what="the About window")
            wait_until(lambda: s.wm_state(about)[1] == "IsViewable", timeout=10, what="About shown")
            left, top, width, height = s.geometry(about)
            # The first raise waits once; About closed by OK (wine::Hide) waits a second time in a
            # row, which tells the screen unmanaged: from then on About is raised at once.
            # (Wine 10 waits for nothing there, and a click on About's OK with no window manager did
            # not close it in a trial: the close is Wine 8's step.)
            for choice, within in enumerate((3.0, None, 0.2, 0.2) if wine_major() < 10 else (3.0, 0.2, 0.2)):
                if within is None:
                    client = s.wine_window(ABOUT_TITLE)["client"]
                    s.click(client[0] + 92 + 37, client[1] + 168 + 12)
                    wait_until(lambda: s.wm_state(about)[1] != "IsViewable", timeout=5, what="About closed by OK")
                    s.choose_about(clock)  # shown anew: mapped on top, no raise
                    wait_until(lambda: s.wm_state(about)[1] == "IsViewable", timeout=5, what="About shown again")
                    continue
                with s.another_window_over((left, top, left + width, top + height)) as xmsg:
                    wait_until(lambda: s.above(xmsg, about), timeout=5, what="the other window over About")
                    chosen = s.choose_about(clock)
                    wait_until(lambda: s.above(about, xmsg), timeout=5,
                               what=f"About over the other program's window (choice {choice + 1})")
                    self.assertLessEqual(time.monotonic() - chosen, within, f"About on top (choice {choice + 1})")
                    self.assertEqual(s.geometry(about), (left, top, width, height), "About stays where it was")


if __name__ == "__main__":
    unittest.main()
