#!/usr/bin/env bash
# Two stations run by two users of one group on one data folder, from the installed
# programs: the administrator (root) makes the folder the group's with `tilldata init
# --group`; each user, with the usual umask 022, puts an order on file, sells it at a
# station of their own through a printer that fails once, and so writes the order file,
# the redo file and PRINTER.LOG. Both sales are posted under their own invoice numbers,
# both failures are logged, every file the two made is the group's to write, and an
# import by one user leaves the files as the other can use them. A redo file left
# unwritable for the group (as older programs made it) is named on the other station's
# retry line.
#   two_users_test.sh BUILD
# The users are uids of their own (setpriv), since root is not stopped by file modes.
# Needs root: skipped (77) elsewhere, unless TILL_REQUIRE_INSTALL_TOOLS is set (CI), when
# it fails instead.
set -euo pipefail
build="$(cd "$1" && pwd)"

skip() {
  if [ -n "${TILL_REQUIRE_INSTALL_TOOLS:-}" ]; then
    echo "FAILED: $* (TILL_REQUIRE_INSTALL_TOOLS is set)" >&2
    exit 1
  fi
  echo "$*: skipped"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not root, so no second user can be played"
command -v setpriv >/dev/null || skip "no setpriv"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

scratch="$(mktemp -d "${TMPDIR:-/tmp}/till-two-users-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
chmod 0755 "$scratch"
unset TILL_DATA TILL_STATE TILL_STATE_HOLD TILL_SUITE_DIR TILL_KEYS TILL_SCREEN TILL_CHAIN \
  TILL_STATION TILL_NOW TILL_LPT1

# The shop's group and its two users, by number: nothing is added to the system.
group=61700
as_user() {
  local uid="$1"
  shift
  (umask 022 && setpriv --reuid "$uid" --regid "$uid" --groups "$group" -- "$@")
}

cmake --install "$build" --prefix "$scratch/usr" >/dev/null
bin="$scratch/usr/bin"
data="$scratch/data"
out="$("$bin/tilldata" init "$data" --demo --group "$group")" || fail "init --group: $out"
echo "$out"
[[ "$out" == *"group $group"* ]] || fail "init did not say what it did with the group"
[ "$(stat -c '%a %g' "$data")" = "2775 $group" ] || fail "data folder: $(stat -c '%a %g' "$data")"

cat >"$scratch/order.csv" <<'CSV'
part_number,description,quantity,unit_price,unit_cost,taxable_mark,order_tax
FLT-100,OIL FILTER 100,2,6.95,4.30,Y,0.83
CSV
# A printer that fails the first job of each station, then prints.
cat >"$scratch/printer" <<'SH'
#!/bin/sh
if [ -e printed-once ]; then cat >>LPT1.PRN; exit 0; fi
touch printed-once
cat >/dev/null
echo "paper jam" >&2
exit 1
SH
chmod 0755 "$scratch/printer"
# The printer line (any key tries again), the cash received, Esc at the reprint question.
printf 'x20{Enter}{Esc}' >"$scratch/keys.txt"
chmod 0644 "$scratch/order.csv" "$scratch/keys.txt"

station() {  # station N UID KEYS: a run of station N as UID; its status
  local n="$1" uid="$2" keys="$3" dir="$scratch/station-$1"
  (cd "$dir" && TILL_DATA="$data" TILL_STATE="$dir/STATE.TXT" TILL_KEYS="$keys" \
    TILL_SCREEN="$dir/screen.txt" TILL_CHAIN=stop TILL_NOW="12-22-2026 09:30:00" \
    TILL_LPT1="|$scratch/printer" TILL_PRINTER_TIMEOUT=5 \
    as_user "$uid" "$bin/tillmain" >"$dir/out.txt" 2>&1) || return $?
}

for n in 1 2; do
  uid=$((61700 + n))
  mkdir "$scratch/station-$n"
  chown "$uid:$group" "$scratch/station-$n"
  as_user "$uid" "$bin/tilldata" --data "$data" order put "$n" "$scratch/order.csv" >/dev/null ||
    fail "user $uid could not put the order of station $n"
  printf 'station_id=%s\ncaller_id=SOLD\npayment_type=CASH-SALE\npaid_at_sale=-1\nsalesperson_code=JMD\noperator_initials=JMD\n' \
    "$n" >"$scratch/station-$n/STATE.TXT"
  chown "$uid" "$scratch/station-$n/STATE.TXT"
  status=0
  station "$n" "$uid" "$scratch/keys.txt" || status=$?
  [ "$status" = 0 ] || fail "station $n ended with $status: $(cat "$scratch/station-$n/screen.txt" "$scratch/station-$n/out.txt")"
  grep -q "5.27 <Cash-Back" "$scratch/station-$n/screen.txt" ||
    fail "station $n showed no change: $(cat "$scratch/station-$n/screen.txt")"
done

# Both sold: invoice 1 at station 1, invoice 2 at station 2, and the counter at 3.
for n in 1 2; do
  totals="$("$bin/tilldata" preview --totals "$scratch/station-$n/LPT1.PRN")"
  [ "$(grep -c "invoice $n of 12-22-26.*TOTAL 14.73" <<<"$totals")" = 2 ] ||
    fail "station $n printed: $totals"
done
"$bin/tilldata" --data "$data" show SALES.DAT 1 | grep -q "next_invoice_number=3" ||
  fail "the invoice counter is not at 3"
# Both logged their printer's failure in the one log.
for n in 1 2; do
  grep -q "station $n  LPT1: |$scratch/printer  invoice $n  error 25" "$data/PRINTER.LOG" ||
    fail "no line of station $n in PRINTER.LOG: $(cat "$data/PRINTER.LOG")"
done

# Every file of the folder is the group's, and the group may write it.
check_modes() {
  local f
  for f in "$data"/*; do
    [ "$(stat -c %g "$f")" = "$group" ] || fail "$(basename "$f") ($1) is not the group's: $(stat -c '%a %u:%g' "$f")"
    [ $(($(stat -c '0%a' "$f") & 8#060)) = $((8#060)) ] || fail "$(basename "$f") ($1) is $(stat -c %a "$f")"
  done
}
check_modes "after the sales"
for f in 1.DAT 2.DAT 1.RDO 2.RDO STATIONS.DAT PRINTER.LOG; do
  [ -f "$data/$f" ] || fail "no $f"
done

# An import by user 2 of what user 1's station sold to: the replaced files and the kept
# copies stay the group's, and user 1's next sale goes on.
as_user 61702 "$bin/tilldata" --data "$data" customers export >"$scratch/customers.csv"
as_user 61702 "$bin/tilldata" --data "$data" customers import "$scratch/customers.csv" --replace \
  >/dev/null || fail "the import by user 2"
check_modes "after an import"

# The register of stations, which every station opens to write at its start, made so that
# the group may not write it (by an older program under umask 022): the other user's
# station names it on its retry line.
chmod 0644 "$data/STATIONS.DAT"
printf 'station_id=2\n' >"$scratch/station-2/STATE.TXT"
chown 61702 "$scratch/station-2/STATE.TXT"
: >"$scratch/empty-keys.txt"
chmod 0644 "$scratch/empty-keys.txt"
status=0
station 2 61702 "$scratch/empty-keys.txt" || status=$?
[ "$status" = 3 ] || fail "station 2 with a register it may not write ended with $status"
grep -q '{Y3} (STATIONS.DAT)  File Path Error' "$scratch/station-2/screen.txt" ||
  fail "the retry line does not name STATIONS.DAT: $(cat "$scratch/station-2/screen.txt")"

echo "install.two_users: two users of one group sold at two stations and logged to one log"
