"""The shipped exe's resources, read back with Debian's tools (icoutils, binutils' windres); no Wine."""
import re
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

from kelvo_e2e import EXE

NAVY = (0, 0, 128)
CYAN = (0, 255, 255)


def run(*command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60).stdout


def wrestool_list(exe):
    """wrestool -l as dicts of its --key=value fields."""
    rows = []
    for line in run("wrestool", "-l", str(exe)).decode().splitlines():
        rows.append(dict(re.findall(r"(?:^|\s|--)(\w+)=('[^']*'|[^\s\]]+)", line.replace("[", " "))))
    return rows


def ico_images(ico):
    """The images of an .ico file: (width, height, bit count, palette, colour rows, mask rows)."""
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    assert kind == 1, "not an icon file"
    images = []
    for i in range(count):
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
        header = struct.unpack_from("<IiiHHIIiiII", ico, offset)
        header_size, bw, bh, _, bit_count, compression = header[:6]
        assert compression == 0, "compressed icon image"
        width, height = bw, bh // 2
        palette_count = header[9] or (1 << bit_count)
        palette_at = offset + header_size
        palette = [tuple(reversed(ico[palette_at + 4 * k:palette_at + 4 * k + 3])) for k in range(palette_count)]
        stride = ((width * bit_count + 31) // 32) * 4
        pixels_at = palette_at + 4 * palette_count
        mask_stride = ((width + 31) // 32) * 4
        mask_at = pixels_at + stride * height
        rows, mask = [], []
        for y in range(height):
            src = height - 1 - y  # bottom-up
            row = ico[pixels_at + src * stride:pixels_at + (src + 1) * stride]
            if bit_count == 4:
                indexes = [(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 0xF for x in range(width)]
            elif bit_count == 8:
                indexes = list(row[:width])
            else:
                raise AssertionError(f"unexpected bit count {bit_count}")
            rows.append([palette[k] for k in indexes])
            m = ico[mask_at + src * mask_stride:mask_at + (src + 1) * mask_stride]
            mask.append([(m[x // 8] >> (7 - x % 8)) & 1 for x in range(width)])
        images.append(dict(width=width, height=height, dir_size=(w or 256, h or 256), bits=bit_count,
                           dir_bits=bits, planes=planes, palette=palette, rows=rows, mask=mask))
    return images


class ResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.listing = wrestool_list(EXE)
        cls.rc = run("x86_64-w64-mingw32-windres", "-i", str(EXE), "-O", "rc").decode("utf-8", errors="replace")

    def test_main_icon_has_16_colour_images_of_32_and_16_pixels(self):
        ico = run("wrestool", "-x", "--type=14", "--name=MAINICON", str(EXE))
        listed = run_icotool_list(ico)
        self.assertEqual(sorted(listed), [(16, 16, 4, 16), (32, 32, 4, 16)], listed)
        images = {img["width"]: img for img in ico_images(ico)}
        self.assertEqual(sorted(images), [16, 32])
        for img in images.values():
            self.assertEqual(img["bits"], 4)
            self.assertLessEqual(len(img["palette"]), 16)
        small = images[16]
        used = {c for row in small["rows"] for c in row}
        self.assertEqual(used, {NAVY, CYAN}, "the 16 px image is navy and cyan only")
        self.assertFalse(any(any(row) for row in small["mask"]), "the 16 px image has no transparent pixel")

    def test_manifest(self):
        text = run("wrestool", "-x", "--raw", "--type=24", "--name=1", str(EXE)).decode("utf-8")
        root = ET.fromstring(text.lstrip("\ufeff"))

        def local(tag):
            return tag.split("}")[-1]

        elements = list(root.iter())
        controls = [e for e in elements if local(e.tag) == "assemblyIdentity"
                    and e.get("name") == "Microsoft.Windows.Common-Controls"]
        self.assertEqual(len(controls), 1, text)
        self.assertEqual(controls[0].get("version"), "6.0.0.0")
        levels = [e for e in elements if local(e.tag) == "requestedExecutionLevel"]
        self.assertEqual(len(levels), 1, text)
        self.assertEqual(levels[0].get("level"), "asInvoker")
        self.assertEqual(levels[0].get("uiAccess"), "false")
        self.assertFalse([e for e in elements if local(e.tag).lower() in ("dpiaware", "dpiawareness")], text)
        self.assertNotIn("dpiaware", text.lower())

    def test_version_block(self):
        block = self.rc[self.rc.index("VERSIONINFO"):]
        block = block[:block.index("\nEND")]
        self.assertRegex(block, r"FILEVERSION 1, 0, 5541, 34801\b")
        self.assertRegex(block, r"PRODUCTVERSION 1, 0, 0, 0\b")
        values = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', block))
        self.assertEqual(values.get("FileVersion"), "1.0.5541.34801")
        self.assertEqual(values.get("ProductVersion"), "1.0.0.0")
        for field in ("CompanyName", "FileDescription", "InternalName", "LegalCopyright", "OriginalFilename",
                      "ProductName"):
            self.assertTrue(values.get(field), f"string field {field} missing or empty: {values}")
        self.assertEqual(values["OriginalFilename"], "KelvoClock.exe")
        self.assertIn("Translation", block)

    def test_two_wave_sounds_in_german(self):
        waves = [r for r in self.listing if r.get("type") == "'WAVE'"]
        self.assertEqual(sorted(int(r["size"]) for r in waves), [26708, 69058], self.listing)
        self.assertTrue(all(r.get("language") == "1031" for r in waves), waves)
        # wrestool names a named type's entries by the type; windres gives the names and the data.
        sounds = {}
        for match in re.finditer(r'LANGUAGE (\d+), (\d+)\s+"(SOUND[12])" "WAVE"\s+BEGIN(.*?)\nEND|'
                                 r'"(SOUND[12])" "WAVE"\s+BEGIN(.*?)\nEND', self.rc, re.S):
            name = match.group(3) or match.group(5)
            body = match.group(4) or match.group(6)
            sounds[name] = rc_data_bytes(body)
        self.assertEqual(sorted(sounds), ["SOUND1", "SOUND2"])
        self.assertRegex(self.rc, r'LANGUAGE 7, 1\s+"SOUND1" "WAVE"')
        for name, size in (("SOUND1", 26708), ("SOUND2", 69058)):
            data = sounds[name][:size]
            self.assertEqual(len(data), size, name)
            riff, length, wave = struct.unpack_from("<4sI4s", data, 0)
            self.assertEqual((riff, wave), (b"RIFF", b"WAVE"), name)
            self.assertEqual(length, size - 8, name)
            self.assertEqual(data[12:16], b"fmt ", name)


def run_icotool_list(ico):
    out = subprocess.run(["icotool", "-l", "-"], input=ico, check=True, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=60).stdout.decode()
    found = []
    for line in out.splitlines():
        fields = dict(re.findall(r"--([\w-]+)=(\d+)", line))
        found.append((int(fields["width"]), int(fields["height"]), int(fields["bit-depth"]),
                      int(fields.get("palette-size", 0))))
    return found


def rc_data_bytes(body):
    """The bytes of a windres data block: 32-bit words ending in L, a last one possibly shorter."""
    out = bytearray()
    tokens = re.findall(r'0x([0-9a-fA-F]+)(L?)|"((?:[^"\\]|\\.)*)"', body)
    for hexdigits, long_suffix, string in tokens:
        if string:
            out += string.encode("latin-1").decode("unicode_escape").encode("latin-1")
        elif long_suffix:
            out += struct.pack("<I", int(hexdigits, 16))
        else:
            out += struct.pack("<H", int(hexdigits, 16))
    return bytes(out)


if __name__ == "__main__":
    unittest.main()
