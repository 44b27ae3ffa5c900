#!/usr/bin/env bash
# Installs every Debian package Kestrel needs to build, test and run, then configures and
# builds it in build/. Safe to run again: packages already present are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libqt6sql6 qt6-qpa-plugins
  libfbclient2 firebird-dev firebird3.0-common firebird3.0-server-core firebird3.0-utils
  firebird3.0-server
  libzint-dev libxlsxwriter-dev libcurl4-openssl-dev
  googletest libgtest-dev libbenchmark-dev
  xdg-utils xvfb x11-utils imagemagick poppler-utils zbar-tools fonts-dejavu-core
  fonts-liberation2 qt6-translations-l10n ccache unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # The server package asks for a SYSDBA password; a random one is written to
  # /etc/firebird/3.0/SYSDBA.password, which the test script reads.
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
BUILD_DIR=${BUILD_DIR:-build}
# ccache keeps rebuilds of unchanged sources cheap, also across checkouts of the project.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$BUILD_DIR"
