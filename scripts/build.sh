#!/usr/bin/env bash
# Configures and builds the station and its tests into build/. With
# TELEBENCH_WERROR=ON in the environment, warnings are errors (the test script
# sets it).
set -euo pipefail
cd "$(dirname "$0")/.."
# A compiler cache, where one is installed, makes rebuilds of other checkouts cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DTELEBENCH_WERROR="${TELEBENCH_WERROR:-OFF}" >/dev/null
cmake --build build -j "$(nproc)"
