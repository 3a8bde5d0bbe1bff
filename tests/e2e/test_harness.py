"""The harness itself: a session whose class set-up fails after it opened still ends every process."""
import os
import unittest

from kelvo_e2e import Session, SharedSessionTest


class HarnessTest(unittest.TestCase):
    def test_failed_class_set_up_ends_the_session(self):
        class FailsAfterOpening(SharedSessionTest):
            opened = None

            @classmethod
            def setUpClass(cls):
                cls.opened = cls.open_session(Session("harness_setup_fails"))
                cls.s.wait_clock()
                raise AssertionError("set-up fails after the session opened")

            def test_never_runs(self):
                pass

        result = unittest.TestResult()
        unittest.defaultTestLoader.loadTestsFromTestCase(FailsAfterOpening).run(result)
        self.assertEqual(len(result.errors), 1, result.errors)
        self.assertIn("set-up fails after the session opened", result.errors[0][1])
        s = FailsAfterOpening.opened
        # The clock, the shell desktop and the Xvfb have ended, the prefix is gone, and no process
        # of the session (wineserver, probe) is left.
        for name, proc in (("clock", s.clock_process), ("desktop", s._explorer), ("Xvfb", s._xvfb)):
            self.assertIsNotNone(proc.poll(), f"the {name} still runs")
        self.assertFalse(s.prefix.exists(), "the prefix is still there")
        marker = b"\0WINEPREFIX=" + bytes(s.prefix) + b"\0"
        left = []
        for entry in os.listdir("/proc"):
            try:
                if entry.isdigit() and marker in b"\0" + open(f"/proc/{entry}/environ", "rb").read():
                    left.append(entry)
            except OSError:
                pass
        self.assertEqual(left, [], "processes of the session still run")


if __name__ == "__main__":
    unittest.main()
