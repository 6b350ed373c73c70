#!/usr/bin/env bash
# Installs everything the station, its tests, benchmarks and fuzz targets need
# on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6network6 libqt6widgets6 \
  libqt6printsupport6 libqt6test6 libgl-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-14-dev \
  qt6-translations-l10n \
  libpcap-dev tshark \
  fonts-liberation2 xvfb xauth imagemagick xdotool >/dev/null
# The scripted IEC 104 peers of scripts/screenshot-tables.sh.
apt-get install -y -qq --no-install-recommends python3 >/dev/null
