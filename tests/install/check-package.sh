#!/usr/bin/env bash
# Checks a Debian package of Tollbeam: its control fields (name, version,
# section, maintainer, description, dependencies found by dpkg-shlibdeps), its
# file list (programs, shared data, desktop files, icons, manual pages,
# completion, copyright file and change log), the compression Debian asks of
# manual pages and change logs (gzip -9n), the private files the packaged
# tollbeam-cli makes, and lintian's verdict (no error, no warning). Without
# lintian every other check still runs and the test says it was skipped.
#
#   tests/install/check-package.sh PACKAGE.deb APP_ID DEBIAN_VERSION
set -uo pipefail
deb=$1
id=$2
version=$3
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

info=$(dpkg-deb -I "$deb") || { echo "FAULT: dpkg-deb cannot read $deb"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "tollbeam" ] || fault "package name is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fault "version is '$(field Version)', not $version"
[ "$(field Section)" = "net" ] || fault "section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fault "no maintainer"
# Read whole first: grep -q stops reading at its match, and with pipefail the
# writer's SIGPIPE would count as a failure.
description=$(field Description)
grep -q "call log" <<<"$description" || fault "the description does not say what it is"
grep -q "&[a-z]*;" <<<"$description" && fault "the description holds XML entities"
depends=$(field Depends)
# dpkg-shlibdeps found the shared libraries the programs link (Qt, ldns, the C++ library).
for lib in libqt6core6 libqt6widgets6 libqt6gui6 libqt6network6 libqt6dbus6 \
           libqt6help6 libqt6multimedia6 libqt6charts6 libldns3 libstdc++6 libc6 libqt6sql6-sqlite; do
  grep -q "\b$lib\b" <<<"$depends" || fault "Depends lacks $lib: $depends"
done
grep -q "Depends:" <<<"$info" || fault "dpkg-deb -I shows no Depends"

files=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' |
  sed 's|^\./|/|; s| -> .*||')
expected=(
  /usr/bin/tollbeam
  /usr/bin/tollbeam-cli
  "/usr/share/tollbeam/help/Tollbeam Help.qch"
  "/usr/share/tollbeam/help/Tollbeam Help.qhc"
  /usr/share/tollbeam/sounds/default/welcome.wav
  "/usr/share/applications/$id.desktop"
  "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  "/usr/share/icons/hicolor/48x48/apps/$id.png"
  "/usr/share/icons/hicolor/256x256/apps/$id.png"
  /usr/share/man/man1/tollbeam.1.gz
  /usr/share/man/man1/tollbeam-cli.1.gz
  /usr/share/bash-completion/completions/tollbeam-cli
  /usr/share/doc/tollbeam/copyright
  /usr/share/doc/tollbeam/changelog.Debian.gz
  /usr/share/lintian/overrides/tollbeam
)
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$files" || fault "the package lacks $f"
done
# Nothing from the build or test tree, and nothing outside /usr.
unexpected=$(grep -vE '^/usr(/|$)|^/$' <<<"$files")
[ -z "$unexpected" ] || fault "files outside /usr: $unexpected"
grep -qE 'tst_|bench_|rendericon' <<<"$files" && fault "test or build tools in the package"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
dpkg-deb -x "$deb" "$root" || fault "dpkg-deb cannot unpack $deb"

# gzip -9n: no file name and no time in the header (a rebuild gives the same
# bytes), the best compression (extra flags 2).
for f in usr/share/man/man1/tollbeam.1.gz usr/share/man/man1/tollbeam-cli.1.gz \
         usr/share/doc/tollbeam/changelog.Debian.gz; do
  [ -f "$root/$f" ] || continue
  header=$(od -An -v -tx1 -N10 "$root/$f" | tr -d ' \n')
  [ "${header:0:4}" = "1f8b" ] || { fault "$f is not gzip"; continue; }
  (( (16#${header:6:2} & 8) == 0 )) || fault "$f keeps a file name (gzip without -n)"
  [ "${header:8:8}" = "00000000" ] || fault "$f keeps a time stamp (gzip without -n)"
  [ "${header:16:2}" = "02" ] || fault "$f is not compressed with -9"
  gzip -t "$root/$f" || fault "$f does not decompress"
done
changelog=$(gzip -dc "$root/usr/share/doc/tollbeam/changelog.Debian.gz" 2>/dev/null)
[[ "$changelog" == "tollbeam ($version) "* ]] || fault "the change log does not begin with version $version"
copyright="$root/usr/share/doc/tollbeam/copyright"
[ "$(head -n1 "$copyright" 2>/dev/null)" = \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fault "the copyright file is not in the machine-readable format"

# The packaged programs make the data folder, the data files, the usage
# database and the settings for the user alone, whatever the umask: the
# desktop program started and closed unattended, then tollbeam-cli logging a
# session with its data volume.
data=$tmp/home/data
conf=$tmp/home/tollbeam.conf
(umask 022 && QT_QPA_PLATFORM=offscreen timeout 60 "$root/usr/bin/tollbeam" --data-dir "$data" \
   --config "$conf" --dialup=simulated --quit-after-start >"$tmp/desktop.log" 2>&1) ||
  { cat "$tmp/desktop.log"; fault "the packaged tollbeam did not start and close unattended"; }
if (umask 022 && "$root/usr/bin/tollbeam-cli" --data-dir "$data" --config "$conf" simulate \
      --start "2025-12-24 10:00:00" --seconds 5 --rx-bytes 5000 --commit >"$tmp/cli.log" 2>&1); then
  [ -f "$data/Usage.sqlite" ] || fault "the packaged tollbeam-cli made no Usage.sqlite"
  [ "$(stat -c %a "$data")" = 700 ] || fault "the data folder is $(stat -c %a "$data"), not 700"
  while IFS= read -r -d '' f; do
    mode=$(stat -c %a "$f")
    [ "$mode" = 600 ] || fault "${f#"$tmp/home/"} is $mode, not 600"
  done < <(find "$data" "$conf" -type f ! -name '.tollbeam.lock' -print0 2>/dev/null)
else
  cat "$tmp/cli.log"
  fault "the packaged tollbeam-cli could not commit a session"
fi

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $deb"
  exit 1
fi
echo "package $deb complete; Depends: $depends"
if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian is not installed (package lintian); every other check passed"
  exit 0
fi
# Errors and warnings fail; lintian's notes (I:) are shown only. Its line
# about running as root is no verdict on the package.
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1)
status=$?
grep -v 'running with root privileges' <<<"$report"
if [ "$status" -ne 0 ]; then
  echo "FAULT: lintian reports errors or warnings on $deb"
  exit 1
fi
echo "lintian: no errors or warnings"
