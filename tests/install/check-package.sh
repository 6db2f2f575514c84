#!/usr/bin/env bash
# Checks a Debian package of Tollbeam: its control fields (name, version,
# section, maintainer, description, dependencies found by dpkg-shlibdeps) and
# its file list (programs, shared data, desktop files, icons, manual pages,
# completion).
#
#   tests/install/check-package.sh PACKAGE.deb APP_ID VERSION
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
  /usr/share/man/man1/tollbeam.1
  /usr/share/man/man1/tollbeam-cli.1
  /usr/share/bash-completion/completions/tollbeam-cli
)
for f in "${expected[@]}"; do
  grep -qxF "$f" <<<"$files" || fault "the package lacks $f"
done
# Nothing from the build or test tree, and nothing outside /usr.
unexpected=$(grep -vE '^/usr(/|$)|^/$' <<<"$files")
[ -z "$unexpected" ] || fault "files outside /usr: $unexpected"
grep -qE 'tst_|bench_|rendericon' <<<"$files" && fault "test or build tools in the package"

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in $deb"
  exit 1
fi
echo "package $deb complete; Depends: $depends"
