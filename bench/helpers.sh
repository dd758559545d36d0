# shellcheck shell=bash disable=SC2154
# What bench/run and bench/shop-waits both need, sourced by each after it has set `me`
# (the name its messages begin with), `root` (the checkout), `build` (the build
# directory) and, before fresh_copy is called, `shop` (the data set copied by default).

say() { printf '%s\n' "$*" >&2; }
die() { say "$me: $*"; exit 1; }

# install_missing PACKAGE TEST...: the Debian package when TEST fails and we may install.
install_missing() {
  local package=$1
  shift
  "$@" >/dev/null 2>&1 && return 0
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    say "installing $package"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null ||
      { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >/dev/null; }
  fi
  "$@" >/dev/null 2>&1
}

# build_release JOBS TARGET...: the programs built (Release) in $build.
build_release() {
  local jobs=$1
  shift
  say "building (Release) in $build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTILL_WERROR=ON >/dev/null
  cmake --build "$build" -j"$jobs" --target "$@" >/dev/null
}

# scratch_outside_checkout DIR SETTING: stops unless DIR (named by SETTING) lies outside
# the checkout, since it is emptied first.
scratch_outside_checkout() {
  case "$1" in
    "$root" | "$root"/*) die "$2 must lie outside the checkout" ;;
  esac
}

# A fresh copy of a data set for a case that writes to it, on the disk before the case
# begins: the first flush of a sale would otherwise wait for the copy's own writeback (on
# a busy machine for seconds).
fresh_copy() {  # DEST [SOURCE, default $shop]
  rm -rf "$1"
  mkdir -p "$(dirname "$1")"
  cp -a --reflink=auto "${2:-$shop}" "$1"
  sync -f "$1" 2>/dev/null || sync
}

# The shared state a program is started with (every field not named is empty or 0).
write_state() {  # FILE FIELD=VALUE...
  local file=$1
  shift
  printf '%s\n' "$@" >"$file"
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# The median of whole numbers (microseconds), as a whole number, for shell arithmetic
# (an even count of runs has a half in its median).
imedian() { median "$@" | awk '{printf "%.0f", $1}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
# verdict FIGURE TARGET: "met" when the figure is at most the target.
verdict() { awk -v v="$1" -v t="$2" 'BEGIN {print (v <= t) ? "met" : "MISSED"}'; }
