# Shared by scripts/run and scripts/test: the Debian packages Tollbeam needs
# to build, run and test, installed when missing.

TOLLBEAM_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 libgl-dev
  # Qt Charts' CMake files ask for Qt6OpenGL's, which Debian ships apart.
  qt6-charts-dev libqt6opengl6-dev
  libldns-dev libbenchmark-dev
  dbus-daemon python3-dbusmock xvfb xauth poppler-utils
  network-manager iproute2 util-linux
  nftables iputils-ping iputils-tracepath traceroute
  whois bash-completion groff-base
  dnsmasq-base bind9-dnsutils
  liblz4-dev libqt6sql6-sqlite qt6-websockets-dev
  appstream desktop-file-utils dpkg-dev
)

# Only the tests need these: the real browsers whose bookmarks and pages the
# bookmark manager reads, and lintian for the package check.
TOLLBEAM_TEST_PACKAGES=(
  chromium firefox-esr lintian
)

# With "test", the packages only the tests need are included.
tollbeam_missing_packages() {
  local pkg missing=() wanted=("${TOLLBEAM_PACKAGES[@]}")
  [ "${1:-}" = test ] && wanted+=("${TOLLBEAM_TEST_PACKAGES[@]}")
  for pkg in "${wanted[@]}"; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  printf '%s\n' "${missing[@]}"
}

tollbeam_install_packages() {
  local missing
  mapfile -t missing < <(tollbeam_missing_packages "${1:-}")
  [ "${#missing[@]}" -eq 0 ] && return 0
  [ -z "${missing[0]}" ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
      return 1
    fi
  fi
  # Installing a package must never start its system service (network-manager
  # would take over the machine's networking): while apt runs, a policy-rc.d
  # refuses every start. Only a policy-rc.d made here is removed again.
  local policy=/usr/sbin/policy-rc.d made=0
  if [ ! -e "$policy" ]; then
    trap '"${sudo[@]}" rm -f /usr/sbin/policy-rc.d; exit 130' INT TERM
    printf '#!/bin/sh\n# Made by Tollbeam'"'"'s package install; removed when it ends.\nexit 101\n' |
      "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    made=1
  fi
  local status=0
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    status=$?
  if [ "$made" -eq 1 ]; then
    "${sudo[@]}" rm -f "$policy"
    trap - INT TERM
  fi
  return "$status"
}

tollbeam_jobs() {
  nproc 2>/dev/null || echo 2
}
