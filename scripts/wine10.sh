# Sourced after common.sh: the Wine 10 run. A Debian 13 ("trixie") userland with Debian's own Wine 10,
# kept outside the build folder, runs the exes built here (preset mingw64) in a chroot: the in-process
# tests and the end-to-end groups, with its own Xvfb, prefix and HOME.
#
# The chroot runs inside new mount and PID namespaces, so whatever is mounted for it goes when the run
# ends and every process started in it ends with it, however the run ends (a failed test, a signal).

# Where the userland is kept; a second run reuses it.
KELVO_TRIXIE=${KELVO_TRIXIE:-${XDG_CACHE_HOME:+$XDG_CACHE_HOME/kelvo-trixie}}
KELVO_TRIXIE=${KELVO_TRIXIE:-/var/cache/kelvo-trixie}
# What the run needs in it. The completion stamp holds this list: a change of it makes a new userland.
kelvo_trixie_packages=(wine wine64 fonts-wine xvfb x11-utils xdotool imagemagick faketime alsa-utils
  libasound2-plugins python3 locales cmake openbox tint2 icewm xfwm4 xfconf dbus-daemon
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils)
# Its own folder in the build folder: the Wine 10 prefix template, HOME and the tests' work folders.
KELVO_WINE10_DIR=${KELVO_WINE10_DIR:-$KELVO_BUILD/wine10}

kelvo_wine10_fail() {  # kelvo_wine10_fail STEP MESSAGE
  echo "Wine 10 run: $1 failed: $2" >&2
  return 1
}

# The Debian mirror this machine's apt uses (not its security archive): deb822 sources first.
kelvo_trixie_mirror() {
  local mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '
      function stanza() { if (uri != "" && plain && !done) { print uri; done = 1; exit } uri = ""; plain = 0 }
      /^[ \t]*$/ { stanza(); next }
      /^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { uri = $i; break } }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i !~ /-(security|updates|backports)$/) plain = 1 }
      END { stanza() }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" { sub(/\[[^]]*\][ \t]*/, "")
        if ($2 !~ /security/ && $3 !~ /-(security|updates|backports)$/) { print $2; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$mirror" ] || return 1
  echo "$mirror"
}

# Fails if anything is mounted at or below $1 (never remove a folder with a live mount in it).
kelvo_trixie_unmounted() {
  local dir
  dir=$(realpath -m "$1")
  ! awk -v d="$dir" '$5 == d || index($5, d "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo
}

kelvo_trixie_stamp() {
  echo "kelvo-trixie packages: ${kelvo_trixie_packages[*]}; locales: ${kelvo_locales[*]}"
}

# Makes the userland unless a complete one is there. Built in root.new, stamped last, then moved into
# place: an interrupted build never has the stamp and is made again from nothing.
kelvo_trixie_setup() {
  local root=$KELVO_TRIXIE/root new=$KELVO_TRIXIE/root.new mirror
  mkdir -p "$KELVO_TRIXIE" || { kelvo_wine10_fail "userland set-up" "cannot make $KELVO_TRIXIE"; return 1; }
  if [ -f "$root/.kelvo-complete" ] && [ "$(cat "$root/.kelvo-complete")" = "$(kelvo_trixie_stamp)" ]; then
    return 0
  fi
  for dir in "$root" "$new"; do
    [ -e "$dir" ] || continue
    kelvo_trixie_unmounted "$dir" ||
      { kelvo_wine10_fail "userland set-up" "something is still mounted in $dir; unmount it first"; return 1; }
    echo "Wine 10 run: removing the incomplete or outdated userland $dir"
    rm -rf --one-file-system "$dir" || { kelvo_wine10_fail "userland set-up" "cannot remove $dir"; return 1; }
  done
  mirror=$(kelvo_trixie_mirror) ||
    { kelvo_wine10_fail "mirror" "no Debian mirror found in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list"; return 1; }
  echo "Wine 10 run: making a Debian 13 userland in $root (from $mirror; takes some minutes)"
  local started=$SECONDS
  # In mount namespaces of their own: debootstrap and dpkg mount /proc in the target, and an
  # interrupted one would leave it mounted. apt, not debootstrap, resolves the packages: debootstrap
  # takes no alternative in a dependency (dconf-service's "default-dbus-session-bus | dbus-session-bus").
  if ! unshare --mount --propagation private debootstrap --variant=minbase trixie "$new" "$mirror" \
      >"$KELVO_TRIXIE/debootstrap.log" 2>&1; then
    tail -n 5 "$KELVO_TRIXIE/debootstrap.log" >&2
    kelvo_wine10_fail "debootstrap" "see $KELVO_TRIXIE/debootstrap.log"
    return 1
  fi
  if ! unshare --mount --propagation private sh -c 'mount -t proc proc "$1/proc" && shift &&
        chroot "$0" apt-get update -q && DEBIAN_FRONTEND=noninteractive chroot "$0" \
        apt-get install -y -q --no-install-recommends "$@"' "$new" "$new" "${kelvo_trixie_packages[@]}" \
      >"$KELVO_TRIXIE/apt.log" 2>&1; then
    tail -n 5 "$KELVO_TRIXIE/apt.log" >&2
    kelvo_wine10_fail "package install in the userland" "see $KELVO_TRIXIE/apt.log"
    return 1
  fi
  local gen=""
  for l in "${kelvo_locales[@]}"; do gen+="$l.UTF-8 UTF-8"$'\n'; done
  printf '%s' "$gen" >"$new/etc/locale.gen"
  if ! chroot "$new" /usr/sbin/locale-gen >"$KELVO_TRIXIE/locale-gen.log" 2>&1; then
    kelvo_wine10_fail "locale-gen" "see $KELVO_TRIXIE/locale-gen.log"
    return 1
  fi
  # The downloaded packages are not needed once they are installed.
  chroot "$new" apt-get clean
  kelvo_trixie_stamp >"$new/.kelvo-complete"
  mv "$new" "$root" || { kelvo_wine10_fail "userland set-up" "cannot move $new to $root"; return 1; }
  echo "Wine 10 run: userland made in $((SECONDS - started)) s"
}

# Runs inside the namespaces (PID 1 there): mounts the chroot's file systems, then the commands given.
# Everything mounted here lives in this mount namespace only.
kelvo_trixie_enter() {  # kelvo_trixie_enter ROOT WORKTREE PYTHON COMMAND...
  local root=$1 tree=$2 python=$3
  shift 3
  mount -t proc proc "$root/proc" || { echo "Wine 10 run: mounting /proc in $root failed" >&2; return 1; }
  for dir in /sys /dev /dev/pts /dev/shm "$tree"; do
    mkdir -p "$root$dir" && mount --bind "$dir" "$root$dir" ||
      { echo "Wine 10 run: mounting $dir in $root failed" >&2; return 1; }
  done
  # The tests name the Python the build found on the host (a pyenv shim, say); the userland's is
  # put there, in a tmpfs of this namespace only.
  if [ -n "$python" ] && [ ! -e "$root$python" ]; then
    mkdir -p "$root${python%/*}" && mount -t tmpfs kelvo-python "$root${python%/*}" &&
      ln -s /usr/bin/python3 "$root$python" ||
      { echo "Wine 10 run: putting python3 at $python in $root failed" >&2; return 1; }
  fi
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 "$@"
}

# The commands run in the chroot: a prefix template made by Wine 10, then the tests.
kelvo_wine10_inside() {  # kelvo_wine10_inside WINE10_DIR BUILD_DIR TESTS JOBS
  local dir=$1 build=$2 tests=$3 jobs=$4
  export HOME=$dir/home WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
  export KELVO_PREFIX_TEMPLATE_OVERRIDE=$dir/wineprefix KELVO_WORK_OVERRIDE=$dir/work
  mkdir -p "$HOME" "$dir/work"
  local template=$KELVO_PREFIX_TEMPLATE_OVERRIDE version
  version=$(wine --version)
  if [ ! -f "$template/system.reg" ] || [ "$(cat "$template/.kelvo-wine" 2>/dev/null)" != "$version" ]; then
    rm -rf "$template"
    mkdir -p "$template"
    WINEPREFIX=$template wineboot -i >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    if [ ! -f "$template/system.reg" ]; then
      echo "Wine 10 run: wineboot made no prefix in $template" >&2
      return 1
    fi
    # As on the host: Debian's Wine does not put its own fonts into a new prefix.
    mkdir -p "$template/drive_c/windows/Fonts"
    cp /usr/share/wine/fonts/* "$template/drive_c/windows/Fonts/"
    echo "$version" >"$template/.kelvo-wine"
  fi
  echo "Wine 10 run: $version"
  # The release package is made on the host (the build folder's CMake is the host's). The in-process
  # tests and the end-to-end groups; not the reproducibility build, nor the resources read back by
  # Debian's tools, which run no Wine.
  ctest --test-dir "$build" -R "$tests" -E '^(release_reproducible|e2e_test_resources)$' -FS release_zip \
    -j "$jobs" --output-on-failure --output-junit "$dir/results.xml"
}

# The whole Wine 10 run; fails with a message naming the step that failed.
kelvo_wine10() {
  [ "$(id -u)" -eq 0 ] || { kelvo_wine10_fail "start" "needs root (debootstrap, chroot, mounts)"; return 1; }
  local build=$KELVO_BUILD/mingw64
  # Only the worktree is bound into the chroot, at the same path.
  case "$KELVO_BUILD/" in
    "$KELVO_ROOT"/*) ;;
    *) kelvo_wine10_fail "start" "the build folder $KELVO_BUILD is not inside $KELVO_ROOT"; return 1 ;;
  esac
  [ -f "$build/CTestTestfile.cmake" ] || { kelvo_wine10_fail "start" "no build in $build (kelvo_build mingw64)"; return 1; }
  (
    # One set-up at a time; runs that find the userland made go on at once.
    exec 9>"$KELVO_TRIXIE.lock"
    flock 9
    kelvo_trixie_setup
  ) || return 1
  cmake --build "$build" --target package_zip >/dev/null ||
    { kelvo_wine10_fail "release package" "cmake --build $build --target package_zip"; return 1; }
  mkdir -p "$KELVO_WINE10_DIR"
  local python
  python=$(sed -n 's/^KELVO_PYTHON3:FILEPATH=//p' "$build/CMakeCache.txt")
  local root=$KELVO_TRIXIE/root
  # The userland may be removed and made again only while no run uses it: a shared lock for the run.
  (
    exec 9>"$KELVO_TRIXIE.lock"
    flock -s 9
    unshare --mount --pid --fork --propagation private --kill-child \
      bash -c "$(declare -f kelvo_trixie_enter kelvo_wine10_inside); kelvo_trixie_enter \"\$@\"" _ \
      "$root" "$KELVO_ROOT" "$python" bash -c "$(declare -f kelvo_wine10_inside); kelvo_wine10_inside \"\$@\"" _ \
      "$KELVO_WINE10_DIR" "$build" "${KELVO_WINE10_TESTS:-^(win_inprocess|e2e_.*)\$}" \
      "${KELVO_TEST_JOBS:-2}"
  )
}
