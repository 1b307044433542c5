#!/usr/bin/env bash
# Installs what the build and the tests need (Debian packages).
set -euo pipefail
packages=(build-essential cmake pkg-config googletest libgtest-dev libbenchmark-dev
          coinor-libclp-dev coinor-libcoinutils-dev zlib1g-dev clang-format
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
