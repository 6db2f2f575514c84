#!/usr/bin/env python3
"""A delay line between two network namespaces: one TUN device in each, every
packet read from one is written to the other after DELAY_MS milliseconds.

    delayline.py NS_A DEV_A NS_B DEV_B DELAY_MS

Prints "ready" once both devices exist. The devices go when the process ends.
"""
import ctypes
import fcntl
import heapq
import os
import select
import struct
import sys
import time

CLONE_NEWNET = 0x40000000
TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000

libc = ctypes.CDLL(None, use_errno=True)


def open_tun(namespace, device):
    ns = os.open("/run/netns/" + namespace, os.O_RDONLY)
    try:
        if libc.setns(ns, CLONE_NEWNET) != 0:
            err = ctypes.get_errno()
            raise OSError(err, "setns " + namespace + ": " + os.strerror(err))
    finally:
        os.close(ns)
    fd = os.open("/dev/net/tun", os.O_RDWR)
    fcntl.ioctl(fd, TUNSETIFF, struct.pack("16sH", device.encode(), IFF_TUN | IFF_NO_PI))
    os.set_blocking(fd, False)
    return fd


def main():
    ns_a, dev_a, ns_b, dev_b, delay_ms = sys.argv[1:6]
    delay = int(delay_ms) / 1000.0
    a = open_tun(ns_a, dev_a)
    b = open_tun(ns_b, dev_b)
    other = {a: b, b: a}
    print("ready", flush=True)
    queue = []
    order = 0
    while True:
        now = time.monotonic()
        while queue and queue[0][0] <= now:
            _, _, out, packet = heapq.heappop(queue)
            try:
                os.write(out, packet)
            except OSError:
                pass
        timeout = max(0.0, queue[0][0] - now) if queue else None
        readable, _, _ = select.select([a, b], [], [], timeout)
        arrived = time.monotonic()
        for fd in readable:
            while True:
                try:
                    packet = os.read(fd, 65536)
                except BlockingIOError:
                    break
                order += 1
                heapq.heappush(queue, (arrived + delay, order, other[fd], packet))


if __name__ == "__main__":
    main()
