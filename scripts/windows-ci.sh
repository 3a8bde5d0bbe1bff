#!/usr/bin/env bash
# The README's "Building on Windows", every step in order: in an MSYS2 shell, UCRT64 or CLANG64,
# from the checkout's folder. The Windows runner (.github/workflows/windows.yml) runs this.
# Each command here is one the README gives; the native tests check that.
set -euo pipefail
if [ "${MSYSTEM:-}" = UCRT64 ]; then
  pacman -S --needed --noconfirm mingw-w64-ucrt-x86_64-gcc mingw-w64-ucrt-x86_64-cmake \
    mingw-w64-ucrt-x86_64-ninja mingw-w64-ucrt-x86_64-gtest mingw-w64-ucrt-x86_64-python
elif [ "${MSYSTEM:-}" = CLANG64 ]; then
  pacman -S --needed --noconfirm mingw-w64-clang-x86_64-clang mingw-w64-clang-x86_64-lld \
    mingw-w64-clang-x86_64-cmake mingw-w64-clang-x86_64-ninja mingw-w64-clang-x86_64-gtest \
    mingw-w64-clang-x86_64-python
else
  echo "windows-ci.sh: run it in an MSYS2 UCRT64 or CLANG64 shell (MSYSTEM is '${MSYSTEM:-}')" >&2
  exit 2
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
cmake --build build
ctest --test-dir build --output-on-failure --output-junit ctest-results.xml
cmake --build build --target package_zip
cd build && sha256sum -c KelvoClock-*.zip.sha256
