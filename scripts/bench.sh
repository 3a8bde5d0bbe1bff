#!/usr/bin/env bash
# Benchmark: KelvoClock.exe next to a baseline of ours (one window, one one-second timer, sixteen
# 16 x 16 bitmaps), a floor of ours (the same window and timer, drawing nothing) and "onecell"
# (the floor plus one 16 x 16 copy a tick), each under Wine in its own Xvfb screen, Wine prefix
# and "shell" desktop. Prints start-up, CPU per hour of ticking (the process's and its X
# server's), how soon after each second the face shows it, memory, object counts over 10,000
# in-process ticks and exe size, with the goals and whether each is met. A command, not a test.
#   KELVO_BENCH_BUILD   build folder (default build/mingw64)
#   KELVO_BENCH_RUNS    start-up runs per program (default 7)
#   KELVO_BENCH_STEADY  seconds of steady ticking measured (default 600, at least 60)
#   KELVO_BENCH_SECONDS seconds of the face watched second by second (default 30)
source "$(dirname "$0")/common.sh"
kelvo_packages+=(libx11-dev)  # for the frame watcher, a small X program
kelvo_install_missing
kelvo_wineprefix

bench_build=${KELVO_BENCH_BUILD:-$KELVO_BUILD/mingw64}
runs=${KELVO_BENCH_RUNS:-7}
steady=${KELVO_BENCH_STEADY:-600}
seconds=${KELVO_BENCH_SECONDS:-30}
[ "$steady" -ge 60 ] || steady=60
cd "$KELVO_ROOT"
cmake --preset mingw64 -B "$bench_build" >/dev/null
cmake --build "$bench_build" -j2 --target KelvoClock baseline floor onecell baseline_manifest tick_bench >/dev/null

run=$bench_build/bench-run
rm -rf "$run"
mkdir -p "$run"
g++ -std=c++20 -O2 -I. -o "$run/frame_watch" bench/frame_watch.cpp core/glyphs.cpp -lX11
watch=$run/frame_watch
clock_exe=$bench_build/src/KelvoClock.exe
base_exe=$bench_build/bench/baseline.exe
floor_exe=$bench_build/bench/floor.exe
onecell_exe=$bench_build/bench/onecell.exe

# ---- sessions: an Xvfb screen, a copy of the prefix, a persistent wineserver, a shell desktop ----
declare -A s_display s_prefix s_xvfb
sessions=()
# Whatever ends the run (its end, a failure, Ctrl+C, a time-out's SIGTERM, a closed terminal):
# the programs and jobs it started in the background, then each session's Wine, whose wineserver
# was started persistent and would otherwise stay for ever with the prefix's device processes,
# then the X servers.
cleanup() {
    # First, and once: a time-out signals the whole process group, so bash may take its signal a
    # second time, which would end it here.
    trap '' INT TERM HUP
    trap - EXIT
    set +e
    local left
    left=$(jobs -p)
    [ -z "$left" ] || kill $left 2>/dev/null
    for s in "${sessions[@]}"; do
        WINEPREFIX=${s_prefix[$s]} wineserver -k 2>/dev/null
    done
    for s in "${sessions[@]}"; do
        WINEPREFIX=${s_prefix[$s]} timeout 10 wineserver -w 2>/dev/null
        kill "${s_xvfb[$s]}" 2>/dev/null
    done
}
trap cleanup EXIT
# Without a trap of its own bash ends at SIGTERM or SIGHUP without running the one for EXIT.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# A sleep the traps can interrupt: bash runs them only once a command in front has ended.
pause() {
    sleep "$1" &
    wait $!
}

start_session() {  # start_session NAME
    local name=$1 dir=$run/$1 prefix=$run/$1/prefix
    mkdir -p "$dir/app"
    mkdir -p "$prefix"
    # Hard links share the installed files; the registry and device links are the session's own.
    cp -al "$WINEPREFIX/drive_c" "$prefix/"
    cp -a "$WINEPREFIX/dosdevices" "$prefix/"
    cp "$WINEPREFIX"/*.reg "$WINEPREFIX/.update-timestamp" "$prefix/"
    # Every program started in this prefix joins the desktop named "shell", the one with a taskbar.
    printf '\n[Software\\\\Wine\\\\Explorer] 1700000000\n"Desktop"="shell"\n' >>"$prefix/user.reg"
    printf '\n[Software\\\\Wine\\\\Explorer\\\\Desktops] 1700000000\n"shell"="640x480"\n' >>"$prefix/user.reg"
    exec {fd}>"$dir/display"
    Xvfb -displayfd "$fd" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    s_xvfb[$name]=$!
    exec {fd}>&-
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.05; done
    s_display[$name]=:$(cat "$dir/display")
    s_prefix[$name]=$prefix
    sessions+=("$name")
    (
        export DISPLAY=${s_display[$name]} WINEPREFIX=$prefix
        wineserver -p
        nohup wine explorer /desktop=shell,640x480 >/dev/null 2>&1 &
        for _ in $(seq 300); do
            xwininfo -root -tree 2>/dev/null | grep -q 'shell - Wine desktop' && break
            sleep 0.1
        done
        sleep 1  # the taskbar settles
    )
}

in_session() {  # in_session NAME COMMAND...
    local name=$1
    shift
    DISPLAY=${s_display[$name]} WINEPREFIX=${s_prefix[$name]} "$@"
}

stop_program() {  # stop_program SESSION PID: ends it and waits for its face to leave the screen
    kill "$2" 2>/dev/null || true
    for _ in $(seq 100); do [ -d "/proc/$2" ] || break; sleep 0.05; done
    for _ in $(seq 100); do [ "$(in_session "$1" "$watch" -c)" = 0 ] && break; sleep 0.05; done
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU time in nanoseconds, all threads: the same time as utime + stime, without its 10 ms steps;
# printed whole (mawk prints a large sum as 2.86e+09).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%.0f\n", n}'; }
wineserver_of() {  # the wineserver of a session's prefix
    local p
    for p in $(pgrep -x wineserver64; pgrep -x wineserver); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=${s_prefix[$1]}" && { echo "$p"; return; }
    done
    echo 0
}
status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

echo "Preparing five sessions (clock, baseline, floor, onecell, in-process ticks)..."
start_session clock
start_session base
start_session floor
start_session onecell
start_session ticks
cp "$clock_exe" "$run/clock/app/"
cp "$base_exe" "$run/base/app/"
cp "$floor_exe" "$run/floor/app/"
cp "$onecell_exe" "$run/onecell/app/"
cp "$bench_build/bench/tick_bench.exe" "$bench_build/bench/baseline_manifest.exe" "$run/ticks/app/"
# The clock opens where the baseline does, with its default options.
printf '[settings]\r\nxpos=20\r\nypos=20\r\n' >"$run/clock/app/KELVOCLOCK.INI"

# ---- 10,000 ticks in-process, in the background -----------------------------------------------
(cd "$run/ticks/app" && in_session ticks wine tick_bench.exe >"$run/tick_bench.txt" 2>/dev/null) &
tick_job=$!

# ---- start-up: alternate the two, one at a time -------------------------------------------------
# The clock's first tick waits for a wall-clock second boundary, so its start-up depends on the
# millisecond it starts at: the runs start at phases spread evenly over the second.
wait_for_phase() {  # wait_for_phase MS: until MS milliseconds into a wall-clock second
    local now
    now=$(date +%s%N)
    local wait_ms=$(( ( $1 - (now / 1000000) % 1000 + 1000 ) % 1000 ))
    sleep "$(printf '%d.%03d' $((wait_ms / 1000)) $((wait_ms % 1000)))"
}
echo "Start-up: $runs runs each..."
: >"$run/startup.txt"
for i in $(seq "$runs"); do
    for who in clock base; do
        wait_for_phase $(( (i - 1) * 1000 / runs ))
        exe=KelvoClock.exe
        [ "$who" = base ] && exe=baseline.exe
        out=$(cd "$run/$who/app" && in_session "$who" "$watch" -t 20000 -- wine "$exe")
        echo "$who $out" >>"$run/startup.txt"
        stop_program "$who" "${out%% *}"
    done
done

# ---- steady ticking: all at once, each in its own session ------------------------------------
wait "$tick_job" || true
# A chime at hh:00 or hh:30 in one program's minute and not in the other's would say little about
# ticking: let it pass first.
into=$(( (10#$(date +%M) % 30) * 60 + 10#$(date +%S) ))
if [ $(( 1800 - into )) -lt $(( steady + 20 )) ]; then
    echo "Waiting $(( 1800 - into + 3 )) s for the chime at the full or half hour to pass..."
    pause $(( 1800 - into + 3 ))
fi
echo "Steady ticking: ${steady} s..."
clock_out=$(cd "$run/clock/app" && in_session clock "$watch" -t 20000 -- wine KelvoClock.exe)
base_out=$(cd "$run/base/app" && in_session base "$watch" -t 20000 -- wine baseline.exe)
clock_pid=${clock_out%% *}
base_pid=${base_out%% *}
# The floor and onecell draw no face for the frame watcher to wait for: their windows are enough.
start_windowed() {  # start_windowed SESSION EXE TITLE: prints the program's pid once its window is up
    (cd "$run/$1/app" && DISPLAY=${s_display[$1]} WINEPREFIX=${s_prefix[$1]} exec wine "$2" >/dev/null 2>&1) &
    echo $!
    for _ in $(seq 200); do
        in_session "$1" xwininfo -root -tree 2>/dev/null | grep -q "\"$3\"" && break
        sleep 0.05
    done
}
floor_pid=$(start_windowed floor floor.exe " Floor")
onecell_pid=$(start_windowed onecell onecell.exe " One cell")
# The baseline with the clock's manifest, in the third session: what the manifest alone costs.
man_out=$(cd "$run/ticks/app" && in_session ticks "$watch" -t 20000 -- wine baseline_manifest.exe)
man_pid=${man_out%% *}
sleep 5  # past start-up
clock_server=$(wineserver_of clock) base_server=$(wineserver_of base)
mn0=$(cpu_ns "$man_pid")
c0=$(cpu_ticks "$clock_pid") b0=$(cpu_ticks "$base_pid") t0=$(date +%s.%N)
cn0=$(cpu_ns "$clock_pid") bn0=$(cpu_ns "$base_pid") cs0=$(cpu_ns "$clock_server") bs0=$(cpu_ns "$base_server")
fn0=$(cpu_ns "$floor_pid") f0=$(cpu_ticks "$floor_pid") on0=$(cpu_ns "$onecell_pid")
cx0=$(cpu_ns "${s_xvfb[clock]}") bx0=$(cpu_ns "${s_xvfb[base]}") fx0=$(cpu_ns "${s_xvfb[floor]}")
ox0=$(cpu_ns "${s_xvfb[onecell]}")
cxt0=$(cpu_ticks "${s_xvfb[clock]}") bxt0=$(cpu_ticks "${s_xvfb[base]}") fxt0=$(cpu_ticks "${s_xvfb[floor]}")
# A line a minute (clock, onecell, their X servers): how the ratios settle over the window.
: >"$run/steady.txt"
for ((left = steady; left > 0; left -= 60)); do
    pause $(( left < 60 ? left : 60 ))
    echo "$(cpu_ns "$clock_pid") $(cpu_ns "$onecell_pid") $(cpu_ns "${s_xvfb[clock]}") $(cpu_ns "${s_xvfb[onecell]}")" \
        >>"$run/steady.txt"
done
mn1=$(cpu_ns "$man_pid")
c1=$(cpu_ticks "$clock_pid") b1=$(cpu_ticks "$base_pid") t1=$(date +%s.%N)
cn1=$(cpu_ns "$clock_pid") bn1=$(cpu_ns "$base_pid") cs1=$(cpu_ns "$clock_server") bs1=$(cpu_ns "$base_server")
fn1=$(cpu_ns "$floor_pid") f1=$(cpu_ticks "$floor_pid") on1=$(cpu_ns "$onecell_pid")
cx1=$(cpu_ns "${s_xvfb[clock]}") bx1=$(cpu_ns "${s_xvfb[base]}") fx1=$(cpu_ns "${s_xvfb[floor]}")
ox1=$(cpu_ns "${s_xvfb[onecell]}")
cxt1=$(cpu_ticks "${s_xvfb[clock]}") bxt1=$(cpu_ticks "${s_xvfb[base]}") fxt1=$(cpu_ticks "${s_xvfb[floor]}")
clock_anon=$(status_kb "$clock_pid" RssAnon) clock_rss=$(status_kb "$clock_pid" VmRSS)
base_anon=$(status_kb "$base_pid" RssAnon) base_rss=$(status_kb "$base_pid" VmRSS)
man_anon=$(status_kb "$man_pid" RssAnon) man_rss=$(status_kb "$man_pid" VmRSS)
in_session clock import -window root "$run/clock-steady.png" 2>/dev/null || true
# After the CPU window: the watcher's looks at the screen would count in the clock's X server.
echo "The face second by second: ${seconds} s..."
in_session clock "$watch" -s "$seconds" >"$run/seconds.txt" || true
stop_program clock "$clock_pid"
stop_program base "$base_pid"
stop_program ticks "$man_pid"
stop_program floor "$floor_pid"
stop_program onecell "$onecell_pid"

clock_size=$(stat -c %s "$clock_exe")
base_size=$(stat -c %s "$base_exe")

python3 - "$run" "$(getconf CLK_TCK)" <<PY
import statistics, sys
run, hz = sys.argv[1], int(sys.argv[2])
start = {"clock": [], "base": []}
for line in open(f"{run}/startup.txt"):
    who, pid, ms = line.split()
    start[who].append(float(ms) if ms != "timeout" else float("nan"))
elapsed = $t1 - $t0
cpu_clock = ($cn1 - $cn0) / 1e9 * 3600 / elapsed
cpu_base = ($bn1 - $bn0) / 1e9 * 3600 / elapsed
cpu_floor = ($fn1 - $fn0) / 1e9 * 3600 / elapsed
cpu_onecell = ($on1 - $on0) / 1e9 * 3600 / elapsed
x_clock = ($cx1 - $cx0) / 1e9 * 3600 / elapsed
x_base = ($bx1 - $bx0) / 1e9 * 3600 / elapsed
x_floor = ($fx1 - $fx0) / 1e9 * 3600 / elapsed
x_onecell = ($ox1 - $ox0) / 1e9 * 3600 / elapsed
server_clock = ($cs1 - $cs0) / 1e9 * 3600 / elapsed
server_base = ($bs1 - $bs0) / 1e9 * 3600 / elapsed
ticks = open(f"{run}/tick_bench.txt").read()

rows = []
def row(name, clock, base, unit, goal, limit):
    # Against less than one unit (the floor's X server: a fraction of a ms an hour) a ratio says nothing.
    ratio = clock / base if base >= 1 else float("inf")
    rows.append((name, f"{clock:,.0f} {unit}", f"{base:,.0f} {unit}", f"{ratio:.2f}x" if base >= 1 else "-", goal,
                 "-" if limit == float("inf") else "yes" if ratio <= limit else "NO"))
row("Start-up to 16 cells (median of %d)" % len(start["clock"]), statistics.median(start["clock"]),
    statistics.median(start["base"]), "ms", "<= 1.3x", 1.3)
row("CPU per hour of ticking", cpu_clock * 1000, cpu_base * 1000, "ms", "<= 1.5x", 1.5)
row("  against onecell (the floor plus one 16 x 16 copy a tick)", cpu_clock * 1000, cpu_onecell * 1000, "ms", "<= 1.3x", 1.3)
row("  against the floor (a window and a timer, no drawing)", cpu_clock * 1000, cpu_floor * 1000, "ms", "(reported)", float("inf"))
row("  against the baseline with the clock's manifest", cpu_clock * 1000, ($mn1 - $mn0) / 1e9 * 3600 / elapsed * 1000, "ms", "(reported)", float("inf"))
row("  its session's wineserver (and desktop)", server_clock * 1000, server_base * 1000, "ms", "(reported)", float("inf"))
row("X server (Xvfb) CPU per hour", x_clock * 1000, x_base * 1000, "ms", "(reported)", float("inf"))
row("  against onecell's X server", x_clock * 1000, x_onecell * 1000, "ms", "<= 1.3x", 1.3)
row("  against the floor's X server", x_clock * 1000, x_floor * 1000, "ms", "(reported)", float("inf"))

# The face second by second: each change of the seconds digit, the second it names and how late.
seen, unread, poll = [], 0, float("nan")
for line in open(f"{run}/seconds.txt"):
    a, b = line.split()
    if a == "poll":
        poll = float(b)
    elif a == "-1":
        unread += 1
    else:
        seen.append((int(a), float(b)))
late = [ms for _, ms in seen]
steps = [b[0] - a[0] for a, b in zip(seen, seen[1:])]
skipped = sum(1 for d in steps if d != 1)
face_ok = bool(seen) and not unread and not skipped and all(0 <= ms <= 25 for ms in late)
rows.append(("Face shows each second, %d watched" % len(seen),
             "+%.0f..+%.0f ms" % (min(late), max(late)) if late else "none seen", "-", "-",
             "0 to 25 ms late, none missed", "yes" if face_ok else "NO"))
row("Private bytes after %.0f s (RssAnon)" % (elapsed + 5), $clock_anon, $base_anon, "KB", "<= 1.2x", 1.2)
row("  against the baseline with the clock's manifest", $clock_anon, $man_anon, "KB", "(reported)", float("inf"))
row("Working set after %.0f s (VmRSS)" % (elapsed + 5), $clock_rss, $base_rss, "KB", "(reported)", float("inf"))
rows.append(("Exe size", f"{$clock_size / 1024:,.0f} KB", f"{$base_size / 1024:,.0f} KB",
             f"{$clock_size / $base_size:.2f}x", "clock < 400 KB", "yes" if $clock_size < 400 * 1024 else "NO"))
growth = "RESULT no-growth" in ticks
rows.append(("Growth over 10,000 ticks (GDI, USER, heap)", "none" if growth else "GROWTH", "-", "-",
             "none", "yes" if growth else "NO"))

print()
print("Start-up runs (ms): clock", " ".join("%.0f" % v for v in start["clock"]),
      "| baseline", " ".join("%.0f" % v for v in start["base"]))
print("Steady window: %.1f s; CPU: clock %.3f s, baseline %.3f s, floor %.3f s (utime+stime: %d, %d and %d ticks of 1/%d s)"
      % (elapsed, ($cn1 - $cn0) / 1e9, ($bn1 - $bn0) / 1e9, ($fn1 - $fn0) / 1e9, $c1 - $c0, $b1 - $b0, $f1 - $f0, hz))
print("  onecell %.3f s" % (($on1 - $on0) / 1e9))
print("X servers over the same window: clock %.3f s, baseline %.3f s, floor %.3f s (utime+stime: %d, %d and %d ticks)"
      % (($cx1 - $cx0) / 1e9, ($bx1 - $bx0) / 1e9, ($fx1 - $fx0) / 1e9, $cxt1 - $cxt0, $bxt1 - $bxt0, $fxt1 - $fxt0))
print("  onecell %.3f s" % (($ox1 - $ox0) / 1e9))
settle = [[int(v) for v in l.split()] for l in open(f"{run}/steady.txt")]
first = ($cn0, $on0, $cx0, $ox0)
def settled(i):
    return " ".join("%.2f" % ((v[i] - first[i]) / (v[i + 1] - first[i + 1])) if v[i + 1] > first[i + 1] else "-"
                    for v in settle)
print("Against onecell from the start of the window to each minute: process", settled(0), "| X server", settled(2))
if late:
    print("The face: %d seconds shown, %d pictures not read, %d steps not of one second; after each second's start"
          " +%.1f ms at least, +%.1f ms median, +%.1f ms at most (the watcher looked every %.1f ms at the most)"
          % (len(seen), unread, skipped, min(late), statistics.median(late), max(late), poll))
print()
print("In-process ticks (tick_bench.exe):")
print("".join("  " + l + "\n" for l in ticks.splitlines()))
w = [max(len(r[i]) for r in rows + [("Figure", "Kelvo Clock", "Baseline", "Ratio", "Goal", "Met")]) for i in range(6)]
hdr = ("Figure", "Kelvo Clock", "Baseline", "Ratio", "Goal", "Met")
for r in [hdr] + rows:
    print("  ".join(c.ljust(w[i]) if i == 0 else c.rjust(w[i]) for i, c in enumerate(r)))
PY
