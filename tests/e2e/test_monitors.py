"""Where the clock opens and stays on a real two-monitor X server: Xorg with its dummy video driver and
two RandR outputs (Xvfb lays out no second monitor), Wine without its virtual desktop, with no window
manager and under openbox. For each stored place: the window's rectangle, as Wine has it and as X shows
it, and what Exit saved; and the same after the monitor the clock is on is turned off."""
import os
import re
import subprocess
import sys
import threading
import time
import traceback
import unittest
from pathlib import Path

from kelvo_e2e import _kill_group, start_x_server, wait_until, wine_major
from test_linux_desktop import CLOCK_TITLE, WINDOW_MANAGERS, DesktopSession

XORG_CONFIG = Path(__file__).resolve().parent / "xorg-dummy.conf"
SECOND = (640, 480)


def start_xorg(folder, log):
    """An Xorg with the dummy driver on a free display; the process and the display name."""
    return start_x_server(["Xorg", "-config", str(XORG_CONFIG), "-noreset", "-nolisten", "tcp", "-logfile",
                           str(folder / "xorg.log")], log, "Xorg (see xorg.log)", timeout=20)


class TwoMonitorSession(DesktopSession):
    """A DesktopSession on an Xorg whose second monitor (640 x 480) lies `side` ("right" or "left") of
    the primary (1024 x 768), laid out before Wine starts; no tray."""

    def __init__(self, name, side, **kwargs):
        self.side = side
        super().__init__(name, **kwargs)

    def _start_xvfb(self):
        self._xvfb, self.display = start_xorg(self.folder, self._log)
        self.xrandr("--addmode", "DUMMY1", "%dx%d" % SECOND)
        self.second_on()

    def xrandr(self, *args):
        return subprocess.run(["xrandr", *args], env=dict(self._base_env(), DISPLAY=self.display), timeout=20,
                              check=True, capture_output=True, text=True).stdout

    def second_on(self):
        self.xrandr("--output", "DUMMY1", "--mode", "%dx%d" % SECOND, f"--{self.side}-of", "DUMMY0",
                    "--output", "DUMMY0", "--primary")
        self.xrandr()  # a full query, or the server keeps the old layout for the programs that ask

    def second_off(self):
        self.xrandr("--output", "DUMMY1", "--off")
        self.xrandr()

    def grab(self):
        # The screen is as large as the box around the outputs that are on.
        found = re.search(r"current (\d+) x (\d+)", self.xrandr("--current"))
        self.desktop = (int(found.group(1)), int(found.group(2)))
        return super().grab()

    def x_monitors(self):
        """The monitors as X has them: name -> (x, y, width, height)."""
        return {m[5]: tuple(map(int, m.group(1, 2, 3, 4))) for m in
                re.finditer(r"^\s*\d+: \S+ (\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)\s+(\S+)$", self.xrandr("--listmonitors"),
                            re.M)}

    def _start_desktop(self):
        env = self._x_env()
        subprocess.run(["wineserver", "-p"], env=env, check=True, stdout=self._log, stderr=self._log)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=env, check=True, timeout=60, stdout=self._log,
                       stderr=self._log)
        self._wm = self._panel = None
        if self.wm is not None:
            self._wm = subprocess.Popen(WINDOW_MANAGERS[self.wm], env=env, stdout=self._log, stderr=self._log,
                                        start_new_session=True)
            wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), timeout=20,
                       what=f"{self.wm} managing the screen")
        self._probe = None
        self.wine_window(CLOCK_TITLE)  # starts the probe

    def monitors(self):
        """The monitors as Wine lists them now: [(rect, work area)], primary first."""
        found = self.probe("monitors")[0]["monitors"]
        return [(tuple(m["rect"]), tuple(m["work"])) for m in sorted(found, key=lambda m: not m["primary"])]

    def x_window_rect(self, w):
        """Where X shows the clock's own window, in Wine's coordinates (X's origin is the top left of
        the outputs' box; Wine's is the primary's)."""
        left, top, width, height = self.geometry(w)
        px, py = self.x_monitors()["DUMMY0"][2:]
        return left - px, top - py, left - px + width, top - py + height

    def open_clock(self, xpos, ypos):
        """Starts the clock with that place stored; its X window, once the face is drawn."""
        self.ini_path.write_text(f"[settings]\r\nxpos={xpos}\r\nypos={ypos}\r\n", encoding="ascii")
        self.start()
        clock = wait_until(lambda: self.named(CLOCK_TITLE), timeout=40, what="the clock's X window")
        self.wait_face(clock)
        return clock

    def exit_by_menu(self, clock):
        """Exit chosen from the menu on the face; the saved xpos and ypos."""
        for attempt in (1, 2):
            (ml, mt, mw, mh), separators = self.open_menu_on_face(clock)
            self.click(ml + mw // 2, (separators[2] + mt + mh) // 2)
            if self.wait_exit(timeout=10):
                break
            # Seen once, after an output came back left of the primary: the choice took no effect.
            self.screenshot(f"exit_attempt{attempt}.png")
            print(f"{self.name}: Exit chosen, the clock still runs (attempt {attempt})", file=sys.stderr)
            if self.menu_open():
                self.wait_menu_closed()
        else:
            raise AssertionError("the clock did not end after Exit chosen twice")
        text = self.ini_text()
        return tuple(int(re.search(rf"^{key}=(-?\d+)\r?$", text, re.M).group(1)) for key in ("xpos", "ypos"))


def on_monitors(rect, monitors):
    """Whether every pixel of rect lies on one monitor or another (the monitors do not overlap)."""
    l, t, r, b = rect
    on = sum(max(0, min(r, mr) - max(l, ml)) * max(0, min(b, mb) - max(t, mt)) for (ml, mt, mr, mb), _ in monitors)
    return on == (r - l) * (b - t)


def inside(rect, area):
    return area[0] <= rect[0] and rect[2] <= area[2] and area[1] <= rect[1] and rect[3] <= area[3]


# (side of the second monitor, what the case is, stored xpos, ypos, where the clock opens: "kept" or the
# monitor (0 primary, 1 second) whose work area it moves into the least).
PLACES = (
    ("right", "one pixel on the second monitor's right edge", 1663, 200, 1),
    ("right", "one row on the second monitor's top edge", 1200, -64, 1),
    ("right", "the area under the smaller monitor", 1300, 450, 1),
    ("right", "across both monitors", 950, 100, "kept"),
    ("right", "wholly on the second monitor", 1300, 300, "kept"),
    ("left", "wholly on the monitor left of the primary", -400, 100, "kept"),
    ("left", "one pixel on its left edge", -789, 200, 1),
    ("left", "the area under it", -400, 450, 1),
    ("left", "across both monitors", -75, 100, "kept"),
)


class TwoMonitorsTest(unittest.TestCase):
    def check_opened(self, s, clock, xpos, ypos, where):
        """The clock's rectangle after the start against the rule; returns it."""
        monitors = s.monitors()
        self.assertEqual(len(monitors), 2, f"Wine's monitors: {monitors}")
        rect = tuple(s.clock()["window"]["rect"])
        width, height = rect[2] - rect[0], rect[3] - rect[1]
        if where == "kept" and s.wm == "openbox" and wine_major() >= 10 and not any(
                inside((xpos, ypos, xpos + width, ypos + height), m) for m, _ in monitors):
            # openbox moves a window whose place the program specified (PPosition, no USPosition) and
            # that it maps across two monitors wholly onto the one holding most of it: Wine 10 sets the
            # clock's place so (953,129 in X for 950,100) and openbox maps it at X's 1025,129, as it does a
            # plain Tk window asked for there; one placed by the user it leaves. Wine takes the move in.
            # With no window manager Wine 10 keeps the place; Wine 8 keeps it under openbox too.
            x_rect = s.x_window_rect(clock)
            self.assertTrue(any(inside(x_rect, m) for m, _ in monitors), f"X shows {x_rect} on one monitor")
            self.assertEqual(rect[1], ypos, "only moved sideways")
            self.assertLess(abs(rect[0] - xpos), width, "moved less than its width")
        elif where == "kept":
            self.assertEqual(rect[:2], (xpos, ypos), "a place wholly on the monitors opens where it was")
        else:
            work = monitors[where][1]
            self.assertTrue(inside(rect, work), f"{rect} wholly in the work area {work}")
            # The least move: each edge only as far as the work area needs.
            want = (min(max(xpos, work[0]), work[2] - width), min(max(ypos, work[1]), work[3] - height))
            self.assertEqual(rect[:2], want, "moved the least into the work area")
        self.assertTrue(on_monitors(rect, monitors), rect)
        # What the user sees: X's window of the clock (its client area under a window manager) on the
        # monitors too.
        x_rect = s.x_window_rect(clock)
        self.assertTrue(on_monitors(x_rect, monitors), f"X shows the clock at {x_rect}, monitors {monitors}")
        return rect

    def case(self, results, labels, body):
        """Runs body(); notes labels with the failure's trace, or None."""
        try:
            body()
            results.append((labels, None))
        except Exception:
            results.append((labels, traceback.format_exc()))

    def run_side(self, wm, side, results):
        with TwoMonitorSession(f"monitors_{side}_{wm or 'none'}", side, wm=wm, start=False) as s:
            for _, what, xpos, ypos, where in (p for p in PLACES if p[0] == side):
                def opened(xpos=xpos, ypos=ypos, where=where):
                    clock = s.open_clock(xpos, ypos)
                    try:
                        rect = self.check_opened(s, clock, xpos, ypos, where)
                        self.assertEqual(s.exit_by_menu(clock), rect[:2], "what Exit saved")
                    finally:
                        _kill_group(s.clock_process)
                self.case(results, dict(wm=wm, side=side, place=what, xpos=xpos, ypos=ypos), opened)

            # The monitor taken away while the clock is on it: it comes back whole on the one left,
            # moved the least, and Exit saves that; turned on again, nothing moves.
            def turned_off():
                xpos, ypos = (1300, 300) if side == "right" else (-400, 100)
                clock = s.open_clock(xpos, ypos)
                try:
                    self.assertEqual(tuple(s.clock()["window"]["rect"])[:2], (xpos, ypos))
                    s.second_off()
                    wait_until(lambda: len(s.monitors()) == 1, timeout=10, what="Wine's list down to one monitor")
                    primary = s.monitors()[0]
                    moved = wait_until(lambda: (lambda r: r if inside(r, primary[1]) else None)(
                        tuple(s.clock()["window"]["rect"])), timeout=10,
                        what=f"the clock wholly on the primary's work area {primary[1]}")
                    width = moved[2] - moved[0]
                    want = (primary[1][2] - width, ypos) if side == "right" else (primary[1][0], ypos)
                    self.assertEqual(moved[:2], want, "moved the least")
                    x_rect = wait_until(lambda: (lambda r: r if on_monitors(r, [primary]) else None)(
                        s.x_window_rect(clock)), timeout=10, what="X showing the clock on the primary")
                    s.second_on()
                    wait_until(lambda: len(s.monitors()) == 2, timeout=10, what="Wine's list back to two")
                    # Wine 10 leaves the X window behind until the clock's watch puts it back.
                    wait_until(lambda: s.x_window_rect(clock) == x_rect, timeout=15,
                               what=f"X showing the clock at {x_rect} again")
                    # The watch looks every five ticks: time for a move that must not come.
                    time.sleep(6)
                    self.assertEqual(tuple(s.clock()["window"]["rect"]), moved, "nothing moves")
                    self.assertEqual(s.x_window_rect(clock), x_rect, "nothing moves on the screen")
                    self.assertEqual(s.exit_by_menu(clock), moved[:2], "what Exit saved")
                finally:
                    _kill_group(s.clock_process)
            self.case(results, dict(wm=wm, side=side, place="the second monitor turned off under the clock"),
                      turned_off)

    def run_places(self, wm):
        # The two layouts at once, each on its own X server and wineserver: most of a case is waiting.
        results = {side: [] for side in ("right", "left")}
        threads = [threading.Thread(target=self.case, args=(results[side], dict(wm=wm, side=side, place="session"),
                                                            lambda side=side: self.run_side(wm, side, results[side])))
                   for side in results]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for side in results:
            self.assertTrue(results[side], f"nothing ran for the second monitor {side} of the primary")
            for labels, failure in results[side]:
                with self.subTest(**labels):
                    if failure:
                        self.fail(failure)

    def test_without_a_window_manager(self):
        self.run_places(None)

    def test_under_openbox(self):
        self.run_places("openbox")


if __name__ == "__main__":
    unittest.main()
