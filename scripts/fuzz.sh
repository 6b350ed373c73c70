#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan/UBSan) into build-fuzz/ and runs
# each for a short time (seconds per target as first argument, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
targets=()
for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
bash scripts/build-sanitized.sh "${targets[@]}"
passed=0
failed=0
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: $name for ${secs}s"
  if ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     QT_QPA_PLATFORM=offscreen \
     "build-fuzz/$name" -max_total_time="$secs" -rss_limit_mb=4096 -print_final_stats=0 \
       -artifact_prefix="build-fuzz/$name-" "$corpus" $seeds >"build-fuzz/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "fuzz: $name FAILED; tail of build-fuzz/$name.log:"
    tail -n 40 "build-fuzz/$name.log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
