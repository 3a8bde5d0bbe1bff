#!/usr/bin/env python3
"""Remakes the reference pictures of the face, tests/e2e/reference/face-*.png, from the built exe.

    bash scripts/test.sh                  # or: cmake --build --preset mingw64, with build/wineprefix made
    python3 tests/e2e/make_reference.py   # shoots each face of FACES in test_face_reference.py

Run it only when the face is meant to change: test_face_reference.py compares the screen with these
pictures and never writes them, so a glyph changed by mistake fails there. The script refuses pictures
whose glyphs break the glyph rules (colours, extents, 2 x 2 blocks, separators); before committing
new ones, look at every glyph zoomed up, e.g. `convert tests/e2e/reference/face-de.png -scale 800% de.png`,
and say in the commit what changed and why. The exe and Wine prefix are found as the tests find them
(KELVO_E2E_EXE, KELVO_E2E_PREFIX_TEMPLATE, defaults under build/).
"""
import sys

from test_face_reference import REFERENCE, face_problems, new_session, shoot_faces


def main():
    REFERENCE.mkdir(exist_ok=True)
    shots = []
    with new_session("make-reference") as s:
        for face, shot in shoot_faces(s):
            problems = face_problems(shot, face)
            if problems:
                shot.save_png(s.folder / face.path.name)
                print(f"{face.name} at {face.frozen}: the glyphs break the glyph rules, nothing written "
                      f"(the picture is {s.folder / face.path.name}):\n  " + "\n  ".join(problems))
                return 1
            shots.append((face, shot))
    for face, shot in shots:
        shot.save_png(face.path)
        print(f"wrote {face.path} ({shot.width} x {shot.height}) at {face.frozen}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
