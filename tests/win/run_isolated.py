"""Runs the in-process test exe under Wine with an X display and a Wine prefix of its own.

Windows need a display driver, and a wineserver shared with other test runs would put their
windows and input together; so each run gets a private Xvfb and a prefix made from the template
(drive_c hard-linked, the registry copied), both removed afterwards.

    python3 run_isolated.py WORK_DIR PROGRAM [ARGS...]
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import kelvo_e2e  # noqa: E402


def main():
    work, program, args = Path(sys.argv[1]), sys.argv[2], sys.argv[3:]
    if os.environ.get("KELVO_WORK_OVERRIDE"):
        # A run under another Wine keeps its own work folder (scripts/wine10.sh).
        work = Path(os.environ["KELVO_WORK_OVERRIDE"]) / work.name
    template = kelvo_e2e.PREFIX_TEMPLATE
    if not (template / "system.reg").is_file():
        print(f"no Wine prefix at {template} (scripts/test.sh makes one)", file=sys.stderr)
        return 2
    prefix = work / "prefix"
    if prefix.exists():
        shutil.rmtree(prefix)
    work.mkdir(parents=True, exist_ok=True)
    kelvo_e2e.clone_prefix(template, prefix)
    with open(work / "xvfb.log", "ab") as log:
        xvfb, display = kelvo_e2e.start_xvfb((1024, 768), log)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WINESERVER")}
        env.update(WINEPREFIX=str(prefix), DISPLAY=display, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"))
        try:
            # Persistent for 10 s after its last process only: a run ended by SIGKILL, where no
            # `finally` runs, leaves no wineserver behind for good.
            subprocess.run(["wineserver", "-p10"], env=env, check=True)
            return subprocess.run(["wine", program, *args], env=env).returncode
        finally:
            subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL)
            xvfb.terminate()
            xvfb.wait(timeout=10)
            shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
