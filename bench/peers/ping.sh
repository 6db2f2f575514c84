#!/bin/bash
# Ping and trace route through a chain of network namespaces (sender, four
# routers, target; a user-space delay line on the last link), run by the
# tools Linux users know (iputils ping and tracepath, traceroute -I) and by
# tollbeam-cli, side by side: hops, addresses, round-trip times and the ratio
# of wall times. Needs root, iproute2, python3 and the three peer tools.
#
#   bench/peers/ping.sh BUILD_DIR [DELAY_MS]
set -u
build=${1:?BUILD_DIR}
delay=${2:-20}
. "$(dirname "$0")/netns-common.sh" "$build" ip python3 ping tracepath traceroute

prefix=tbpeer$$
trap 'bash "$chain" down "$prefix"' EXIT
bash "$chain" up "$prefix" 4 "$delay" || exit 1
sender=${prefix}s
target=198.51.100.18
in_sender() { ip netns exec "$sender" "$@"; }
now() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

echo "== chain: 4 routers, target $target, delay line ${delay} ms each way on the last link"

echo
echo "== trace route"
t0=$(now); tb_trace=$(in_sender "$cli" trace "$target" -W 2); t1=$(now)
tr_out=$(in_sender traceroute -I -n -q 1 -w 2 "$target"); t2=$(now)
tp_out=$(in_sender tracepath -n "$target"); t3=$(now)
tb_hops=$(echo "$tb_trace" | awk -F'\t' 'NF == 4 && $1 > 0 { print $1, $2 }')
tr_hops=$(echo "$tr_out" | awk 'NR > 1 && $2 != "*" { print $1, $2 }')
tp_hops=$(echo "$tp_out" | awk '/^ *[0-9]+: / && $2 ~ /^[0-9.]+$/ { sub(":", "", $1); if (!seen[$1]++) print $1, $2 }')
printf '%-4s %-16s %-16s %-16s\n' hop tollbeam-cli "traceroute -I" tracepath
join -a1 -e - -o 0,1.2,2.2 <(echo "$tb_hops") <(echo "$tr_hops") |
    join -a1 -e - -o 0,1.2,1.3,2.2 - <(echo "$tp_hops") |
    while read -r hop a b c; do printf '%-4s %-16s %-16s %-16s\n' "$hop" "$a" "$b" "$c"; done
echo "tollbeam-cli: $(echo "$tb_trace" | tail -1)"
if [ "$tb_hops" = "$tr_hops" ]; then echo "same hops and addresses as traceroute -I: yes"
else echo "same hops and addresses as traceroute -I: NO"; fi
if [ "$tb_hops" = "$tp_hops" ]; then echo "same hops and addresses as tracepath: yes"
else echo "same hops and addresses as tracepath: NO"; fi
echo "wall time: tollbeam-cli $(ms "$t0" "$t1") ms, traceroute -I $(ms "$t1" "$t2") ms, tracepath $(ms "$t2" "$t3") ms"
awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "ratio tollbeam-cli / traceroute -I: %.2f\n", (b - a) / (c - b) }'

echo
echo "== ping (round-trip time to the target over the delay line; 25 rounds, the two tools taking turns)"
tb_times=()
pg_times=()
tb_wall=0
pg_wall=0
for _ in $(seq 25); do
    t0=$(now)
    tb_times+=("$(in_sender "$cli" ping "$target" -c 5 | awk -F'\t' -v t="$target" '$2 == t { print $4 }')")
    t1=$(now)
    pg_times+=("$(in_sender ping -n -c 1 -t 5 "$target" | awk -F'time=' '/time=/ { split($2, a, " "); print a[1] }')")
    t2=$(now)
    tb_wall=$((tb_wall + t1 - t0))
    pg_wall=$((pg_wall + t2 - t1))
done
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1; s += $1 } END {
    printf "min %.3f  median %.3f  mean %.3f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), s / NR }'; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "tollbeam-cli (ms, whole milliseconds): ${tb_times[*]}"
echo "  $(stats "${tb_times[@]}")"
echo "ping (ms): ${pg_times[*]}"
echo "  $(stats "${pg_times[@]}")"
minimum() { printf '%s\n' "$@" | sort -n | head -1; }
for what in minimum median; do
    awk -v w="$what" -v a="$($what "${tb_times[@]}")" -v b="$($what "${pg_times[@]}")" \
        'BEGIN { d = a - b; if (d < 0) d = -d;
                 printf "difference of the %ss: %.3f ms (%s 1 ms)\n", w, d, d <= 1 ? "within" : "NOT within" }'
done
awk -v a="$tb_wall" -v b="$pg_wall" 'BEGIN { printf "wall time: tollbeam-cli %.1f ms (5 probes per run), ping %.1f ms (1 probe per run); ratio %.2f\n", a / 1e6, b / 1e6, a / b }'
