#!/usr/bin/env bash
# Installs the station's Debian package into a fresh Debian 12 chroot and runs
# it there: --version, a headless run with a data directory stopped by
# SIGTERM, and --dump of the log it wrote. Run as root; the chroot is made
# with debootstrap (minbase) unless CHROOT names one made before.
# Usage: check-deb-chroot.sh PACKAGE.deb [CHROOT]
set -euo pipefail
deb=$(readlink -f "$1")
root=${2:-$(mktemp -d)/bookworm}
if [ ! -x "$root/usr/bin/apt-get" ]; then
  command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
  debootstrap --variant=minbase bookworm "$root" >/dev/null
fi
mount -t proc proc "$root/proc"
trap 'umount "$root/proc" || true' EXIT
cp "$deb" "$root/tmp/"
name=$(basename "$deb")
chroot "$root" /bin/sh -ec "
  export DEBIAN_FRONTEND=noninteractive LANG=C HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/rt
  apt-get update -qq
  apt-get install -y -qq /tmp/$name >/dev/null
  telebench --version
  mkdir -p /tmp/home /tmp/rt /tmp/data && chmod 700 /tmp/rt
  telebench --headless /tmp/data offline & pid=\$!
  sleep 2; kill -TERM \$pid; wait \$pid
  test -f /tmp/data/Telebench.lg4
  telebench --dump /tmp/data/Telebench.lg4 | head -3
  echo 'installed and ran in the chroot'
"
