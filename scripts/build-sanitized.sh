#!/usr/bin/env bash
# Configures build-fuzz/ with clang, ASan/UBSan and the fuzzer's coverage
# hooks, and builds the targets named as arguments (everything without). The
# fuzz targets and the sanitized tests share this tree, so the station's code
# is compiled once for both.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz "${launcher[@]}" -G Ninja -DTELEBENCH_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTELEBENCH_WERROR="${TELEBENCH_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build-fuzz -j "$(nproc)" "${targets[@]}"
