#!/usr/bin/env bash
# The bad-input matrix: every data file x every kind of damage x every
# tollbeam-cli command and a start and exit of the desktop program (offscreen,
# --quit-after-start). For each run it checks:
#   - no crash and no sanitizer report;
#   - no record lost silently: the original bytes survive in place or as the
#     .bad copy, and a damaged file with the right signature shows its whole
#     records (dump prints them);
#   - a file that is damaged or unreadable is named in a message;
#   - read-only commands change nothing in the data folder and exit 2.
#
# Usage: tests/badinput/run.sh BUILD_DIR [--quick]
#   --quick  a few damages and commands only (part of the default test run)
#   TOLLBEAM_MATRIX="FILE DAMAGE COMMAND" runs one corner (a word may be *).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run.sh BUILD_DIR [--quick]}" && pwd)"
quick=no
[ "${2:-}" = "--quick" ] && quick=yes

cli="$build/bin/tollbeam-cli"
gui="$build/bin/tollbeam"
damage="$here/damage.py"
sample="$here/../base/cli/expected/tariffs-export.json"
[ -x "$cli" ] || { echo "run.sh: $cli is not built" >&2; exit 2; }
[ -x "$gui" ] || gui=""

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=Europe/London
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

work="$(mktemp -d)"
trap 'chmod -R u+rwX "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"

# A folder with records in every file but the alarms: tariffs, two sessions.
template="$work/template"
mkdir -p "$template"
tcli() { "$cli" --data-dir "$template/data" --config "$template/t.conf" "$@"; }
tcli init >/dev/null || { echo "run.sh: init of the template failed" >&2; exit 2; }
tcli tariffs import "$sample" >/dev/null 2>&1
tcli simulate --start "2026-03-02 10:00:00" --seconds 600 --commit >/dev/null
tcli simulate --start "2026-03-02 14:00:00" --seconds 90 --provider Dial --commit >/dev/null

files=(Providers.data Log.data Tariffs.data Alerts.data Users.data)
read -r -a damages <<<"$(python3 "$damage" --list)"
commands=(init dump report log-csv log-json users-report tariff-at simulate simulate-commit
          tariffs-export tariffs-import gui)
if [ "$quick" = yes ]; then
  damages=(short-one bad-signature directory nan-dates)
  commands=(init dump report gui)
fi
# To look at one corner: TOLLBEAM_MATRIX="FILE DAMAGE COMMAND" (words may be *).
if [ -n "${TOLLBEAM_MATRIX:-}" ]; then
  read -r only_file only_damage only_command <<<"$TOLLBEAM_MATRIX"
  [ "$only_file" = "*" ] || files=("$only_file")
  [ "$only_damage" = "*" ] || damages=("$only_damage")
  [ "$only_command" = "*" ] || commands=("$only_command")
fi
root=no
[ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && root=yes

# Commands that read `file`; tariff-at and the tariff commands read Tariffs.data only.
reads() {
  case "$1" in
    tariff-at|tariffs-export|tariffs-import) [ "$2" = Tariffs.data ] ;;
    *) true ;;
  esac
}
read_only() {
  case "$1" in dump|report|log-csv|log-json|users-report|tariff-at|simulate) true ;; *) false ;; esac
}

state() { (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort); }

runs=0 failures=0
fail() { echo "FAIL [$case_name] $*"; failures=$((failures + 1)); }

for file in "${files[@]}"; do
  for dmg in "${damages[@]}"; do
    [ "$dmg" = unreadable ] && [ "$root" = no ] && continue
    for cmd in "${commands[@]}"; do
      [ "$cmd" = gui ] && [ -z "$gui" ] && continue
      case_name="$file $dmg $cmd"
      dir="$work/case"
      rm -rf "$dir"; cp -a "$template" "$dir"
      data="$dir/data"
      cp "$data/$file" "$dir/original"
      expected="$(python3 "$damage" "$data/$file" "$dmg")"
      [ -f "$data/$file" ] && cp "$data/$file" "$dir/damaged"
      before="$(state "$data")"
      args=(--data-dir "$data" --config "$dir/t.conf")
      case "$cmd" in
        init) argv=("$cli" "${args[@]}" init) ;;
        dump) argv=("$cli" "${args[@]}" dump "$file") ;;
        report) argv=("$cli" "${args[@]}" report) ;;
        log-csv) argv=("$cli" "${args[@]}" log --format csv) ;;
        log-json) argv=("$cli" "${args[@]}" log --format json) ;;
        users-report) argv=("$cli" "${args[@]}" users report) ;;
        tariff-at) argv=("$cli" "${args[@]}" tariff-at "2026-03-02 12:00:00") ;;
        simulate) argv=("$cli" "${args[@]}" simulate --start "2026-03-03 09:00:00" --seconds 120) ;;
        simulate-commit) argv=("$cli" "${args[@]}" simulate --start "2026-03-03 09:00:00" --seconds 120 --commit) ;;
        tariffs-export) argv=("$cli" "${args[@]}" tariffs export -o "$dir/export.json") ;;
        tariffs-import) argv=("$cli" "${args[@]}" tariffs import "$sample") ;;
        gui) argv=(timeout 120 "$gui" "${args[@]}" --dialup simulated --quit-after-start) ;;
      esac
      if [ "$dmg" = unreadable ]; then
        chown -R 65534:65534 "$dir"
        argv=(setpriv --reuid=65534 --regid=65534 --clear-groups "${argv[@]}")
      fi
      "${argv[@]}" >"$dir/out" 2>"$dir/err"
      status=$?
      # The folder as the command left it, before the test gives the
      # unreadable file its read permission back.
      after="$(state "$data")"
      [ "$dmg" = unreadable ] && chown -R 0:0 "$dir" && chmod u+r "$data/$file"
      runs=$((runs + 1))

      # No crash, no sanitizer report.
      if [ "$status" -ge 124 ]; then fail "exit status $status"; fi
      if grep -qE 'runtime error|AddressSanitizer|UndefinedBehaviorSanitizer' "$dir/err"; then
        fail "sanitizer report:"; sed -n 1,5p "$dir/err"
      fi
      structural="$(python3 "$damage" --structural "$dmg")"
      # The damaged bytes survive in place or as the .bad copy.
      if [ -f "$dir/damaged" ]; then
        bad="$data/${file%.data}.bad"
        if ! cmp -s "$dir/damaged" "$data/$file" && ! { [ -f "$bad" ] && cmp -s "$dir/damaged" "$bad"; }; then
          # A whole file with odd values may be rewritten; a damaged one never silently.
          [ "$structural" = yes ] && fail "the damaged file is gone without a copy"
        fi
      elif [ "$dmg" = directory ] && [ ! -d "$data/$file" ]; then
        fail "the folder in place of $file was removed"
      fi
      if [ "$structural" = yes ] && reads "$cmd" "$file"; then
        grep -q "$file" "$dir/err" || fail "no message names $file: $(head -c 300 "$dir/err")"
      fi
      if read_only "$cmd"; then
        if [ "$after" != "$before" ]; then
          fail "a read-only command changed the data folder:"
          diff <(echo "$before") <(echo "$after") | sed -n 2,7p
        fi
        if [ "$structural" = yes ] && reads "$cmd" "$file" && [ "$status" != 2 ]; then
          fail "exit status $status, expected 2"
        fi
      fi
      # A damaged file with the right signature shows its whole records.
      if [ "$cmd" = dump ] && [ "$expected" != - ]; then
        shown="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["count"])' "$dir/out" 2>/dev/null)"
        [ "$shown" = "$expected" ] || fail "dump shows ${shown:-nothing}, expected $expected records"
      fi
      if [ "$cmd" = init ] && [ "$structural" = yes ] && [ "$status" != 3 ]; then
        fail "init exit status $status, expected 3"
      fi
    done
  done
done
# A whois reply holding the domain list's own marker lines (each marker byte
# alone, the end line) is saved by dnc check and read back whole: every row
# after it is still there.
if [ -z "${TOLLBEAM_MATRIX:-}" ]; then
  case_name="dnc marker-lines check"
  dir="$work/dnc"; mkdir -p "$dir"
  printf 'TBM2:DNC1\r\n\r\n' >"$dir/list.dnc"
  for name in first second third; do
    printf '\005\r\nX\r\n%s\r\n\r\n0\r\n0\r\n0\r\n0\r\n' "$name" >>"$dir/list.dnc"
  done
  printf 'DNC1\r\n' >>"$dir/list.dnc"
  python3 - "$dir/port" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
open(sys.argv[1], "w").write(str(server.getsockname()[1]))
reply = b"Domain Name: X\r\n" + b"".join(bytes([m]) + b"\r\n" for m in range(1, 6)) \
    + b"DNC1\r\n\x06DNC1\r\nNo match for\r\n"
server.settimeout(60)
for _ in range(3):
    connection, _ = server.accept()
    connection.recv(100)
    connection.sendall(reply)
    connection.close()
PY
  server=$!
  for _ in $(seq 50); do [ -s "$dir/port" ] && break; sleep 0.1; done
  dargs=(--data-dir "$dir/data" --config "$dir/t.conf")
  "$cli" "${dargs[@]}" dnc check "$dir/list.dnc" --tlds .com --server "127.0.0.1:$(cat "$dir/port")" \
    -o "$dir/checked.dnc" >"$dir/out" 2>"$dir/err"
  status=$?
  wait "$server"
  runs=$((runs + 1))
  [ "$status" = 0 ] || fail "dnc check exit status $status: $(head -c 300 "$dir/err")"
  "$cli" "${dargs[@]}" dnc export "$dir/checked.dnc" --tlds .com -o "$dir/report.txt" 2>"$dir/err"
  total="$(grep -a 'Total number of Selected Domains' "$dir/report.txt" | tr -dc 0-9)"
  [ "$total" = 3 ] || fail "the saved list reads back with ${total:-no} names, expected 3"
  grep -qa third "$dir/report.txt" || fail "the last name is lost from the saved list"
fi

echo "bad-input matrix: $runs runs, $failures failures"
[ "$failures" = 0 ]
