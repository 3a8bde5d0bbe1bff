"""The release package, built from scratch twice, must be the same bytes: the exe, the ZIP and its
SHA-256 file.

The two builds differ in everything that must not show: the source folder (the second builds a copy
of the checkout), the build folder (names of different lengths), the clock (the second runs a day
ahead under libfaketime, where it is installed, and starts after the first has finished) and the
tests setting (the first with the tests as configured by default, like a rebuild by the README's
command; the second without). Each configures afresh and builds the package_zip target only.

    python3 check_reproducible.py --source DIR --work DIR --generator G --build-type T
                                  --zip-name NAME --version V [--toolchain FILE]
"""
import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unittest
import zipfile
from pathlib import Path

ARGS = None
LIBFAKETIME = Path("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def folder_forms(folder):
    """The ways a compiler may be handed `folder`: as written, and for a Windows folder each of the
    forms CMake, Ninja and MSYS2 give it (C:/x/y, C:\\x\\y, /c/x/y; the drive letter either case)."""
    text = str(folder)
    drive = re.match(r"([A-Za-z]):[\\/](.*)$", text, re.S)
    if not drive:
        return [text]
    letter, rest = drive.group(1), re.split(r"[\\/]+", drive.group(2))
    forms = {text, f"/{letter.lower()}/" + "/".join(rest)}
    for d in (letter.upper(), letter.lower()):
        forms.update({f"{d}:/" + "/".join(rest), f"{d}:\\" + "\\".join(rest)})
    return sorted(forms)


def named_in(data, folder):
    """Each form of `folder` that `data` holds, as UTF-8 or UTF-16 text."""
    return [(form, encoding) for form in folder_forms(folder) for encoding in ("utf-8", "utf-16-le")
            if form.encode(encoding) in data]


class Build:
    """One configure and package_zip build; what it wrote."""

    def __init__(self, name, source, folder, extra_args, fake_clock):
        self.name, self.source, self.folder = name, source, folder
        env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
        faked = fake_clock and LIBFAKETIME.exists()
        if faked:
            # A day ahead, so that the files it writes are newer than its sources (ninja stays sane);
            # stat and the monotonic clock stay real. The library itself, not the faketime wrapper:
            # the wrapper stops with "sem_open: File exists" where a killed process left a semaphore
            # named after the same process id, and newer libfaketime keeps none when told so.
            env.update(LD_PRELOAD=str(LIBFAKETIME), FAKETIME="+1d", FAKETIME_DISABLE_SHM="1",
                       FAKETIME_DONT_FAKE_MONOTONIC="1", NO_FAKE_STAT="1")
        configure = ["cmake", "-S", str(source), "-B", str(folder), "-G", ARGS.generator,
                     f"-DCMAKE_BUILD_TYPE={ARGS.build_type}", *extra_args]
        if ARGS.toolchain:
            configure.append(f"-DCMAKE_TOOLCHAIN_FILE={ARGS.toolchain}")
        started = time.time()
        self.clock = time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(started + (86400 if faked else 0)))
        with open(folder.parent / f"{name}.log", "w") as log:
            for command in (configure, ["cmake", "--build", str(folder), "--target", "package_zip"]):
                log.write("$ " + ("FAKETIME=+1d " if faked else "") + " ".join(command) + "\n")
                log.flush()
                result = subprocess.run(command, env=env, stdout=log, stderr=subprocess.STDOUT)
                if result.returncode != 0:
                    raise AssertionError(f"build {name} failed: {' '.join(command)} (see {log.name})")
        self.seconds = time.time() - started
        self.zip_path = folder / ARGS.zip_name
        self.exe = (folder / "src" / "KelvoClock.exe").read_bytes()
        self.zip = self.zip_path.read_bytes()
        self.sha256_file = Path(f"{self.zip_path}.sha256").read_bytes()
        print(f"build {name}: {folder} from {source}, clock {self.clock} UTC, {self.seconds:.0f} s", flush=True)


def copy_checkout(source, target):
    """The checkout's files as they are now, without what Git ignores (build folders, caches)."""
    git = shutil.which("git")
    listed = git and subprocess.run([git, "-C", str(source), "ls-files", "-z", "--cached", "--others",
                                     "--exclude-standard"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if listed and listed.returncode == 0:
        for name in listed.stdout.decode().split("\0"):
            if name and (source / name).is_file():
                (target / name).parent.mkdir(parents=True, exist_ok=True)
                shutil.copy2(source / name, target / name)
        return
    # Not a Git checkout: everything but build folders (build/ and any with a CMakeCache.txt) and caches.
    target_real = target.resolve()

    def ignore(folder, names):
        return {n for n in names
                if n in (".git", "__pycache__", "build") or (Path(folder) / n / "CMakeCache.txt").exists()
                or (Path(folder) / n).resolve() in (target_real, *target_real.parents)}

    shutil.copytree(source, target, ignore=ignore, symlinks=True)


class ReproducibleReleaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        work = Path(ARGS.work)
        if work.exists():
            shutil.rmtree(work)
        work.mkdir(parents=True)
        source = Path(ARGS.source)
        copy = work / "checkout-copy"
        copy_checkout(source, copy)
        cls.a = Build("first", source, work / "a", [], fake_clock=False)
        cls.b = Build("second", copy, work / "second-build-folder", ["-DKELVO_BUILD_TESTS=OFF"], fake_clock=True)
        print(f"SHA-256 of {ARGS.zip_name}: {sha256(cls.a.zip)} (first), {sha256(cls.b.zip)} (second)")
        print(f"SHA-256 of KelvoClock.exe: {sha256(cls.a.exe)} (first), {sha256(cls.b.exe)} (second)")

    def test_both_builds_write_the_same_exe_zip_and_sha256_file(self):
        for what in ("exe", "zip", "sha256_file"):
            with self.subTest(what):
                a, b = getattr(self.a, what), getattr(self.b, what)
                self.assertTrue(a == b, f"{what} differs: {len(a)} and {len(b)} bytes, first difference at "
                                        f"offset {first_difference(a, b):#x}")

    def test_the_pe_header_holds_no_link_time(self):
        exe = self.a.exe
        pe = struct.unpack_from("<I", exe, 0x3C)[0]
        self.assertEqual(exe[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<I", exe, pe + 8)[0], 0, "COFF header TimeDateStamp")

    def test_no_source_or_build_folder_is_named_in_the_exe(self):
        for build in (self.a, self.b):
            for folder in (build.source.resolve(), build.folder.resolve()):
                with self.subTest(folder=str(folder)):
                    self.assertEqual(named_in(build.exe, folder), [])

    def test_the_zip_holds_the_exe_and_the_read_me_in_order_with_fixed_times_and_permissions(self):
        with zipfile.ZipFile(self.a.zip_path) as z:
            self.assertIsNone(z.testzip())
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], ["KelvoClock.exe", "README.txt"])
            for info in infos:
                self.assertEqual(info.date_time, (1980, 1, 1, 0, 0, 0), info.filename)
                self.assertEqual(info.external_attr >> 16, 0o100644, info.filename)
            self.assertEqual(z.read("KelvoClock.exe"), self.a.exe, "the ZIP holds the exe the build made")
            readme = z.read("README.txt").decode("ascii")
        self.assertEqual(readme.splitlines()[0], f"Kelvo Clock {ARGS.version}")
        self.assertNotIn("\n", readme.replace("\r\n", ""), "Windows line ends")

    def test_the_sha256_file_checks_the_zip_as_sha256sum_does(self):
        line = self.a.sha256_file.decode("ascii")
        self.assertEqual(line, f"{sha256(self.a.zip)}  {ARGS.zip_name}\n")
        if shutil.which("sha256sum"):
            subprocess.run(["sha256sum", "-c", "--strict", f"{ARGS.zip_name}.sha256"], cwd=self.a.folder,
                           check=True, stdout=subprocess.DEVNULL)


class FolderFormsTest(unittest.TestCase):
    """The folder check, without a build: each form a Windows build may write is found."""

    def test_every_form_of_a_folder_is_found_in_either_encoding(self):
        windows = ["C:/x/build-a", "C:\\x\\build-a", "c:/x/build-a", "/c/x/build-a"]
        for folder, written in [("C:\\x\\build-a", windows), ("C:/x/build-a", windows),
                                ("/work/x/build-a", ["/work/x/build-a"])]:
            for form in written:
                for encoding in ("utf-8", "utf-16-le"):
                    with self.subTest(folder=folder, form=form, encoding=encoding):
                        exe = b"MZ\0\0" + form.encode(encoding) + b"/src/main.cpp\0"
                        self.assertIn((form, encoding), named_in(exe, folder))
                        self.assertEqual(named_in(exe, folder.replace("build-a", "build-b")), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--source", "--work", "--generator", "--build-type", "--zip-name", "--version"):
        parser.add_argument(name, required=True)
    parser.add_argument("--toolchain")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
