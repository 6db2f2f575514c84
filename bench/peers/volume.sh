#!/bin/bash
# Counting a connection's bytes: a veth pair between two network namespaces
# carries a known transfer (echo requests of 1000 bytes and their replies),
# then the interface's counters are read by tollbeam-cli (sysfs, as the
# timer reads them each second) and by iproute2's "ip -s link" (netlink),
# side by side: the counters, the bytes the transfer added, and the ratio
# of wall times over many reads. Needs root, iproute2 and iputils ping.
#
#   bench/peers/volume.sh BUILD_DIR [PACKETS]
set -u
build=${1:?BUILD_DIR}
packets=${2:-200}
. "$(dirname "$0")/netns-common.sh" "$build" ip ping awk

prefix=tbvol$$
trap 'bash "$chain" down "$prefix"' EXIT
bash "$chain" up "$prefix" 0 || exit 1
sender=${prefix}s
link=${prefix}l0
in_sender() { ip netns exec "$sender" "$@"; }
now() { date +%s%N; }
tb_read() { in_sender "$cli" counters "$link" | awk '{ print $3, $5 }'; }
ip_read() { in_sender ip -s link show dev "$link" | awk '/RX:/ { getline; rx = $1 } /TX:/ { getline; tx = $1 } END { print rx, tx }'; }

in_sender ping -q -c 1 -W 5 198.51.100.2 >/dev/null # neighbours settled first
read -r tb_rx0 tb_tx0 < <(tb_read)
read -r ip_rx0 ip_tx0 < <(ip_read)
in_sender ping -q -c "$packets" -i 0.002 -s 1000 -W 5 198.51.100.2 >/dev/null
read -r tb_rx1 tb_tx1 < <(tb_read)
read -r ip_rx1 ip_tx1 < <(ip_read)

echo "== $packets echo requests of 1000 bytes over $link (each 1042 bytes on the wire, and its reply)"
printf '%-14s %14s %14s %14s %14s\n' reader received sent "rx added" "tx added"
printf '%-14s %14s %14s %14s %14s\n' tollbeam-cli "$tb_rx1" "$tb_tx1" $((tb_rx1 - tb_rx0)) $((tb_tx1 - tb_tx0))
printf '%-14s %14s %14s %14s %14s\n' "ip -s link" "$ip_rx1" "$ip_tx1" $((ip_rx1 - ip_rx0)) $((ip_tx1 - ip_tx0))
echo "expected added: $((packets * 1042)) each way"
if [ "$tb_rx1" -le "$ip_rx1" ] && [ "$tb_tx1" -le "$ip_tx1" ]; then
    echo "counters agree (tollbeam-cli read first, ip -s link after it): yes"
else
    echo "counters agree: NO"
fi

rounds=100
t0=$(now); for _ in $(seq $rounds); do tb_read >/dev/null; done; t1=$(now)
for _ in $(seq $rounds); do ip_read >/dev/null; done; t2=$(now)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v n=$rounds 'BEGIN {
    printf "wall time per read (a process each, in the namespace): tollbeam-cli %.2f ms, ip -s link %.2f ms\n", (b - a) / n / 1e6, (c - b) / n / 1e6
    printf "ratio tollbeam-cli / ip -s link: %.2f\n", (b - a) / (c - b) }'
echo "(inside the program a tick reads the counters in about 1.5 us: bench_volume BM_TickReading)"
