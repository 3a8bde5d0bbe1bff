"""KELVOCLOCK.INI through a cut at every write of a close, a full disk, and a folder that takes no new
entries: the shipped exe started and closed for real, the file read off the disk after each."""
import fcntl
import os
import shutil
import struct
import subprocess
import unittest
from pathlib import Path

from kelvo_e2e import EXE, WORK, Session, _kill_group

CUT_LIB = os.environ.get("KELVO_E2E_CUT_LIB", "")
CUT_EXIT = 77  # what the cut library ends the process with
PAGE = 4096  # a tmpfs block
# FS_IOC_GETFLAGS / FS_IOC_SETFLAGS and the immutable flag (linux/fs.h).
GETFLAGS, SETFLAGS, IMMUTABLE = 0x80086601, 0x40086602, 0x10


def describe(data):
    """A file's bytes in a line: its length and its last characters."""
    text = data[2:].decode("utf-16-le", errors="replace") if data.startswith(b"\xff\xfe") else data.decode(
        "latin-1")
    return f"{len(data)} bytes ending {text[-40:]!r}"


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


# A UTF-16 file with a section of the user's own after ours. The stored width never survives a
# start, so the first save of a close changes it and the other two write the same again.
SEED = "[settings]\r\nxpos=30\r\nypos=40\r\nwidth=300\r\n[mine]\r\nnote=keep me\r\n" + "".join(
    f"line{i}=value {i}\r\n" for i in range(20))


class SettingsFileTest(unittest.TestCase):
    def app_session(self, name):
        """A session whose exe lies in a folder of its own (WORK/name/app), where nothing else writes."""
        app = WORK / name / "app"
        s = Session(name, start=False, app_exe=app / EXE.name)
        app.mkdir()
        shutil.copy2(EXE, app)
        return s, app

    def run_and_close(self, s, **env):
        """Starts the clock, closes it with Alt+F4 (close query, close, destroy: three saves) and returns
        its exit code; a cut ends it on its own."""
        s.clock_env = dict(env)
        s.start()
        try:
            if s.clock_process.poll() is None:
                s.wait_clock()
                s.key("alt+F4")
            self.assertTrue(s.wait_exit(timeout=15), "the clock ends")
            return s.clock_process.returncode
        finally:
            _kill_group(s.clock_process)

    @unittest.skipUnless(CUT_LIB and Path(CUT_LIB).is_file(), "no write-cutting library (no host C compiler)")
    def test_a_cut_before_any_write_of_a_close_leaves_the_old_file_or_the_new_one_byte_for_byte(self):
        s, app = self.app_session("settings_cut")
        with s:
            ini = s.ini_path
            # The old file: every key, in the encoding and with the section the user gave it.
            ini.write_bytes(utf16(SEED))
            self.assertEqual(self.run_and_close(s), 0)
            saved = ini.read_bytes().decode("utf-16-le")
            self.assertIn("line19=value 19", saved)
            old = saved.encode("utf-16-le").replace("width=".encode("utf-16-le") + b"1\x005\x000\x00",
                                                    "width=300".encode("utf-16-le"))
            self.assertNotEqual(old, saved.encode("utf-16-le"))
            ini.write_bytes(old)
            self.assertEqual(self.run_and_close(s), 0)
            new = ini.read_bytes()
            self.assertNotEqual(new, old)
            self.assertTrue(new.startswith(b"\xff\xfe"))

            cuts = 0
            for n in range(1, 60):
                with self.subTest(cut_before_write=n):
                    ini.write_bytes(old)
                    code = self.run_and_close(s, LD_PRELOAD=CUT_LIB, KELVO_CUT_DIR=str(app), KELVO_CUT_AT=str(n))
                    on_disk = ini.read_bytes() if ini.exists() else b"(no file)"
                    self.assertTrue(on_disk in (old, new),
                                    f"after a cut before write {n}: the old file or the new one, not {describe(on_disk)}")
                if code != CUT_EXIT:
                    break
                cuts += 1
            print(f"a close cut before each of its {cuts} writes", flush=True)
            self.assertGreaterEqual(cuts, 3, "a close writes at least once a save")
            # What the last cuts left beside it is never read, and the next close saves whole.
            ini.write_bytes(old)
            self.assertEqual(self.run_and_close(s, LD_PRELOAD=CUT_LIB, KELVO_CUT_DIR=str(app),
                                                KELVO_CUT_AT=str(cuts)), CUT_EXIT)
            self.assertEqual(self.run_and_close(s), 0)
            self.assertTrue(ini.read_bytes() == new, describe(ini.read_bytes()))
            self.assertEqual(sorted(p.name for p in app.iterdir()), sorted([EXE.name, ini.name]))

    @unittest.skipUnless(os.geteuid() == 0, "mounting a small tmpfs needs root")
    def test_a_full_disk_keeps_every_line_of_the_file(self):
        s, app = self.app_session("settings_full")
        # A file in one block whose missing keys need a second one.
        text = "[settings]\r\nxpos=30\r\nypos=40\r\n[mine]\r\n"
        i = 0
        while len(utf16(text + f"k{i:03d}=user line {i}\r\n")) <= PAGE - 100:
            text += f"k{i:03d}=user line {i}\r\n"
            i += 1
        last = f"k{i - 1:03d}=user line {i - 1}"
        old = utf16(text)
        exe = app / EXE.name
        exe_bytes = exe.read_bytes()
        exe.unlink()
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={len(exe_bytes) + 64 * PAGE}", "kelvo-full", str(app)],
                       check=True)
        try:
            exe.write_bytes(exe_bytes)
            with s:
                # No block left: nothing can be saved. One left: the new file fits it, its save does not.
                for free_blocks in (0, 1):
                    with self.subTest(free_blocks=free_blocks):
                        s.ini_path.write_bytes(old)
                        filler = app / "filler"
                        fd = os.open(filler, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
                        try:
                            while os.write(fd, b"\0" * PAGE) == PAGE:
                                pass
                        except OSError:
                            pass
                        finally:
                            os.close(fd)
                        os.truncate(filler, filler.stat().st_size // PAGE * PAGE - free_blocks * PAGE)
                        self.run_and_close(s)
                        on_disk = s.ini_path.read_bytes()
                        self.assertTrue(on_disk == old, f"every line as it was, not {describe(on_disk)}")
                        filler.unlink()
                # With room again, the next close saves, and the user's lines with it.
                s.ini_path.write_bytes(old)
                self.assertEqual(self.run_and_close(s), 0)
                saved = s.ini_text()
                self.assertIn("lngfile=german.lng", saved)
                self.assertIn(last, saved)
        finally:
            subprocess.run(["umount", "-l", str(app)], check=False)

    @unittest.skipUnless(os.geteuid() == 0, "setting a folder immutable needs root")
    def test_a_folder_that_takes_no_new_entries_saves_into_the_file_itself(self):
        s, app = self.app_session("settings_immutable")
        with s:
            s.ini_path.write_bytes(utf16(SEED))
            fd = os.open(app, os.O_RDONLY)
            try:
                flags = struct.unpack("i", fcntl.ioctl(fd, GETFLAGS, struct.pack("i", 0)))[0]
                try:
                    fcntl.ioctl(fd, SETFLAGS, struct.pack("i", flags | IMMUTABLE))
                except OSError as e:
                    self.skipTest(f"the build folder's file system takes no immutable flag: {e}")
                try:
                    with self.assertRaises(OSError, msg="the folder takes no new entries"):
                        (app / "probe").write_bytes(b"")
                    self.assertEqual(self.run_and_close(s), 0)
                finally:
                    fcntl.ioctl(fd, SETFLAGS, struct.pack("i", flags))
            finally:
                os.close(fd)
            saved = s.ini_text()
            self.assertIn(f"width={s.mode_size(True, True)[0]}", saved)
            self.assertIn("line19=value 19", saved)


if __name__ == "__main__":
    unittest.main()
