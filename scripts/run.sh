#!/usr/bin/env bash
# Builds Kelvo Clock and runs it under Wine: on $DISPLAY if there is one, otherwise headless in
# Wine's virtual desktop under Xvfb, leaving a screenshot of the running clock.
source "$(dirname "$0")/common.sh"
kelvo_install_missing
# Only the exe; a configured build folder is kept, and ninja rebuilds only what changed.
cd "$KELVO_ROOT"
[ -f "$KELVO_BUILD/mingw64/build.ninja" ] || cmake --preset mingw64 >/dev/null
cmake --build --preset mingw64 --target KelvoClock
kelvo_wineprefix
run_dir=$KELVO_BUILD/run
mkdir -p "$run_dir"
cp "$KELVO_BUILD/mingw64/src/KelvoClock.exe" "$run_dir/"
cd "$run_dir"
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Running KelvoClock.exe on $DISPLAY (settings in $run_dir/KELVOCLOCK.INI)"
  exec wine KelvoClock.exe
fi
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
wineserver -p
wine explorer /desktop=shell,640x400 KelvoClock.exe >/dev/null 2>&1 &
sleep "${KELVO_RUN_SECONDS:-6}"
shot=$KELVO_BUILD/screenshot.png
import -window root "$shot"
echo "Kelvo Clock ran headless in Wine's virtual desktop; screenshot: $shot"
