#!/usr/bin/env bash
# Runs a command with every core busy: as many endless shell loops as cores, at normal priority,
# for the whole run, ended by their process ids however the command ends. Timing races in the tests
# and in the Wine workarounds show up as failures within a few runs.
#   bash scripts/under_load.sh ctest --preset mingw64 -R '^e2e_test_(menu_tray|about|window_state|linux_desktop)$'
busy=()
stop() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap stop EXIT
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
"$@"
