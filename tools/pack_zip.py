"""Writes the release ZIP so that the same files always give the same bytes, and a SHA-256 file
beside it ("HASH  NAME", as `sha256sum -c` reads it).

    python3 pack_zip.py OUT.zip NAME=FILE...

The entries come in the order given, stored without compression (so no zlib version shows in the
bytes), each dated 1980-01-01 00:00 (the earliest a ZIP can say) with the permissions rw-r--r--
and no extra fields. The format is written here, not by zipfile, whose defaults may change from one
Python to the next. Python 3 standard library only.
"""
import hashlib
import struct
import sys
import zlib
from pathlib import Path

DOS_TIME = 0                          # 00:00:00
DOS_DATE = (0 << 9) | (1 << 5) | 1    # 1980-01-01
VERSION_NEEDED = 10                   # 1.0: stored entries
VERSION_MADE_BY = (3 << 8) | 20       # Unix, 2.0: the external attributes hold a Unix mode
UNIX_MODE = 0o100644                  # a regular file, rw-r--r--


def zip_bytes(entries):
    """entries: (name, bytes) pairs; the ZIP archive holding them, in that order."""
    body, directory = bytearray(), bytearray()
    for name, data in entries:
        encoded = name.encode("ascii")
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, VERSION_NEEDED, 0, 0, DOS_TIME, DOS_DATE, crc,
                            len(data), len(data), len(encoded), 0)
        body += encoded + data
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, VERSION_MADE_BY, VERSION_NEEDED, 0, 0,
                                 DOS_TIME, DOS_DATE, crc, len(data), len(data), len(encoded), 0, 0, 0, 0,
                                 UNIX_MODE << 16, offset)
        directory += encoded
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), len(body), 0)
    return bytes(body + directory + end)


def main(argv):
    if len(argv) < 3 or not all("=" in a for a in argv[2:]):
        print(__doc__, file=sys.stderr)
        return 2
    out = Path(argv[1])
    entries = [(name, Path(path).read_bytes()) for name, path in (a.split("=", 1) for a in argv[2:])]
    archive = zip_bytes(entries)
    # Written whole, then renamed: a failed run leaves no half ZIP for the build to take as done.
    part = out.with_name(out.name + ".part")
    part.write_bytes(archive)
    part.replace(out)
    Path(f"{out}.sha256").write_text(f"{hashlib.sha256(archive).hexdigest()}  {out.name}\n", encoding="ascii",
                                     newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
