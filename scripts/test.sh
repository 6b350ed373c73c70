#!/usr/bin/env bash
# Builds everything and runs every test: the layer check, the unit and
# widget tests, the same tests once more under ASan/UBSan, then a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
export TELEBENCH_WERROR=ON  # the project's own code builds without warnings
bash scripts/check-layers.sh
bash scripts/build.sh
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$(nproc)"
bash scripts/sanitize.sh
bash scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
