#!/usr/bin/env bash
# Installs what the suite needs to build, run and test on Debian 12; skips what is there.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcups2-dev cups cups-client cups-bsd
  libudev-dev
  libjpeg62-turbo-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core fonts-wqy-microhei
  fonts-dejavu-extra fonts-urw-base35 fonts-ipafont-gothic
  iproute2 xvfb xauth imagemagick
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
