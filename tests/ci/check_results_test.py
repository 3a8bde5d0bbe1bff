"""check_results.py run as the Windows runner runs it, on reports written the way GoogleTest and
ctest write them: what it lists in the summary and whether it lets the job pass.

    python3 check_results_test.py
"""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

SCRIPT = Path(__file__).resolve().with_name("check_results.py")


def gtest_xml(cases):
    """A GoogleTest 1.11+ report; cases: (Suite.Test, "pass" | "skip" | "fail" | "skip-1.10" | "disabled", message)."""
    body = []
    for name, kind, message in cases:
        suite, test = name.split(".")
        status = "notrun" if kind == "disabled" else "run"
        result = {"skip": "skipped", "skip-1.10": "skipped", "disabled": "suppressed"}.get(kind, "completed")
        head = f'<testcase name="{test}" file="t.cpp" line="7" status="{status}" result="{result}" classname="{suite}"'
        text = f"t.cpp:7\n{message}"
        tag = {"skip": "skipped", "fail": "failure"}.get(kind)
        if tag:
            body.append(f"{head}><{tag} message={quoteattr(text)}><![CDATA[{text}]]></{tag}></testcase>")
        else:
            body.append(head + " />")
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuites><testsuite name="s">{"".join(body)}</testsuite></testsuites>\n'


def ctest_xml(cases):
    """ctest's --output-junit file; cases: (test, "pass" | "fail" | "disabled"). A test switched off
    (the DISABLED property) comes as status="disabled" with no <skipped> child."""
    body = "".join(f'<testcase name="{n}" classname="{n}" status="run"><system-out>ok</system-out></testcase>'
                   if kind == "pass" else
                   f'<testcase name="{n}" classname="{n}" status="disabled"><system-out/></testcase>'
                   if kind == "disabled" else
                   f'<testcase name="{n}" classname="{n}" status="fail"><failure message="Failed"/>'
                   f"<system-out>{escape('boom <1>')}</system-out></testcase>"
                   for n, kind in cases)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)" tests="{len(cases)}">{body}</testsuite>\n'


ALLOWED = "Input.MovesThePointer: the session may refuse input\nInput.NeedsTheFront: the session may keep the foreground\n"
CTEST_PASSED = [("core", "pass"), ("win_inprocess", "pass")]
NO_INPUT = "the window station is not interactive"

# name, GoogleTest cases, ctest cases, whether the run passes, what the summary shows
CASES = [
    ("every case passed", [("Face.Draws", "pass", ""), ("Menu.Opens", "pass", "")], CTEST_PASSED, True,
     ["| `win_inprocess.xml` (GoogleTest) | 2 | 0 | 0 |", "No test was skipped.", "Every test ran and passed."]),
    ("skips the workflow allows, with the reasons the tests gave",
     [("Face.Draws", "pass", ""), ("Input.MovesThePointer", "skip", NO_INPUT),
      ("Input.NeedsTheFront", "skip-1.10", "")], CTEST_PASSED, True,
     ["| `win_inprocess.xml` (GoogleTest) | 1 | 0 | 2 |",
      f"| `Input.MovesThePointer` | {NO_INPUT} | the session may refuse input |",
      "| `Input.NeedsTheFront` | (no reason given) | the session may keep the foreground |",
      "but for the 2 skipped above"]),
    ("a skip the workflow does not name", [("Input.MovesThePointer", "skip", "no input"),
                                           ("Chime.Plays", "skip", "no <sound> | device")], CTEST_PASSED, False,
     ["| `Chime.Plays` | no &lt;sound&gt; \\| device | **not allowed** |",
      "`Chime.Plays` was skipped, and the workflow does not allow it to skip"]),
    ("a disabled case is one not run", [("Face.DISABLED_Draws", "disabled", "")], CTEST_PASSED, False,
     ["| `Face.DISABLED_Draws` | not run (disabled) | **not allowed** |"]),
    ("a failed case", [("Face.Draws", "fail", "Expected equality\n  1\n  2")],
     [("core", "pass"), ("win_inprocess", "fail")], False,
     ["| `win_inprocess.xml` (GoogleTest) | 0 | 1 | 0 |", "`Face.Draws` failed: Expected equality 1 2",
      "`win_inprocess` failed"]),
    ("a ctest test switched off is one not run", [("Face.Draws", "pass", "")],
     CTEST_PASSED + [("e2e_test_face", "disabled")], False,
     ["| `ctest-results.xml` (ctest) | 2 | 0 | 1 |", "| `e2e_test_face` | (no reason given) | **not allowed** |",
      "`e2e_test_face` was skipped, and the workflow does not allow it to skip"]),
    ("a ctest test without a GoogleTest report failed", [("Face.Draws", "pass", "")],
     CTEST_PASSED + [("release_reproducible", "fail")], False,
     ["| `ctest-results.xml` (ctest) | 2 | 1 | 0 |", "`release_reproducible` failed"]),
]


class CheckResultsTest(unittest.TestCase):
    def run_script(self, folder, reports, allowed=ALLOWED, summary_before=None):
        summary = folder / "summary.md"
        if summary_before is not None:
            summary.write_text(summary_before, encoding="utf-8")
        env = dict(os.environ, KELVO_ALLOWED_SKIPS=allowed, GITHUB_STEP_SUMMARY=str(summary))
        run = subprocess.run([sys.executable, str(SCRIPT), *map(str, reports)], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return run, summary.read_text(encoding="utf-8") if summary.exists() else ""

    def write(self, folder, gtest_cases, ctest_cases):
        (folder / "ctest-results.xml").write_text(ctest_xml(ctest_cases), encoding="utf-8")
        (folder / "core.xml").write_text(gtest_xml([("Glyphs.Ink", "pass", "")]), encoding="utf-8")
        (folder / "win_inprocess.xml").write_text(gtest_xml(gtest_cases), encoding="utf-8")
        return [folder / "ctest-results.xml", folder / "core.xml", folder / "win_inprocess.xml"]

    def test_the_summary_lists_every_skip_and_failure_and_the_job_fails_on_any_not_allowed(self):
        for name, gtest_cases, ctest_cases, passes, shown in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as temp:
                folder = Path(temp)
                run, summary = self.run_script(folder, self.write(folder, gtest_cases, ctest_cases))
                self.assertEqual(run.returncode, 0 if passes else 1, run.stdout + run.stderr)
                self.assertEqual(summary.strip(), run.stdout.strip(), "the log shows what the summary shows")
                for line in shown:
                    self.assertIn(line, summary)
                self.assertEqual("### Failed" in summary, not passes)

    def test_a_missing_cut_off_or_empty_report_fails_the_job_and_the_summary_is_added_to_what_is_there(self):
        for damage, shown in (("missing", "no report"), ("cut off", "no report"), ("empty", "the report holds no test")):
            with self.subTest(damage), tempfile.TemporaryDirectory() as temp:
                folder = Path(temp)
                reports = self.write(folder, [("Face.Draws", "pass", "")], CTEST_PASSED)
                if damage == "missing":
                    reports[2].unlink()  # a test exe that crashed writes no report
                elif damage == "cut off":
                    reports[2].write_text(reports[2].read_text()[:60])
                else:
                    reports[2].write_text(gtest_xml([]))
                run, summary = self.run_script(folder, reports, summary_before="# Earlier step\n")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertTrue(summary.startswith("# Earlier step\n## Test results"), summary)
                self.assertIn(f"`win_inprocess.xml` (GoogleTest): {shown}", summary)

    def test_an_allowed_skip_without_a_reason_is_refused(self):
        with tempfile.TemporaryDirectory() as temp:
            folder = Path(temp)
            reports = self.write(folder, [("Face.Draws", "pass", "")], CTEST_PASSED)
            for allowed in ("Input.MovesThePointer\n", "Input.MovesThePointer:  \n"):
                with self.subTest(allowed=allowed):
                    run, _ = self.run_script(folder, reports, allowed=allowed)
                    self.assertEqual(run.returncode, 2)
                    self.assertIn("is not \"Suite.Test: why\"", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
