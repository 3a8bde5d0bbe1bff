#!/usr/bin/env bash
# Runs every test: the portable core natively, the Win32 layer and windows in-process under
# Wine, and the shipped exe end to end in Wine's virtual desktop under Xvfb.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/wine10.sh"
kelvo_install_missing
kelvo_generate_locales
kelvo_build native mingw64 mingw64-clang mingw32 mingw64-clang-ubsan
kelvo_wineprefix
cd "$KELVO_ROOT"
status=0
ctest --preset native --output-junit "$KELVO_BUILD/native-results.xml" || status=1
ctest --preset mingw64 -j "${KELVO_TEST_JOBS:-2}" --output-junit "$KELVO_BUILD/mingw64-results.xml" || status=1
# The in-process tests and the release's two builds once more, on the exe's code as Clang and lld build it.
ctest --preset mingw64-clang --output-junit "$KELVO_BUILD/mingw64-clang-results.xml" || status=1
# And on the Clang build that traps undefined behaviour: the in-process tests, and the exe started
# with stored positions at the ends of the int range.
ctest --preset mingw64-clang-ubsan --output-junit "$KELVO_BUILD/mingw64-clang-ubsan-results.xml" || status=1
# The in-process tests and the end-to-end groups once more under Wine 10, in a Debian 13 userland.
rm -f "$KELVO_WINE10_DIR/results.xml"
if [ "$(id -u)" -eq 0 ]; then
  kelvo_wine10 || status=1
else
  # debootstrap, chroot and the mounts need root.
  sudo --preserve-env=KELVO_BUILD,KELVO_TRIXIE,KELVO_TEST_JOBS,XDG_CACHE_HOME \
    bash -c 'source "$1/scripts/common.sh"; source "$1/scripts/wine10.sh"; kelvo_wine10' _ "$KELVO_ROOT" || status=1
fi
# One line for all runs (a run that did not get as far as its tests counts as a failure).
python3 - "$KELVO_BUILD/native-results.xml" "$KELVO_BUILD/mingw64-results.xml" \
  "$KELVO_BUILD/mingw64-clang-results.xml" "$KELVO_BUILD/mingw64-clang-ubsan-results.xml" \
  "$KELVO_WINE10_DIR/results.xml" <<'PY'
import os, sys, xml.etree.ElementTree as ET
passed = failed = skipped = 0
for path in sys.argv[1:]:
    if not os.path.exists(path):
        print(f"no results: {path}")
        failed += 1
        continue
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status", "")
        if status == "fail" or case.find("failure") is not None: failed += 1
        elif status in ("notrun", "disabled") or case.find("skipped") is not None: skipped += 1
        else: passed += 1
print(f"ctest: {passed} passed, {failed} failed, {skipped} skipped")
PY
exit $status
