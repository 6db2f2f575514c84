# Sourced by the peer runs over network namespaces (ping.sh, volume.sh):
# finds tollbeam-cli below BUILD_DIR, checks for root and the named tools,
# and names the chain script. Sets `cli` and `chain`.
#
#   . netns-common.sh BUILD_DIR TOOL...
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
chain=$here/../../tests/support/netnschain.sh
cli=$1/bin/tollbeam-cli
[ -x "$cli" ] || cli=$(find "$1" -name tollbeam-cli -type f -perm -u+x | head -1)
[ -x "$cli" ] || { echo "no tollbeam-cli below $1" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "network namespaces need root" >&2; exit 2; }
shift
for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
