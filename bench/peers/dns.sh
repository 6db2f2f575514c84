#!/usr/bin/env bash
# Side by side: dig and tollbeam-cli dns against the same local dnsmasq.
# Usage: bench/peers/dns.sh BUILD_DIR [COUNT]
# Prints each query's answer records from both tools (compared without TTL
# spacing), then the time of COUNT A lookups by each, one process per lookup
# as a user or a script runs them, and the ratio; then the same COUNT lookups
# in one process each: `dig -f` against bench_dnslookup (when built), which
# compares the lookup engines without the programs' start-up. Not part of
# the test suite.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [COUNT]}
count=${2:-1000}
cli="$build/bin/tollbeam-cli"
dnsmasq=$(command -v dnsmasq || echo /usr/sbin/dnsmasq)
for tool in "$cli" "$dnsmasq" "$(command -v dig || true)"; do
    if [ ! -x "$tool" ]; then
        echo "missing: ${tool:-dig} (build tollbeam-cli; install dnsmasq-base bind9-dnsutils)" >&2
        exit 2
    fi
done

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/dnsmasq.conf" <<CONF
port=$port
listen-address=127.0.0.1
bind-interfaces
no-resolv
no-hosts
no-poll
pid-file=
host-record=www.example.test,192.0.2.10,2001:db8::10
txt-record=example.test,"v=spf1 -all"
srv-host=_sip._udp.example.test,sip.example.test,5060,10,20
dns-rr=example.test,257,0005697373756563612e6578616d706c652e74657374
host-record=ns1.example.test,192.0.2.53
mx-host=example.test,mail.example.test,10
cname=web.example.test,www.example.test
auth-server=ns1.example.test,lo
auth-zone=example.test,192.0.2.0/24,2001:db8::/64
auth-soa=2026121601,hostmaster.example.test,1200,120,604800
CONF
"$dnsmasq" --keep-in-foreground --conf-file="$work/dnsmasq.conf" &
pid=$!
for _ in $(seq 50); do
    dig @127.0.0.1 -p "$port" +time=1 +tries=1 www.example.test A +short >/dev/null 2>&1 && break
    sleep 0.1
done

# Records without TTL and spacing, sorted and without repeats.
normal() { awk 'NF >= 4 { $2 = ""; print }' | tr -s ' \t' ' ' | sort -u; }

echo "== answers: dig @127.0.0.1 -p $port  |  tollbeam-cli dns --server 127.0.0.1:$port"
same=0 differ=0
for q in "www.example.test A" "example.test NS" "web.example.test CNAME" "example.test SOA" \
         "example.test MX" "192.0.2.10 PTR" "nope.example.test A" "www.example.test AAAA" \
         "example.test TXT" "_sip._udp.example.test SRV" "example.test CAA"; do
    set -- $q
    if [ "$2" = PTR ]; then digq=(-x "$1"); else digq=("$1" "$2"); fi
    d=$(dig @127.0.0.1 -p "$port" +noall +answer "${digq[@]}" | normal)
    t=$("$cli" dns "$1" --type "$2" --server "127.0.0.1:$port" 2>/dev/null | normal || true)
    if [ "$d" = "$t" ]; then verdict=same; same=$((same + 1)); else verdict=DIFFER; differ=$((differ + 1)); fi
    printf -- '-- %s %s: %s\n' "$1" "$2" "$verdict"
    printf '   dig:  %s\n' "${d:-(no answer)}"
    printf '   cli:  %s\n' "${t:-(no answer)}"
done
# ALL: dnsmasq declines ANY, so dig shows nothing; tollbeam asks each type in turn.
printf -- '-- example.test ALL (dig: ANY)\n'
printf '   dig:  %s\n' "$(dig @127.0.0.1 -p "$port" +noall +answer example.test ANY | normal | paste -sd'|')"
printf '   cli:  %s\n' "$("$cli" dns example.test --type ALL --server "127.0.0.1:$port" | normal | paste -sd'|')"
echo "records: $same queries the same, $differ differ"

echo "== $count A lookups of www.example.test, one process each"
t0=$(date +%s%N)
for _ in $(seq "$count"); do dig @127.0.0.1 -p "$port" +noall +answer www.example.test A >/dev/null; done
t1=$(date +%s%N)
for _ in $(seq "$count"); do "$cli" dns www.example.test --server "127.0.0.1:$port" >/dev/null; done
t2=$(date +%s%N)
dig_ms=$(((t1 - t0) / 1000000))
cli_ms=$(((t2 - t1) / 1000000))
awk -v d="$dig_ms" -v c="$cli_ms" -v n="$count" 'BEGIN {
    printf "dig:          %6d ms  (%.2f ms per lookup)\n", d, d / n
    printf "tollbeam-cli: %6d ms  (%.2f ms per lookup)\n", c, c / n
    printf "ratio tollbeam-cli / dig: %.2f\n", c / d
}'

bench="$build/bin/bench_dnslookup"
echo "== $count A lookups of www.example.test in one process"
for _ in $(seq "$count"); do echo "www.example.test A"; done >"$work/queries"
t0=$(date +%s%N)
dig @127.0.0.1 -p "$port" +noall +answer -f "$work/queries" >/dev/null
t1=$(date +%s%N)
batch_ms=$(((t1 - t0) / 1000000))
if [ -x "$bench" ] && [ "$count" -eq 1000 ]; then
    engine_ms=$("$bench" --benchmark_filter='BM_Lookups/A/1000' --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(round(b["real_time"]))')
    awk -v d="$batch_ms" -v c="$engine_ms" -v n="$count" 'BEGIN {
        printf "dig -f:                 %6d ms  (%.3f ms per lookup)\n", d, d / n
        printf "DnsLookup (bench):      %6d ms  (%.3f ms per lookup)\n", c, c / n
        printf "ratio tollbeam / dig: %.2f\n", c / d
    }'
else
    echo "dig -f: $batch_ms ms (build bench_dnslookup and use COUNT 1000 for the engine figure)"
fi
