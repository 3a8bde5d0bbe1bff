"""Stored positions at the ends of the 32-bit range: the clock starts, shows on the screen, and Exit
saves where it is. (Run on the shipped build and on the build that traps undefined behaviour.)"""
import unittest

from kelvo_e2e import MENU, Session, _kill_group

# xpos, ypos: accepted values of the file, each far beyond any screen, in decimal and in hexadecimal.
POSITIONS = (("2147483647", "$7FFFFFFF"), ("2147483498", "-2147483648"), ("-2147483648", "2147483647"),
             ("$7FFFFFFF", "2147483498"))


class HostileStartTest(unittest.TestCase):
    def test_positions_at_the_ends_of_the_range_start_show_and_are_saved_as_the_window_lies(self):
        with Session("hostile_start", start=False) as s:
            width, height = s.desktop
            for xpos, ypos in POSITIONS:
                with self.subTest(xpos=xpos, ypos=ypos):
                    # The stored size never survives the start, but is applied first: at its ends too.
                    s.ini_path.write_text(f"[settings]\nxpos={xpos}\nypos={ypos}\nwidth=2147483647\n"
                                          "height=-2147483648\n", encoding="ascii")
                    s.start()
                    try:
                        s.wait_clock()
                        l, t, r, b = s.clock_rect()
                        self.assertTrue(l < width and r > 0 and t < height and b > 0, (l, t, r, b))
                        s.choose(MENU.EXIT)
                        self.assertTrue(s.wait_exit(timeout=10), "the clock ends within 10 s of Exit")
                        self.assertEqual(s.clock_process.returncode, 0)
                        lines = s.ini_text().splitlines()
                        self.assertIn(f"xpos={l}", lines)
                        self.assertIn(f"ypos={t}", lines)
                    finally:
                        _kill_group(s.clock_process)


if __name__ == "__main__":
    unittest.main()
