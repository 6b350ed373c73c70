#!/usr/bin/env bash
# Layers include only downward: core < decode < config < {link, log} < send <
# app < ui, and link and log never include one another. Prints every
# include that breaks the rule and fails when there is one.
#
#   scripts/check-layers.sh [SRC_DIR]   check the tree (default: src)
#   scripts/check-layers.sh --selftest  plant forbidden includes in a copy of
#                                       src and show that each one is caught
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    core) echo 0 ;; decode) echo 1 ;; config) echo 2 ;;
    link|log) echo 3 ;; send) echo 4 ;; app) echo 5 ;; ui) echo 6 ;;
    *) echo -1 ;;
  esac
}

check() {
  local root="$1" bad=0 file from to rf rt
  while IFS= read -r line; do
    file="${line%%:*}"
    from="${file#"$root"/}"; from="${from%%/*}"
    to="$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$line")"
    rf=$(rank "$from"); rt=$(rank "$to")
    [ "$rf" -lt 0 ] || [ "$rt" -lt 0 ] && continue   # src/main.cpp and the like sit on top
    if [ "$rt" -gt "$rf" ] || { [ "$rt" -eq 3 ] && [ "$rf" -eq 3 ] && [ "$from" != "$to" ]; }; then
      echo "layer violation: ${line%%:*}: $from includes $to (${line#*#include })"
      bad=1
    fi
  done < <(grep -rnH --include='*.h' --include='*.cpp' -E '^#include "[a-z]+/' "$root" | sed -E 's/:[0-9]+:/:/')
  return $bad
}

if [ "${1:-}" = "--selftest" ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  check src >/dev/null || { echo "selftest: the tree itself does not pass"; exit 1; }
  for plant in "core/Pack.h:ui/TfmMain.h" "decode/Catalogue.h:config/TextTable.h" \
               "link/Apci.cpp:log/LogStore.h" "log/LogStore.cpp:send/x.h" "config/Settings.cpp:app/Dump.h"; do
    rm -rf "$tmp/src"; cp -r src "$tmp/src"
    target="${plant%%:*}"; inc="${plant#*:}"
    printf '#include "%s"\n' "$inc" >> "$tmp/src/$target"
    if check "$tmp/src" >/dev/null; then
      echo "selftest: planted include of $inc in $target was NOT caught"; exit 1
    fi
    echo "selftest: planted include of $inc in $target is caught"
  done
  exit 0
fi

check "${1:-src}" && echo "layers: no upward include"
