"""The About window opened from the clock's menu: what it shows, one window, where it comes back, and
what its links hand to the shell."""
import unittest

from kelvo_e2e import AQUA, MENU, WINDOW_BLUE, Session, SharedSessionTest, build_settings, size, wait_until, wine_major

BANNER_INK = (97, 174, 253)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def client_of(window):
    """Client rect of the About window: the single frame is as wide at the bottom as at the sides."""
    l, t, r, b = window["rect"]
    frame = (size(window["rect"])[0] - 259) // 2
    return l + frame, b - frame - 198, r - frame, b - frame


def about_window(s):
    """The About window, once it is the clock's only one with that title."""
    pid = s.clock()["window"]["pid"]
    return wait_until(lambda: (lambda ws: ws[0] if len(ws) == 1 else None)(
        [w for w in s.windows() if w["pid"] == pid and w["class"] == "KelvoWindow" and w["title"] == "Kelvo Clock"]),
        timeout=5, what="the About window")


class AboutTest(SharedSessionTest):
    @classmethod
    def setUpClass(cls):
        cls.open_session(Session("about", lc_all="de_DE.UTF-8", ini="[settings]\nxpos=20\nypos=20\n",
                                 shell_log=True))
        cls.s.wait_clock()

    def about_windows(self):
        pid = self.s.clock()["window"]["pid"]
        return [dict(w, rect=tuple(w["rect"])) for w in self.s.windows()
                if w["pid"] == pid and w["class"] == "KelvoWindow" and w["title"] == "Kelvo Clock"]

    def wait_about(self, what):
        return wait_until(lambda: (lambda ws: ws[0] if len(ws) == 1 else None)(self.about_windows()), timeout=5,
                          what=what)

    def client_of(self, window):
        return client_of(window)

    def test_1_about_opens_one_centred_window_showing_its_contents(self):
        s = self.s
        s.choose(MENU.ABOUT)
        about = self.wait_about("the About window")
        type(self).about = about
        l, t, r, b = self.client_of(about)
        # Shown before its first paint: the picture once the client area has its colour.
        wait_until(lambda: s.grab().pixel(l, b - 1) == WINDOW_BLUE, timeout=5, what="the About window drawn")
        shot = s.screenshot("about.png")
        type(self).shot = shot

        # Centred on the work area as the system reports it: the screen above the taskbar in Wine 8's
        # shell desktop, the whole screen in Wine 10's, whose work area includes the taskbar.
        work = tuple(s.probe("workarea")[0]["rect"])
        w, h = size(about["rect"])
        self.assertEqual(about["rect"][:2], (work[0] + (work[2] - work[0] - w) // 2,
                                             work[1] + (work[3] - work[1] - h) // 2), about)
        self.assertEqual(self.s.probe("windows")[0]["foreground"], about["hwnd"])

        def box(x0, y0, x1, y1):
            return l + x0, t + y0, l + x1, t + y1

        # The banner: its two colours, the title's letters inside x 18..189, y 29..40 of the picture.
        banner = box(23, 0, 23 + 213, 67)
        self.assertLessEqual(shot.colours(box(23, 20, 23 + 165, 67)), {WINDOW_BLUE, BANNER_INK})
        letters = shot.bounds(BANNER_INK, banner)
        self.assertIsNotNone(letters, "no banner letters")
        inside = (letters[0] - l - 23, letters[1] - t, letters[2] - l - 23, letters[3] - t)
        self.assertTrue(inside[0] >= 18 and inside[1] >= 29 and inside[2] <= 190 and inside[3] <= 41, inside)
        self.assertGreater(inside[2] - inside[0], 150, f"banner letters span {inside}")
        # "Version 1.7.0" in white, right edge at x 250 over the banner's corner.
        version = shot.bounds(WHITE, box(150, 0, 259, 20))
        self.assertIsNotNone(version, "no version label")
        self.assertLessEqual(abs(version[2] - l - 250), 2, version)
        self.assertLessEqual(abs((version[2] - version[0]) - s.text_width("Version 1.7.0")), 8, version)
        # The links in aqua, underlined: a run of aqua along each line's foot.
        for name, (x0, y0, x1, y1) in (("e-mail", (89, 88, 259, 102)), ("web", (90, 104, 259, 118))):
            found = shot.bounds(AQUA, box(x0, y0, x1, y1))
            self.assertIsNotNone(found, f"no {name} link")
            self.assertLessEqual(found[0] - l - x0, 2, f"{name} link starts at x {found[0] - l}")
            underline = max(shot.crop(found[0], y, found[2], y + 1).count(AQUA) for y in range(found[1], found[3]))
            self.assertGreaterEqual(underline, (found[2] - found[0]) * 9 // 10, f"{name} link not underlined")
        # The white captions "eMail:" and "Internet:" end at x 81.
        for y0 in (88, 104):
            caption = shot.bounds(WHITE, box(30, y0, 88, y0 + 14))
            self.assertIsNotNone(caption)
            self.assertLessEqual(abs(caption[2] - l - 81), 2, caption)
        # The logo: white letters with a coloured outline; its black ground is not painted.
        logo = box(7, 128, 7 + 246, 128 + 34)
        self.assertGreater(shot.count(WHITE, logo), 50, "no logo letters")
        self.assertEqual(shot.count(BLACK, logo), 0, "the logo's black ground is painted")
        self.assertGreater(len(shot.colours(logo) - {WHITE, WINDOW_BLUE}), 1, "no coloured outline")

    def test_2_ok_button_is_drawn_with_its_caption(self):
        l, t, _, _ = self.client_of(self.about)
        button = (l + 92, t + 168, l + 92 + 75, t + 168 + 25)
        inner = (l + 94, t + 170, l + 92 + 73, t + 168 + 23)
        self.assertEqual(self.shot.count(WINDOW_BLUE, inner), 0, "no button face")
        colours = self.shot.colours(button)
        self.assertGreater(len(colours), 2, f"the OK button is a flat fill {colours} (about.png)")
        self.assertGreater(self.shot.count(BLACK, inner), 10, "no caption on the OK button (about.png)")

    def test_3_about_again_brings_the_same_window_forward_and_it_comes_back_where_it_was_left(self):
        s, about = self.s, self.about
        # Behind the clock's own window, then About again: the same window comes forward.
        s.click(*s.face_point())
        wait_until(lambda: s.probe("windows")[0]["foreground"] == s.clock()["window"]["hwnd"], timeout=5,
                   what="the clock in the foreground")
        s.choose(MENU.ABOUT)
        again = self.wait_about("the About window again")
        self.assertEqual(again["hwnd"], about["hwnd"])
        self.assertEqual(again["rect"], about["rect"])
        wait_until(lambda: s.probe("windows")[0]["foreground"] == about["hwnd"], timeout=5,
                   what="the About window in the foreground")
        # In front from its first full picture on, for 1.5 s (the pointer off its links' tips).
        s.move(5, 5)
        s.watch_still(about["rect"], "About chosen again")

        # Dragged by its title bar, closed with OK, shown again: where it was left.
        al, at, ar, _ = about["rect"]
        grip = (al + (ar - al) // 3, at + 10)
        s.drag(grip, (grip[0] - 150, grip[1] - 100))
        moved = tuple(x + d for x, d in zip(about["rect"], (-150, -100, -150, -100)))
        wait_until(lambda: tuple(self.wait_about("the moved About window")["rect"]) == moved, timeout=5,
                   what=f"the About window at {moved}")
        ml, mt, _, _ = self.client_of(self.wait_about("the moved About window"))
        s.click(ml + 92 + 37, mt + 168 + 12)
        wait_until(lambda: not self.about_windows(), timeout=5, what="the About window closed by OK")
        self.assertTrue(s.clock()["found"], "OK ended the clock")
        s.choose(MENU.ABOUT)
        back = self.wait_about("the About window after OK")
        self.assertEqual(back["hwnd"], about["hwnd"])
        self.assertEqual(tuple(back["rect"]), moved, "not where it was left")
        s.screenshot("about_again.png")

    def test_4_a_double_click_on_a_link_hands_it_to_the_shell_once(self):
        s = self.s
        if not self.about_windows():
            s.choose(MENU.ABOUT)
        l, t, _, _ = self.client_of(self.wait_about("the About window"))
        mail, web = (l + 89 + 12, t + 88 + 6), (l + 90 + 12, t + 104 + 6)
        # Each double-click is followed by a click on the other link: once that one has arrived and
        # the shell has nothing left running, everything the double-click handed over has too.
        for double, single, total in ((mail, web, 1), (web, mail, 2)):
            s.double_click(*double)
            s.click(*single)
            wait_until(lambda: len(s.handoffs()) >= 2 * total and not s.shell_busy(), timeout=20,
                       what=f"the shell's hand-offs ({s.handoffs()})")
            handed = s.handoffs()
            self.assertEqual(sum(line.startswith("xdg-email ") for line in handed), total, handed)
            self.assertEqual(sum(line.startswith("xdg-open ") for line in handed), total, handed)
        self.assertTrue(all(line.lower().startswith("xdg-email mailto:") or line.startswith("xdg-open http")
                            for line in handed), handed)


class AboutInAnyFaceTest(unittest.TestCase):
    """About's texts in whatever face the system gives for "MS Sans Serif": with Wine's own fonts, in
    a prefix without them (as plain `wineboot` makes one on Debian; a wider face), and with a rights
    notice wider than the window."""

    def test_every_text_lies_inside_the_window_where_it_belongs(self):
        settings = build_settings()
        cases = (
            # session, Wine's fonts in the prefix, exe
            ("about_face_wine", True, "clock"),
            ("about_face_plain", False, "clock"),
            ("about_face_long_notice", True, "long_notice"),
        )
        for name, wine_fonts, exe in cases:
            with self.subTest(name), Session(name, exe=exe, wine_fonts=wine_fonts,
                                             ini="[settings]\nxpos=20\nypos=20\n") as s:
                s.wait_clock()
                s.choose(MENU.ABOUT)
                l, t, _, b = client_of(about_window(s))
                s.move(s.desktop[0] - 1, s.desktop[1] - 1)  # no tooltip over the texts
                # Shown before its first paint: the picture once the client area has its colour.
                wait_until(lambda: s.grab().pixel(l, b - 1) == WINDOW_BLUE, timeout=5, what="the About window drawn")
                shot = s.screenshot("about.png")
                _, face = s.label_width("eMail:")
                if wine_fonts or wine_major() < 10:
                    self.assertEqual(face == "MS Sans Serif", wine_fonts, face)
                # Else it holds on Wine 8 only: Wine 10 finds its own fonts in its installation, so
                # a prefix without them still gives MS Sans Serif; the layout checks below still run.

                def ink(x0, y0, x1, y1):
                    """Where a text's pixels are in the client rect: all but the window blue, as a
                    face drawn smooth has pixels of mixed colours at its edges."""
                    found = shot.bounds(WINDOW_BLUE, (l + x0, t + y0, l + x1, t + y1), other=True)
                    self.assertIsNotNone(found, f"no text at {(x0, y0, x1, y1)} ({face})")
                    return found[0] - l, found[1] - t, found[2] - l, found[3] - t

                # Each text's pixels are as wide as its text: nothing cut at the window's edge.
                # Caption, where its pixels are searched, and x where its text starts (left-aligned)
                # or ends (right-aligned).
                notice = settings["KELVO_RIGHTS_NOTICE"]
                notice_width = s.label_width(notice)[0]
                texts = (
                    ("Version 1.7.0", (0, 0, 259, 22), "right", 250),
                    ("eMail:", (0, 88, 84, 104), "right", 81),
                    ("Internet:", (0, 104, 84, 120), "right", 81),
                    (settings["KELVO_CONTACT_MAIL"], (84, 88, 259, 104), "left", 89),
                    (settings["KELVO_WEB_SHOWN"], (84, 104, 259, 120), "left", 90),
                )
                if exe == "clock":
                    # At x 36 where it fits, moved left as far as needed where it does not, and
                    # ending, as the version does, by x 250 at the latest.
                    texts += ((notice, (0, 70, 259, 88), "left", min(36, 250 - notice_width)),)
                found = {}
                for caption, box, side, x in texts:
                    width = s.label_width(caption)[0]
                    found[caption] = got = ink(*box)
                    where = f"{caption!r} at {got} in {face}, {width} px wide"
                    self.assertLessEqual(abs((got[2] - got[0]) - width), 3, where)
                    self.assertTrue(9 <= got[0] and got[2] <= 251, where)  # the version line's margins
                    self.assertLessEqual(abs(got[0] - x if side == "left" else x - got[2]), 2, where)
                self.assertEqual(found["eMail:"][2], found["Internet:"][2], "the captions' column")

                if exe == "long_notice":
                    # Wider than the margins allow: cut at the version line's (x 9 and 250), and it
                    # says so with an ellipsis.
                    got = ink(0, 70, 259, 88)
                    self.assertLessEqual(abs(got[0] - 9), 2, got)
                    self.assertGreater(got[2], 250 - 12, got)
                    self.assertLessEqual(got[2], 251, got)
                    # The capitals stand on the line, so the dots are the last three marks whose
                    # pixels lie in the line's lowest rows only.
                    marks, mark = [], None
                    for x in range(got[0], got[2]):
                        rows = [y for y in range(got[1], got[3]) if shot.pixel(l + x, t + y) != WINDOW_BLUE]
                        if rows and mark is None:
                            mark = [x, min(rows)]
                            marks.append(mark)
                        elif rows:
                            mark[1] = min(mark[1], min(rows))
                        else:
                            mark = None
                    lowest = got[3] - 3
                    self.assertTrue(all(top >= lowest for _, top in marks[-3:]),
                                    f"no ellipsis at the end: {marks[-4:]}")
                    self.assertLess(marks[-4][1], lowest, "more dots than an ellipsis")


if __name__ == "__main__":
    unittest.main()
