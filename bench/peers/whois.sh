#!/usr/bin/env bash
# Debian's whois client and tollbeam-cli side by side against the same local
# whois server (bench_dnc --serve, the server of the tests): first the same
# replies for a few kinds of answer, then the time of checking 498 names x 4
# top-level domains (1992 queries) with one `tollbeam-cli dnc check` against
# 1992 runs of `whois` in a row. Nothing leaves loopback.
#
# Usage: bench/peers/whois.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
cli="$build/bin/tollbeam-cli"
server="$build/bin/bench_dnc"
for program in "$cli" "$server"; do
  [ -x "$program" ] || { echo "missing $program (build tollbeam-cli and bench_dnc)" >&2; exit 2; }
done
command -v whois >/dev/null || { echo "the whois client is missing (Debian package whois)" >&2; exit 2; }

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --serve >"$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")
[ -n "$port" ] || { echo "the local whois server did not start" >&2; exit 2; }
echo "local whois server on 127.0.0.1:$port"

# The CLI works on a data folder of its own, so no setting of the user's is read.
export TOLLBEAM_DATA_DIR="$work/data" TOLLBEAM_CONFIG="$work/tollbeam.conf"
mkdir -p "$TOLLBEAM_DATA_DIR"

echo
echo "== the same replies"
same=0 differ=0
for name in example.com free-a.com free-b.org free-c.de split-d.net limit-e.org; do
  whois -h 127.0.0.1 -p "$port" "$name" >"$work/peer.txt" 2>&1 || true
  "$cli" whois "$name" --server "127.0.0.1:$port" >"$work/ours.txt" 2>&1 || true
  result=$(tail -n1 "$work/ours.txt")
  head -n -1 "$work/ours.txt" >"$work/ours-reply.txt"
  # Compare the replies, line ends aside.
  if diff <(tr -d '\r' <"$work/peer.txt") <(tr -d '\r' <"$work/ours-reply.txt") >/dev/null; then
    same=$((same + 1)); verdict=same
  else
    differ=$((differ + 1)); verdict=DIFFERENT
  fi
  printf '  %-14s %-9s tollbeam-cli %s\n' "$name" "$verdict" "$result"
done
echo "  $same same, $differ different"

echo
echo "== 498 names x 4 top-level domains (1992 queries)"
names=()
{
  printf 'TBM2:DNC1\r\n.de\r\n'
  for i in $(seq 0 497); do
    if (( i % 3 == 0 )); then name="free-name$i"; else name="name$i"; fi
    names+=("$name")
    printf '\x05\r\nX\r\n%s\r\n\r\n0\r\n0\r\n0\r\n0\r\n' "$name"
  done
  printf 'DNC1\r\n'
} >"$work/list.dnc"
# (the loop above ran in a group, not a subshell, so names is filled)

start=$EPOCHREALTIME
peer_available=0
for name in "${names[@]}"; do
  for tld in .com .net .org .de; do
    reply=$(whois -h 127.0.0.1 -p "$port" "$name$tld" 2>&1 || true)
    case $reply in *"No match for"* | *"NOT FOUND"* | *"Status: free"*) peer_available=$((peer_available + 1)) ;; esac
  done
done
peer=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')

start=$EPOCHREALTIME
"$cli" dnc check "$work/list.dnc" --tlds .com,.net,.org,.de --server "127.0.0.1:$port" \
  >"$work/check.csv"
ours=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')

rows=$(($(wc -l <"$work/check.csv") - 1))
available=$(grep -o available "$work/check.csv" | wc -l)
printf '  whois x 1992:       %8.3f s  (%d available replies)\n' "$peer" "$peer_available"
printf '  tollbeam-cli check: %8.3f s  (%d names, %d available results)\n' "$ours" "$rows" "$available"
awk -v o="$ours" -v p="$peer" 'BEGIN { printf "  ratio tollbeam-cli / whois: %.3f (goal: at most 1.2)\n", o / p }'
