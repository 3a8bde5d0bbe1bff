"""What a test run proved: every test case's result from ctest's JUnit file and GoogleTest's XML
reports, each skipped case with the reason it gave, as Markdown. It fails (exit 1) when a test
failed, when a case was skipped that KELVO_ALLOWED_SKIPS does not name, or when a report is
missing or unreadable (a test exe that crashed writes none).

    python3 check_results.py CTEST_JUNIT_XML GTEST_XML...

KELVO_ALLOWED_SKIPS holds one "Suite.Test: why it may skip here" a line. The Markdown goes to
standard output and, where GITHUB_STEP_SUMMARY names a file, is added to it (the job's summary).
"""
import os
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# GoogleTest starts a skip's or a failure's message with "file:line" on a line of its own.
LOCATION = re.compile(r"^[^\n]*:\d+\n")


class Case:
    def __init__(self, name, outcome, message=""):
        self.name, self.outcome = name, outcome  # outcome: "passed", "failed" or "skipped"
        self.message = " ".join(LOCATION.sub("", message or "").split())


def allowed_skips(text):
    allowed = {}
    for line in (text or "").splitlines():
        if line.strip():
            name, sep, why = line.strip().partition(":")
            if not sep or not why.strip() or not name.strip():
                raise ValueError(f'KELVO_ALLOWED_SKIPS: "{line.strip()}" is not "Suite.Test: why"')
            allowed[name.strip()] = why.strip()
    return allowed


def outcome_of(case, element_status):
    """A <testcase>'s outcome, as ctest and GoogleTest (1.10 and later) write it."""
    for tag in ("failure", "error"):
        found = case.find(tag)
        if found is not None:
            return "failed", found.get("message") or (found.text or "")
    skipped = case.find("skipped")
    if skipped is not None:
        return "skipped", skipped.get("message") or (skipped.text or "")
    if element_status == "fail":
        return "failed", ""
    if element_status in ("notrun", "disabled") or case.get("result") in ("skipped", "suppressed"):
        return "skipped", "not run (disabled)" if case.get("result") == "suppressed" else ""
    return "passed", ""


def read_cases(path, gtest):
    root = ET.parse(path).getroot()
    cases = []
    for case in root.iter("testcase"):
        outcome, message = outcome_of(case, case.get("status", ""))
        name = f"{case.get('classname')}.{case.get('name')}" if gtest else case.get("name")
        cases.append(Case(name, outcome, message))
    return cases


def cell(text):
    """Text for a Markdown table cell, shown as written."""
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("|", "\\|")
    return text or "(no reason given)"


def report(ctest_path, gtest_paths, allowed):
    """(Markdown, whether the run proved what it must)."""
    lines, problems, skipped = ["## Test results", ""], [], []
    lines += ["| Results | Passed | Failed | Skipped |", "|---|---|---|---|"]
    for path, gtest in [(ctest_path, False)] + [(p, True) for p in gtest_paths]:
        label = f"`{Path(path).name}`" + (" (GoogleTest)" if gtest else " (ctest)")
        try:
            cases = read_cases(path, gtest)
        except (OSError, ET.ParseError) as error:
            problems.append(f"{label}: no report ({error.__class__.__name__}: {error})")
            lines.append(f"| {label} | - | - | - |")
            continue
        if not cases:
            problems.append(f"{label}: the report holds no test")
        count = {o: sum(c.outcome == o for c in cases) for o in ("passed", "failed", "skipped")}
        lines.append(f"| {label} | {count['passed']} | {count['failed']} | {count['skipped']} |")
        for case in cases:
            if case.outcome == "failed":
                problems.append(f"{label}: `{case.name}` failed: {cell(case.message)}")
            elif case.outcome == "skipped":
                skipped.append((label, case))
                if case.name not in allowed:
                    problems.append(f"{label}: `{case.name}` was skipped, and the workflow does not allow it "
                                    f"to skip: {cell(case.message)}")
    lines.append("")
    if skipped:
        lines += ["### Skipped", "", "| Test | Its reason | Allowed to skip here because |", "|---|---|---|"]
        for _, case in skipped:
            why = allowed.get(case.name)
            lines.append(f"| `{case.name}` | {cell(case.message)} | {'**not allowed**' if why is None else cell(why)} |")
        lines.append("")
    else:
        lines += ["No test was skipped.", ""]
    if problems:
        lines += ["### Failed", ""] + [f"- {p}" for p in problems] + [""]
    else:
        lines += [f"Every test ran and passed, but for the {len(skipped)} skipped above, each one the workflow "
                  f"allows to skip." if skipped else "Every test ran and passed.", ""]
    return "\n".join(lines), not problems


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        allowed = allowed_skips(os.environ.get("KELVO_ALLOWED_SKIPS"))
    except ValueError as error:
        print(error, file=sys.stderr)
        return 2
    markdown, ok = report(argv[0], argv[1:], allowed)
    # A Windows console or pipe may take only its code page; a test's message may hold more.
    sys.stdout.reconfigure(errors="replace")
    print(markdown)
    summary = os.environ.get("GITHUB_STEP_SUMMARY")
    if summary:
        with open(summary, "a", encoding="utf-8") as out:
            out.write(markdown + "\n")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
