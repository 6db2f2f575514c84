#!/usr/bin/env bash
# Installs a Tollbeam package on a fresh Debian 12 made for the purpose
# (debootstrap, minimal variant) and starts both programs there the way the
# menu does: the desktop entry's Exec line, headless, signed in and closed
# again (--quit-after-start), and tollbeam-cli --version.
#
#   tests/install/fresh-debian.sh PACKAGE.deb [ROOTFS]
#
# Needs root, debootstrap and the Debian mirror; ROOTFS (default a new folder
# under /tmp) is kept for a later run, which then skips the bootstrap.
# Not part of the suite: it downloads a system.
set -euo pipefail
deb="$(realpath "${1:?usage: fresh-debian.sh PACKAGE.deb [ROOTFS]}")"
root="${2:-/tmp/tollbeam-fresh-bookworm}"
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian.sh: run as root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "fresh-debian.sh: needs debootstrap" >&2; exit 2; }

fresh=no
if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
  fresh=yes
fi

mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
name="$(basename "$deb")"

inside() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

# On a fresh system nothing of Tollbeam's is there before; apt brings what
# the package needs.
[ "$fresh" = no ] || inside sh -c "! command -v tollbeam"
inside sh -c "DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --reinstall --no-install-recommends ./tmp/$name" \
  >/dev/null

desktop=$(inside sh -c 'ls /usr/share/applications/*.desktop' | grep -i tollbeam)
exec_line=$(inside sed -n '0,/^Exec=/s/^Exec=//p' "$desktop")
program=${exec_line%% *}
echo "menu entry: $desktop runs: $exec_line"
inside "$program" --version
inside tollbeam-cli --version
# The menu's program starts, signs in and closes on the headless platform.
inside sh -c "mkdir -p /tmp/xdg && chmod 700 /tmp/xdg &&
  XDG_RUNTIME_DIR=/tmp/xdg QT_QPA_PLATFORM=offscreen $program --quit-after-start --data-dir /tmp/tb-data"
inside sh -c "ls /tmp/tb-data/Log.data >/dev/null"
echo "fresh Debian 12: installed $name, started $program from its menu entry"
