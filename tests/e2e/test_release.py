"""The release ZIP as a user gets it: unpacked into a fresh folder, the exe in it runs from there."""
import os
import shutil
import unittest
import zipfile
from pathlib import Path

from kelvo_e2e import MENU, WORK, Session, wait_until

# ctest names the build's ZIP; run by hand, the mingw64 preset's (its package_zip target).
ZIP = Path(os.environ.get("KELVO_E2E_ZIP")
           or max(Path(__file__).resolve().parents[2].glob("build/mingw64/KelvoClock-*.zip"), default="no ZIP built"))


def unpack(name):
    """A fresh folder (with a space in its name, as users' folders have) holding what the ZIP holds."""
    folder = WORK / f"{name}-unpacked" / "Kelvo Clock"
    if folder.parent.exists():
        shutil.rmtree(folder.parent)
    folder.mkdir(parents=True)
    with zipfile.ZipFile(ZIP) as z:
        z.extractall(folder)
    return folder


def window_keys(windows):
    return {(w["hwnd"], w["class"], w["title"]) for w in windows}


class ReleaseFolderTest(unittest.TestCase):
    def run_and_exit(self, name, folder):
        """Starts the unpacked exe, checks that its window is the only new one, chooses Exit and checks
        that it ends with code 0 and leaves no window behind; the session (for its folders)."""
        with Session(name, start=False, app_exe=folder / "KelvoClock.exe") as s:
            desktop = window_keys(s.windows())
            s.start()
            s.wait_clock()
            new = window_keys(s.windows()) - desktop
            self.assertEqual([c for _, c, _ in new], ["KelvoWindow"], "the clock's window and nothing else")
            s.choose(MENU.EXIT)
            self.assertTrue(s.wait_exit(timeout=10), "the clock ends within 10 s of Exit")
            self.assertEqual(s.clock_process.returncode, 0)
            wait_until(lambda: window_keys(s.windows()) == desktop, timeout=5,
                       what="no window left (an error dialog would stay)")
        return s

    def test_the_unpacked_exe_runs_and_writes_its_settings_beside_itself_on_exit(self):
        folder = unpack("release")
        s = self.run_and_exit("release", folder)
        self.assertEqual(sorted(p.name for p in folder.iterdir()), ["KELVOCLOCK.INI", "KelvoClock.exe", "README.txt"])
        # The read-me's removal line names every file the user then finds there.
        readme = " ".join((folder / "README.txt").read_text(encoding="ascii").split())
        removal = readme[readme.index("To remove it"):]
        for name in ("KELVOCLOCK.INI", "KelvoClock.exe", "README.txt"):
            self.assertIn(name, removal)
        lines = s.ini_text().splitlines()
        self.assertEqual(lines[0], "[settings]")
        self.assertIn("lngfile=german.lng", lines)
        self.assertFalse((s.folder / "KELVOCLOCK.INI").exists(), "not in the folder it was started from")

    def test_where_the_settings_cannot_be_written_it_runs_and_closes_cleanly(self):
        # Under Wine as root no attribute or permission refuses a write; a folder in the file's
        # place does, as a read-only folder does on Windows (access denied).
        folder = unpack("release_unwritable")
        (folder / "KELVOCLOCK.INI").mkdir()
        self.run_and_exit("release_unwritable", folder)
        self.assertTrue((folder / "KELVOCLOCK.INI").is_dir())
        self.assertEqual(list((folder / "KELVOCLOCK.INI").iterdir()), [])
        self.assertEqual(sorted(p.name for p in folder.iterdir()), ["KELVOCLOCK.INI", "KelvoClock.exe", "README.txt"])


if __name__ == "__main__":
    unittest.main()
