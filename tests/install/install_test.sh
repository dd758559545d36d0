#!/usr/bin/env bash
# Installs the suite the way a shop would and runs it from what was installed:
#   install_test.sh prefix BUILD    cmake --install of BUILD into a scratch prefix
#   install_test.sh package BUILD   the README's Release build line run in a clean copy of
#                                   the source, its .deb made by cpack, passed by lintian
#                                   and hardening-check, and unpacked into a scratch root
# Then, from the installed files alone: --version of each command, the manual pages of
# this version, the documentation folder, a demo data set made with tilldata, and one
# sale at a headless station, printed and posted. Exit status 0 when all holds, 77
# (skipped) without the Debian tools, unless TILL_REQUIRE_INSTALL_TOOLS is set (CI).
set -euo pipefail
how="$1"
build="$(cd "$2" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/till-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
# Nothing of the caller's settings: the installed programs must find everything alone.
unset TILL_DATA TILL_STATE TILL_STATE_HOLD TILL_SUITE_DIR TILL_KEYS TILL_SCREEN TILL_CHAIN \
  TILL_STATION TILL_NOW TILL_LPT1

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null && continue
    [ -z "${TILL_REQUIRE_INSTALL_TOOLS:-}" ] || fail "no $tool (TILL_REQUIRE_INSTALL_TOOLS is set)"
    echo "no $tool: skipped"
    exit 77
  done
}

# The package's lintian tags that only show as information but are faults here: a
# program without BIND_NOW or the fortified functions, or with sections nobody needs.
refused_tags='hardening-no-bindnow|hardening-no-fortify-functions|binary-has-unneeded-section'

case "$how" in
  prefix)
    cmake --install "$build" --prefix "$scratch/usr" >/dev/null
    root="$scratch"
    ;;
  package)
    need dpkg-deb dpkg-shlibdeps file lintian hardening-check
    # A clean tree: the source as a clone has it, without any build of its own.
    mkdir "$scratch/src"
    tar -C "$source_dir" --exclude='./build*' --exclude=./demo --exclude=./.git -cf - . |
      tar -C "$scratch/src" -xf -
    line="$(grep -m 1 -E '^ +cmake -S \. -B [^ ]+ -DCMAKE_BUILD_TYPE=Release' "$source_dir/README.md")" ||
      fail "no Release build line in the README"
    line="${line#"${line%%[! ]*}"}"
    echo "the README's Release line: $line"
    # Its processors as the line asks for them, fewer where TILL_INSTALL_JOBS says so (a
    # machine that others build on).
    if [ -n "${TILL_INSTALL_JOBS:-}" ]; then nproc() { echo "$TILL_INSTALL_JOBS"; }; fi
    (cd "$scratch/src" && eval "$line") >"$scratch/build.log" 2>&1 ||
      { tail -n 40 "$scratch/build.log"; fail "the README's Release line"; }
    # Warnings are not errors for a user's build, but this compiler gives none.
    ! grep -B 5 -A 10 'warning:' "$scratch/build.log" || fail "the Release build warns"
    grep 'Hardening flags:' "$scratch/build.log" || fail "a Release build without hardening"
    release="$scratch/src/$(sed -E 's/.* -B ([^ ]+) .*/\1/' <<<"$line")"
    [ ! -e "$release/test_basic" ] || fail "the Release line builds the tests"
    (cd "$release" && cpack >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
    deb="$(ls "$release"/till_*.deb)"
    depends="$(dpkg-deb -f "$deb" Depends)"
    echo "Depends: $depends"
    [[ "$depends" == *libncursesw6* ]] || fail "the package does not depend on the ncursesw runtime"
    [ "$(dpkg-deb -f "$deb" Package)" = till ] || fail "package name"
    # Errors, warnings and the refused tags among the informational ones.
    lintian --display-info --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 ||
      { cat "$scratch/lintian.txt"; fail "lintian"; }
    echo "lintian:"
    sed 's/^/  /' "$scratch/lintian.txt"
    ! grep -E "$refused_tags" "$scratch/lintian.txt" || fail "lintian: a refused tag"
    dpkg-deb -x "$deb" "$scratch/root"
    root="$scratch/root"
    # Every program, for each of the features, except the control-flow marking where
    # the system's own start files lack it (Debian 12's: no program linked there has it).
    cet=()
    if ! readelf -n "$(gcc -print-file-name=Scrt1.o)" 2>/dev/null | grep -q IBT; then
      cet=(--nocfprotection)
    fi
    programs=0
    for f in "$root"/usr/bin/* "$root"/usr/libexec/till/*; do
      [ -L "$f" ] && continue
      hardening-check --quiet "${cet[@]}" "$f" || fail "hardening-check $(basename "$f")"
      programs=$((programs + 1))
    done
    echo "hardening-check ${cet[*]}: all $programs programs hardened"
    ;;
  *)
    fail "say prefix or package"
    ;;
esac

usr="$root/usr"
for cmd in tillmain roster tilldata; do
  [ -x "$usr/bin/$cmd" ] || fail "no $cmd in bin"
  out="$("$usr/bin/$cmd" --version)"
  [[ "$out" =~ ^$cmd\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$cmd --version said '$out'"
  [ -s "$usr/share/man/man1/$cmd.1.gz" ] || fail "no manual page for $cmd"
  # The page of this version, naming the suite folder of either install.
  gzip -dc "$usr/share/man/man1/$cmd.1.gz" | head -n 1 | grep -q "\"till ${out#"$cmd "}\"" ||
    fail "manual page $cmd is not of version ${out#"$cmd "}"
  if command -v groff >/dev/null; then
    warnings="$(gzip -dc "$usr/share/man/man1/$cmd.1.gz" | groff -man -Tutf8 -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "manual page $cmd: $warnings"
  fi
done
# The station's suite folder holds every program it starts by name.
suite="$(dirname "$(readlink -f "$usr/bin/tillmain")")"
[ "$suite" = "$(readlink -f "$usr/libexec/till")" ] || fail "tillmain is not in libexec/till"
for prog in tillmain roster mainhub counter wicket turnstil patrons stockrm pending archive \
  paylink; do
  [ -x "$suite/$prog" ] || fail "no $prog in the suite folder"
done
[ ! -e "$usr/bin/counter" ] || fail "a stand-in on the PATH"
# The documentation folder: the README written for the installed suite, and every file it
# points to beside it.
doc="$usr/share/doc/till"
for f in README.md copyright changelog.gz; do
  [ -s "$doc/$f" ] || fail "no $f in the documentation folder"
done
grep -q "No licence has been given" "$doc/copyright" || fail "the copyright file"
for link in $(grep -oE '\]\([^)#:]+\)' "$doc/README.md" | sed -E 's/^\]\((.*)\)$/\1/'); do
  [ -f "$doc/$link" ] || fail "the README points to $link, which is not beside it"
done

# A demo data set and one sale at station 1, from the installed files only.
data="$scratch/data" station="$scratch/station-1"
mkdir -p "$station"
"$usr/bin/tilldata" init "$data" --demo >/dev/null
cat >"$scratch/order.csv" <<'CSV'
part_number,description,quantity,unit_price,unit_cost,taxable_mark,order_tax
FLT-100,OIL FILTER 100,2,6.95,4.30,Y,0.83
CSV
"$usr/bin/tilldata" --data "$data" order put 1 "$scratch/order.csv" >/dev/null
cat >"$station/STATE.TXT" <<'STATE'
station_id=1
caller_id=SOLD
payment_type=CASH-SALE
paid_at_sale=-1
salesperson_code=JMD
operator_initials=JMD
STATE
# Cash received 20.00, then Esc at the reprint question.
printf '20{Enter}{Esc}' >"$scratch/keys.txt"
out="$(cd "$station" && TILL_DATA="$data" TILL_STATE="$station/STATE.TXT" \
  TILL_KEYS="$scratch/keys.txt" TILL_SCREEN="$scratch/screen.txt" TILL_CHAIN=stop \
  TILL_NOW="12-22-2026 09:30:00" "$usr/bin/tillmain")" || fail "the station ended with $?"
[ "$(tail -n 1 <<<"$out")" = "start TILLMAIN" ] || fail "the station went on to '$out'"
grep -q "5.27 <Cash-Back" "$scratch/screen.txt" || fail "no change shown: $(cat "$scratch/screen.txt")"
# Two copies of invoice 1, each 13.90 + 0.83 tax; the counter now gives invoice 2.
totals="$("$usr/bin/tilldata" preview --totals "$station/LPT1.PRN")"
echo "$totals"
[ "$(grep -c 'invoice 1 of 12-22-26.*TOTAL 14.73' <<<"$totals")" = 2 ] || fail "printed: $totals"
"$usr/bin/tilldata" --data "$data" show SALES.DAT 1 | grep -q "next_invoice_number=2" ||
  fail "the invoice counter did not move"
echo "install.$how: installed, and a sale printed and posted from the installed files"
