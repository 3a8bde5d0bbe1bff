"""Chimes of the shipped exe: the samples Wine plays are captured through an ALSA file PCM."""
import unittest

from e2e_extra import ClockSession, Watch, captures, chime
from kelvo_e2e import MENU


class ChimeTest(unittest.TestCase):
    def pass_through(self, watch, before, after):
        """Watches the face from `before` (already close) until it shows `after`; the rows seen in between."""
        watch.until_shown(before, timeout=12)
        start = len(watch.samples) - 1
        watch.until_shown(after, timeout=8)
        return watch.rows_since(start)

    def test_hour_and_half_hour_play_their_sound_once_and_the_hour_option_silences_the_hour(self):
        with ClockSession("chimes", clock="2015-12-26 09:59:54", lc_all="de_DE.UTF-8") as s:
            s.wait_clock()
            watch = Watch(s)
            self.assertEqual(captures(s), [], "nothing plays before the hour")

            rows = self.pass_through(watch, "09:59:59", "10:00:03")
            self.assertEqual(rows, ["09:59:59", "10:00:00", "10:00:01", "10:00:02", "10:00:03"])
            self.assertEqual(captures(s), [chime("SOUND2")], "the full hour plays SOUND2 once")
            # Started by the tick that shows the hour (samples are ~0.2 s apart), not one before.
            self.assertLess(abs(watch.chime_lag(0, "10:00:00", 0)), 0.6)

            s.set_clock("2015-12-26 10:29:57.5")
            self.pass_through(watch, "10:29:59", "10:30:03")
            self.assertEqual(captures(s), [chime("SOUND2"), chime("SOUND1")], "the half hour adds SOUND1 once")

            s.choose(MENU.BEEP_HOUR)
            s.set_clock("2015-12-26 10:59:57.5")
            self.pass_through(watch, "10:59:59", "11:00:03")
            self.assertEqual(captures(s), [chime("SOUND2"), chime("SOUND1")],
                             "with the hour option unchecked the hour is silent")

            # The half-hour option is a separate item: it still plays.
            s.set_clock("2015-12-26 11:29:57.5")
            self.pass_through(watch, "11:29:59", "11:30:03")
            self.assertEqual(captures(s), [chime("SOUND2"), chime("SOUND1"), chime("SOUND1")])

    def test_without_sound_resources_the_hour_passes_silently_and_the_clock_ticks_on(self):
        with ClockSession("nosounds", exe="nosounds", clock="2015-12-26 09:59:55", lc_all="de_DE.UTF-8") as s:
            s.wait_clock()
            watch = Watch(s)
            rows = self.pass_through(watch, "09:59:59", "10:00:03")
            self.assertEqual(rows, ["09:59:59", "10:00:00", "10:00:01", "10:00:02", "10:00:03"])
            self.assertEqual(captures(s), [])
            self.assertIsNone(s.clock_process.poll(), "the clock is still running")


if __name__ == "__main__":
    unittest.main()
