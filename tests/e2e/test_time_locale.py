"""The shipped exe across clock moves, time zones, locales and a missing audio device.

The clock process runs under libfaketime reading a clock file, so one session walks several moves.
Sessions run side by side in threads (each has its own X display, prefix and wineserver).
"""
import threading
import traceback
import unittest

from e2e_extra import ClockSession, Watch, captures, chime, local_text, NO_DEVICE_ASOUNDRC

DESKTOP = (400, 300)  # small screenshots keep the sampling cheap

# name, zone, wall time set in that zone, then a move of the running clock (seconds) or None,
# and what the face shows at the first chime second after it, with the sound that second plays.
MOVES = {
    "UTC": [
        ("midnight", "2015-12-26 23:59:57.3", None, "00:00:00", "27.12.15", "SOUND2"),
        ("New Year", "2015-12-31 23:59:57.6", None, "00:00:00", "01.01.16", "SOUND2"),
        ("set back an hour", "2016-01-01 11:59:56.5", -3600.3, "11:00:00", "01.01.16", "SOUND2"),
        ("forward a day", "2016-01-02 09:29:56.2", 86400.4, "09:30:00", "03.01.16", "SOUND1"),
    ],
    "Europe/Berlin": [
        ("Berlin spring forward", "2016-03-27 01:59:57.4", None, "03:00:00", "27.03.16", "SOUND2"),
        ("Berlin fall back", "2016-10-30 02:59:57.4", None, "02:00:00", "30.10.16", "SOUND2"),
    ],
    "America/New_York": [
        ("New York spring forward", "2016-03-13 01:59:57.4", None, "03:00:00", "13.03.16", "SOUND2"),
        ("New York fall back", "2016-11-06 01:59:57.4", None, "01:00:00", "06.11.16", "SOUND2"),
    ],
    "Asia/Kolkata": [
        ("Kolkata hour", "2016-01-01 09:59:57.4", None, "10:00:00", "01.01.16", "SOUND2"),
        ("Kolkata half hour", "2016-01-01 10:29:57.7", None, "10:30:00", "01.01.16", "SOUND1"),
    ],
}

# LC_ALL, and whether Wine's long time format for it has a 12-hour hour (marker after the time for
# en_US and ar_SA, before it for ko_KR). The face takes the 12/24-hour choice from the locale.
LOCALES = [("de_DE", False), ("en_US", True), ("en_GB", False), ("fr_FR", False), ("ja_JP", False),
           ("ko_KR", True), ("zh_CN", False), ("ar_SA", True)]


def run_side_by_side(test, jobs):
    """Runs each job(name) in a thread of its own; each job's failure is reported as a subtest."""
    failures = {}

    def run(name, job):
        try:
            job(name)
        except Exception:
            failures[name] = traceback.format_exc()

    threads = [threading.Thread(target=run, args=item) for item in jobs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for name, _ in jobs:
        with test.subTest(name):
            if name in failures:
                test.fail(failures[name])


def through_chime(s, watch, landing, tz, boundary, date, sound, moved):
    """After the clock was set (and moved) to fake POSIX second `landing`: watches until two seconds
    past the chime second `boundary` and checks that every second showed once, in order, that the
    chime second shows `date`, and that exactly `sound` (or nothing) played, in that second."""
    before = captures(s)
    captured_before = sum(map(len, before))
    expected = [local_text(t, tz) for t in range(int(landing), int(landing) + 12)]
    texts = [e[0] for e in expected]
    assert boundary in texts, f"{boundary} is not within 12 s of the landing ({texts[0]})"
    end = texts[texts.index(boundary) + 2]
    leading = texts[:texts.index(boundary)]
    # The move has settled once the face shows a second of the new time.
    watch.until(lambda e: e[1] in leading, timeout=5, what=f"{moved}: the face to show one of {leading}")
    start = len(watch.samples) - 1
    watch.until_shown(end, timeout=12)
    seen = watch.rows_since(start)
    first = texts.index(seen[0])
    assert seen == texts[first:texts.index(end) + 1], (f"{moved}: seconds shown {seen} "
                                                        f"(samples at most {watch.largest_gap(start):.2f} s apart)")
    at_chime = [e for e in watch.samples[start:] if e[1] == boundary]
    assert at_chime[0][2] == date, f"{moved}: date row {at_chime[0][2]} at {boundary}"
    if sound:
        # Played by the tick that draws the chime second (sampling resolution ~0.3 s), not one before or after.
        lag = watch.chime_lag(start, boundary, captured_before)
        assert lag is not None and abs(lag) < 0.6, f"{moved}: chime {lag} s after {boundary} showed"
    want = before + ([chime(sound)] if sound else [])
    got = captures(s)
    assert got == want, f"{moved}: captured {[len(c) for c in got]} bytes, want {[len(c) for c in want]}"


class ClockMoveTest(unittest.TestCase):
    def test_each_second_once_and_chimes_at_the_local_hour_across_moves_and_zones(self):
        def walk(tz):
            with ClockSession("moves_" + tz.replace("/", "_"), tz=tz, lc_all="de_DE.UTF-8", desktop=DESKTOP,
                              clock="2015-12-26 12:00:05") as s:
                s.wait_clock()
                watch = Watch(s)
                for name, start, shift, boundary, date, sound in MOVES[tz]:
                    s.set_clock(start)
                    if shift is not None:
                        # Run a moment, then move the running clock.
                        watch.until_shown(local_text(s.fake_now() + 1, tz)[0], timeout=4)
                        s.shift(shift)
                    through_chime(s, watch, s.fake_now(), tz, boundary, date, sound, name)

        run_side_by_side(self, [(tz, walk) for tz in MOVES])


class LocaleTest(unittest.TestCase):
    def test_face_digits_and_hour_chime_in_each_locale_and_silence_without_audio_device(self):
        def in_locale(name):
            twelve_hour = dict(LOCALES)[name]
            with ClockSession("locale_" + name, lc_all=name + ".UTF-8", desktop=DESKTOP,
                              clock="2015-12-26 12:00:05") as s:
                s.wait_clock()
                watch = Watch(s)
                s.set_clock("2015-12-26 13:59:57.4")
                # At 13:59 a 12-hour clock reads 01:59, and 02:00:00 is its full hour.
                hour = "02" if twelve_hour else "14"
                start = len(watch.samples)
                watch.until_shown(hour + ":00:02", timeout=12)
                seen = watch.rows_since(start)
                earlier = "01" if twelve_hour else "13"
                self.assertEqual(seen[-5:], [earlier + ":59:58", earlier + ":59:59", hour + ":00:00",
                                             hour + ":00:01", hour + ":00:02"], name)
                self.assertEqual(watch.samples[-1][2], "26.12.15", name)
                self.assertEqual(captures(s), [chime("SOUND2")], name)
                lag = watch.chime_lag(start, hour + ":00:00", 0)
                self.assertLess(abs(lag), 0.6, f"{name}: the chime {lag} s after the hour showed")

        def without_audio_device(name):
            with ClockSession("no_audio", asoundrc=NO_DEVICE_ASOUNDRC, lc_all="de_DE.UTF-8", desktop=DESKTOP,
                              clock="2015-12-26 12:00:05") as s:
                s.wait_clock()
                watch = Watch(s)
                s.set_clock("2015-12-26 09:59:57.4")
                start = len(watch.samples)
                watch.until_shown("10:00:03", timeout=12)
                seen = watch.rows_since(start)
                self.assertEqual(seen[-5:], ["09:59:59", "10:00:00", "10:00:01", "10:00:02", "10:00:03"])
                self.assertEqual(captures(s), [])
                self.assertIsNone(s.clock_process.poll(), "the clock is still running")

        jobs = [(name, in_locale) for name, _ in LOCALES] + [("no audio device", without_audio_device)]
        # Half of them at a time: two cores share all the Wine processes and the screenshots.
        run_side_by_side(self, jobs[:5])
        run_side_by_side(self, jobs[5:])


if __name__ == "__main__":
    unittest.main()
