#!/usr/bin/env bash
# Installs a build into a clean prefix and shows that the installed program
# finds what it ships: --version, a headless run with a data directory that
# writes a log and stops in order on SIGTERM, and --dump of that log (which
# needs the language files). With --deb, also packs the build with cpack and
# checks the package's contents and dependencies.
# Usage: check-install.sh BUILD_DIR [--deb]
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/telebench share/telebench/QorxText.ger share/telebench/QorxText.usa share/telebench/QorxTypKurz.txt \
         share/telebench/telebench_de.html share/telebench/telebench_en.html \
         share/applications/telebench.desktop share/icons/hicolor/scalable/apps/telebench.svg; do
  [ -f "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# Nothing of the build tree is needed: run from elsewhere with a home of its own.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/rt" XDG_CONFIG_HOME="$work/home/.config" \
       XDG_DATA_HOME="$work/home/.local/share" LANG=C
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/data"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

"$prefix/bin/telebench" --version | grep -q '^telebench ' || { echo "--version failed"; exit 1; }

"$prefix/bin/telebench" --headless "$work/data" offline 2>"$work/stderr" &
pid=$!
sleep 2
kill -TERM "$pid"
rc=0
wait "$pid" || rc=$?
if [ "$rc" != 0 ]; then
  echo "headless run ended with $rc:"; cat "$work/stderr"; exit 1
fi
log="$work/data/Telebench.lg4"
[ -f "$log" ] || { echo "no log written in the data directory"; ls -la "$work/data"; exit 1; }
"$prefix/bin/telebench" --dump "$log" >"$work/dump" || { echo "--dump failed"; exit 1; }
[ -s "$work/dump" ] || { echo "--dump printed nothing"; exit 1; }

if [ "${2:-}" = "--deb" ]; then
  (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null)
  deb=$(ls "$work"/pkg/telebench_*.deb)
  dpkg-deb -c "$deb" >"$work/contents"
  for f in ./usr/bin/telebench ./usr/share/telebench/QorxText.ger ./usr/share/telebench/telebench_en.html \
           ./usr/share/applications/telebench.desktop; do
    grep -q " $f\$" "$work/contents" || { echo "package lacks $f"; exit 1; }
  done
  dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "package does not depend on the Qt widgets"; exit 1; }
  echo "package: $(basename "$deb")"
fi
echo "install check passed"
