#!/usr/bin/env bash
# Installs a build into a temporary prefix, and once more with DESTDIR, and
# checks the installed tree: both programs, the shared data (help, sounds)
# where the programs look for it (../share/tollbeam beside bin/), the desktop
# entry and metainfo (validated with desktop-file-validate and appstreamcli),
# the icons of every size, the manual pages and the bash completion; then
# runs the installed programs' --version.
#
#   tests/install/check-install.sh BUILD_DIR APP_ID VERSION
#
# Exits 0 when all is well, 1 on the first list of faults, 77 (skipped) when
# a validator is missing.
set -uo pipefail
build=$1
id=$2
version=$3

for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (packages desktop-file-utils, appstream)"
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }

prefix=$tmp/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  fault "cmake --install failed"
  exit 1
fi

expected=(
  "bin/tollbeam"
  "bin/tollbeam-cli"
  "share/tollbeam/help/Tollbeam Help.qch"
  "share/tollbeam/help/Tollbeam Help.qhc"
  "share/tollbeam/sounds/default/connected.wav"
  "share/tollbeam/sounds/default/Disconnected.wav"
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  "share/man/man1/tollbeam.1.gz"
  "share/man/man1/tollbeam-cli.1.gz"
  "share/bash-completion/completions/tollbeam-cli"
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fault "not installed: $f"
done
for f in bin/tollbeam bin/tollbeam-cli; do
  [ -x "$prefix/$f" ] || fault "not executable: $f"
done

# Every PNG is a PNG of its own size (width and height from the IHDR chunk).
for size in "${sizes[@]}"; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || continue
  hex=$(od -An -v -tx1 -N24 "$png" | tr -d ' \n')
  [ "${hex:2:6}" = "504e47" ] || { fault "$png is not a PNG"; continue; }
  width=$((16#${hex:32:8}))
  height=$((16#${hex:40:8}))
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fault "$png is ${width}x${height}, not ${size}x${size}"
done

# The desktop entry, the metainfo and the icon are named by one id.
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fault "desktop-file-validate rejects $id.desktop"
  grep -qx "Icon=$id" "$desktop" || fault "the desktop entry does not name the icon $id"
  grep -qx "Exec=tollbeam" "$desktop" || fault "the desktop entry does not start tollbeam"
fi
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net --explain "$metainfo" || fault "appstreamcli rejects $id.metainfo.xml"
  grep -q "<id>$id</id>" "$metainfo" || fault "the metainfo's id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fault "the metainfo does not launch $id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fault "no release entry for $version"
  for element in '<description>' '<content_rating' '<screenshot' '<launchable'; do
    grep -q "$element" "$metainfo" || fault "the metainfo has no $element"
  done
fi

# The completion loads in bash and completes the commands.
completion="$prefix/share/bash-completion/completions/tollbeam-cli"
if [ -f "$completion" ]; then
  bash -n "$completion" || fault "the bash completion does not parse"
  if [ -f /usr/share/bash-completion/bash_completion ]; then
    words=$(bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      COMP_WORDS=(tollbeam-cli --data-dir /tmp ta); COMP_CWORD=3
      COMP_LINE="tollbeam-cli --data-dir /tmp ta"; COMP_POINT=${#COMP_LINE}
      _tollbeam_cli tollbeam-cli ta --data-dir
      echo "${COMPREPLY[*]}"' bash "$completion")
    [ "$words" = "tariff-at tariffs" ] || fault "completion of 'ta' gave '$words'"
  else
    echo "note: bash-completion is not installed; the completion was only parsed"
  fi
fi

# The installed programs run from the prefix and know their version.
out=$("$prefix/bin/tollbeam-cli" --version) || fault "installed tollbeam-cli --version failed"
[ "$out" = "tollbeam-cli $version" ] || fault "installed tollbeam-cli --version printed '$out'"
out=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/tollbeam" --version 2>/dev/null) ||
  fault "installed tollbeam --version failed"
[ "$out" = "Tollbeam $version" ] || fault "installed tollbeam --version printed '$out'"
# Nothing of the build tree is needed at run time.
if command -v readelf >/dev/null 2>&1; then
  for f in bin/tollbeam bin/tollbeam-cli; do
    paths=$(readelf -d "$prefix/$f" | grep -E 'R(UN)?PATH' || true)
    if [[ "$paths" == *"$build"* ]]; then
      fault "$f still looks for libraries in the build tree"
    fi
  done
fi

# A package build installs with DESTDIR below a fixed prefix.
dest=$tmp/dest
if DESTDIR=$dest cmake --install "$build" --prefix /usr >"$tmp/destdir.log" 2>&1; then
  for f in "${expected[@]}"; do
    [ -f "$dest/usr/$f" ] || fault "not installed with DESTDIR: usr/$f"
  done
else
  cat "$tmp/destdir.log"
  fault "cmake --install with DESTDIR failed"
fi

if [ "$faults" -ne 0 ]; then
  echo "$faults fault(s) in the installed tree"
  exit 1
fi
echo "installed tree complete and valid ($prefix)"
