#!/usr/bin/env bash
# Builds the unit and widget tests with clang under ASan/UBSan (in build-fuzz/,
# beside the fuzz targets) and runs them: any undefined behaviour, memory
# error or leak of ours fails the run. The layer and installation checks are
# scripts, not the station's code, and run in the plain build only.
set -euo pipefail
cd "$(dirname "$0")/.."
# Leak detection is ASan's default on Linux; said here so that an ASAN_OPTIONS
# from outside cannot turn it off. Leaks inside system libraries that are not
# ours to mend are suppressed in the file named.
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
# A finding names the whole call chain, not only the line.
export UBSAN_OPTIONS="print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen
# The build lists each test binary's cases, so it runs under these options too.
bash scripts/build-sanitized.sh
ctest --test-dir build-fuzz --output-on-failure -j "$(nproc)" -E '^(Layers|Install)\.'
