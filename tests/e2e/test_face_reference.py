"""The face, pixel for pixel, against pictures checked in under reference/.

The other face tests read the cells with the glyphs the exe itself is built from, so a wrong pixel in a
glyph passes them. These pictures were shot once from the running exe at frozen times that show every
digit, both date orders and all three separators; each glyph in them was checked by eye, zoomed, and
against the glyph rules below, which are typed in by hand, not taken from the code. The rules fix what
every glyph must keep (two colours, extent, 2 x 2 blocks, stroke width, the separators' squares, the
slashed zero, the one's foot, the slash's steps), not each digit's every pixel: that the picture holds.
make_reference.py remakes the pictures; this test only reads them.
"""
import unittest
from pathlib import Path

from kelvo_e2e import CELL_X, DATE_ROW_Y, GLYPH_GROUND, GLYPH_INK, TIME_ROW_Y, Image, Session

REFERENCE = Path(__file__).resolve().parent / "reference"
FACE_SIZE = (142, 40)


class Face:
    def __init__(self, name, language, frozen, time_row, date_row):
        self.name, self.language, self.frozen = name, language, frozen
        self.rows = ((TIME_ROW_Y, time_row), (DATE_ROW_Y, date_row))
        self.path = REFERENCE / f"face-{name}.png"
        # No title bar, so the client area is the face and nothing else.
        self.ini = f"[settings]\nxpos=100\nypos=120\nshowtitle=0\nlngfile={language}\n"


# Each face on its own shows all ten digits; a frozen clock (no "@") keeps it still.
FACES = (
    Face("de", "german.lng", "2009-08-07 12:34:56", "12:34:56", "07.08.09"),
    Face("en", "english.lng", "2020-06-23 19:58:47", "19:58:47", "06/23/20"),
)

# The glyph rules: extent of the ink (first and last column, first and last row), whether the
# glyph sits one screen pixel above the 2 x 2 grid, and the ink of the separators whose squares are fixed.
_DIGIT_EXTENT = (2, 13, 2, 13)
GLYPH_RULES = {str(d): (_DIGIT_EXTENT, 0) for d in range(10)}
GLYPH_RULES.update({
    ":": ((6, 9, 4, 13), 0),
    ".": ((6, 9, 9, 12), 1),
    "/": ((2, 13, 3, 14), 1),
})
RULE_INK = {
    ":": {(x, y) for x in range(6, 10) for y in (*range(4, 8), *range(10, 14))},
    ".": {(x, y) for x in range(6, 10) for y in range(9, 13)},
}


def cell_ink(img, x, y):
    """Ink pixels (column, row) of the 16 x 16 cell at (x, y); ValueError for a third colour."""
    ink = set()
    for j in range(16):
        for i in range(16):
            colour = img.pixel(x + i, y + j)
            if colour == GLYPH_INK:
                ink.add((i, j))
            elif colour != GLYPH_GROUND:
                raise ValueError(f"colour {colour} at ({i}, {j})")
    return ink


def pattern_of(ink, lift):
    """The 8 x 8 pattern (rows of 0/1) behind 2 x 2 blocks of screen pixels, or None if a block is split."""
    blocks = {}
    for j in range(16):
        for i in range(16):
            blocks.setdefault(((j + lift) // 2, i // 2), set()).add((i, j) in ink)
    if any(len(values) != 1 for values in blocks.values()):
        return None
    return [[int(True in blocks[(r, c)]) for c in range(8)] for r in range(8)]


def runs(row):
    """(first, last) column of each run of ink in a pattern row."""
    found, start = [], None
    for c, bit in enumerate(list(row) + [0]):
        if bit and start is None:
            start = c
        elif not bit and start is not None:
            found.append((start, c - 1))
            start = None
    return found


def glyph_problems(char, ink):
    """How the ink of a cell meant to show char breaks the glyph rules; empty if it keeps them."""
    (x0, x1, y0, y1), lift = GLYPH_RULES[char]
    if not ink:
        return ["no ink"]
    extent = (min(i for i, _ in ink), max(i for i, _ in ink), min(j for _, j in ink), max(j for _, j in ink))
    problems = [] if extent == (x0, x1, y0, y1) else [f"ink covers {extent}, the rule {(x0, x1, y0, y1)}"]
    if char in RULE_INK and ink != RULE_INK[char]:
        problems.append("not the fixed squares")
    pattern = pattern_of(ink, lift)
    if pattern is None:
        return problems + ["not drawn in 2 x 2 blocks on its grid"]
    rows = [(r, runs(row)) for r, row in enumerate(pattern) if any(row)]
    # Strokes two pattern pixels wide (the zero's inner stroke may join an outer one).
    if any(last - first < 1 for _, row_runs in rows for first, last in row_runs):
        problems.append("a stroke one pattern pixel wide")
    c0, c1 = x0 // 2, x1 // 2
    if char == "0":
        # The inner stroke falls from upper right to lower left: inside the two outer strokes, the ink
        # of each inner row lies left of the ink of the row above.
        inner = [[c for c in range(c0 + 2, c1 - 1) if pattern[r][c]] for r, _ in rows[1:-1]]
        inner = [cols for cols in inner if cols]
        if len(inner) < 2 or any(max(lower) >= min(upper) for upper, lower in zip(inner, inner[1:])):
            problems.append("no inner stroke from upper right to lower left")
    elif char == "1":
        if rows[-1][1] != [(c0, c1)]:
            problems.append("foot not as wide as the other digits")
    elif char == "/":
        # One run two pattern pixels wide in each row, two rows at each place, two pattern pixels
        # further left at each step down.
        starts = [row_runs[0][0] for _, row_runs in rows if len(row_runs) == 1 and row_runs[0][1] - row_runs[0][0] == 1]
        places = starts[0::2]
        if (not starts or len(starts) != len(rows) or starts[0::2] != starts[1::2] or places[0] != c1 - 1 or places[-1] != c0
                or any(upper - lower != 2 for upper, lower in zip(places, places[1:]))):
            problems.append("not a slash rising in steps of two pattern pixels")
    return problems


def face_problems(img, face):
    """Every cell of face against the glyph rules for the character it should show."""
    problems = []
    for row_y, text in face.rows:
        for x, char in zip(CELL_X, text):
            try:
                found = glyph_problems(char, cell_ink(img, x, row_y))
            except ValueError as e:
                found = [str(e)]
            problems += [f"cell at ({x}, {row_y}), {char!r}: {p}" for p in found]
    return problems


def cells_at(face, points):
    """The cells, by the character they should show, that hold any of points (x, y) of the face."""
    names = []
    for row_y, text in face.rows:
        for x, char in zip(CELL_X, text):
            if any(x <= px < x + 16 and row_y <= py < row_y + 16 for px, py in points):
                names.append(f"{char!r} at ({x}, {row_y})")
    return ", ".join(names) or "no cell"


def shoot_faces(session):
    """Starts the clock at each face's frozen time; yields (face, picture of its client area)."""
    for face in FACES:
        session.ini_path.write_text(face.ini)
        session.faketime = face.frozen
        session.start()
        session.wait_clock()
        yield face, session.still_picture(session.client_rect(), what=f"a still face at {face.frozen}")
        session.probe("close")
        if not session.wait_exit(10):
            raise AssertionError("the clock did not end after WM_CLOSE")


def new_session(name):
    return Session(name, lc_all="de_DE.UTF-8", tz="UTC", start=False)


class ReferenceTest(unittest.TestCase):
    def test_reference_pictures_keep_the_glyph_rules(self):
        for face in FACES:
            with self.subTest(face.name):
                img = Image.load_png(face.path)
                self.assertEqual((img.width, img.height), FACE_SIZE)
                self.assertEqual(face_problems(img, face), [])

    def test_the_face_at_each_time_is_its_reference_pixel_for_pixel(self):
        with new_session("face-reference") as s:
            for face, shot in shoot_faces(s):
                with self.subTest(face.name):
                    reference = Image.load_png(face.path)
                    if (shot.width, shot.height) != (reference.width, reference.height):
                        self.fail(f"face {shot.width} x {shot.height}, reference {reference.width} x {reference.height}")
                    wrong = shot.differing_pixels(reference)
                    if wrong:
                        shown = s.folder / f"face-{face.name}-shown.png"
                        shot.save_png(shown)
                        self.fail(f"{len(wrong)} pixels differ from {face.path.name} at {face.frozen}, first "
                                  f"{wrong[:8]}, in {cells_at(face, wrong)}; the face shown is {shown}")


if __name__ == "__main__":
    unittest.main()
