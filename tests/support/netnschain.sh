#!/bin/bash
# A chain of network namespaces for ICMP tests and peer runs:
#
#   sender -- router 1 -- ... -- router N -- target
#
# Link j (0..N) joins node j and node j+1 (node 0 is the sender, node N+1 the
# target) with 198.51.100.(4j+1)/30 and 2001:db8:0:j::1/64 on the sender's
# side and .(4j+2) and ::2 on the target's side, so hop k answers from
# 198.51.100.(4(k-1)+2) and 2001:db8:0:(k-1)::2. Routers forward and answer
# without ICMP rate limits; datagram ICMP is opened in the sender. With a
# delay, the last link is a pair of TUN devices joined by delayline.py,
# which holds every packet for that many milliseconds in each direction.
# The sender's namespace gets hosts and resolv.conf files naming every hop
# (hopK.chain.test), used by "ip netns exec".
#
#   netnschain.sh up PREFIX ROUTERS [DELAY_MS]
#   netnschain.sh down PREFIX
set -u

here=$(cd "$(dirname "$0")" && pwd)
action=${1:?up or down}
prefix=${2:?prefix}

nodes_of() {
    local count
    count=$(cat "/run/$prefix.routers" 2>/dev/null || echo 0)
    echo "${prefix}s"
    for ((k = 1; k <= count; ++k)); do echo "${prefix}r$k"; done
    echo "${prefix}t"
}

down() {
    if [ -f "/run/$prefix.delay.pid" ]; then
        local pid
        pid=$(cat "/run/$prefix.delay.pid")
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        rm -f "/run/$prefix.delay.pid" "/run/$prefix.delay.log"
    fi
    local ns
    for ns in $(nodes_of); do
        ip netns del "$ns" 2>/dev/null
    done
    rm -rf "/etc/netns/${prefix}s"
    rmdir /etc/netns 2>/dev/null # only when no other namespace has files there
    rm -f "/run/$prefix.routers"
    return 0
}

if [ "$action" = down ]; then
    down
    exit 0
fi

routers=${3:?number of routers}
delay=${4:-0}
echo "$routers" >"/run/$prefix.routers"
last=$((routers + 1))
ns_of() {
    if [ "$1" -eq 0 ]; then echo "${prefix}s"
    elif [ "$1" -eq "$last" ]; then echo "${prefix}t"
    else echo "${prefix}r$1"; fi
}
v4() { echo "198.51.100.$((4 * $1 + $2))"; }
v6() { echo "2001:db8:0:$1::$2"; }
fail() { echo "netnschain: $*" >&2; down; exit 1; }

for ((k = 0; k <= last; ++k)); do
    ns=$(ns_of $k)
    ip netns add "$ns" || fail "cannot add namespace $ns"
    ip -n "$ns" link set lo up
    ip netns exec "$ns" sysctl -qw net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1 \
        net.ipv4.icmp_ratelimit=0 net.ipv6.icmp.ratelimit=0 || fail "sysctl in $ns"
done
ip netns exec "${prefix}s" sysctl -qw net.ipv4.ping_group_range="0 2147483647" \
    || fail "cannot open ping_group_range"

for ((j = 0; j <= routers; ++j)); do
    left=$(ns_of $j)
    right=$(ns_of $((j + 1)))
    if [ "$j" -eq "$routers" ] && [ "$delay" -gt 0 ]; then
        python3 "$here/delayline.py" "$left" "${prefix}dl" "$right" "${prefix}dr" "$delay" \
            >"/run/$prefix.delay.log" 2>&1 &
        echo $! >"/run/$prefix.delay.pid"
        for _ in $(seq 100); do
            grep -q ready "/run/$prefix.delay.log" 2>/dev/null && break
            kill -0 "$(cat "/run/$prefix.delay.pid")" 2>/dev/null || break
            sleep 0.05
        done
        grep -q ready "/run/$prefix.delay.log" || fail "delay line: $(cat "/run/$prefix.delay.log")"
        ldev=${prefix}dl
        rdev=${prefix}dr
    else
        ldev=${prefix}l$j
        rdev=${prefix}r$j
        ip link add "$ldev" netns "$left" type veth peer name "$rdev" netns "$right" \
            || fail "cannot add link $j"
    fi
    ip -n "$left" addr add "$(v4 $j 1)/30" dev "$ldev"
    ip -n "$right" addr add "$(v4 $j 2)/30" dev "$rdev"
    ip -n "$left" addr add "$(v6 $j 1)/64" dev "$ldev" nodad
    ip -n "$right" addr add "$(v6 $j 2)/64" dev "$rdev" nodad
    ip -n "$left" link set "$ldev" up || fail "link $j left"
    ip -n "$right" link set "$rdev" up || fail "link $j right"
done

# Node k reaches links before it through node k-1 and links after it through node k+1.
for ((k = 0; k <= last; ++k)); do
    ns=$(ns_of $k)
    for ((j = 0; j <= routers; ++j)); do
        if [ "$j" -lt $((k - 1)) ]; then
            ip -n "$ns" route add "$(v4 $j 0)/30" via "$(v4 $((k - 1)) 1)" || fail "route $ns $j"
            ip -n "$ns" -6 route add "$(v6 $j 0)/64" via "$(v6 $((k - 1)) 1)" || fail "route6 $ns $j"
        elif [ "$j" -gt "$k" ]; then
            ip -n "$ns" route add "$(v4 $j 0)/30" via "$(v4 $k 2)" || fail "route $ns $j"
            ip -n "$ns" -6 route add "$(v6 $j 0)/64" via "$(v6 $k 2)" || fail "route6 $ns $j"
        fi
    done
done

mkdir -p "/etc/netns/${prefix}s"
{
    echo "127.0.0.1 localhost"
    for ((k = 1; k <= last; ++k)); do
        echo "$(v4 $((k - 1)) 2) hop$k.chain.test"
        echo "$(v6 $((k - 1)) 2) hop$k.chain.test"
    done
} >"/etc/netns/${prefix}s/hosts"
echo "nameserver 127.0.0.1" >"/etc/netns/${prefix}s/resolv.conf"
exit 0
