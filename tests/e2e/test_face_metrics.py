"""The whole face in all four display modes, whatever caption height the system draws.

The window's outer size with a title bar comes from the frame and caption of the system it runs on:
its client area is the face (144 x 40 with the date row, 144 x 25 without), every cell as the reference
picture shows it. Where the caption is the 19 pixels the sizes were designed for (Wine 8's default), the
outer sizes are exactly 150 x 65 and 150 x 50.
"""
import unittest

from kelvo_e2e import CELL_X, DATE_ROW_Y, MENU, TIME_ROW_Y, Image, Session, face_size, size, wait_until
from test_face_reference import FACES

FACE = FACES[0]  # every digit in one picture, German date order

# Windows 10 and 11 at 96 DPI: CaptionHeight "-330" (330 twips, 22 pixels; SM_CYCAPTION 23). Microsoft's
# WindowMetrics reference gives the unit, 15 twips to the pixel (technet.microsoft.com/en-us/library/
# cc978630.aspx); the figure is the value a Windows 10 or 11 installation writes, as exported in the
# "Window Metrics fix.reg" of github.com/ArkadySK/AdvancedWindowsAppearance (which restores it).
WINDOWS_10_CAPTION = {"CaptionHeight": "-330"}
# Taller than any default: 40 pixels.
TALL_CAPTION = {"CaptionHeight": "-600"}

# The designed caption, as Wine 8 draws it by default, and the outer sizes made for it.
DESIGN_CAPTION = 19
DESIGN_SIZES = {(True, True): (150, 65), (False, True): (150, 50), (False, False): (142, 25), (True, False): (142, 40)}

# From both options on: the item chosen and the mode (date row, title bar) it leads to.
WALK = ((None, (True, True)), (MENU.SHOW_DATE, (False, True)), (MENU.SHOW_TITLE, (False, False)),
        (MENU.SHOW_DATE, (True, False)))


def cell_problems(shot, reference, date):
    """The cells of the shown face (a client-area picture) that differ from the reference picture."""
    problems = []
    for row_y in (TIME_ROW_Y, DATE_ROW_Y) if date else (TIME_ROW_Y,):
        for x in CELL_X:
            if shot.crop(x, row_y, x + 16, row_y + 16).data != reference.crop(x, row_y, x + 16, row_y + 16).data:
                problems.append(f"cell at ({x}, {row_y})")
    return problems


class FaceMetricsTest(unittest.TestCase):
    def walk_modes(self, name, metrics, caption=None):
        """Starts the clock with both options on in a prefix with these WindowMetrics and walks the
        four modes; caption: the SM_CYCAPTION the prefix must give (None: whatever this Wine's is)."""
        reference = Image.load_png(FACE.path)
        ini = f"[settings]\nxpos=100\nypos=120\nshowdate=1\nshowtitle=1\nlngfile={FACE.language}\n"
        with Session(name, lc_all="de_DE.UTF-8", tz="UTC", faketime=FACE.frozen, ini=ini,
                     window_metrics=metrics) as s:
            s.wait_clock()
            for item, (date, title) in WALK:
                with self.subTest(date=date, title=title):
                    want = face_size(date, title)
                    if item is not None:
                        s.choose(item)
                    client = wait_until(lambda: (lambda c: c if size(c) == want else None)(s.client_rect()),
                                        timeout=5, what=f"a client area of {want}")
                    frame = s.probe("frame=%d,%d" % want)[0]
                    self.assertTrue(frame["ok"])
                    if caption is not None:
                        self.assertEqual(frame["caption"], caption, "the prefix's caption height")
                    rect = s.clock_rect()
                    self.assertEqual(rect[:2], (100, 120), "the top-left corner moved")
                    self.assertEqual(size(rect), tuple(frame["outer"]), "not the outer size the system gives")
                    self.assertEqual(size(rect), s.mode_size(date, title))
                    if frame["caption"] == DESIGN_CAPTION:
                        self.assertEqual(size(rect), DESIGN_SIZES[(date, title)])
                    shot = s.still_picture(client, what="a still face")
                    problems = cell_problems(shot, reference, date)
                    if problems:
                        shown = s.folder / f"face-{int(date)}{int(title)}.png"
                        shot.save_png(shown)
                        self.fail(f"cells unlike {FACE.path.name}: {', '.join(problems)}; the face shown is {shown}")

    def test_this_wines_own_caption(self):
        # Under Wine 8 the design's 19 pixels, so also the designed outer sizes; Wine 10 draws 26.
        self.walk_modes("face-metrics-default", None)

    def test_the_caption_of_windows_10_and_11(self):
        self.walk_modes("face-metrics-win10", WINDOWS_10_CAPTION, caption=23)

    def test_a_taller_caption(self):
        self.walk_modes("face-metrics-tall", TALL_CAPTION, caption=41)


if __name__ == "__main__":
    unittest.main()
